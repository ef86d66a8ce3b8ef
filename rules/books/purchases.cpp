// Purchase registers: the full register "080100", the register of purchases
// from non-domiciled suppliers "080200" and the simplified register "080300".
//
// Each book function lists its steps in order. The full and the simplified
// register differ only in their columns and type lists from the receipt on:
// those steps are one algorithm, purchaseRegisterChecks, over a
// PurchaseLayout (one per book, just above its function). The steps the
// purchase and the sales registers share come from registersteps.h.

#include "rules/books/books.h"
#include "rules/books/frame.h"
#include "rules/books/receipts.h"
#include "rules/books/registersteps.h"
#include "rules/checks.h"
#include "rules/codeset.h"
#include "rules/textchecks.h"

#include <cstddef>
#include <iterator>

namespace {

// Type lists of the full register "080100".
constexpr CodeSet kNoteTypes080100("98 97 88 87 08 07");
constexpr CodeSet kRangeTypes080100("88 87 56 55 37 36 35 34 30 28 26 23 19 18 16 15 14 13 12 11 08 07 06 05 03 00");
constexpr CodeSet kRelaxedTypes080100(
    "98 97 91 88 87 56 55 37 36 35 34 30 28 26 23 22 19 18 16 15 14 13 12 11 08 07 06 05 03 00");
static_assert(kNoteTypes080100.count() == 6, "note types of 080100");
static_assert(kRangeTypes080100.count() == 26, "range types of 080100");
static_assert(kRelaxedTypes080100.count() == 30, "relaxed-counterparty types of 080100");

// Type lists of the simplified register "080300".
constexpr CodeSet kNoteTypes080300("88 87 08 07");
constexpr CodeSet kRangeTypes080300("56 55 37 36 30 28 26 23 19 18 16 15 14 13 12 11 06 05 03 00");
constexpr CodeSet kRelaxedTypes080300("91 56 55 37 36 30 28 26 23 22 19 18 16 15 14 13 12 11 06 05 03 00");
static_assert(kNoteTypes080300.count() == 4, "note types of 080300");
static_assert(kRangeTypes080300.count() == 20, "range types of 080300");
static_assert(kRelaxedTypes080300.count() == 22, "relaxed-counterparty types of 080300");

// Customs declaration (DUA) types, in the receipt type of a record or of its reference.
constexpr CodeSet kDuaTypes("52 50");
static_assert(kDuaTypes.count() == 2, "DUA types");

// Receipt types of the non-domiciled register "080200" and of its supporting receipt.
constexpr CodeSet kTypes080200("98 97 91 00");
constexpr CodeSet kSupportTypes080200("53 52 51 50 46 00");
static_assert(kTypes080200.count() == 4, "receipt types of 080200");
static_assert(kSupportTypes080200.count() == 6, "supporting receipt types of 080200");

// The states of the simplified register "080300".
constexpr CodeSet kStates080300("0 1 6 7 9");
static_assert(kStates080300.count() == 5, "states of 080300");

// Customs declarations are accepted from this year on.
constexpr int kFirstDuaYear = 1982;

// A tax base and the tax on it: the tax must carry the sign of the base.
struct SignPair {
    int base;
    int tax;
};

// What the full and the simplified register keep apart for their shared
// steps: the register columns, their own columns and their type lists.
struct PurchaseLayout : RegisterColumns {
    QString bookCode;              // given to checkPurchaseReceipt
    int rate;                      // exchange rate, not negative
    int duaYear;                   // year of a customs declaration; 0 = none
    int referenceCode;             // required when the reference is a customs declaration; 0 = none
    int certificateNumber;         // not a negative integer
    int marker;                    // empty or "1"
    const CodeSet &noteTypes;
    const CodeSet &rangeTypes;     // types that may give a final number
    const CodeSet &relaxedTypes;   // types whose counterparty may be left out
    const SignPair *signPairs;
    int signPairCount;
    const IndicatorColumn *indicators; // error-type indicators, then the cancellation indicator
    int indicatorCount;
    const AmountColumn *amounts;   // summary amount entries, in order
    int amountCount;
    const StateCounters &stateCounters;
};

const QString &stateMessage()
{
    static const QString message = QStringLiteral("Indicador del estado es incorrecto");
    return message;
}

// The purchase-period check of every purchase register: column 1 against the
// job period by the state's integer value, no day part. Its verdict decides
// whether the dates may be compared with the record period.
bool purchasePeriod(RuleResult &result, const BookFrame &frame)
{
    return checkPurchasePeriod(result, BookFrame::kPeriodColumn, frame.state(), frame.period(), frame.jobPeriod(),
                               false);
}

// The receipt of the record with its number taken from `numberColumn`.
bool purchaseReceipt(RuleResult &result, const Record &record, const PurchaseLayout &book, int numberColumn)
{
    return checkPurchaseReceipt(result, record, book.state, book.type, book.series, numberColumn, book.bookCode);
}

// Year of a customs declaration: from 1982 on, and not after the year of the
// job period nor after the year of the record period. Both tests always run.
void duaYear(RuleResult &result, const BookFrame &frame, int yearColumn)
{
    // Texts that are no integer read as 0.
    const int year = frame.record().text(yearColumn).toInt();
    if (year < kFirstDuaYear)
        result.addDescribedError(QStringLiteral("El año de emisión de la DUA debe ser mayor a 1981"), yearColumn);
    const int jobYear = frame.jobPeriod().leftRef(4).toInt();
    const int recordYear = frame.period().leftRef(4).toInt();
    if (year > jobYear || year > recordYear)
        result.addDescribedError(QStringLiteral("El año DUA debe ser menor o igual al año del periodo informado."),
                                 yearColumn);
}

// A zero or positive base takes a tax that is not negative; a negative base
// a tax that is not positive.
void signCoherence(RuleResult &result, const Record &record, const PurchaseLayout &book)
{
    for (int i = 0; i < book.signPairCount; ++i) {
        const SignPair &pair = book.signPairs[i];
        if (record.number(pair.base) >= 0.0)
            checkNotNegative(result, record, pair.tax);
        else
            checkNotPositive(result, record, pair.tax);
    }
}

// A marker column is empty or "1"; anything else is error 5.
void marker(RuleResult &result, const Record &record, int column)
{
    const QString &value = record.text(column);
    if (!value.isEmpty() && !Record::equalsLatin1(value, QLatin1String("1")))
        result.addError(5, column);
}

// State counters of the full and the simplified register.
const StateCounters &purchaseStateCounters()
{
    static const StateCounters counters = {
        {QLatin1String("0"), QStringLiteral("cnt_reg_e0")}, {QLatin1String("1"), QStringLiteral("cnt_reg_e1")},
        {QLatin1String("6"), QStringLiteral("cnt_reg_e6")}, {QLatin1String("7"), QStringLiteral("cnt_reg_e7")},
        {QLatin1String("9"), QStringLiteral("cnt_reg_e9")},
    };
    return counters;
}

// A fresh result with room for the summary entries one record of a register
// adds: one per indicator key (plus one per indicator given), one per amount
// and the state counters.
RuleResult newPurchaseResult(const PurchaseLayout &book)
{
    RuleResult result;
    result.aggregates.reserve(2 * book.indicatorCount + book.amountCount + book.stateCounters.entryCount());
    return result;
}

// The full and the simplified register from the receipt on, in the order of
// their rules; the DUA steps only where the layout names their columns.
void purchaseRegisterChecks(RuleResult &result, const BookFrame &frame, const PurchaseLayout &book)
{
    const Record &record = frame.record();
    const QString &type = record.text(book.type);

    // The receipt; its verdict gates the final number.
    const bool receiptAccepted = purchaseReceipt(result, record, book, book.number);
    // Year of a customs declaration.
    if (book.duaYear != 0 && kDuaTypes.contains(type))
        duaYear(result, frame, book.duaYear);
    // Final number of a range, checked as the receipt's number.
    if (finalNumberOfRange(result, record, book, book.rangeTypes) && receiptAccepted)
        purchaseReceipt(result, record, book, book.finalNumber);
    // Counterparty, sign of each tax against its base, exchange rate.
    counterpartyDocument(result, record, book, book.relaxedTypes.contains(type));
    signCoherence(result, record, book);
    if (!record.text(book.rate).isEmpty())
        checkNotNegativeAmount(result, record, book.rate);
    // The receipt a note refers to; a reference to a customs declaration needs
    // its code, whatever the record's type.
    if (book.noteTypes.contains(type))
        noteReference(result, record, book);
    if (book.referenceCode != 0 && kDuaTypes.contains(record.text(book.referenceType)))
        checkRequiredNotEqual(result, record, book.referenceCode, "-");
    // Certificate number, marker, error-type and cancellation indicators.
    checkNoNegativeInteger(result, record, book.certificateNumber);
    marker(result, record, book.marker);
    indicators(result, record, book.indicators, book.indicatorCount);
    // Amounts, whatever the errors above, and the state counters.
    frame.addAmounts(result, book.amounts, std::size_t(book.amountCount));
    frame.addStateCounters(result, book.stateCounters);
}

const PurchaseLayout &layout080100()
{
    static const SignPair signPairs[] = {{14, 15}, {16, 17}, {18, 19}};
    static const IndicatorColumn indicators[] = {
        {36, QStringLiteral("cnt_error1")}, {37, QStringLiteral("cnt_error2")},
        {38, QStringLiteral("cnt_error3")}, {39, QStringLiteral("cnt_error4")},
        {40, QStringLiteral("cnt_ind_cancel")},
    };
    static const AmountColumn amounts[] = {
        {QStringLiteral("mto_BI_ag_oge_t1"), 14},      {QStringLiteral("mto_IGV_ag_oge_t1"), 15},
        {QStringLiteral("mto_BI_ag_oge_ong_t1"), 16},  {QStringLiteral("mto_IGV_ag_oge_ong_t1"), 17},
        {QStringLiteral("mto_BI_ag_ong_t1"), 18},      {QStringLiteral("mto_IGV_ag_ong_t1"), 19},
        {QStringLiteral("mto_ang_t1"), 20},            {QStringLiteral("mto_ISC_t1"), 21},
        {QStringLiteral("mto_otros_t1"), 22},          {QStringLiteral("mto_CDP_t1"), 23},
    };
    static const PurchaseLayout layout{
        {/* state */ 41, /* second date */ 5,
         /* type, series, number, final number */ 6, 7, 9, 10,
         /* document type, number, name */ 11, 12, 13,
         /* reference type, series, number */ 27, 28, 30},
        QStringLiteral("080100"),
        /* rate */ 25, /* DUA year */ 8, /* reference code */ 29,
        /* certificate number */ 32, /* marker */ 33,
        kNoteTypes080100, kRangeTypes080100, kRelaxedTypes080100,
        signPairs, int(std::size(signPairs)),
        indicators, int(std::size(indicators)),
        amounts, int(std::size(amounts)),
        purchaseStateCounters(),
    };
    return layout;
}

const PurchaseLayout &layout080300()
{
    static const SignPair signPairs[] = {{13, 14}};
    static const IndicatorColumn indicators[] = {
        {27, QStringLiteral("cnt_error1")}, {28, QStringLiteral("cnt_error2")},
        {29, QStringLiteral("cnt_error3")}, {30, QStringLiteral("cnt_ind_cancel")},
    };
    static const AmountColumn amounts[] = {
        {QStringLiteral("mto_bi_adq"), 13}, {QStringLiteral("mto_igv"), 14},
        {QStringLiteral("mto_otros"), 15},  {QStringLiteral("mto_imp"), 16},
    };
    static const PurchaseLayout layout{
        {/* state */ 31, /* second date */ 5,
         /* type, series, number, final number */ 6, 7, 8, 9,
         /* document type, number, name */ 10, 11, 12,
         /* reference type, series, number */ 20, 21, 22},
        QStringLiteral("080300"),
        /* rate */ 18, /* no DUA year */ 0, /* no reference code */ 0,
        /* certificate number */ 24, /* marker */ 25,
        kNoteTypes080300, kRangeTypes080300, kRelaxedTypes080300,
        signPairs, int(std::size(signPairs)),
        indicators, int(std::size(indicators)),
        amounts, int(std::size(amounts)),
        purchaseStateCounters(),
    };
    return layout;
}

// Columns and tables of the non-domiciled register "080200".
namespace nondomiciled {

constexpr int kState = 36;
constexpr int kIssueDate = 4;
constexpr int kType = 5;
constexpr int kSeries = 6;
constexpr int kNumber = 7;
constexpr int kSupportType = 11;     // receipt that supports the payment abroad
constexpr int kSupportSeries = 12;
constexpr int kSupportDuaYear = 13;
constexpr int kSupportNumber = 14;
constexpr int kCurrency = 16;
constexpr int kRate = 17;
constexpr int kMarker = 35;
constexpr int kAmountCount = 8;

const QString &bookCode()
{
    static const QString code = QStringLiteral("080200");
    return code;
}

const StateCounters &stateCounters()
{
    static const StateCounters counters = {
        {QLatin1String("0"), QStringLiteral("cnt_reg_e0")},
        {QLatin1String("9"), QStringLiteral("cnt_reg_e9")},
    };
    return counters;
}

const AmountColumn *amounts()
{
    static const AmountColumn columns[kAmountCount] = {
        {QStringLiteral("mto_adq"), 8},      {QStringLiteral("mto_otros"), 9},
        {QStringLiteral("mto_imp"), 10},     {QStringLiteral("mto_ret_IGV"), 15},
        {QStringLiteral("mto_ren_bru"), 26}, {QStringLiteral("mto_deducc"), 27},
        {QStringLiteral("mto_ren_net"), 28}, {QStringLiteral("mto_imp_ret"), 30},
    };
    return columns;
}

const QString &typeNotAllowed()
{
    static const QString message =
        QStringLiteral("El tipo de comprobante de pago ingresado no esta permitido en este Libro Electrónico");
    return message;
}

} // namespace nondomiciled

} // namespace

