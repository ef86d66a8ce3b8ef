// Book functions of the consignment books (090100, 090200), the cost books
// (100100 to 100400) and the stock books (120100, 130100). Each function follows
// the book frame: period step, dependent date checks only after a passed period
// check, independent checks, amount entries, state counters.

#include "rules/books/books.h"

#include "rules/books/frame.h"
#include "rules/checks.h"
#include "rules/codeset.h"

#include <cstddef>
#include <iterator>

namespace {

// Placeholder rule of the consignment books: operation types "3" and "9" name a
// counterpart document in column 6; every other type leaves it as "-".
void checkConsignmentPlaceholder(RuleResult &result, const Record &record)
{
    // Column 2 holds the operation type. For "3" and "9", column 6 must be non-empty and differ
    // from "-" (error 25 from checkRequiredNotEqual). For any other type, column 6 must be exactly
    // "-", so an empty column 6 also gets error 29.
    if (record.is(2, QLatin1String("3")) || record.is(2, QLatin1String("9")))
        checkRequiredNotEqual(result, record, 6, "-");
    else if (!record.is(6, QLatin1String("-")))
        result.addError(29, 6);
}

// Stock rule of the stock books: a real item code, no flag "1" in column 5, and
// the receipt columns 10 to 12 filled for the movement types "01" to "06".
void checkStockItem(RuleResult &result, const Record &record)
{
    static constexpr CodeSet kReceiptOperations("01 02 03 04 05 06");
    // An item code of three characters or fewer, including an empty one, gets error 43 at column
    // 4.
    if (record.text(4).size() <= 3)
        result.addError(43, 4);
    if (record.is(5, QLatin1String("1")))
        result.addError(5, 5);
    // The movement type is read from column 13. Only for types "01" to "06" must column 10 differ
    // from "00" and columns 11 and 12 be present and differ from "-"; each failure adds error 25
    // at its column.
    if (kReceiptOperations.contains(record.text(13))) {
        checkRequiredNotEqual(result, record, 10, "00");
        checkRequiredNotEqual(result, record, 11, "-");
        checkRequiredNotEqual(result, record, 12, "-");
    }
    // These run for every movement type, so a value such as "-3" in column 11 or 12 gets error 36
    // even when the receipt columns are not required.
    checkNoNegativeInteger(result, record, 11);
    checkNoNegativeInteger(result, record, 12);
}

// One summary entry of a cost book: the signed sum of the columns first..last.
struct CostAmount {
    QString key;
    // First and last column are inclusive; a range such as {2, 2} takes that column alone.
    int firstColumn;
    int lastColumn;
};

// What tells the cost books 100100, 100200 and 100300 apart: the state column,
// the period form, the columns written "0.00" when zero, the signed entries and
// the total of absolute values added after the state counters.
struct CostLayout {
    int stateColumn;
    // The period form handed to annualPeriod: false for 100100 and 100300, true for 100200.
    bool monthly;
    // Inclusive range given to checkZeroFormat. It need not match the amount or total ranges:
    // 100100 checks columns 2 to 4 but totals 2 to 5.
    int firstZeroColumn;
    int lastZeroColumn;
    // Points at a static array whose length is amountCount, taken with std::size so the two stay
    // in step.
    const CostAmount *amounts;
    std::size_t amountCount;
    QString totalKey;
    // Inclusive range whose absolute values frame.absSum adds under totalKey.
    int firstTotalColumn;
    int lastTotalColumn;
};

RuleResult costBook(const Record &record, const BookArguments &args, const CostLayout &layout)
{
    // The number passed matches the aggregates this function adds itself: one per amount entry
    // plus the total, with the state counters not counted. f090100, f120100 and f130100 follow the
    // same count.
    RuleResult result = BookFrame::newResult(int(layout.amountCount) + 1);
    const BookFrame frame(record, args, layout.stateColumn);
    // Cost books have no date checks that depend on the period step, so nothing here waits on its
    // outcome and the amount steps always run.
    frame.annualPeriod(result, layout.monthly);
    for (int column = layout.firstZeroColumn; column <= layout.lastZeroColumn; ++column)
        checkZeroFormat(result, record, column);
    for (std::size_t i = 0; i < layout.amountCount; ++i) {
        const CostAmount &entry = layout.amounts[i];
        // The sum is signed. For 100200's mto_gastos_prod_i_t, columns 5 to 7 holding 10, -2 and 3
        // give 11, whereas their share of the absolute total is 15.
        double sum = 0.0;
        for (int column = entry.firstColumn; column <= entry.lastColumn; ++column)
            sum += frame.amount(column);
        result.addAggregate(entry.key, sum);
    }
    // The state counters go in before the total, in the order the layout comment gives.
    frame.addStateCounters(result);
    result.addAggregate(layout.totalKey, frame.absSum(layout.firstTotalColumn, layout.lastTotalColumn));
    return result;
}

} // namespace

