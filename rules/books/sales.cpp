// Sales registers: the full register "140100" and the simplified register
// "140200". Both run one algorithm, checkSalesRecord, over a SalesLayout that
// says where each book keeps the columns the rules read and which type lists
// it uses. Read checkSalesRecord top to bottom for the steps, and the layout
// of a book (just above its function) for that book's columns and lists. The
// steps the sales and the purchase registers share come from registersteps.h.

#include "rules/books/books.h"
#include "rules/books/frame.h"
#include "rules/books/receipts.h"
#include "rules/books/registersteps.h"
#include "rules/checks.h"
#include "rules/codeset.h"

#include <iterator>

namespace {

// Columns 2 to 4 hold the same values in both registers (and so do the
// register columns 5 to 12).
constexpr int kEntryIdColumn = 2;      // "RER" imposes the "M" prefix on the entry number
constexpr int kEntryNumberColumn = 3;
constexpr int kIssueDateColumn = 4;

// Note types whose referenced receipt date is required, and the types that
// may give a final number, in both registers.
constexpr CodeSet kNoteTypes("88 87 08 07");
constexpr CodeSet kRangeTypes("12 03 00");

// A receipt total below this relaxes the counterparty rules of types "12" and "03".
constexpr double kCounterpartyThreshold = 700.0;

// One amount entry of the summary: key, column, and whether only state "1"
// records contribute their amount (the others add 0, so the key always exists).
struct SalesAmount {
    QString key;
    int column;
    bool stateOneOnly;
};

// Where a sales register keeps what the cross-field rules read. A column of 0
// means the book has no such rule.
struct SalesLayout : RegisterColumns {
    QString bookCode;                // given to checkSalesReceipt
    CodeSet relaxedTypes;            // types whose counterparty may be left out
    int positiveAmountColumn;        // an amount above 0 here relaxes the counterparty rules
    int totalColumn;                 // below 700 relaxes the counterparty rules of "12" and "03"
    int ivapBaseColumn;              // both required for type "49"
    int ivapAmountColumn;
    int codeColumn;                  // code paired with the rate
    int rateColumn;                  // rate, three decimals
    int referenceDateColumn;         // issue date of the receipt a note refers to
    CodeSet referenceNoteTypes;      // note types whose reference receipt is required
    const IndicatorColumn *indicators; // error and cancellation indicators
    int indicatorCount;
    const SalesAmount *amounts;      // summary amount entries, in order
    int amountCount;
};

// State counters of both registers.
const StateCounters &salesStateCounters()
{
    static const StateCounters counters = {
        {QLatin1String("0"), QStringLiteral("cnt_reg_e0")}, {QLatin1String("1"), QStringLiteral("cnt_reg_e1")},
        {QLatin1String("2"), QStringLiteral("cnt_reg_e2")}, {QLatin1String("8"), QStringLiteral("cnt_reg_e8")},
        {QLatin1String("9"), QStringLiteral("cnt_reg_e9")},
    };
    return counters;
}

// An entry number begins with "M" (either case); an empty one does not.
bool hasMPrefix(const QString &entryNumber)
{
    return !entryNumber.isEmpty() && entryNumber.at(0).toUpper() == QLatin1Char('M');
}

// The receipt of the record for the book and the state, with its number taken from `numberColumn`.
bool salesReceipt(RuleResult &result, const Record &record, const SalesLayout &book, int numberColumn)
{
    return checkSalesReceipt(result, record, book.state, book.type, book.series, numberColumn, book.bookCode);
}

// The period verdict, then the dates: against the periods once it passed,
// their presence only otherwise. State "2" records need no issue date and no
// second or note date.
void salesDates(RuleResult &result, const BookFrame &frame, const SalesLayout &book, bool stateTwo)
{
    const Record &record = frame.record();
    const QString &type = record.text(book.type);
    const bool noteDateRequired = kNoteTypes.contains(type) && !stateTwo;
    const bool secondDateRequired = requiresSecondDate(type) && !stateTwo;
    if (frame.monthlyPeriod(result)) {
        if (!stateTwo && requireDate(result, record, kIssueDateColumn))
            frame.dateNotAfterPeriod(result, kIssueDateColumn);
        secondDate(result, frame, book.secondDate, secondDateRequired);
        if (noteDateRequired && requireDate(result, record, book.referenceDateColumn))
            frame.twoWayDate(result, book.referenceDateColumn);
    } else {
        if (!stateTwo)
            requireDate(result, record, kIssueDateColumn);
        if (secondDateRequired)
            requireDate(result, record, book.secondDate);
        if (noteDateRequired)
            requireDate(result, record, book.referenceDateColumn);
    }
}

// Whether the counterparty may be left out: a relaxed type, state "2", a
// positive relaxing amount, or a small total of a type "12" or "03" receipt.
bool relaxedCounterparty(const Record &record, const SalesLayout &book, bool stateTwo)
{
    const QString &type = record.text(book.type);
    return book.relaxedTypes.contains(type) || stateTwo
        || (book.positiveAmountColumn != 0 && record.number(book.positiveAmountColumn) > 0)
        || (record.number(book.totalColumn) < kCounterpartyThreshold
            && (Record::equalsLatin1(type, QLatin1String("12")) || Record::equalsLatin1(type, QLatin1String("03"))));
}

// Code and rate come together; the rate is not zero and not negative.
void codeAndRate(RuleResult &result, const Record &record, const SalesLayout &book)
{
    const bool rateGiven = !record.text(book.rateColumn).isEmpty();
    if (rateGiven)
        checkRequiredNotEqual(result, record, book.codeColumn, "");
    if (!record.text(book.codeColumn).isEmpty())
        checkRequiredNotEqual(result, record, book.rateColumn, "0.000");
    if (rateGiven)
        checkNotNegativeAmount(result, record, book.rateColumn);
}

// Amount entries in order; state-"1"-only keys get 0 from the other states.
void salesAmounts(RuleResult &result, const BookFrame &frame, const SalesLayout &book)
{
    const bool stateOne = frame.stateIs(QLatin1String("1"));
    for (int i = 0; i < book.amountCount; ++i) {
        const SalesAmount &amount = book.amounts[i];
        result.addAggregate(amount.key, (!amount.stateOneOnly || stateOne) ? frame.amount(amount.column) : 0.0);
    }
}

// One sales record, in the order of the register's rules. `book` gives the
// columns and lists of the register.
RuleResult checkSalesRecord(const SalesLayout &book, const Record &record, const BookArguments &args)
{
    RuleResult result;
    result.aggregates.reserve(book.amountCount + 10);
    const BookFrame frame(record, args, book.state);
    const QString &type = record.text(book.type);
    // "Unless state 2" compares the state text; the period check uses its integer value.
    const bool stateTwo = frame.stateIs(QLatin1String("2"));

    // "RER" entries number with the "M" prefix.
    if (record.is(kEntryIdColumn, QLatin1String("RER")) && !hasMPrefix(record.text(kEntryNumberColumn)))
        result.addError(29, kEntryNumberColumn);
    // Record period against the job period by state, then the dates.
    salesDates(result, frame, book, stateTwo);
    // Receipt type, series and number for the book and the state: the type
    // verdict, which gates the final number of a range.
    const bool typeOk = salesReceipt(result, record, book, book.number);
    if (finalNumberOfRange(result, record, book, kRangeTypes) && typeOk)
        salesReceipt(result, record, book, book.finalNumber);
    // Counterparty identity document.
    counterpartyDocument(result, record, book, relaxedCounterparty(record, book, stateTwo));
    // Type "49" declares its IVAP base and amount.
    if (book.ivapBaseColumn != 0 && Record::equalsLatin1(type, QLatin1String("49")) && !stateTwo) {
        checkRequiredNotEqual(result, record, book.ivapBaseColumn, "0.00");
        checkRequiredNotEqual(result, record, book.ivapAmountColumn, "0.00");
    }
    codeAndRate(result, record, book);
    // Reference receipt: required for notes, checked whenever its type is given.
    if (book.referenceNoteTypes.contains(type) && !stateTwo)
        noteReference(result, record, book);
    else if (!record.text(book.referenceType).isEmpty())
        checkReceipt(result, record, book.referenceType, book.referenceSeries, book.referenceNumber);
    // Error and cancellation indicators, amounts, state counters.
    indicators(result, record, book.indicators, book.indicatorCount);
    salesAmounts(result, frame, book);
    frame.addStateCounters(result, salesStateCounters());
    return result;
}

} // namespace

