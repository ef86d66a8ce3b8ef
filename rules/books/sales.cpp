// Sales registers: the full register "140100" and the simplified register
// "140200". Both run one algorithm, checkSalesRecord, over a SalesLayout that
// says where each book keeps the columns the rules read and which type lists
// it uses. Read checkSalesRecord top to bottom for the steps, and the layout
// of a book (just above its function) for that book's columns and lists.

#include "rules/books/books.h"
#include "rules/books/frame.h"
#include "rules/books/receipts.h"
#include "rules/checks.h"

#include <QStringList>
#include <QVector>

namespace {

// Columns 1 to 12 hold the same values in both registers.
constexpr int kEntryIdColumn = 2;      // "RER" imposes the "M" prefix on the entry number
constexpr int kEntryNumberColumn = 3;
constexpr int kIssueDateColumn = 4;
constexpr int kSecondDateColumn = 5;   // required for type "14"
constexpr int kTypeColumn = 6;
constexpr int kSeriesColumn = 7;
constexpr int kNumberColumn = 8;
constexpr int kFinalNumberColumn = 9;  // last number of a range of receipts
constexpr int kDocTypeColumn = 10;     // counterparty identity-document type
constexpr int kDocNumberColumn = 11;   // counterparty identity-document number
constexpr int kNameColumn = 12;        // counterparty name

// Placeholder of a date that was not given.
constexpr char kNoDate[] = "01/01/0001";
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
struct SalesLayout {
    QString bookCode;                // given to checkSalesReceipt
    int stateColumn;                 // "0", "1", "2", "8", "9"
    QStringList relaxedTypes;        // types whose counterparty may be left out
    int positiveAmountColumn;        // an amount above 0 here relaxes the counterparty rules
    int totalColumn;                 // below 700 relaxes the counterparty rules of "12" and "03"
    int ivapBaseColumn;              // both required for type "49"
    int ivapAmountColumn;
    int codeColumn;                  // code paired with the rate
    int rateColumn;                  // rate, three decimals
    int referenceDateColumn;         // issue date of the receipt a note refers to
    QStringList referenceNoteTypes;  // note types whose reference receipt is required
    int referenceTypeColumn;
    int referenceSeriesColumn;
    int referenceNumberColumn;
    int errorIndicatorColumn;        // empty or "1", counted in "cnt_error1"
    int cancelIndicatorColumn;       // empty or "1", counted in "cnt_ind_cancel"
    QVector<SalesAmount> amounts;    // summary amount entries, in order
};

// Summary keys common to both registers, built once.
struct SalesKeys {
    QString error1 = QStringLiteral("cnt_error1");
    QString cancel = QStringLiteral("cnt_ind_cancel");
    // State keys in summary order, and the state text each one counts.
    QString states[5] = {QStringLiteral("cnt_reg_e0"), QStringLiteral("cnt_reg_e1"), QStringLiteral("cnt_reg_e2"),
                         QStringLiteral("cnt_reg_e8"), QStringLiteral("cnt_reg_e9")};
    QLatin1String stateTexts[5] = {QLatin1String("0"), QLatin1String("1"), QLatin1String("2"), QLatin1String("8"),
                                   QLatin1String("9")};
};

const SalesKeys &salesKeys()
{
    static const SalesKeys keys;
    return keys;
}

bool isBlank(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

// An entry number begins with "M" (either case); an empty one does not.
bool hasMPrefix(const QString &entryNumber)
{
    return !entryNumber.isEmpty() && entryNumber.at(0).toUpper() == QLatin1Char('M');
}

// Indicator column: empty adds nothing, "1" counts one for `key`, anything else is error 5.
void countIndicator(RuleResult &result, const Record &record, int column, const QString &key)
{
    const QString &value = record.text(column);
    if (value.isEmpty())
        return;
    if (value == QLatin1String("1"))
        result.addAggregate(key, 1);
    else
        result.addError(5, column);
}

// One sales record, in the order of the register's rules. `book` gives the
// columns and lists of the register.
RuleResult checkSalesRecord(const SalesLayout &book, const Record &record, const BookArguments &args)
{
    static const QStringList kNoteTypes = {QStringLiteral("88"), QStringLiteral("87"), QStringLiteral("08"),
                                           QStringLiteral("07")};
    static const QStringList kRangeTypes = {QStringLiteral("12"), QStringLiteral("03"), QStringLiteral("00")};
    const SalesKeys &keys = salesKeys();

    // 1. A fresh result.
    RuleResult result;
    result.aggregates.reserve(book.amounts.size() + 10);

    const BookFrame frame(record, args, book.stateColumn);
    const QString &type = record.text(kTypeColumn);
    // "Unless state 2" compares the state text; the period check uses its integer value.
    const bool stateTwo = frame.stateIs(QLatin1String("2"));
    const bool noteDateRequired = isInList(type, kNoteTypes) && !stateTwo;
    const bool secondDateRequired = type == QLatin1String("14") && !stateTwo;

    // 2. "RER" entries number with the "M" prefix.
    if (record.is(kEntryIdColumn, QLatin1String("RER")) && !hasMPrefix(record.text(kEntryNumberColumn)))
        result.addError(29, kEntryNumberColumn);

    // 3. Record period against the job period by state: the period verdict.
    const bool periodOk = frame.monthlyPeriod(result);

    if (periodOk) {
        // 4.1 Issue date: present and within the record period.
        if (!stateTwo && checkRequiredNotEqual(result, record, kIssueDateColumn, kNoDate))
            frame.dateNotAfterPeriod(result, kIssueDateColumn);

        // 4.2 Second date: at most the month after the job period and after the record period.
        const bool testSecondDate = secondDateRequired
                                        ? checkRequiredNotEqual(result, record, kSecondDateColumn, kNoDate)
                                        : !isBlank(record.text(kSecondDateColumn));
        if (testSecondDate) {
            if (!checkDateNotAfterPeriod(result, record, kSecondDateColumn, frame.jobPeriod(), true, false))
                result.addDescribedError(
                    QStringLiteral("La fecha debe ser menor o igual al mes siguiente del periodo informado"),
                    kSecondDateColumn);
            if (!checkDateNotAfterPeriod(result, record, kSecondDateColumn, frame.period(), true, false))
                result.addDescribedError(
                    QStringLiteral("La fecha debe ser menor o igual al mes siguiente del periodo señalado en el campo 1"),
                    kSecondDateColumn);
        }

        // 4.3 Date of the referenced receipt of a note: present, not after either period.
        if (noteDateRequired && checkRequiredNotEqual(result, record, book.referenceDateColumn, kNoDate))
            frame.twoWayDate(result, book.referenceDateColumn);
    } else {
        // 5. Failed period verdict: the dates are only required, never compared.
        if (!stateTwo)
            checkRequiredNotEqual(result, record, kIssueDateColumn, kNoDate);
        if (secondDateRequired)
            checkRequiredNotEqual(result, record, kSecondDateColumn, kNoDate);
        if (noteDateRequired)
            checkRequiredNotEqual(result, record, book.referenceDateColumn, kNoDate);
    }

    // 6. Receipt type, series and number for the book and the state: the type verdict.
    const bool typeOk = checkSalesReceipt(result, record, book.stateColumn, kTypeColumn, kSeriesColumn,
                                          kNumberColumn, book.bookCode);

    // 7. Final number of a range: only range types have one, checked like the number.
    if (!record.text(kFinalNumberColumn).isEmpty()) {
        if (isInList(type, kRangeTypes)) {
            checkNoNegativeInteger(result, record, kFinalNumberColumn);
            if (typeOk)
                checkSalesReceipt(result, record, book.stateColumn, kTypeColumn, kSeriesColumn, kFinalNumberColumn,
                                  book.bookCode);
        } else {
            result.addError(5, kFinalNumberColumn);
        }
    }

    // 8. Counterparty identity document: relaxed records check it only when given.
    const bool relaxed =
        isInList(type, book.relaxedTypes) || stateTwo
        || (book.positiveAmountColumn != 0 && record.number(book.positiveAmountColumn) > 0)
        || (record.number(book.totalColumn) < kCounterpartyThreshold
            && (type == QLatin1String("12") || type == QLatin1String("03")));
    if (relaxed) {
        if (!record.text(kDocTypeColumn).isEmpty() || !record.text(kDocNumberColumn).isEmpty())
            checkIdentityDocument(result, record, kDocTypeColumn, kDocNumberColumn);
    } else {
        const bool docTypeOk = checkRequiredNotEqual(result, record, kDocTypeColumn, "");
        const bool docTypeZero = record.is(kDocTypeColumn, QLatin1String("0"));
        if (docTypeOk && docTypeZero)
            result.addError(58, kDocTypeColumn);
        const bool docNumberOk = checkRequiredNotEqual(result, record, kDocNumberColumn, "-");
        checkRequiredNotEqual(result, record, kNameColumn, "-");
        if (docNumberOk || (docTypeOk && !docTypeZero))
            checkIdentityDocument(result, record, kDocTypeColumn, kDocNumberColumn);
    }

    // 9. Type "49" declares its IVAP base and amount.
    if (book.ivapBaseColumn != 0 && type == QLatin1String("49") && !stateTwo) {
        checkRequiredNotEqual(result, record, book.ivapBaseColumn, "0.00");
        checkRequiredNotEqual(result, record, book.ivapAmountColumn, "0.00");
    }

    // 10. Code and rate come together; the rate is not zero and not negative.
    const bool rateGiven = !record.text(book.rateColumn).isEmpty();
    if (rateGiven)
        checkRequiredNotEqual(result, record, book.codeColumn, "");
    if (!record.text(book.codeColumn).isEmpty())
        checkRequiredNotEqual(result, record, book.rateColumn, "0.000");
    if (rateGiven)
        checkNotNegativeAmount(result, record, book.rateColumn);

    // 11. Reference receipt: required for notes, checked whenever its type is given.
    if (isInList(type, book.referenceNoteTypes) && !stateTwo) {
        const bool referenceTypeOk = checkRequiredNotEqual(result, record, book.referenceTypeColumn, "-");
        checkRequiredNotEqual(result, record, book.referenceSeriesColumn, "00");
        checkRequiredNotEqual(result, record, book.referenceNumberColumn, "-");
        if (referenceTypeOk)
            checkReceipt(result, record, book.referenceTypeColumn, book.referenceSeriesColumn,
                         book.referenceNumberColumn);
    } else if (!record.text(book.referenceTypeColumn).isEmpty()) {
        checkReceipt(result, record, book.referenceTypeColumn, book.referenceSeriesColumn,
                     book.referenceNumberColumn);
    }

    // 12. and 13. Error and cancellation indicators.
    result.addAggregate(keys.error1, 0);
    result.addAggregate(keys.cancel, 0);
    countIndicator(result, record, book.errorIndicatorColumn, keys.error1);
    countIndicator(result, record, book.cancelIndicatorColumn, keys.cancel);

    // 14. Amounts; state-"1"-only keys get 0 from the other states.
    const bool stateOne = frame.stateIs(QLatin1String("1"));
    for (const SalesAmount &amount : book.amounts)
        result.addAggregate(amount.key, (!amount.stateOneOnly || stateOne) ? record.number(amount.column) : 0.0);

    // 15. State counters: every key with 0, then 1 for the record's state text.
    for (const QString &key : keys.states)
        result.addAggregate(key, 0);
    for (int i = 0; i < 5; ++i) {
        if (Record::equalsLatin1(frame.stateText(), keys.stateTexts[i])) {
            result.addAggregate(keys.states[i], 1);
            break;
        }
    }

    return result;
}

} // namespace

// Full sales register.
RuleResult f140100(const Record &record, const BookArguments &args)
{
    static const SalesLayout layout = {
        QStringLiteral("140100"),
        34,  // state
        {QStringLiteral("88"), QStringLiteral("87"), QStringLiteral("56"), QStringLiteral("55"),
         QStringLiteral("37"), QStringLiteral("36"), QStringLiteral("35"), QStringLiteral("34"),
         QStringLiteral("30"), QStringLiteral("28"), QStringLiteral("26"), QStringLiteral("23"),
         QStringLiteral("19"), QStringLiteral("18"), QStringLiteral("16"), QStringLiteral("15"),
         QStringLiteral("14"), QStringLiteral("13"), QStringLiteral("12"), QStringLiteral("11"),
         QStringLiteral("08"), QStringLiteral("07"), QStringLiteral("06"), QStringLiteral("05"),
         QStringLiteral("00")},  // relaxed counterparty types
        13,      // export amount above 0 relaxes the counterparty rules
        24,      // receipt total against the 700 threshold
        21, 22,  // IVAP base and amount of type "49"
        25, 26,  // code and rate
        27,      // reference date
        {QStringLiteral("88"), QStringLiteral("87"), QStringLiteral("08"), QStringLiteral("07")},
        28, 29, 30,  // reference type, series, number
        32, 33,      // error and cancellation indicators
        {
            {QStringLiteral("mto_exp_t1"), 13, false},
            {QStringLiteral("mto_BI_og_t1"), 14, false},
            {QStringLiteral("mto_desc_bi"), 15, true},
            {QStringLiteral("mto_desc_igv"), 17, true},
            {QStringLiteral("mto_IGV_t1"), 16, false},
            {QStringLiteral("mto_exo_t1"), 18, false},
            {QStringLiteral("mto_inaf_t1"), 19, false},
            {QStringLiteral("mto_ISC_t1"), 20, false},
            {QStringLiteral("mto_BI_ivap_t1"), 21, false},
            {QStringLiteral("mto_IVAP_t1"), 22, false},
            {QStringLiteral("mto_otros_t1"), 23, false},
            {QStringLiteral("mto_total_t1"), 24, false},
        },
    };
    return checkSalesRecord(layout, record, args);
}

// Simplified sales register.
RuleResult f140200(const Record &record, const BookArguments &args)
{
    static const SalesLayout layout = {
        QStringLiteral("140200"),
        25,                       // state
        {QStringLiteral("00")},   // relaxed counterparty types
        0,                        // no amount relaxes the counterparty rules
        16,                       // receipt total against the 700 threshold
        0, 0,                     // no type "49" rule
        17, 18,                   // code and rate
        19,                       // reference date
        {QStringLiteral("08"), QStringLiteral("07")},
        20, 21, 22,  // reference type, series, number
        23, 24,      // error and cancellation indicators
        {
            {QStringLiteral("mto_bi_og"), 13, true},
            {QStringLiteral("mto_igv"), 14, true},
            {QStringLiteral("mto_otros"), 15, true},
            {QStringLiteral("mto_imp"), 16, true},
        },
    };
    return checkSalesRecord(layout, record, args);
}
