// Purchase registers: the full register "080100", the register of purchases
// from non-domiciled suppliers "080200" and the simplified register "080300".
//
// Each book function lists its steps in order. The full and the simplified
// register share most steps and differ in their columns and type lists: those
// shared steps take a PurchaseLayout (one per book, just above its function);
// the steps only one book has use its column numbers directly.

#include "rules/books/books.h"
#include "rules/books/frame.h"
#include "rules/books/receipts.h"
#include "rules/checks.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>

namespace {

// A set of two-digit receipt-type codes, fixed at compile time. Membership is
// an exact, case-sensitive test of the whole text: only a text of exactly two
// ASCII digits can belong to a set.
class TypeCodes {
public:
    constexpr TypeCodes(std::initializer_list<const char *> codes)
    {
        for (const char *code : codes) {
            // Entries that are not two digits are left out, and the count
            // below (checked against each list's stated size) then shows it.
            if (code[0] < '0' || code[0] > '9' || code[1] < '0' || code[1] > '9' || code[2] != '\0')
                continue;
            const int index = (code[0] - '0') * 10 + (code[1] - '0');
            const std::uint64_t bit = std::uint64_t(1) << (index % 64);
            if ((m_bits[index / 64] & bit) == 0) {
                m_bits[index / 64] |= bit;
                ++m_count;
            }
        }
    }

    // Number of distinct codes in the set.
    constexpr int count() const { return m_count; }