RuleResult f080100(const Record &record, const BookArguments &args)
{
    const PurchaseLayout &book = layout080100();
    constexpr int kIssueDate = 4;
    constexpr int kNoteDate = 26;        // issue date of the receipt a note refers to
    constexpr int kCertificateDate = 31;

    RuleResult result = newPurchaseResult(book);
    const BookFrame frame(record, args, book.state);
    const QString &type = record.text(book.type);
    const bool note = book.noteTypes.contains(type);

    // State guard; the record is checked further all the same. Only this
    // register counts state-7 records.
    if (frame.stateIs(QLatin1String("8")) || frame.stateIs(QLatin1String("5")))
        result.addDescribedError(stateMessage(), book.state);
    if (frame.stateIs(QLatin1String("7")))
        result.raiseState7();

    // The period verdict: dates against the period once it passed, their
    // presence only otherwise.
    if (purchasePeriod(result, frame)) {
        frame.dateNotAfterPeriod(result, kIssueDate);
        secondDate(result, frame, book.secondDate, requiresSecondDate(type));
        if (note && requireDate(result, record, kNoteDate))
            frame.dateNotAfterPeriod(result, kNoteDate);
        if (!record.text(kCertificateDate).isEmpty())
            checkDateNotBeyondNextMonth(result, record, kCertificateDate, frame.period());
    } else {
        if (requiresSecondDate(type))
            requireDate(result, record, book.secondDate);
        if (!record.text(kCertificateDate).isEmpty())
            checkDateNotBeyondNextMonth(result, record, kCertificateDate, frame.period());
        if (note)
            requireDate(result, record, kNoteDate);
    }

    // Issue date by state against the job period.
    checkIssueDateByState(result, record, kIssueDate, frame.state(), frame.jobPeriod());

    // From the receipt to the state counters.
    purchaseRegisterChecks(result, frame, book);
    return result;
}

