/*
 * Reads the service's JSON progress and result reports into Progress and Result and formats a
 * Result as plain text for the terminal. After the top-level checks, parsing is lenient: missing
 * fields become zero or empty rather than failing. Formatting builds three blocks in turn. First
 * come labelled counts and file names, then an error table whose columns are sized to their widest
 * entry, then a label-value summary. codetexts supplies each error code's message.
 */
#include "jobreport.h"

#include "codetexts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

namespace zelctl {

namespace {

// Fails on a syntax error and on JSON whose top level is an array or a scalar.
bool readObject(const QString &json, QJsonObject *object)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    *object = document.object();
    return true;
}

// Read as a double and then truncated, so 12.9 gives 12; a missing or non-numeric field gives 0.
qint64 readCount(const QJsonObject &object, const char *key)
{
    return qint64(object.value(QLatin1String(key)).toDouble());
}

QString rightAligned(const QString &text, int width)
{
    return text.rightJustified(width, QLatin1Char(' '));
}

} // namespace

bool parseProgress(const QString &json, Progress *progress)
{
    QJsonObject object;
    // avance is the only required field; a text without it is not a progress report.
    if (!readObject(json, &object) || !object.contains(QLatin1String("avance")))
        return false;
    progress->avance = object.value(QLatin1String("avance")).toInt();
    progress->nregistros = readCount(object, "nregistros");
    progress->nerrores = readCount(object, "nerrores");
    return true;
}

bool parseResult(const QString &json, Result *result)
{
    QJsonObject object;
    // A result report must hold a "control" object. "errores" and "resumen" may be missing, and
    // then they read as empty lists.
    if (!readObject(json, &object) || !object.value(QLatin1String("control")).isObject())
        return false;
    const QJsonObject control = object.value(QLatin1String("control")).toObject();
    result->avance = control.value(QLatin1String("avance")).toInt();
    result->nregistros = readCount(control, "nregistros");
    result->nerrores = readCount(control, "nerrores");
    result->nestado7 = readCount(control, "nestado7");
    result->directorio = control.value(QLatin1String("directorio")).toString();
    result->archivoDetalle = control.value(QLatin1String("archivoDetalle")).toString();
    result->archivoResumen = control.value(QLatin1String("archivoResumen")).toString();
    result->archivoAgregado = control.value(QLatin1String("archivoAgregado")).toString();

    // Cleared first so that reusing a Result keeps no entries from an earlier report.
    result->errores.clear();
    for (const QJsonValue &value : object.value(QLatin1String("errores")).toArray()) {
        // A non-object entry becomes an empty object and yields an error with a blank code and
        // zero position; it is not skipped.
        const QJsonObject entry = value.toObject();
        ReportError error;
        error.cod = entry.value(QLatin1String("cod")).toString();
        error.fil = readCount(entry, "fil");
        error.col = entry.value(QLatin1String("col")).toInt();
        error.des = entry.value(QLatin1String("des")).toString();
        result->errores.append(error);
    }
    result->resumen.clear();
    for (const QJsonValue &value : object.value(QLatin1String("resumen")).toArray()) {
        const QJsonObject entry = value.toObject();
        result->resumen.append({entry.value(QLatin1String("atrib")).toString(),
                                entry.value(QLatin1String("valor")).toString()});
    }
    return true;
}

QString errorMessage(const ReportError &error)
{
    // Code 666 carries its own text in des. Other numeric codes are looked up, and a code that is
    // not a number, such as "R12", gets no message.
    if (error.cod == QLatin1String("666"))
        return error.des;
    bool isNumber = false;
    const int code = error.cod.toInt(&isNumber);
    return isNumber ? runCodeText(code) : QString();
}

QString formatResult(const Result &result)
{
    QString text;
    // Counts and, when the job wrote them, the output files.
    QVector<ReportEntry> control = {
        {QStringLiteral("Records"), QString::number(result.nregistros)},
        {QStringLiteral("Errors"), QString::number(result.nerrores)},
    };
    // These lines appear only when they add something: a nonzero state 7 count, or progress below
    // 100%.
    if (result.nestado7 != 0)
        control.append({QStringLiteral("State 7 records"), QString::number(result.nestado7)});
    if (result.avance != 100)
        control.append({QStringLiteral("Progress"), QString::number(result.avance) + QLatin1Char('%')});
    const ReportEntry files[] = {
        {QStringLiteral("Directory"), result.directorio},
        {QStringLiteral("Detail file"), result.archivoDetalle},
        {QStringLiteral("Summary file"), result.archivoResumen},
        {QStringLiteral("Aggregate file"), result.archivoAgregado},
    };
    // A file line appears only for an output the job named, meaning a non-empty value.
    for (const ReportEntry &file : files) {
        if (!file.valor.isEmpty())
            control.append(file);
    }
    // Width is the longest label plus its colon, and each label is padded to one more. With only
    // Records and Errors the width is 8, so "Errors:" becomes 9 wide and both values start in
    // column 10.
    int labelWidth = 0;
    for (const ReportEntry &entry : control)
        labelWidth = std::max(labelWidth, int(entry.atrib.size()) + 1);
    for (const ReportEntry &entry : control)
        text += QString(entry.atrib + QLatin1Char(':')).leftJustified(labelWidth + 1) + entry.valor + QLatin1Char('\n');

    // The error table.
    if (!result.errores.isEmpty()) {
        const QString headers[] = {QStringLiteral("Record"), QStringLiteral("Column"), QStringLiteral("Code")};
        // Each column starts as wide as its header and widens to its longest value. For example,
        // record number 1234567 widens Record from 6 to 7.
        int widths[] = {int(headers[0].size()), int(headers[1].size()), int(headers[2].size())};
        for (const ReportError &error : result.errores) {
            widths[0] = std::max(widths[0], int(QString::number(error.fil).size()));
            widths[1] = std::max(widths[1], int(QString::number(error.col).size()));
            widths[2] = std::max(widths[2], int(error.cod.size()));
        }
        // Record and Column are right-aligned like numbers. Code is left-aligned, and Message
        // comes last without padding.
        text += QLatin1Char('\n') + rightAligned(headers[0], widths[0]) + QStringLiteral("  ")
            + rightAligned(headers[1], widths[1]) + QStringLiteral("  ") + headers[2].leftJustified(widths[2])
            + QStringLiteral("  Message\n");
        for (const ReportError &error : result.errores) {
            QString line = rightAligned(QString::number(error.fil), widths[0]) + QStringLiteral("  ")
                + rightAligned(QString::number(error.col), widths[1]) + QStringLiteral("  ")
                + error.cod.leftJustified(widths[2]) + QStringLiteral("  ") + errorMessage(error);
            // Trailing spaces are cut; they appear when the message is empty and the line would
            // end in Code padding.
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
            text += line + QLatin1Char('\n');
        }
    }

    // The summary, label and value.
    if (!result.resumen.isEmpty()) {
        // The label column is at least as wide as its "Summary" header.
        int width = int(QStringLiteral("Summary").size());
        for (const ReportEntry &entry : result.resumen)
            width = std::max(width, int(entry.atrib.size()));
        text += QLatin1Char('\n') + QStringLiteral("Summary").leftJustified(width) + QStringLiteral("  Value\n");
        for (const ReportEntry &entry : result.resumen)
            text += entry.atrib.leftJustified(width) + QStringLiteral("  ") + entry.valor + QLatin1Char('\n');
    }
    return text;
}

} // namespace zelctl