    bool contains(const QString &text) const
    {
        if (text.size() != 2)
            return false;
        const ushort high = text.at(0).unicode();
        const ushort low = text.at(1).unicode();
        if (high < '0' || high > '9' || low < '0' || low > '9')
            return false;
        const int index = (high - '0') * 10 + (low - '0');
        return ((m_bits[index / 64] >> (index % 64)) & 1u) != 0;
    }

private:
    std::uint64_t m_bits[2] = {0, 0};
    int m_count = 0;
};

// Type lists of the full register "080100".
constexpr TypeCodes kNoteTypes080100{"98", "97", "88", "87", "08", "07"};
constexpr TypeCodes kRangeTypes080100{"88", "87", "56", "55", "37", "36", "35", "34", "30", "28", "26", "23", "19",
                                      "18", "16", "15", "14", "13", "12", "11", "08", "07", "06", "05", "03", "00"};
constexpr TypeCodes kRelaxedTypes080100{"98", "97", "91", "88", "87", "56", "55", "37", "36", "35",
                                        "34", "30", "28", "26", "23", "22", "19", "18", "16", "15",
                                        "14", "13", "12", "11", "08", "07", "06", "05", "03", "00"};
static_assert(kNoteTypes080100.count() == 6, "note types of 080100");
static_assert(kRangeTypes080100.count() == 26, "range types of 080100");
static_assert(kRelaxedTypes080100.count() == 30, "relaxed-counterparty types of 080100");

// Type lists of the simplified register "080300".
constexpr TypeCodes kNoteTypes080300{"88", "87", "08", "07"};
constexpr TypeCodes kRangeTypes080300{"56", "55", "37", "36", "30", "28", "26", "23", "19", "18",
                                      "16", "15", "14", "13", "12", "11", "06", "05", "03", "00"};
constexpr TypeCodes kRelaxedTypes080300{"91", "56", "55", "37", "36", "30", "28", "26", "23", "22", "19",
                                        "18", "16", "15", "14", "13", "12", "11", "06", "05", "03", "00"};
static_assert(kNoteTypes080300.count() == 4, "note types of 080300");
static_assert(kRangeTypes080300.count() == 20, "range types of 080300");
static_assert(kRelaxedTypes080300.count() == 22, "relaxed-counterparty types of 080300");

// Customs declaration (DUA) types, in the receipt type of a record or of its reference.
constexpr TypeCodes kDuaTypes{"52", "50"};
static_assert(kDuaTypes.count() == 2, "DUA types");

// Receipt types of the non-domiciled register "080200" and of its supporting receipt.
constexpr TypeCodes kTypes080200{"98", "97", "91", "00"};
constexpr TypeCodes kSupportTypes080200{"53", "52", "51", "50", "46", "00"};
static_assert(kTypes080200.count() == 4, "receipt types of 080200");
static_assert(kSupportTypes080200.count() == 6, "supporting receipt types of 080200");

// Placeholder of a date that was not given.
constexpr char kNoDate[] = "01/01/0001";
// Customs declarations are accepted from this year on.
constexpr int kFirstDuaYear = 1982;

// An indicator column that is empty or "1" and counts its "1" under `key`.
struct IndicatorColumn {
    int column;
    QString key;
};

// A tax base and the tax on it: the tax must carry the sign of the base.
struct SignPair {
    int base;
    int tax;
};

// A state text and the summary key that counts its records.
struct StateCounter {
    QLatin1String state;
    QString key;
};

// Where the full and the simplified register keep the columns of their shared
// steps, and which type lists those steps use.
struct PurchaseLayout {
    QString bookCode;              // given to checkPurchaseReceipt
    int state;                     // "0", "1", "6", "7", "9"
    int secondDate;                // second date of the receipt, required for type "14"
    int type;
    int series;
    int number;
    int finalNumber;               // last number of a range of receipts
    int docType;                   // counterparty identity document
    int docNumber;
    int name;                      // counterparty name
    int rate;                      // exchange rate, not negative
    int referenceType;             // receipt a note refers to
    int referenceSeries;
    int referenceNumber;
    int certificateNumber;         // not a negative integer
    int marker;                    // empty or "1"
    const TypeCodes &noteTypes;
    const TypeCodes &rangeTypes;   // types that may give a final number
    const TypeCodes &relaxedTypes; // types whose counterparty may be left out
    const SignPair *signPairs;
    int signPairCount;
    const IndicatorColumn *indicators; // error-type indicators, then the cancellation indicator
    int indicatorCount;
    const AmountColumn *amounts;   // summary amount entries, in order
    int amountCount;
};

bool isBlank(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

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

// A date in `column` at most one month after the job period and at most one
// month after the record period, each failure a described error at the
// column. An invalid date gets error 13 from each comparison instead.
void dateWithinMonthAfterPeriods(RuleResult &result, const BookFrame &frame, int column)
{
    if (!checkDateNotAfterPeriod(result, frame.record(), column, frame.jobPeriod(), true, false))
        result.addDescribedError(
            QStringLiteral("La fecha debe ser menor o igual al mes siguiente del periodo informado"), column);
    if (!checkDateNotAfterPeriod(result, frame.record(), column, frame.period(), true, false))
        result.addDescribedError(
            QStringLiteral("La fecha debe ser menor o igual al mes siguiente del periodo señalado en el campo 1"),
            column);
}

// Second date of the receipt, after a passed period check: type "14" requires
// it; any other type has it checked only when it is given.
void secondDate(RuleResult &result, const BookFrame &frame, const PurchaseLayout &book)
{
    const Record &record = frame.record();
    if (record.is(book.type, QLatin1String("14"))) {
        if (checkRequiredNotEqual(result, record, book.secondDate, kNoDate))
            dateWithinMonthAfterPeriods(result, frame, book.secondDate);
    } else if (!isBlank(record.text(book.secondDate))) {
        dateWithinMonthAfterPeriods(result, frame, book.secondDate);
    }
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

// Final number of a range: only range types may give it; it is not a negative
// integer, and once the receipt was accepted it must be a valid number of the
// same receipt.
void finalNumber(RuleResult &result, const Record &record, const PurchaseLayout &book, bool receiptAccepted)
{
    const bool given = !record.text(book.finalNumber).isEmpty();
    if (book.rangeTypes.contains(record.text(book.type))) {
        checkNoNegativeInteger(result, record, book.finalNumber);
        if (receiptAccepted && given)
            purchaseReceipt(result, record, book, book.finalNumber);
    } else if (given) {
        result.addError(5, book.finalNumber);
    }
}

// Counterparty identity document. Relaxed types check it only when it is
// given; the others require the type (not "0"), the number and the name.
void counterparty(RuleResult &result, const Record &record, const PurchaseLayout &book)
{
    if (book.relaxedTypes.contains(record.text(book.type))) {
        if (!record.text(book.docType).isEmpty() || !record.text(book.docNumber).isEmpty())
            checkIdentityDocument(result, record, book.docType, book.docNumber);
        return;
    }
    const bool typeGiven = checkRequiredNotEqual(result, record, book.docType, "");
    const bool typeZero = record.is(book.docType, QLatin1String("0"));
    if (typeGiven && typeZero)
        result.addError(58, book.docType);
    const bool numberGiven = checkRequiredNotEqual(result, record, book.docNumber, "-");
    checkRequiredNotEqual(result, record, book.name, "-");
    if (numberGiven || (typeGiven && !typeZero))
        checkIdentityDocument(result, record, book.docType, book.docNumber);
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

// The receipt a note refers to: type, series and number are required, and
// the receipt is checked once its type is there.
void noteReference(RuleResult &result, const Record &record, const PurchaseLayout &book)
{
    const bool typeGiven = checkRequiredNotEqual(result, record, book.referenceType, "-");
    checkRequiredNotEqual(result, record, book.referenceSeries, "00");
    checkRequiredNotEqual(result, record, book.referenceNumber, "-");
    if (typeGiven)
        checkReceipt(result, record, book.referenceType, book.referenceSeries, book.referenceNumber);
}

// A marker column is empty or "1"; anything else is error 5.
void marker(RuleResult &result, const Record &record, int column)
{
    const QString &value = record.text(column);
    if (!value.isEmpty() && value != QLatin1String("1"))
        result.addError(5, column);
}

// Indicator keys with 0 each, so that they exist in every summary; then each
// indicator that is given counts 1 when it is "1" and is error 5 otherwise.
void indicators(RuleResult &result, const Record &record, const PurchaseLayout &book)
{
    for (int i = 0; i < book.indicatorCount; ++i)
        result.addAggregate(book.indicators[i].key, 0);
    for (int i = 0; i < book.indicatorCount; ++i) {
        const IndicatorColumn &indicator = book.indicators[i];
        const QString &value = record.text(indicator.column);
        if (value.isEmpty())
            continue;
        if (value == QLatin1String("1"))
            result.addAggregate(indicator.key, 1);
        else
            result.addError(5, indicator.column);
    }
}

// State counter keys with 0 each, so that they exist in every summary.
void addStateCounterZeros(RuleResult &result, const StateCounter *counters, int count)
{
    for (int i = 0; i < count; ++i)
        result.addAggregate(counters[i].key, 0);
}

// 1 for the key whose state text is exactly the record's state; other texts
// ("01", "5", "") count nowhere.
void countState(RuleResult &result, const QString &state, const StateCounter *counters, int count)
{
    for (int i = 0; i < count; ++i) {
        if (state == counters[i].state) {
            result.addAggregate(counters[i].key, 1);
            return;
        }
    }
}

// State counters of the full and the simplified register.
const StateCounter *purchaseStateCounters()
{
    static const StateCounter counters[] = {
        {QLatin1String("0"), QStringLiteral("cnt_reg_e0")}, {QLatin1String("1"), QStringLiteral("cnt_reg_e1")},
        {QLatin1String("6"), QStringLiteral("cnt_reg_e6")}, {QLatin1String("7"), QStringLiteral("cnt_reg_e7")},
        {QLatin1String("9"), QStringLiteral("cnt_reg_e9")},
    };
    return counters;
}
constexpr int kPurchaseStateCounterCount = 5;

// Summary entries one record of a register adds: one per indicator key (plus
// one per indicator given), one per amount, one per state key plus one.
int aggregateCapacity(const PurchaseLayout &book, int stateCounterCount)
{
    return 2 * book.indicatorCount + book.amountCount + stateCounterCount + 1;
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
        QStringLiteral("080100"),
        /* state */ 41, /* second date */ 5,
        /* type, series, number, final number */ 6, 7, 9, 10,
        /* document type, number, name */ 11, 12, 13,
        /* rate */ 25,
        /* reference type, series, number */ 27, 28, 30,
        /* certificate number */ 32, /* marker */ 33,
        kNoteTypes080100, kRangeTypes080100, kRelaxedTypes080100,
        signPairs, 3,
        indicators, 5,
        amounts, 10,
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
        QStringLiteral("080300"),
        /* state */ 31, /* second date */ 5,
        /* type, series, number, final number */ 6, 7, 8, 9,
        /* document type, number, name */ 10, 11, 12,
        /* rate */ 18,
        /* reference type, series, number */ 20, 21, 22,
        /* certificate number */ 24, /* marker */ 25,
        kNoteTypes080300, kRangeTypes080300, kRelaxedTypes080300,
        signPairs, 1,
        indicators, 4,
        amounts, 4,
    };
    return layout;
}

} // namespace

RuleResult f080100(const Record &record, const BookArguments &args)
{
    const PurchaseLayout &book = layout080100();
    constexpr int kIssueDate = 4;
    constexpr int kDuaYear = 8;
    constexpr int kNoteDate = 26;        // issue date of the receipt a note refers to
    constexpr int kReferenceCode = 29;   // required when the reference is a customs declaration
    constexpr int kCertificateDate = 31;

    // 1. A fresh result.
    RuleResult result;
    result.aggregates.reserve(aggregateCapacity(book, kPurchaseStateCounterCount));
    const BookFrame frame(record, args, book.state);
    const QString &type = record.text(book.type);
    const bool note = book.noteTypes.contains(type);

    // 2. State guard; the record is checked further all the same.
    if (frame.stateIs(QLatin1String("8")) || frame.stateIs(QLatin1String("5")))
        result.addDescribedError(stateMessage(), book.state);
    // 3. Only this register counts state-7 records.
    if (frame.stateIs(QLatin1String("7")))
        result.raiseState7();

    // 4. The period verdict.
    if (purchasePeriod(result, frame)) {
        // 5. Dates against the period.
        frame.dateNotAfterPeriod(result, kIssueDate);
        secondDate(result, frame, book);
        if (note && checkRequiredNotEqual(result, record, kNoteDate, kNoDate))
            frame.dateNotAfterPeriod(result, kNoteDate);
        if (!record.text(kCertificateDate).isEmpty())
            checkDateNotBeyondNextMonth(result, record, kCertificateDate, frame.period());
    } else {
        // 6. Presence only; no date is compared with a period that failed.
        if (type == QLatin1String("14"))
            checkRequiredNotEqual(result, record, book.secondDate, kNoDate);
        if (!record.text(kCertificateDate).isEmpty())
            checkDateNotBeyondNextMonth(result, record, kCertificateDate, frame.period());
        if (note)
            checkRequiredNotEqual(result, record, kNoteDate, kNoDate);
    }

    // 7. Issue date by state against the job period.
    checkIssueDateByState(result, record, kIssueDate, frame.state(), frame.jobPeriod());

    // 8. The receipt; its verdict gates the final number.
    const bool receiptAccepted = purchaseReceipt(result, record, book, book.number);

    // 9. Year of a customs declaration.
    if (kDuaTypes.contains(type))
        duaYear(result, frame, kDuaYear);

    // 10. Final number of a range.
    finalNumber(result, record, book, receiptAccepted);

    // 11. Counterparty.
    counterparty(result, record, book);

    // 12. Sign of each tax against its base.
    signCoherence(result, record, book);

    // 13. Exchange rate.
    if (!record.text(book.rate).isEmpty())
        checkNotNegativeAmount(result, record, book.rate);

    // 14. The receipt a note refers to.
    if (note)
        noteReference(result, record, book);

    // 15. A reference to a customs declaration needs its code, whatever the record's type.
    if (kDuaTypes.contains(record.text(book.referenceType)))
        checkRequiredNotEqual(result, record, kReferenceCode, "-");

    // 16-17. Certificate number and marker.
    checkNoNegativeInteger(result, record, book.certificateNumber);
    marker(result, record, book.marker);

    // 18-19. Error-type and cancellation indicators.
    indicators(result, record, book);

    // 20. Amounts, whatever the errors above.
    frame.addAmounts(result, book.amounts, std::size_t(book.amountCount));

    // 21. State counters.
    addStateCounterZeros(result, purchaseStateCounters(), kPurchaseStateCounterCount);
    countState(result, frame.stateText(), purchaseStateCounters(), kPurchaseStateCounterCount);
    return result;
}

RuleResult f080200(const Record &record, const BookArguments &args)
{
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
    static const QString kBookCode = QStringLiteral("080200");
    static const StateCounter kStateCounters[] = {
        {QLatin1String("0"), QStringLiteral("cnt_reg_e0")},
        {QLatin1String("9"), QStringLiteral("cnt_reg_e9")},
    };
    constexpr int kStateCounterCount = 2;
    static const AmountColumn kAmounts[] = {
        {QStringLiteral("mto_adq"), 8},      {QStringLiteral("mto_otros"), 9},
        {QStringLiteral("mto_imp"), 10},     {QStringLiteral("mto_ret_IGV"), 15},
        {QStringLiteral("mto_ren_bru"), 26}, {QStringLiteral("mto_deducc"), 27},
        {QStringLiteral("mto_ren_net"), 28}, {QStringLiteral("mto_imp_ret"), 30},
    };
    static const QString kTypeNotAllowed =
        QStringLiteral("El tipo de comprobante de pago ingresado no esta permitido en este Libro Electrónico");

    // 1. A fresh result.
    RuleResult result;
    result.aggregates.reserve(kStateCounterCount + int(std::size(kAmounts)) + 1);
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
        checkPurchaseReceipt(result, record, kState, kType, kSeries, kNumber, kBookCode);
    else
        result.addDescribedError(kTypeNotAllowed, kType);

    // 6. The supporting receipt, for its own types only.
    const QString &supportType = record.text(kSupportType);
    if (kSupportTypes080200.contains(supportType))
        checkReceipt(result, record, kSupportType, kSupportSeries, kSupportNumber);
    else
        result.addDescribedError(kTypeNotAllowed, kSupportType);

    // 7. Year of a supporting customs declaration.
    if (kDuaTypes.contains(supportType))
        duaYear(result, frame, kSupportDuaYear);

    // 8. A foreign currency needs its exchange rate.
    if (!record.is(kCurrency, QLatin1String("PEN")) && checkRequiredNotEqual(result, record, kRate, "0"))
        checkNotNegativeAmount(result, record, kRate);

    // 9. Marker.
    marker(result, record, kMarker);

    // 10-12. State counters around the amounts, which only state "0" records add.
    addStateCounterZeros(result, kStateCounters, kStateCounterCount);
    if (stateZero)
        frame.addAmounts(result, kAmounts);
    countState(result, frame.stateText(), kStateCounters, kStateCounterCount);
    return result;
}

RuleResult f080300(const Record &record, const BookArguments &args)
{
    const PurchaseLayout &book = layout080300();
    constexpr int kIssueDate = 4;
    constexpr int kNoteDate = 19;        // issue date of the receipt a note refers to
    constexpr int kFurtherDate = 23;     // at most the month after the period

    // 1. A fresh result.
    RuleResult result;
    result.aggregates.reserve(aggregateCapacity(book, kPurchaseStateCounterCount));
    const BookFrame frame(record, args, book.state);
    const QString &type = record.text(book.type);
    const bool note = book.noteTypes.contains(type);

    // 2. Only the states "0", "1", "6", "7" and "9" exist in this register.
    const QString &state = frame.stateText();
    if (state != QLatin1String("1") && state != QLatin1String("6") && state != QLatin1String("7")
        && state != QLatin1String("9") && state != QLatin1String("0"))
        result.addDescribedError(stateMessage(), book.state);

    // 3. The period verdict.
    if (purchasePeriod(result, frame)) {
        // 4. Dates against the period.
        frame.dateNotAfterPeriod(result, kIssueDate);
        secondDate(result, frame, book);
        if (note && checkRequiredNotEqual(result, record, kNoteDate, kNoDate))
            frame.twoWayDate(result, kNoteDate);
        if (!isBlank(record.text(kFurtherDate)))
            dateWithinMonthAfterPeriods(result, frame, kFurtherDate);
    } else {
        // 5. Presence only, except the further date, which is compared all the same.
        if (type == QLatin1String("14"))
            checkRequiredNotEqual(result, record, book.secondDate, kNoDate);
        if (note)
            checkRequiredNotEqual(result, record, kNoteDate, kNoDate);
        if (!isBlank(record.text(kFurtherDate)))
            dateWithinMonthAfterPeriods(result, frame, kFurtherDate);
    }

    // 6. The receipt; its verdict gates the final number.
    const bool receiptAccepted = purchaseReceipt(result, record, book, book.number);

    // 7. Final number of a range.
    finalNumber(result, record, book, receiptAccepted);

    // 8. Counterparty.
    counterparty(result, record, book);

    // 9. Sign of the tax against its base.
    signCoherence(result, record, book);

    // 10. Exchange rate.
    if (!record.text(book.rate).isEmpty())
        checkNotNegativeAmount(result, record, book.rate);

    // 11. The receipt a note refers to.
    if (note)
        noteReference(result, record, book);

    // 12-13. Certificate number and marker.
    checkNoNegativeInteger(result, record, book.certificateNumber);
    marker(result, record, book.marker);

    // 14. Error-type and cancellation indicators.
    indicators(result, record, book);

    // 15. Amounts.
    frame.addAmounts(result, book.amounts, std::size_t(book.amountCount));

    // 16. State counters.
    addStateCounterZeros(result, purchaseStateCounters(), kPurchaseStateCounterCount);
    countState(result, state, purchaseStateCounters(), kPurchaseStateCounterCount);
    return result;
}
