#pragma once

#include "rules/books/frame.h"
#include "rules/codeset.h"
#include "rules/record.h"
#include "rules/ruleresult.h"

#include <QString>

// Steps that the purchase registers (080100, 080300) and the sales registers
// (140100, 140200) share: the second date of a receipt, the final number of a
// range, the counterparty document, the receipt a note refers to and the
// error and cancellation indicators. Each register keeps the columns these
// steps read in a RegisterColumns (the first part of its layout) and calls the
// steps in the order of its own rules. Every step appends to the caller's
// result, allocates nothing on a record without findings and is re-entrant.

// Placeholder of a date that was not given.
inline constexpr char kNoDate[] = "01/01/0001";

// Where a register keeps the receipt, its counterparty and the receipt a note
// refers to (1-based columns).
struct RegisterColumns {
    int state;            // state indicator
    int secondDate;       // second date of the receipt, required for type "14"
    int type;             // receipt type, series and number
    int series;
    int number;
    int finalNumber;      // last number of a range of receipts
    int docType;          // counterparty identity document: type, number, name
    int docNumber;
    int name;
    int referenceType;    // receipt a note refers to: type, series, number
    int referenceSeries;
    int referenceNumber;
};

// An indicator column: empty, or "1" counted under `key`.
struct IndicatorColumn {
    int column;
    QString key;
};

// Whether the receipt type is "14", the type that requires its second date.
inline bool requiresSecondDate(const QString &type)
{
    return Record::equalsLatin1(type, QLatin1String("14"));
}

// A date column that must be given (not empty, not the 01/01/0001 placeholder);
// error 25 at the column otherwise. True when it is given.
bool requireDate(RuleResult &result, const Record &record, int column);

// A date in `column` at most one month after the job period and at most one
// month after the record period, each failure a described error at the
// column; an invalid date gets error 13 from each comparison instead.
void dateWithinMonthAfterPeriods(RuleResult &result, const BookFrame &frame, int column);

// Second date of the receipt, after a passed period check: when `required`,
// it must be given and is then compared; otherwise it is compared only when
// it is not blank. Both comparisons are dateWithinMonthAfterPeriods.
void secondDate(RuleResult &result, const BookFrame &frame, int column, bool required);

// Final number of a range: when it is given, only the `rangeTypes` may give
// it (error 5 at the column otherwise) and it is not a negative integer
// (error 36). True when it is given by a range type, so that the register
// checks it as the number of its receipt once that receipt was accepted.
bool finalNumberOfRange(RuleResult &result, const Record &record, const RegisterColumns &columns,
                        const CodeSet &rangeTypes);

// Counterparty identity document. A `relaxed` record checks the document
// only when its type or number is given; any other record requires the type
// (25; "0" is error 58), the number and the name (25 for "-" or empty), and
// checks the document when the number or a type other than "0" is there.
void counterpartyDocument(RuleResult &result, const Record &record, const RegisterColumns &columns, bool relaxed);

// The receipt a note refers to: type and number required (25 for "-" or
// empty), series required (25 for "00" or empty), and the receipt checked by
// the general receipt rule once its type is there.
void noteReference(RuleResult &result, const Record &record, const RegisterColumns &columns);

// Indicator keys with 0 each, in table order, so that they exist in every
// summary; then each indicator that is given counts 1 when it is "1" and is
// error 5 at its column otherwise.
void indicators(RuleResult &result, const Record &record, const IndicatorColumn *table, int count);
