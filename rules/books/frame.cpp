/*
 * Implements BookFrame, the per-record helper that the book functions build on. It holds the
 * record and its book arguments and reads the state column once when constructed. Each period,
 * date, amount and receipt check is forwarded to the shared checks with that state and the record
 * and job periods filled in. StateCounters keeps a small fixed list of state-to-summary-key pairs:
 * addZeros puts every key into a result at 0, and addCount adds 1 to the key whose state matches.
 */
#include "rules/books/frame.h"

#include "rules/books/receipts.h"
#include "rules/checks.h"

#include <cmath>

namespace {

// Integer value of a state text as the period checks read it; text that is no
// integer reads as 0 (so an empty or lettered state takes the "other state" path).
int stateValue(const QString &text)
{
    // A state is one digit; read it at once, and anything else as before.
    if (text.size() == 1 && text.at(0).unicode() >= '0' && text.at(0).unicode() <= '9')
        return text.at(0).unicode() - '0';
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

} // namespace

// m_state is computed once here, so later checks use the parsed state rather than re-reading the
// column text.
BookFrame::BookFrame(const Record &record, const BookArguments &args, int stateColumn)
    : m_record(record), m_args(args), m_stateColumn(stateColumn), m_state(stateValue(record.text(stateColumn)))
{
}

// Reserves room for the book's own summary entries plus the state counter entries, so that adding
// them does not reallocate.
RuleResult BookFrame::newResult(int summaryEntries)
{
    RuleResult result;
    result.aggregates.reserve(summaryEntries + kStateCounterEntries);
    return result;
}

// Checks the period column against the job period and passes the frame's state along to the check.
bool BookFrame::monthlyPeriod(RuleResult &result, bool dayRequired, bool subtractDay) const
{
    return checkRecordPeriod(result, kPeriodColumn, m_state, period(), jobPeriod(), dayRequired, subtractDay);
}

// Same as the monthly check, for yearly books, with kMinimumAnnualYear passed as the lowest year.
bool BookFrame::annualPeriod(RuleResult &result, bool monthly) const
{
    return checkAnnualPeriod(result, kPeriodColumn, m_state, period(), jobPeriod(), monthly, kMinimumAnnualYear);
}

bool BookFrame::balanceDate(RuleResult &result) const
{
    return checkBalanceDate(result, m_state, period(), m_args.path);
}

// Compares against the record's own period, not the job's.
bool BookFrame::dateNotAfterPeriod(RuleResult &result, int column) const
{
    return checkDateNotAfterPeriod(result, m_record, column, period(), false, true);
}

void BookFrame::twoWayDate(RuleResult &result, int column) const
{
    // Neither comparison reports 19 itself; a late date gets the described message instead.
    if (!checkDateNotAfterPeriod(result, m_record, column, jobPeriod(), false, false))
        result.addDescribedError(QStringLiteral("La fecha debe ser menor o igual al periodo informado"), column);
    // The job period is checked first and the record's own period second, so a date later than
    // both gets two described errors in that order.
    if (!checkDateNotAfterPeriod(result, m_record, column, period(), false, false))
        result.addDescribedError(QStringLiteral("La fecha debe ser menor o igual al periodo señalado en el campo 1"),
                                 column);
}

void BookFrame::debitCreditPair(RuleResult &result, int debitColumn, int creditColumn) const
{
    // Both columns get the required and zero-format checks before the pair rule, whatever their
    // values.
    checkRequiredNotEqual(result, m_record, debitColumn, "");
    checkRequiredNotEqual(result, m_record, creditColumn, "");
    checkZeroFormat(result, m_record, debitColumn);
    checkZeroFormat(result, m_record, creditColumn);
    // Two zero amounts are accepted here; only a pair of non-zero amounts clashes.
    if (amount(debitColumn) != 0.0 && amount(creditColumn) != 0.0)
        checkDebitXorCredit(result, m_record, debitColumn, creditColumn);
}

bool BookFrame::reference(RuleResult &result, int column) const
{
    return checkStructuredReference(result, m_record, column);
}

bool BookFrame::receipt(RuleResult &result, int typeColumn, int seriesColumn, int numberColumn) const
{
    return checkReceipt(result, m_record, typeColumn, seriesColumn, numberColumn);
}

// Sums the absolute amounts of the listed columns, so opposite signs do not cancel; -5 and 3 give
// 8.
double BookFrame::absSum(std::initializer_list<int> columns) const
{
    double sum = 0.0;
    for (const int column : columns)
        sum += std::fabs(amount(column));
    return sum;
}

// The range is inclusive: absSum(10, 12) adds columns 10, 11 and 12, and a first column after the
// last gives 0.
double BookFrame::absSum(int firstColumn, int lastColumn) const
{
    double sum = 0.0;
    for (int column = firstColumn; column <= lastColumn; ++column)
        sum += std::fabs(amount(column));
    return sum;
}

// Adds one aggregate per entry, in array order, keyed by the entry's key and holding that column's
// amount.
void BookFrame::addAmounts(RuleResult &result, const AmountColumn *entries, std::size_t count) const
{
    for (std::size_t i = 0; i < count; ++i)
        result.addAggregate(entries[i].key, amount(entries[i].column));
}

// Counters beyond kCapacity trip the assert in debug builds and are silently dropped otherwise.
StateCounters::StateCounters(std::initializer_list<StateCounter> counters)
{
    Q_ASSERT(counters.size() <= std::size_t(kCapacity));
    for (const StateCounter &counter : counters) {
        if (m_count < kCapacity)
            m_counters[m_count++] = counter;
    }
}

// Built on the first call as a function-local static, which the language initialises once even
// under concurrent calls; it is shared by reference.
const StateCounters &StateCounters::standard()
{
    static const StateCounters counters = {
        {QLatin1String("1"), QStringLiteral("cnt_reg_e1")},
        {QLatin1String("8"), QStringLiteral("cnt_reg_e8")},
        {QLatin1String("9"), QStringLiteral("cnt_reg_e9")},
    };
    return counters;
}

// Every key is added with 0, so a result carries each counter even when its state matches none of
// them.
void StateCounters::addZeros(RuleResult &result) const
{
    for (int i = 0; i < m_count; ++i)
        result.addAggregate(m_counters[i].key, 0);
}

// Adds 1 to the first counter whose state text equals the given state; any other state adds
// nothing.
void StateCounters::addCount(RuleResult &result, const QString &state) const
{
    for (int i = 0; i < m_count; ++i) {
        if (Record::equalsLatin1(state, m_counters[i].state)) {
            result.addAggregate(m_counters[i].key, 1);
            return;
        }
    }
}