// Consignment book 090100, state in column 22. The twoWayDate checks on columns 8, 12 and 15 need
// a passed monthly period step. Column 4 must be present and not "-". Exactly one of the amounts
// in columns 19 to 21 may be non-zero, and a lone one in 20 or 21 must be negative.
RuleResult f090100(const Record &record, const BookArguments &args)
{
    static const AmountColumn kAmounts[] = {
        {QStringLiteral("cnt_bienes_consig"), 19},
        {QStringLiteral("cnt_bienes_devuelto"), 20},
        {QStringLiteral("cnt_bienes_vendido"), 21},
    };
    RuleResult result = BookFrame::newResult(int(std::size(kAmounts)));
    const BookFrame frame(record, args, 22);
    // After a failed period step the three date columns are left unchecked.
    if (frame.monthlyPeriod(result)) {
        frame.twoWayDate(result, 8);
        frame.twoWayDate(result, 12);
        frame.twoWayDate(result, 15);
    }
    // Both an empty column 4 and "-" get error 5.
    if (record.text(4).isEmpty() || record.is(4, QLatin1String("-")))
        result.addError(5, 4);
    checkConsignmentPlaceholder(result, record);
    checkNoNegativeInteger(result, record, 13);
    checkNoNegativeInteger(result, record, 14);
    checkIdentityDocument(result, record, 16, 17);
    checkZeroFormat(result, record, 19);
    checkZeroFormat(result, record, 20);
    checkZeroFormat(result, record, 21);
    // With 0.00, -4.00 and 0.00 the check passes. With 0.00, 4.00 and 0.00 it adds the described
    // "must be negative" error at column 20. Two non-zero amounts get 15 at column 19.
    checkThreeAmounts(result, record, 19, 20, 21);
    frame.addAmounts(result, kAmounts);
    frame.addStateCounters(result);
    return result;
}

// Same shape as 090100, but the amounts sit one column earlier (18 to 20) and the state is in 21.
// Its dates must not be after the period, columns 8 and 12 must also be non-empty (29), and column
// 16 must be a valid RUC (34) instead of passing an identity check by type.
RuleResult f090200(const Record &record, const BookArguments &args)
{
    static const AmountColumn kAmounts[] = {
        {QStringLiteral("cnt_bienes_consig"), 18},
        {QStringLiteral("cnt_bienes_devuelto"), 19},
        {QStringLiteral("cnt_bienes_vendido"), 20},
    };
    RuleResult result = BookFrame::newResult(int(std::size(kAmounts)));
    const BookFrame frame(record, args, 21);
    if (frame.monthlyPeriod(result)) {
        frame.dateNotAfterPeriod(result, 8);
        frame.dateNotAfterPeriod(result, 12);
        frame.dateNotAfterPeriod(result, 15);
    }
    checkConsignmentPlaceholder(result, record);
    // These emptiness checks run even when the period step failed, so an empty date column still
    // gets error 29.
    if (record.text(8).isEmpty())
        result.addError(29, 8);
    if (record.text(12).isEmpty())
        result.addError(29, 12);
    checkNoNegativeInteger(result, record, 13);
    checkNoNegativeInteger(result, record, 14);
    if (!isValidRuc(record.text(16)))
        result.addError(34, 16);
    checkZeroFormat(result, record, 18);
    checkZeroFormat(result, record, 19);
    checkZeroFormat(result, record, 20);
    checkThreeAmounts(result, record, 18, 19, 20);
    frame.addAmounts(result, kAmounts);
    frame.addStateCounters(result);
    return result;
}

// Yearly cost book with state in column 6 and four one-column entries in columns 2 to 5.
// mto_cost_v_t is the absolute sum of columns 2 to 5, though only columns 2 to 4 must write zero
// as "0.00".
RuleResult f100100(const Record &record, const BookArguments &args)
{
    static const CostAmount kAmounts[] = {
        {QStringLiteral("mto_cost_inv_i_pt_t"), 2, 2},
        {QStringLiteral("mto_cost_prod_t"), 3, 3},
        {QStringLiteral("mto_cost_inv_f_pt_t"), 4, 4},
        {QStringLiteral("mto_ajustes_t"), 5, 5},
    };
    static const CostLayout kLayout = {6, false, 2, 4, kAmounts, std::size(kAmounts),
                                       QStringLiteral("mto_cost_v_t"), 2, 5};
    return costBook(record, args, kLayout);
}

