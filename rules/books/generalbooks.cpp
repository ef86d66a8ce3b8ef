// Book functions of the cash and bank books (010100, 010200), the withholding
// book 040100, the journal family (050100 to 050400), the ledger 060100 and the
// fixed-asset books (070100, 070300, 070400). Each function follows the book
// frame: period step, dependent date checks only after a passed period check,
// independent checks, amount entries, state counters.

#include "rules/books/books.h"

#include "rules/books/frame.h"
#include "rules/checks.h"

#include <iterator>

namespace {

// Debit and credit totals of the cash and bank books.
void addCashTotals(RuleResult &result, const BookFrame &frame, int debitColumn, int creditColumn)
{
    // Both totals are added for every record, zero amounts included, so both keys exist in each
    // summary; amount() gives the signed value, and text that is no number adds 0.
    result.addAggregate(QStringLiteral("mto_total_deudor"), frame.amount(debitColumn));
    result.addAggregate(QStringLiteral("mto_total_acreedor"), frame.amount(creditColumn));
}

// Journal 050100 and its simplified form 050200 share every step and column.
RuleResult journalBook(const Record &record, const BookArguments &args)
{
    // No book-specific summary entries: the only room reserved is for the state counters added at
    // the end.
    RuleResult result = BookFrame::newResult(0);
    const BookFrame frame(record, args, 21);
    // The identity document and receipt checks run before the period step and do not depend on
    // whether it passes.
    checkIdentityDocument(result, record, 8, 9);
    frame.receipt(result, 10, 11, 12);
    // dateNotAfterPeriod compares against the record period P, so columns 13 and 15 are checked
    // only after the period check passed; a failed period leaves both dates unchecked.
    if (frame.monthlyPeriod(result)) {
        frame.dateNotAfterPeriod(result, 13);
        frame.dateNotAfterPeriod(result, 15);
    }
    frame.debitCreditPair(result, 18, 19);
    frame.reference(result, 20);
    frame.addStateCounters(result);
    return result;
}

// When column 6 names an account, its description in column 7 must be given.
void checkAccountDescription(RuleResult &result, const Record &record)
{
    // Only an empty column 6 skips the check; a "-" there is not empty, so column 7 is still
    // required.
    if (!record.text(6).isEmpty())
        checkRequiredNotEqual(result, record, 7, "-");
}

} // namespace

RuleResult f010100(const Record &record, const BookArguments &args)
{
    // Room for the two cash totals, mto_total_deudor and mto_total_acreedor.
    RuleResult result = BookFrame::newResult(2);
    const BookFrame frame(record, args, 19);
    if (frame.monthlyPeriod(result)) {
        frame.dateNotAfterPeriod(result, 11);
        frame.dateNotAfterPeriod(result, 13);
    }
    // The receipt check is independent of the period outcome, so it runs whether or not the date
    // checks ran.
    frame.receipt(result, 8, 9, 10);
    frame.debitCreditPair(result, 16, 17);
    frame.reference(result, 18);
    // The totals come before the state counters, which keeps the summary in table order.
    addCashTotals(result, frame, 16, 17);
    frame.addStateCounters(result);
    return result;
}

RuleResult f010200(const Record &record, const BookArguments &args)
{
    RuleResult result = BookFrame::newResult(2);
    // The state indicator sits in column 15 in this book, not column 19 as in 010100.
    const BookFrame frame(record, args, 15);
    if (frame.monthlyPeriod(result))
        frame.dateNotAfterPeriod(result, 6);
    // Document: a "-" type means no document, so the number must be "-" too.
    if (!record.is(9, QLatin1String("-")))
        checkIdentityDocument(result, record, 9, 10);
    else if (!record.is(10, QLatin1String("-")))
        result.addError(29, 10);
    frame.debitCreditPair(result, 13, 14);
    addCashTotals(result, frame, 13, 14);
    frame.addStateCounters(result);
    return result;
}

