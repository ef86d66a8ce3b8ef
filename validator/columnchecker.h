#pragma once

#include "rules/record.h"
#include "rules/ruleresult.h"
#include "validator/enginecodes.h"
#include "validator/jobloader.h"

#include <QString>
#include <QtGlobal>

#include <vector>

// The errors one record gets, in the order they are found: a code and a
// column (RuleError; column 0 = the whole record), the record number being
// given when they join the job's error list. Kept between records so that a
// record without errors costs no allocation.
class RecordFindings {
public:
    void clear() { m_errors.clear(); }
    bool isEmpty() const { return m_errors.empty(); }
    int size() const { return int(m_errors.size()); }
    const RuleError &at(int i) const { return m_errors[size_t(i)]; }

    void add(int code, int column) { m_errors.push_back(RuleError{code, column, QString()}); }
    void add(const RuleError &error) { m_errors.push_back(error); }
    // A rule function's errors; an error without a column takes `defaultColumn`.
    void addRuleErrors(const RuleResult &result, int defaultColumn);

private:
    std::vector<RuleError> m_errors;
};

// What a run learns about one column from the values it checks, kept to
// answer the next value faster: the last value that passed pattern, length
// and field function, and its table lookup. It only ever saves work, so any
// checker may have its own.
struct ColumnCache {
    QString lastWellFormed;
    bool lastFoundKnown = false; // lastFound holds the table lookup of lastWellFormed
    bool lastFound = false;
};

// What depends on the order of the records: the last value the correlative
// check saw, and the accumulator's running sum of absolute values.
struct ColumnTally {
    QString previousValue;
    double runningSum = 0.0;
};

// The checks of one column on one value, in their fixed order. check() does
// what depends on the value alone (empty and marker tests, pattern, length,
// field function, table lookup, the accumulator's number); checkInOrder()
// what depends on the records before (the correlative comparison and the
// running sum). Errors go to the record's findings. The checker keeps no
// state of its own: the definitions and tables belong to the job, the cache
// and tally to the caller. Safe to share between threads that each bring
// their own cache and tally; the definitions must outlive the checker.
class ColumnChecker {
public:
    ColumnChecker() = default;
    ColumnChecker(const JobSettings *settings) : m_settings(settings) {}

    // Column `j` (1-based, defined by `column`) holding `value`; `values`
    // are the record's values (column j - 1 is read by the "034" lookup).
    // True when the value passed pattern and length, so that the in-order
    // steps follow. Sets *keyInvalid when a key-part column failed a check or
    // holds the empty marker. `numbers` keeps an accumulator's number, for the
    // running sum and the book function. Inlined into the caller's column
    // loop: it runs for every field of a ledger.
    Q_ALWAYS_INLINE bool check(int j, const ColumnDefinition &column, const QString &value, const QString *values,
                               ColumnCache &cache, RecordNumbers &numbers, RecordFindings &findings,
                               bool *keyInvalid) const
    {
        if (value.isEmpty()) {
            if (column.mandatory) {
                findings.add(kMandatoryEmpty, j);
                *keyInvalid |= column.keyPart;
            }
            return false;
        }
        if (!column.emptyMarker.isEmpty() && sameChars(value, column.emptyMarker)) {
            *keyInvalid |= column.keyPart;
            return false;
        }
        // Pattern, length and field function depend on the value alone, so a
        // value equal to the column's last one that passed all three passes
        // again (periods, codes, zero amounts repeat record after record).
        // The same holds for the lookup in a table other than "034".
        bool isLast = !cache.lastWellFormed.isEmpty() && sameChars(value, cache.lastWellFormed);
        if (!isLast && !checkForm(j, column, value, cache, findings, keyInvalid, &isLast))
            return false;
        if (!column.tableName.isEmpty() && !found(j, column, value, values, cache, isLast)) {
            findings.add(kNotInTable, j);
            *keyInvalid |= column.keyPart;
        }
        if (column.accumulator)
            numbers.put(j, readNumber(value));
        return true;
    }

    // The in-order steps of a value that passed check(): the running sum of
    // an accumulator (its number from `numbers`), then the correlative
    // comparison with the tally's previous value, which the value then
    // becomes. Sets *keyInvalid when a key-part column broke the order.
    Q_ALWAYS_INLINE void checkInOrder(int j, const ColumnDefinition &column, const QString &value,
                                      const RecordNumbers &numbers, ColumnTally &tally, RecordFindings &findings,
                                      bool *keyInvalid) const
    {
        double number = 0.0;
        if (column.accumulator && numbers.find(j, &number))
            tally.runningSum += std::fabs(number);
        if (column.correlative && !checkCorrelative(j, value, tally, findings))
            *keyInvalid |= column.keyPart;
    }

    // The correlative comparison of column `j`'s value with the tally's
    // previous value, which the value then becomes. False (and error 7 in
    // the findings) when the value is not the previous one plus 1.
    bool checkCorrelative(int j, const QString &value, ColumnTally &tally, RecordFindings &findings) const;

    // Equal texts, for the short values of a record: most differ in length or
    // early, so a plain loop beats a call to memcmp.
    static bool sameChars(const QString &a, const QString &b)
    {
        const int size = a.size();
        if (size != b.size())
            return false;
        const QChar *x = a.constData();
        const QChar *y = b.constData();
        for (int i = 0; i < size; ++i) {
            if (x[i] != y[i])
                return false;
        }
        return true;
    }

private:
    // Pattern, length and field function of a value that is not the cached
    // one. False when pattern or length failed (the column is done); a field
    // function that finds errors leaves the value uncached, but the checks go on.
    Q_ALWAYS_INLINE bool checkForm(int j, const ColumnDefinition &column, const QString &value,
                                   ColumnCache &cache, RecordFindings &findings, bool *keyInvalid,
                                   bool *isLast) const
    {
        if (!column.pattern.matches(value)) {
            findings.add(kPatternMismatch, j);
            *keyInvalid |= column.keyPart;
            return false;
        }
        if (!column.length.check(value)) {
            findings.add(kLengthMismatch, j);
            *keyInvalid |= column.keyPart;
            return false;
        }
        if (column.function && !checkFunction(j, column, value, findings)) {
            *keyInvalid |= column.keyPart;
            return true;
        }
        cache.lastWellFormed.setUnicode(value.constData(), value.size()); // a deep copy
        cache.lastFoundKnown = false;
        *isLast = true;
        return true;
    }
    // Whether the value is in the column's table, from the cache when the
    // value is the cached one.
    Q_ALWAYS_INLINE bool found(int j, const ColumnDefinition &column, const QString &value,
                               const QString *values, ColumnCache &cache, bool isLast) const
    {
        if (column.lookup034)
            return foundIn034(j, value, values);
        if (isLast && cache.lastFoundKnown)
            return cache.lastFound;
        const bool inTable = column.table && column.table->contains(value);
        if (isLast) {
            cache.lastFound = inTable;
            cache.lastFoundKnown = true;
        }
        return inTable;
    }
    bool checkFunction(int j, const ColumnDefinition &column, const QString &value, RecordFindings &findings) const;
    bool foundIn034(int j, const QString &value, const QString *values) const;

    const JobSettings *m_settings = nullptr;
};