// Full sales register.
RuleResult f140100(const Record &record, const BookArguments &args)
{
    static const IndicatorColumn indicators[] = {
        {32, QStringLiteral("cnt_error1")},
        {33, QStringLiteral("cnt_ind_cancel")},
    };
    static const SalesAmount amounts[] = {
        {QStringLiteral("mto_exp_t1"), 13, false},     {QStringLiteral("mto_BI_og_t1"), 14, false},
        {QStringLiteral("mto_desc_bi"), 15, true},     {QStringLiteral("mto_desc_igv"), 17, true},
        {QStringLiteral("mto_IGV_t1"), 16, false},     {QStringLiteral("mto_exo_t1"), 18, false},
        {QStringLiteral("mto_inaf_t1"), 19, false},    {QStringLiteral("mto_ISC_t1"), 20, false},
        {QStringLiteral("mto_BI_ivap_t1"), 21, false}, {QStringLiteral("mto_IVAP_t1"), 22, false},
        {QStringLiteral("mto_otros_t1"), 23, false},   {QStringLiteral("mto_total_t1"), 24, false},
    };
    static const SalesLayout layout = {
        {/* state */ 34, /* second date */ 5,
         /* type, series, number, final number */ 6, 7, 8, 9,
         /* document type, number, name */ 10, 11, 12,
         /* reference type, series, number */ 28, 29, 30},
        QStringLiteral("140100"),
        CodeSet("88 87 56 55 37 36 35 34 30 28 26 23 19 18 16 15 14 13 12 11 08 07 06 05 00"),
        /* export amount above 0 relaxes the counterparty rules */ 13,
        /* receipt total against the 700 threshold */ 24,
        /* IVAP base and amount of type "49" */ 21, 22,
        /* code and rate */ 25, 26,
        /* reference date */ 27,
        CodeSet("88 87 08 07"),
        indicators, int(std::size(indicators)),
        amounts, int(std::size(amounts)),
    };
    return checkSalesRecord(layout, record, args);
}

// Simplified sales register.
RuleResult f140200(const Record &record, const BookArguments &args)
{
    static const IndicatorColumn indicators[] = {
        {23, QStringLiteral("cnt_error1")},
        {24, QStringLiteral("cnt_ind_cancel")},
    };
    static const SalesAmount amounts[] = {
        {QStringLiteral("mto_bi_og"), 13, true},
        {QStringLiteral("mto_igv"), 14, true},
        {QStringLiteral("mto_otros"), 15, true},
        {QStringLiteral("mto_imp"), 16, true},
    };
    static const SalesLayout layout = {
        {/* state */ 25, /* second date */ 5,
         /* type, series, number, final number */ 6, 7, 8, 9,
         /* document type, number, name */ 10, 11, 12,
         /* reference type, series, number */ 20, 21, 22},
        QStringLiteral("140200"),
        CodeSet("00"),
        /* no amount relaxes the counterparty rules */ 0,
        /* receipt total against the 700 threshold */ 16,
        /* no type "49" rule */ 0, 0,
        /* code and rate */ 17, 18,
        /* reference date */ 19,
        CodeSet("08 07"),
        indicators, int(std::size(indicators)),
        amounts, int(std::size(amounts)),
    };
    return checkSalesRecord(layout, record, args);
}