// Monthly cost book with state in column 8. Its last entry sums columns 5 to 7, and every column
// from 2 to 7 is zero-format checked and counted in the absolute total.
RuleResult f100200(const Record &record, const BookArguments &args)
{
    static const CostAmount kAmounts[] = {
        {QStringLiteral("mto_cost_mat_d_t"), 2, 2},
        {QStringLiteral("mto_cost_mo_d_t"), 3, 3},
        {QStringLiteral("mto_otros_cost_d_t"), 4, 4},
        {QStringLiteral("mto_gastos_prod_i_t"), 5, 7},
    };
    static const CostLayout kLayout = {8, true, 2, 7, kAmounts, std::size(kAmounts),
                                       QStringLiteral("mto_cost_t"), 2, 7};
    return costBook(record, args, kLayout);
}

// Yearly cost book with state in column 13 and six entries over columns 4 to 11, the fourth
// summing columns 7 to 9. The same range is zero-format checked and totalled.
RuleResult f100300(const Record &record, const BookArguments &args)
{
    static const CostAmount kAmounts[] = {
        {QStringLiteral("mto_cost_mat_d_t"), 4, 4},
        {QStringLiteral("mto_cost_mo_d_t"), 5, 5},
        {QStringLiteral("mto_otros_cost_d_t"), 6, 6},
        {QStringLiteral("mto_gastos_prod_i_t"), 7, 9},
        {QStringLiteral("mto_cost_inv_i_pp_t"), 10, 10},
        {QStringLiteral("mto_cost_inv_f_pp_t"), 11, 11},
    };
    static const CostLayout kLayout = {13, false, 4, 11, kAmounts, std::size(kAmounts),
                                       QStringLiteral("mto_cost_t"), 4, 11};
    return costBook(record, args, kLayout);
}

// Adds no amounts. After the yearly period step, a non-empty column 3 makes column 4 required and
// not "-", and a non-empty column 5 does the same for column 6. State is in column 7.
RuleResult f100400(const Record &record, const BookArguments &args)
{
    RuleResult result = BookFrame::newResult(0);
    const BookFrame frame(record, args, 7);
    frame.annualPeriod(result);
    if (!record.text(3).isEmpty())
        checkRequiredNotEqual(result, record, 4, "-");
    if (!record.text(5).isEmpty())
        checkRequiredNotEqual(result, record, 6, "-");
    frame.addStateCounters(result);
    return result;
}

RuleResult f120100(const Record &record, const BookArguments &args)
{
    // Three aggregates: entries, exits and their absolute sum.
    RuleResult result = BookFrame::newResult(3);
    const BookFrame frame(record, args, 18);
    if (frame.monthlyPeriod(result))
        frame.dateNotAfterPeriod(result, 9);
    checkStockItem(result, record);
    checkZeroFormat(result, record, 16);
    checkZeroFormat(result, record, 17);
    // Exactly one of columns 16 and 17 may be non-zero. Both zero get error 15 at each column;
    // both set get 15 at column 17.
    checkDebitXorCredit(result, record, 16, 17);
    result.addAggregate(QStringLiteral("cnt_entradas_t"), frame.amount(16));
    result.addAggregate(QStringLiteral("cnt_salidas_t"), frame.amount(17));
    frame.addStateCounters(result);
    // With 0.00 in column 16 and -5.00 in column 17, cnt_entradas_t gets 0, cnt_salidas_t gets -5
    // and mto_inv_t gets 5.
    result.addAggregate(QStringLiteral("mto_inv_t"), frame.absSum({16, 17}));
    return result;
}

RuleResult f130100(const Record &record, const BookArguments &args)
{
    static const AmountColumn kAmounts[] = {
        {QStringLiteral("cnt_entradas_t"), 17},
        {QStringLiteral("mto_entradas_t"), 19},
        {QStringLiteral("cnt_salidas_t"), 20},
        {QStringLiteral("mto_salidas_t"), 22},
    };
    // Four amount columns plus mto_inv_t, hence the + 1.
    RuleResult result = BookFrame::newResult(int(std::size(kAmounts)) + 1);
    const BookFrame frame(record, args, 26);
    if (frame.monthlyPeriod(result))
        frame.dateNotAfterPeriod(result, 9);
    checkStockItem(result, record);
    checkZeroFormat(result, record, 18);
    checkZeroFormat(result, record, 20);
    checkZeroFormat(result, record, 21);
    checkZeroFormat(result, record, 24);
    // A movement quantity needs its unit cost.
    if (frame.amount(17) != 0.0)
        checkRequiredNotEqual(result, record, 18, "");
    if (frame.amount(20) != 0.0)
        checkRequiredNotEqual(result, record, 21, "");
    if (frame.amount(23) != 0.0)
        checkRequiredNotEqual(result, record, 24, "");
    // The aggregates come only from columns 17, 19, 20 and 22. Column 23 and the cost columns are
    // checked but not summed.
    frame.addAmounts(result, kAmounts);
    frame.addStateCounters(result);
    // mto_inv_t takes column 25 signed, unlike the absolute sum used by 120100.
    result.addAggregate(QStringLiteral("mto_inv_t"), frame.amount(25));
    return result;
}
