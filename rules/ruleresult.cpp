#include "rules/ruleresult.h"

#include <cmath>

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

double roundedAsThreeDecimalText(double amount)
{
    // Zeros keep whatever sign their text gives back.
    static const double positiveZero = QString::number(0.0, 'f', 3).toDouble();
    static const double negativeZero = QString::number(-0.0, 'f', 3).toDouble();
    if (amount == 0.0)
        return std::signbit(amount) ? negativeZero : positiveZero;
    // An amount that already is the double nearest to some m/1000 (every
    // amount read from a text of up to three decimals) is within half a unit
    // in the last place of m/1000, far below 0.0005 while |m| < 1e15: its
    // text is m/1000 and reads back as the amount itself.
    const double milli = nearestWhole(amount * 1000.0);
    if (std::fabs(milli) < 1e15 && milli / 1000.0 == amount)
        return amount;
    return QString::number(amount, 'f', 3).toDouble();
}

void RuleResult::addAggregate(const QString &key, double amount)
{
    // The summary entry is defined by its three-decimal text; keep the number
    // that this text reads back as, so sums match the text form exactly.
    aggregates.append(AggregateEntry{key, roundedAsThreeDecimalText(amount)});
}

void RuleResult::raiseState7()
{
    ++state7Count;
}
