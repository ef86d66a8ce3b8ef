#include "validator/jobstatus.h"

#include "rules/ruleresult.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

QString ErrorEntry::codText() const
{
    return QString::asprintf("%03d", code);
}

SummaryEntry SummaryEntry::amount(const QString &atrib, double value)
{
    SummaryEntry entry;
    entry.atrib = atrib;
    entry.sum = value;
    entry.count = atrib.contains(QLatin1String("cnt_reg"));
    return entry;
}

SummaryEntry SummaryEntry::literal(const QString &atrib, const QString &text)
{
    SummaryEntry entry;
    entry.atrib = atrib;
    entry.text = text;
    entry.isText = true;
    return entry;
}

double addToSummary(double sum, double amount, bool count)
{
    // With a = sum and b = amount the doubles nearest to mA/1000 and mB/1000,
    // and |a|, |b|, |a + b| below 2^41, each of a, b and the double sum a + b
    // is within half a unit in the last place (at most 2^-13) of its exact
    // value, so the double sum is within 0.0002 of (mA + mB)/1000: its
    // three-decimal text is that number, and it reads back as the double
    // nearest to it, which one division gives. 2e15 thousandths keeps below
    // 2^41. A count ('f', 0) needs a whole sum for the same argument.
    constexpr double kExactBound = 2e15;
    // Adding a zero to such a sum gives the sum back (a zero with the sign
    // its text gives, +0), unless it is a count that is no whole number.
    if (amount == 0.0 && std::fabs(sum) < 2e12 && (!count || sum == nearestWhole(sum)))
        return sum == 0.0 ? 0.0 : sum;
    const double milliA = nearestWhole(sum * 1000.0);
    const double milliB = nearestWhole(amount * 1000.0);
    const double milli = milliA + milliB;
    const bool exact = std::fabs(milliA) < kExactBound && std::fabs(milliB) < kExactBound
        && std::fabs(milli) < kExactBound && (!count || qint64(milli) % 1000 == 0);
    if (exact)
        return milli == 0.0 ? 0.0 : milli / 1000.0; // a zero's text has no sign: it reads back as +0
    return QString::number(sum + amount, 'f', count ? 0 : 3).toDouble();
}

QString SummaryEntry::valorText() const
{
    if (isText)
        return text;
    return QString::number(sum, 'f', (merged && count) ? 0 : 3);
}

namespace {

QJsonArray errorArray(const QVector<ErrorEntry> &errors)
{
    QJsonArray array;
    for (const ErrorEntry &e : errors) {
        QJsonObject object;
        object.insert(QStringLiteral("cod"), e.codText());
        object.insert(QStringLiteral("fil"), double(e.fil));
        object.insert(QStringLiteral("col"), e.col);
        if (e.code == 666)
            object.insert(QStringLiteral("des"), e.des);
        array.append(object);
    }
    return array;
}

QJsonArray summaryArray(const QVector<SummaryEntry> &list)
{
    QJsonArray array;
    for (const SummaryEntry &s : list) {
        QJsonObject object;
        object.insert(QStringLiteral("atrib"), s.atrib);
        object.insert(QStringLiteral("valor"), s.valorText());
        array.append(object);
    }
    return array;
}

QString indented(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

} // namespace

QString progressReport(const JobStatus &status)
{
    QJsonObject object;
    object.insert(QStringLiteral("avance"), status.avance);
    object.insert(QStringLiteral("nerrores"), double(status.nerrores));
    object.insert(QStringLiteral("nregistros"), double(status.nregistros));
    return indented(object);
}

QString resultReport(const JobStatus &status)
{
    QJsonObject control;
    control.insert(QStringLiteral("archivoAgregado"), status.archivoAgregado);
    control.insert(QStringLiteral("archivoDetalle"), status.archivoDetalle);
    control.insert(QStringLiteral("archivoResumen"), status.archivoResumen);
    control.insert(QStringLiteral("avance"), status.avance);
    control.insert(QStringLiteral("directorio"), status.directorio);
    control.insert(QStringLiteral("nerrores"), double(status.nerrores));
    control.insert(QStringLiteral("nestado7"), double(status.nestado7));
    control.insert(QStringLiteral("nregistros"), double(status.nregistros));
    QJsonObject object;
    object.insert(QStringLiteral("control"), control);
    object.insert(QStringLiteral("errores"), errorArray(status.errores));
    object.insert(QStringLiteral("resumen"), summaryArray(status.resumen));
    return indented(object);
}

QByteArray summaryListDocument(const char *member, const QVector<SummaryEntry> &list)
{
    QJsonObject object;
    object.insert(QLatin1String(member), summaryArray(list));
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}