RuleResult f080200(const Record &record, const BookArguments &args)
{
    using namespace nondomiciled;
    const StateCounters &kStateCounters = stateCounters();
    const AmountColumn *const kAmounts = amounts();

    // 1. A fresh result.
    RuleResult result;
    result.aggregates.reserve(kStateCounters.entryCount() + kAmountCount);
    const BookFrame frame(record, args, kState);
    const bool stateZero = frame.stateIs(QLatin1String("0"));

    // 2. Only states "0" and "9" exist in this register.
    if (!stateZero && !frame.stateIs(QLatin1String("9")))
        result.addDescribedError(stateMessage(), kState);

    // 3. The period, and the issue date against it once the period passed.
    if (purchasePeriod(result, frame))
        frame.dateNotAfterPeriod(result, kIssueDate);

    // 4. Issue date by state against the job period.
    checkIssueDateByState(result, record, kIssueDate, frame.state(), frame.jobPeriod());

    // 5. The receipt, for the types of this register only.
    if (kTypes080200.contains(record.text(kType)))
        checkPurchaseReceipt(result, record, kState, kType, kSeries, kNumber, bookCode());
    else
        result.addDescribedError(typeNotAllowed(), kType);

    // 6. The supporting receipt, for its own types only.
    const QString &supportType = record.text(kSupportType);
    if (kSupportTypes080200.contains(supportType))
        checkReceipt(result, record, kSupportType, kSupportSeries, kSupportNumber);
    else
        result.addDescribedError(typeNotAllowed(), kSupportType);

    // 7. Year of a supporting customs declaration.
    if (kDuaTypes.contains(supportType))
        duaYear(result, frame, kSupportDuaYear);

    // 8. A foreign currency needs its exchange rate.
    if (!record.is(kCurrency, QLatin1String("PEN")) && checkRequiredNotEqual(result, record, kRate, "0"))
        checkNotNegativeAmount(result, record, kRate);

    // 9. Marker.
    marker(result, record, kMarker);

    // 10-12. State counters around the amounts, which only state "0" records add.
    kStateCounters.addZeros(result);
    if (stateZero)
        frame.addAmounts(result, kAmounts, kAmountCount);
    kStateCounters.addCount(result, frame.stateText());
    return result;
}