RuleResult f040100(const Record &record, const BookArguments &args)
{
    // Room for the two amount entries, mto_bruto_t1 and mto_reten_t.
    RuleResult result = BookFrame::newResult(2);
    const BookFrame frame(record, args, 10);
    if (frame.monthlyPeriod(result))
        frame.dateNotAfterPeriod(result, 4);
    checkIdentityDocument(result, record, 5, 6);
    // Both amount columns are checked for their zero format and then summed below, whatever the
    // check reports.
    checkZeroFormat(result, record, 8);
    checkZeroFormat(result, record, 9);
    result.addAggregate(QStringLiteral("mto_bruto_t1"), frame.amount(8));
    result.addAggregate(QStringLiteral("mto_reten_t"), frame.amount(9));
    frame.addStateCounters(result);
    return result;
}

RuleResult f050100(const Record &record, const BookArguments &args)
{
    // 050100 and 050200 have the same columns and steps, so both delegate to journalBook.
    return journalBook(record, args);
}

RuleResult f050200(const Record &record, const BookArguments &args)
{
    return journalBook(record, args);
}

RuleResult f050300(const Record &record, const BookArguments &args)
{
    RuleResult result = BookFrame::newResult(0);
    const BookFrame frame(record, args, 8);
    // Both flags are set: a day is required and subtractDay is passed; the result is not used
    // because no dependent date check follows.
    frame.monthlyPeriod(result, true, true);
    // Account pair: only the "99" plan code carries its own plan description in column 5.
    if (!record.is(4, QLatin1String("99"))) {
        // For any plan code other than "99", column 5 must be exactly "-". For example, column 4
        // "10" with column 5 "X" gives error 29 at column 5.
        if (!record.is(5, QLatin1String("-")))
            result.addError(29, 5);
    } else {
        // With plan code "99", column 5 must be given and must not be "-".
        checkRequiredNotEqual(result, record, 5, "-");
    }
    checkAccountDescription(result, record);
    frame.addStateCounters(result);
    return result;
}

RuleResult f050400(const Record &record, const BookArguments &args)
{
    RuleResult result = BookFrame::newResult(0);
    const BookFrame frame(record, args, 8);
    // The period step is the same as in 050300, with a day required and subtractDay passed.
    frame.monthlyPeriod(result, true, true);
    // Account pair, presence variant: the "99" plan code needs column 5, others are free.
    if (record.is(4, QLatin1String("99")))
        checkRequiredNotEqual(result, record, 5, "");
    // This runs regardless of the plan code branch above.
    checkAccountDescription(result, record);
    frame.addStateCounters(result);
    return result;
}

RuleResult f060100(const Record &record, const BookArguments &args)
{
    RuleResult result = BookFrame::newResult(0);
    const BookFrame frame(record, args, 21);
    checkIdentityDocument(result, record, 8, 9);
    frame.receipt(result, 10, 11, 12);
    if (frame.monthlyPeriod(result)) {
        // Column 13 is optional: when it is empty, twoWayDate is skipped, while column 15 is
        // always checked once the period has passed.
        if (!record.text(13).isEmpty())
            frame.twoWayDate(result, 13);
        frame.twoWayDate(result, 15);
    }
    frame.debitCreditPair(result, 18, 19);
    frame.reference(result, 20);
    frame.addStateCounters(result);
    return result;
}

