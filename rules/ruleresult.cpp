#include "rules/ruleresult.h"

QString AggregateEntry::valorText() const
{
    return QString::number(valor, 'f', 3);
}

void RuleResult::addError(int code, int col)
{
    errors.append(RuleError{code, col, QString()});
    ++errorCount;
}

void RuleResult::addDescribedError(const QString &message, int col)
{
    errors.append(RuleError{kDescribedErrorCode, col, message});
    ++errorCount;
}

void RuleResult::addAggregate(const QString &key, double amount)
{
    // The summary entry is defined by its three-decimal text; keep the number
    // that this text reads back as, so sums match the text form exactly.
    aggregates.append(AggregateEntry{key, QString::number(amount, 'f', 3).toDouble()});
}

void RuleResult::raiseState7()
{
    ++state7Count;
}
