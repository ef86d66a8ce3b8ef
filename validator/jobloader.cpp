/*
 * Turns a Base64 JSON job description into JobSettings. decodeJob gives a variant map, the
 * top-level fields fill the settings in turn, readColumn turns each "columnas" element into a
 * ColumnDefinition, and "parametros" become the lookup tables. resolveTables runs last because it
 * stores pointers into the filled settings->tables in each column. The first missing or malformed
 * field returns its load code at once.
 */
#include "validator/jobloader.h"

#include "validator/enginecodes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString kTable034 = QStringLiteral("034");

// A missing key or a value of another type converts to an empty string, 0 or false, so an absent
// flag reads as off.
QString stringValue(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1String(key)).toString();
}

int intValue(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1String(key)).toInt();
}

bool boolValue(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1String(key)).toBool();
}

// The job description as a map; false when it is not a JSON document.
bool decodeJob(const QString &jobText, QVariantMap *job)
{
    const QByteArray decoded = QByteArray::fromBase64(jobText.toUtf8());
    // Anything after the first NUL byte is cut off before parsing.
    const int nul = decoded.indexOf('\0');
    const QString text = QString::fromUtf8(nul < 0 ? decoded : decoded.left(nul));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    // A valid JSON array also passes here, but object() then gives an empty map and the missing
    // "codigo" returns 901.
    if (parseError.error != QJsonParseError::NoError)
        return false;
    *job = document.object().toVariantMap();
    return true;
}

// One element of "columnas"; false when its "longitud" does not parse.
bool readColumn(const QVariantMap &c, ColumnDefinition *column)
{
    if (!column->length.parse(stringValue(c, "longitud")))
        return false;
    column->emptyMarker = stringValue(c, "cvacio");
    column->mandatory = boolValue(c, "obligatorio");
    column->keyPart = boolValue(c, "indice");
    column->accumulator = boolValue(c, "acumulador");
    column->correlative = boolValue(c, "correlativo");
    column->pattern = PatternRule(stringValue(c, "patron"));
    column->tableName = stringValue(c, "parametro");
    column->function = findFieldFunction(stringValue(c, "funcion"));
    column->description = stringValue(c, "descripcion");
    return true;
}

// "parametros": each element's "valor" split on "," into the set of its "codigo".
void readTables(const QVariantList &parameters, ParameterTables *tables)
{
    for (const QVariant &element : parameters) {
        const QVariantMap p = element.toMap();
        // Elements that share a "codigo" merge into one set. Split keeps empty pieces, so "01,,02"
        // adds "01", "" and "02".
        QSet<QString> &set = (*tables)[stringValue(p, "codigo")];
        const QStringList values = stringValue(p, "valor").split(QLatin1Char(','));
        for (const QString &value : values)
            set.insert(value);
    }
}

} // namespace

bool JobSettings::isRegister() const
{
    return bookCode == QLatin1String("080100") || bookCode == QLatin1String("140100");
}

bool JobSettings::isRegisterWithDetail() const
{
    return generateDetail == 1 && isRegister();
}

void resolveTables(JobSettings *settings)
{
    // Each pointer addresses a value inside this settings' QHash, so a copy must run this again. A
    // "parametro" naming no table gets null.
    for (ColumnDefinition &column : settings->columns) {
        const auto table = settings->tables.constFind(column.tableName);
        column.table = table == settings->tables.constEnd() ? nullptr : &table.value();
        column.lookup034 = column.tableName == kTable034;
    }
}

const char *loadJobDescription(const QString &jobText, JobSettings *settings)
{
    QVariantMap job;
    if (!decodeJob(jobText, &job))
        return LoadCode::kNotJson;

    settings->generateDetail = intValue(job, "generateDetail");
    settings->keyFlag = intValue(job, "withKeyZel");
    settings->pdf = intValue(job, "isFilePDF");
    settings->outputRoot = stringValue(job, "pathDovraZel");
    settings->bookCode = stringValue(job, "codigo");
    if (settings->bookCode.isEmpty())
        return LoadCode::kNoBook;
    settings->taxpayerId = stringValue(job, "ruc");
    settings->period = stringValue(job, "periodo");
    if (settings->period.isEmpty())
        return LoadCode::kNoPeriod;
    settings->ledgerPath = stringValue(job, "path");
    // The empty checks run in the order book, period, path, so the first missing one decides the
    // code.
    settings->namingPath = settings->ledgerPath;
    if (settings->ledgerPath.isEmpty())
        return LoadCode::kNoPath;

    settings->bookFunction = findBookFunction(stringValue(job, "funcion"));
    settings->columnCount = intValue(job, "ncolumnas");
    if (settings->columnCount < 1)
        return LoadCode::kNoColumnCount;
    settings->maxFieldCount = intValue(job, "nextendidas");
    settings->bookDescription = stringValue(job, "descripcion");

    const QVariantList columns = job.value(QStringLiteral("columnas")).toList();
    // The reserve is capped at "ncolumnas", but every element is still read. A bad "longitud"
    // returns 909 before the count comparison can return 905.
    settings->columns.reserve(qMin(columns.size(), settings->columnCount));
    for (const QVariant &element : columns) {
        ColumnDefinition column;
        if (!readColumn(element.toMap(), &column))
            return LoadCode::kBadLength;
        settings->columns.append(column);
    }
    if (settings->columns.size() != settings->columnCount)
        return LoadCode::kColumnsMismatch;

    readTables(job.value(QStringLiteral("parametros")).toList(), &settings->tables);
    resolveTables(settings);
    return nullptr;
}