RuleResult f070100(const Record &record, const BookArguments &args)
{
    // Static table built once; columns 23 to 27 are not in it and add no amount entries.
    static const AmountColumn kAmounts[] = {
        {QStringLiteral("mto_saldo_i_t"), 14},
        {QStringLiteral("mto_adquis_adic_t"), 15},
        {QStringLiteral("mto_mejoras_t"), 16},
        {QStringLiteral("mto_retiro_baja_t"), 17},
        {QStringLiteral("mto_otros_t"), 18},
        {QStringLiteral("mto_reval_volun_t"), 19},
        {QStringLiteral("mto_reval_reorg_t"), 20},
        {QStringLiteral("mto_otras_reval_t"), 21},
        {QStringLiteral("mto_ajuste_infla_t"), 22},
        {QStringLiteral("mto_dep_acum_ant_t"), 28},
        {QStringLiteral("mto_dep_sin_reval_t"), 29},
        {QStringLiteral("mto_dep_retiro_baja_t"), 30},
        {QStringLiteral("mto_dep_otros_t"), 31},
        {QStringLiteral("mto_dep_reval_volun_t"), 32},
        {QStringLiteral("mto_dep_reval_reorg_t"), 33},
        {QStringLiteral("mto_dep_otras_reval_t"), 34},
        {QStringLiteral("mto_dep_ajuste_infla_t"), 35},
    };
    // 17 table entries plus mto_activo_t and mto_depreciac_t give room for 19, besides the state
    // counters.
    RuleResult result = BookFrame::newResult(int(std::size(kAmounts)) + 2);
    const BookFrame frame(record, args, 36);
    if (frame.annualPeriod(result)) {
        frame.dateNotAfterPeriod(result, 23);
        frame.dateNotAfterPeriod(result, 24);
    }
    // Only the exact text "1" in column 4 is reported, with error 5.
    if (record.is(4, QLatin1String("1")))
        result.addError(5, 4);
    // When column 25 is exactly "1", column 27 must be given and must not be "-".
    if (record.is(25, QLatin1String("1")))
        checkRequiredNotEqual(result, record, 27, "-");
    // An empty column 27 skips the percentage check.
    if (!record.text(27).isEmpty())
        checkPercentage(result, record, 27);
    frame.addAmounts(result, kAmounts);
    frame.addStateCounters(result);
    // Absolute values keep mixed signs from cancelling. For example, 100 in column 14 and -30 in
    // column 17 sum to 130, not 70. The range covers the nine columns 14 to 22.
    result.addAggregate(QStringLiteral("mto_activo_t"), frame.absSum(14, 22));
    // The range 28 to 35 covers eight columns, all of them in the table above.
    result.addAggregate(QStringLiteral("mto_depreciac_t"), frame.absSum(28, 35));
    return result;
}

RuleResult f070300(const Record &record, const BookArguments &args)
{
    static const AmountColumn kAmounts[] = {
        {QStringLiteral("mto_adquis_ME_t"), 7},
        {QStringLiteral("mto_adquis_MN_t"), 9},
        {QStringLiteral("mto_ajuste_t"), 11},
        {QStringLiteral("mto_dep_ejer_t"), 12},
        {QStringLiteral("mto_dep_retiro_baja_t"), 13},
        {QStringLiteral("mto_dep_otros_t"), 14},
    };
    // 6 table entries plus the two absolute sums give room for 8.
    RuleResult result = BookFrame::newResult(int(std::size(kAmounts)) + 2);
    const BookFrame frame(record, args, 15);
    if (frame.annualPeriod(result))
        frame.dateNotAfterPeriod(result, 6);
    if (record.is(4, QLatin1String("1")))
        result.addError(29, 4);
    // Columns 6 and 8 must not hold negative amounts; column 8 is not in the amount table.
    checkNotNegativeAmount(result, record, 6);
    checkNotNegativeAmount(result, record, 8);
    checkZeroFormat(result, record, 7);
    checkZeroFormat(result, record, 9);
    checkZeroFormat(result, record, 12);
    frame.addAmounts(result, kAmounts);
    frame.addStateCounters(result);
    // The listed form sums only columns 7 and 9, not the columns between them.
    result.addAggregate(QStringLiteral("mto_activo_t"), frame.absSum({7, 9}));
    // Column 10 adds to this sum even though it has no amount entry of its own.
    result.addAggregate(QStringLiteral("mto_depreciac_t"), frame.absSum({10, 11, 12}));
    return result;
}

RuleResult f070400(const Record &record, const BookArguments &args)
{
    // Room for the single amount entry, mto_arrenda_finan_t.
    RuleResult result = BookFrame::newResult(1);
    const BookFrame frame(record, args, 11);
    if (frame.annualPeriod(result))
        frame.dateNotAfterPeriod(result, 8);
    // Column 4 written exactly "1" gives error 29 at that column.
    if (record.is(4, QLatin1String("1")))
        result.addError(29, 4);
    result.addAggregate(QStringLiteral("mto_arrenda_finan_t"), frame.amount(10));
    frame.addStateCounters(result);
    return result;
}
