#pragma once

#include <QString>
#include <QVector>

#include <cfloat>
#include <cmath>

// One finding of a rule function. A coded error carries its numeric code; a
// described error carries code 666 and its own message in `des`. `col` is the
// 1-based record column, or 0 for "the column the caller is checking".
struct RuleError {
    int code = 0;
    int col = 0;
    QString des;
};

// One contribution of a record to the job summary: a summary key such as
// "cnt_reg_e1" and its amount. The amount is kept as the number that the
// three-decimal text ("1.000", "1234.500") stands for; `valorText()` gives
// that text.
struct AggregateEntry {
    QString atrib;
    double valor = 0.0;

    QString valorText() const;
};

inline constexpr int kDescribedErrorCode = 666;

// The number that the three-decimal text of `amount` (QString::number(amount,
// 'f', 3)) reads back as.
double roundedAsThreeDecimalText(double amount);

// std::nearbyint(x) in the default rounding mode (to nearest, ties to even)
// for |x| < 2^51, the sign of a zero result included, without a library call:
// adding and taking away 1.5 * 2^52 leaves x rounded to a whole number. Larger
// magnitudes come back within a few units of x (still above 2^51), NaN and
// infinities unchanged; callers compare with bounds far below 2^51.
inline double nearestWhole(double x)
{
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0 && !defined(__FAST_MATH__)
    const double shifted = x + 6755399441055744.0;
    return std::copysign(shifted - 6755399441055744.0, x);
#else
    return std::nearbyint(x);
#endif
}

// What every rule function returns: the errors it found in order, the summary
// contributions, the error count and the state-7 count. Built empty by the
// rule function itself and returned by value; the engine merges and drops it.
class RuleResult {
public:
    QVector<RuleError> errors;
    QVector<AggregateEntry> aggregates;
    int errorCount = 0;
    int state7Count = 0;

    // Appends a coded error (code, column; column 0 = the caller's column).
    void addError(int code, int col = 0);
    // Appends a described error: code 666 with its message text.
    void addDescribedError(const QString &message, int col = 0);
    // Appends a summary contribution; the amount is rounded to three decimals
    // exactly as its fixed three-decimal text would read back.
    void addAggregate(const QString &key, double amount);
    // Marks the record as a state-7 record.
    void raiseState7();

    bool hasErrors() const { return errorCount != 0; }
};

// Appends a coded error and gives false, for checks that stop at their first error:
// `return ok || failWith(result, code, column);`.
inline bool failWith(RuleResult &result, int code, int col)
{
    result.addError(code, col);
    return false;
}
