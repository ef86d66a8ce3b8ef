/*
 * Test helpers for book rule functions. They build records from ledger lines or column lists, run
 * a registered book function by name for a fixed taxpayer, and render a RuleResult's errors and
 * aggregates as short text that table rows compare against. The constants hold expected counter
 * texts and the descriptions of shared checks.
 */
#include "ruletestutil.h"

#include "rules/registry.h"

#include <QStringList>

const char kCountersNone[] = "cnt_reg_e1=0.000;cnt_reg_e8=0.000;cnt_reg_e9=0.000";
const char kCounters1[] = "cnt_reg_e1=0.000;cnt_reg_e8=0.000;cnt_reg_e9=0.000;cnt_reg_e1=1.000";
const QString kZero = QStringLiteral("Si consigna cero debe ser 0.00");
const QString kLaterThanJob = QStringLiteral("La fecha debe ser menor o igual al periodo informado");
const QString kLaterThanColumn1 = QStringLiteral("La fecha debe ser menor o igual al periodo señalado en el campo 1");

QString ruleErrorsText(const RuleResult &result)
{
    QStringList parts;
    for (const RuleError &error : result.errors) {
        QString part = QString::number(error.code) + QLatin1Char('@') + QString::number(error.col);
        // Only errors with kDescribedErrorCode carry their description; all others show just code
        // and column.
        if (error.code == kDescribedErrorCode)
            part += QLatin1Char(':') + error.des;
        parts.append(part);
    }
    QString text = parts.join(QLatin1Char(';'));
    // For example, two listed errors with errorCount 3 give "a@1;b@2#count=3", so a count that
    // does not match the list still fails a comparison.
    if (result.errorCount != result.errors.size())
        text += QLatin1String("#count=") + QString::number(result.errorCount);
    return text;
}

QString ruleAggregatesText(const RuleResult &result)
{
    QStringList parts;
    for (const AggregateEntry &entry : result.aggregates)
        parts.append(entry.atrib + QLatin1Char('=') + entry.valorText());
    return parts.join(QLatin1Char(';'));
}

QVector<QString> recordFields(const QString &line)
{
    QStringList fields = line.split(QLatin1Char('|'));
    // "a|b|" gives ["a", "b"], while "a|b" keeps both fields as well; an empty line yields one
    // empty field.
    if (!fields.isEmpty() && line.endsWith(QLatin1Char('|')))
        fields.removeLast();
    QVector<QString> values;
    values.reserve(fields.size());
    for (const QString &field : fields)
        values.append(field.trimmed());
    return values;
}

QVector<QString> recordWith(int count, std::initializer_list<std::pair<int, QString>> values)
{
    QVector<QString> fields(count);
    for (const auto &value : values) {
        // Columns below 1 are skipped silently.
        if (value.first < 1)
            continue;
        // recordWith(3, {{5, "x"}}) returns five fields with "x" in the fifth.
        if (value.first > fields.size())
            fields.resize(value.first);
        fields[value.first - 1] = value.second;
    }
    return fields;
}

QStringList bookFields(const char *line, FieldChanges changes)
{
    QStringList values;
    for (const QString &value : recordFields(QString::fromUtf8(line)))
        values.append(value);
    for (const auto &change : changes) {
        // Missing columns are padded with empty fields before the change is written.
        while (values.size() < change.first)
            values.append(QString());
        // Trimming matches what recordFields does to the original fields.
        values[change.first - 1] = QString::fromUtf8(change.second).trimmed();
    }
    return values;
}

RuleResult runNamedBook(const QString &name, const QString &periodo, const QStringList &values,
                        const QString &ledgerPath)
{
    const BookFunction function = findBookFunction(name);
    // An unknown name yields a default-constructed RuleResult rather than an error.
    if (!function)
        return RuleResult();
    BookArguments args;
    args.periodo = periodo;
    args.path = ledgerPath;
    args.ruc = QStringLiteral("20100066603");
    return function(Record(values.toVector()), args);
}