RuleResult f080300(const Record &record, const BookArguments &args)
{
    const PurchaseLayout &book = layout080300();
    constexpr int kIssueDate = 4;
    constexpr int kNoteDate = 19;        // issue date of the receipt a note refers to
    constexpr int kFurtherDate = 23;     // at most the month after the period

    RuleResult result = newPurchaseResult(book);
    const BookFrame frame(record, args, book.state);
    const QString &type = record.text(book.type);
    const bool note = book.noteTypes.contains(type);

    // Only the states "0", "1", "6", "7" and "9" exist in this register.
    if (!kStates080300.contains(frame.stateText()))
        result.addDescribedError(stateMessage(), book.state);

    // The period verdict: dates against the period once it passed, their
    // presence only otherwise, except the further date, which is compared all the same.
    if (purchasePeriod(result, frame)) {
        frame.dateNotAfterPeriod(result, kIssueDate);
        secondDate(result, frame, book.secondDate, requiresSecondDate(type));
        if (note && requireDate(result, record, kNoteDate))
            frame.twoWayDate(result, kNoteDate);
    } else {
        if (requiresSecondDate(type))
            requireDate(result, record, book.secondDate);
        if (note)
            requireDate(result, record, kNoteDate);
    }
    if (!isBlank(record.text(kFurtherDate)))
        dateWithinMonthAfterPeriods(result, frame, kFurtherDate);

    // From the receipt to the state counters.
    purchaseRegisterChecks(result, frame, book);
    return result;
}
