#pragma once

#include "rules/record.h"
#include "rules/ruleresult.h"

#include <QString>

// Shared checks that book functions are built from. Every check appends its
// findings to the caller's RuleResult (never removing or changing entries
// already there) and returns true when it added no error, unless its comment
// says otherwise. Columns are 1-based record columns; periods are the
// eight-character period texts (yyyyMMdd, with day or month and day "00").
// All checks are re-entrant, take no lock and may run on any thread.

// Record period against the job period by state: 38 (year < 1902), then 21/27
// (day required: day 00 / not a date) or 41/20 (no day: bad month / day set),
// then 16 (state 1), 23 (state 2), 17 (state 8), 18 (state 9), all at `column`.
// With `subtractDay` the day is taken off the record period before the state 1/2 comparison.
bool checkRecordPeriod(RuleResult &result, int column, int state, const QString &recordPeriod,
                       const QString &jobPeriod, bool dayRequired, bool subtractDay);

// Purchase-register variant of checkRecordPeriod: same format checks, then
// 56/18/57 for states 6/9/7 (record must be earlier than the job) and 16/55/23
// for state 1/0/other (record must equal the job), all at `column`.
bool checkPurchasePeriod(RuleResult &result, int column, int state, const QString &recordPeriod,
                         const QString &jobPeriod, bool dayRequired);

// Annual (or, with `monthly`, yyyyMM00) period against the job period: described
// "El periodo no puede ser menor al <minimumYear>", 31 (tail not zero), 29 (bad
// month when monthly), then 16/23/17/18 for states 1/2/8/9, all at `column`.
bool checkAnnualPeriod(RuleResult &result, int column, int state, const QString &recordPeriod,
                       const QString &jobPeriod, bool monthly, int minimumYear);

// Balance-book closing date: for state 1, the occasion code read from the ledger
// path (10th and 9th characters from its end) decides whether `periodDate`
// (yyyyMMdd) must be a 31st ("01", "02") or a month end other than 31 January
// and 30 June ("03", "04"); error 27 at column 1 otherwise.
bool checkBalanceDate(RuleResult &result, int state, const QString &periodDate, const QString &ledgerPath);

// Issue date in `dateColumn` against the job period month by state (1, 5, 6, 7),
// reporting described errors at `dateColumn`; returns false when it added one
// or when the job period has month 00 (then nothing is checked).
bool checkIssueDateByState(RuleResult &result, const Record &record, int dateColumn, int state,
                           const QString &jobPeriod);

// Date in `dateColumn` not later than `period` (annual, with day, or monthly; with
// `tolerateNextMonth` a monthly period admits the following month and no error
// 19 is ever added). An invalid date adds 13 and returns !report; a late date
// adds 19 when `report` is set (and no tolerance) and returns false.
bool checkDateNotAfterPeriod(RuleResult &result, const Record &record, int dateColumn, const QString &period,
                             bool tolerateNextMonth, bool report);

// Date in `dateColumn` not later than one month after `period`: 13 for an
// invalid date, 45 for a later date, both at `dateColumn`.
bool checkDateNotBeyondNextMonth(RuleResult &result, const Record &record, int dateColumn, const QString &period);

// Exactly one of the two amounts is non-zero: both non-zero gives 15 at
// `columnB`; both zero gives 15 at `columnA` and at `columnB`.
bool checkDebitXorCredit(RuleResult &result, const Record &record, int columnA, int columnB);

// The two amounts are not both non-zero; otherwise 15 at `columnB`.
bool checkNotBothAmounts(RuleResult &result, const Record &record, int columnA, int columnB);

// Exactly one of three amounts is non-zero (15 at A, B and C when none is; 15 at
// A when several are), and a lone B or C amount is not positive (described
// "El monto debe ser negativo" at that column).
bool checkThreeAmounts(RuleResult &result, const Record &record, int columnA, int columnB, int columnC);

// Amount between 0 and 100 inclusive; 33 at `column` otherwise.
bool checkPercentage(RuleResult &result, const Record &record, int column);

// Amount not below zero; 28 at `column` otherwise.
bool checkNotNegative(RuleResult &result, const Record &record, int column);

// Amount not above zero; 30 at `column` otherwise.
bool checkNotPositive(RuleResult &result, const Record &record, int column);

// Amount not below zero; 37 at `column` otherwise.
bool checkNotNegativeAmount(RuleResult &result, const Record &record, int column);

// Value is not a negative integer ("-" followed by digits only); 36 at `column`
// otherwise. Negative decimals pass.
bool checkNoNegativeInteger(RuleResult &result, const Record &record, int column);

// A value that reads as zero is written exactly "0.00"; otherwise the described
// error "Si consigna cero debe ser 0.00" at `column`. Empty and non-zero values pass.
bool checkZeroFormat(RuleResult &result, const Record &record, int column);

// Value present and not equal (case-sensitively) to `forbidden` ("" to require
// presence only); 25 at `column` otherwise.
bool checkRequiredNotEqual(RuleResult &result, const Record &record, int column, const char *forbidden);

// Document number in `numberColumn` fits the identity-document type in
// `typeColumn` ("1", "6", "A", "4", "7", "0"; others unchecked); 34, 53 or 54 at
// `numberColumn` otherwise.
bool checkIdentityDocument(RuleResult &result, const Record &record, int typeColumn, int numberColumn);

// Value is four "&"-separated parts whose first part is "080100", "080200" or
// "140100"; 9 at `column` otherwise.
bool checkStructuredReference(RuleResult &result, const Record &record, int column);

// Whether `text` is an eleven-digit taxpayer number with a correct check digit.
bool isValidRuc(const QString &text);

// Whether `text` is one of the 30 three-digit customs office codes.
bool isOfficeCode(const QString &text);

// Whether `text` is one of the 32 receipt-type codes that need a series.
bool isReceiptTypeCode(const QString &text);

// Whether `text` is "96", the only receipt type whose number may be empty.
bool isCode96(const QString &text);
