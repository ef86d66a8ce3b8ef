#include "ruletestutil.h"

#include <QStringList>

QString ruleErrorsText(const RuleResult &result)
{
    QStringList parts;
    for (const RuleError &error : result.errors) {
        QString part = QString::number(error.code) + QLatin1Char('@') + QString::number(error.col);
        if (error.code == kDescribedErrorCode)
            part += QLatin1Char(':') + error.des;
        parts.append(part);
    }
    QString text = parts.join(QLatin1Char(';'));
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
        if (value.first < 1)
            continue;
        if (value.first > fields.size())
            fields.resize(value.first);
        fields[value.first - 1] = value.second;
    }
    return fields;
}
