#pragma once

#include "rules/record.h"
#include "rules/ruleargs.h"
#include "rules/ruleresult.h"

#include <QString>

#include <cstddef>
#include <initializer_list>

// One signed amount entry of a book's summary: the summary key and the column
// whose amount it receives. Books keep these in function-local static const
// tables, built once.
struct AmountColumn {
    QString key;
    int column;
};

// One state counter: the state text it counts (compared exactly, so "01" is
// not "1") and its summary key.
struct StateCounter {
    QLatin1String state;
    QString key;
};

// A book's state counters, in summary order; books keep theirs in
// function-local static const tables, built once. Each record adds every key
// with 0, so that all keys exist in every summary, then 1 for the key whose
// state text is exactly the record's (other texts, "01", "5" or "", count
// nowhere). Books that place other entries between the two halves call them
// one by one.
class StateCounters {
public:
    StateCounters(std::initializer_list<StateCounter> counters);

    // The counters most books keep: "cnt_reg_e1", "cnt_reg_e8", "cnt_reg_e9" for "1", "8", "9".
    static const StateCounters &standard();

    // Most summary entries one record adds.
    int entryCount() const { return m_count + 1; }

    // Every key with 0, in table order.
    void addZeros(RuleResult &result) const;
    // 1 for the key whose state text is exactly `state`.
    void addCount(RuleResult &result, const QString &state) const;
    // Both halves.
    void add(RuleResult &result, const QString &state) const
    {
        addZeros(result);
        addCount(result, state);
    }

private:
    static constexpr int kCapacity = 5;
    StateCounter m_counters[kCapacity];
    int m_count = 0;
};

// The steps that every book function shares, done once. A book function
// reads top to bottom like its table row:
//
//     RuleResult result = BookFrame::newResult(2);
//     const BookFrame frame(record, args, 19);
//     if (frame.monthlyPeriod(result))
//         frame.dateNotAfterPeriod(result, 11);   // dependent date checks
//     frame.debitCreditPair(result, 16, 17);       // independent checks
//     result.addAggregate(key, frame.amount(16));  // amount entries
//     frame.addStateCounters(result);
//     return result;
//
// The frame is a view: it holds references to the record and the arguments,
// which must outlive it, allocates nothing and keeps no state between calls.
// Every member is const and re-entrant; the result is always the caller's.
class BookFrame {
public:
    // Column that holds the record period in every book.
    static constexpr int kPeriodColumn = 1;
    // Earliest year accepted by the annual and cost-book period checks.
    static constexpr int kMinimumAnnualYear = 2010;

    // Summary entries that addStateCounters adds at most.
    static constexpr int kStateCounterEntries = 4;

    // The book's empty result, with room for its own `summaryEntries` plus the state
    // counters, so the summary is added without regrowing the list.
    static RuleResult newResult(int summaryEntries);

    // Reads the state indicator from `stateColumn` and the record period from column 1.
    BookFrame(const Record &record, const BookArguments &args, int stateColumn);

    // The record under check and the job's arguments, as given to the constructor.
    const Record &record() const { return m_record; }
    const BookArguments &args() const { return m_args; }

    // The state indicator text exactly as written in the record ("1", "01", "8", ...).
    const QString &stateText() const { return m_record.text(m_stateColumn); }
    // The state's integer value as the period checks use it ("01" is 1; text that is no number is 0).
    int state() const { return m_state; }
    // Whether the state text is exactly `s` (the summary rules compare text, not value).
    bool stateIs(QLatin1String s) const { return Record::equalsLatin1(stateText(), s); }
    // The record period P: the text of column 1.
    const QString &period() const { return m_record.text(kPeriodColumn); }
    // The job period: the "periodo" argument.
    const QString &jobPeriod() const { return m_args.periodo; }

    // Period check of monthly and closing-date books (checkRecordPeriod at column 1 with
    // the state, P and the job period); true when it passed and the dependent checks may run.
    bool monthlyPeriod(RuleResult &result, bool dayRequired = false, bool subtractDay = false) const;
    // Period check of annual books (checkAnnualPeriod at column 1, minimum year 2010;
    // `monthly` for yyyyMM00 periods compared by year); true when it passed.
    bool annualPeriod(RuleResult &result, bool monthly = false) const;
    // Closing date against the occasion coded in the ledger path (checkBalanceDate with
    // the state, P and "path"); run it only after a passed period check. True when it passed.
    bool balanceDate(RuleResult &result) const;
    // Dependent date check: the date in `column` not later than P (error 13 or 19 at the
    // column, no next-month tolerance); true when it passed.
    bool dateNotAfterPeriod(RuleResult &result, int column) const;

    // Two-way date check of the column: with an invalid date, error 13 from each of the two
    // comparisons; otherwise the described errors "La fecha debe ser menor o igual al periodo
    // informado" when later than the job period and "... señalado en el campo 1" when later than P.
    void twoWayDate(RuleResult &result, int column) const;

    // Debit and credit pair (D, C): both present (25), both written "0.00" when zero
    // (described), and, only when both read as non-zero, error 15 at C.
    void debitCreditPair(RuleResult &result, int debitColumn, int creditColumn) const;
    // Reference: the column must be a structured reference (error 9 at the column).
    bool reference(RuleResult &result, int column) const;
    // Receipt: checkReceipt on the type, series and number columns; true when acceptable.
    bool receipt(RuleResult &result, int typeColumn, int seriesColumn, int numberColumn) const;

    // Signed amount of a column (text that is no number reads as 0).
    double amount(int column) const { return m_record.number(column); }
    // Sum of the absolute amounts of the listed columns.
    double absSum(std::initializer_list<int> columns) const;
    // Sum of the absolute amounts of the columns first..last, both included.
    double absSum(int firstColumn, int lastColumn) const;

    // Adds one summary entry per table row, in table order, with the column's signed amount.
    void addAmounts(RuleResult &result, const AmountColumn *entries, std::size_t count) const;
    template <std::size_t N>
    void addAmounts(RuleResult &result, const AmountColumn (&entries)[N]) const { addAmounts(result, entries, N); }

    // Closing summary step: the book's state counters (the standard ones: "cnt_reg_e1",
    // "cnt_reg_e8", "cnt_reg_e9" with 0 each, then 1 for the key whose state text is
    // exactly "1", "8" or "9", none for other texts).
    void addStateCounters(RuleResult &result, const StateCounters &counters = StateCounters::standard()) const
    {
        counters.add(result, stateText());
    }

private:
    const Record &m_record;
    const BookArguments &m_args;
    int m_stateColumn;
    int m_state;
};
