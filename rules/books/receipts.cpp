/*
 * Checks the type, series and number of a receipt in a record and writes any errors into the given
 * RuleResult. The three entry points at the end each pick one ReceiptTables set, built once as a
 * function-local static. The purchase and sales entry points first admit the type by sub-book code
 * and then by state text. All three then run the same rule: blank series or number, series shape
 * and number length by the type's group, and finally the written form of the number. Each function
 * returns whether everything it checked passed.
 */
#include "rules/books/receipts.h"

#include "rules/checks.h"
#include "rules/codeset.h"
#include "rules/textchecks.h"

#include <QVector>

namespace {

// Series and number groups of receipt types; the order is the order in which
// a type is looked up.
enum Group { GroupA, GroupB, GroupC, GroupD, GroupE, GroupF, GroupG, GroupH, GroupCount, NoGroup = GroupCount };

// Allowed types for one sub-book or one state.
struct TypeList {
    QLatin1String key;
    CodeSet types;
};

// Everything that differs between the general rule and its purchase and
// sales variants; the algorithm is the same for all three.
struct ReceiptTables {
    // Indexed by Group. A type in more than one set takes the first group in enum order. An empty
    // CodeSet takes no type, so under the sales tables groups E, G and H never match.
    CodeSet groups[GroupCount];
    QString series05;  // the one-character series allowed for type "05"
    QString series55;  // the same for type "55"
    QString noGroupMessage;
    // An empty list makes typesFor return nullptr, and checkBookReceipt then skips that admission
    // step.
    QVector<TypeList> bookTypes;   // empty for the general rule
    QVector<TypeList> stateTypes;  // empty for the general rule
};

// Number-form lists shared by all three rules.
const CodeSet &numberFormN1()
{
    // Types in this list get only the N2 and N3 form tests in checkNumberForm. Every other type
    // must be all digits and above zero.
    static constexpr CodeSet list("98 97 96 91 46 41 40 33 31 26 24 22 21 20 15 14 13 10 09 00");
    return list;
}

const CodeSet &numberFormN2()
{
    static constexpr CodeSet list("46 22 10");
    return list;
}

const CodeSet &numberFormN3()
{
    static constexpr CodeSet list("98 97 91 26 24 21 15 14 13");
    return list;
}

constexpr char kGroupC30[] =
    "00 11 12 13 14 15 16 17 18 19 21 24 26 27 28 29 30 32 37 42 43 44 45 49 87 88 91 96 97 98";

const ReceiptTables &generalTables()
{
    static const ReceiptTables tables = {
        {CodeSet("01 02 03 04 07 08"), CodeSet("23 25"), CodeSet(kGroupC30), CodeSet("05 55"), CodeSet("10 22 46"),
         CodeSet("06 34 35 36 48 56 89"), CodeSet("50 51 52 53 54"), CodeSet("09 20 31 33 40 41")},
        QStringLiteral("1234"),
        QStringLiteral("12"),
        QStringLiteral("Tipo de comprobante no valido"),
        {},
        {},
    };
    return tables;
}

const ReceiptTables &purchaseTables()
{
    // One list shared by purchase states "1", "6" and "7".
    static constexpr CodeSet purchaseStates(
        "00 01 04 05 06 07 08 11 12 13 14 15 16 17 18 23 24 25 26 27 28 29 30 32 34 35 36 37 42 43 46 48 50 51 52 53 "
        "54 55 56 87 88 89 96");
    // Against the general tables, "48" and "89" move from group F to group B. Group H is empty, so
    // types such as "09" or "20" find no group and fail with noGroupMessage.
    static const ReceiptTables tables = {
        {CodeSet("01 02 03 04 07 08"), CodeSet("23 25 48 89"), CodeSet(kGroupC30), CodeSet("05 55"), CodeSet("10 22 46"),
         CodeSet("06 34 35 36 56"), CodeSet("50 51 52 53 54"), CodeSet()},
        QStringLiteral("1234"),
        QStringLiteral("12"),
        QStringLiteral("Tipo de comprobante no valido para compras"),
        {
            {QLatin1String("080100"),
             CodeSet("00 01 02 03 04 05 06 07 08 10 11 12 13 14 15 16 17 18 19 21 22 23 24 25 26 27 28 29 30 32 34 35 "
                   "36 37 42 43 44 45 46 48 49 50 51 52 53 54 55 56 87 88 89 96")},
            {QLatin1String("080200"), CodeSet("00 91 97 98")},
            {QLatin1String("080300"),
             CodeSet("00 01 03 05 06 10 11 12 13 14 15 16 17 18 19 22 23 24 26 27 28 29 30 32 36 37 42 43 45 46 50 51 "
                   "52 53 54 55 56 96")},
        },
        {
            {QLatin1String("0"), CodeSet("00 02 03 04 10 15 16 17 18 19 21 22 44 45 46 49 91 96 97 98")},
            {QLatin1String("1"), purchaseStates},
            {QLatin1String("6"), purchaseStates},
            {QLatin1String("7"), purchaseStates},
            {QLatin1String("9"),
             CodeSet("00 01 02 03 04 05 06 07 08 10 11 12 13 14 15 16 17 18 19 21 22 23 24 25 26 27 28 29 30 32 34 35 "
                   "36 37 42 43 44 45 46 48 49 50 51 52 53 54 55 56 87 88 89 91 96 97 98")},
        },
    };
    return tables;
}

const ReceiptTables &salesTables()
{
    // Serves both as the list of sub-book "140100" and as the list of state "1".
    static constexpr CodeSet salesBook(
        "00 01 03 04 05 06 07 08 11 12 13 14 15 16 17 18 19 21 23 24 25 26 27 28 29 30 32 34 35 36 37 42 43 44 45 48 "
        "49 55 56 87 88");
    static const ReceiptTables tables = {
        {CodeSet("01 03 04 07 08"), CodeSet("23 25"),
         CodeSet("00 11 12 13 14 15 16 17 18 19 21 24 26 27 28 29 30 32 37 42 43 44 45 49 87 88"), CodeSet("05 55"),
         CodeSet(), CodeSet("06 34 35 36 48 56"), CodeSet(), CodeSet()},
        QStringLiteral("12345"),
        QStringLiteral("125"),
        QStringLiteral("Tipo de comprobante no valido para ventas"),
        {
            {QLatin1String("140100"), salesBook},
            {QLatin1String("140200"), CodeSet("00 01 03 07 08 12")},
        },
        {
            {QLatin1String("0"), CodeSet("00 23 25 27 28 29 30 32 34 35 42 44 45 48 49 56")},
            {QLatin1String("1"), salesBook},
            {QLatin1String("2"),
             CodeSet("00 01 03 04 05 07 08 11 12 13 14 15 16 17 18 19 21 23 24 25 26 27 28 29 30 32 34 35 36 37 42 43 "
                   "44 45 48 55 56 87 88")},
        },
    };
    return tables;
}

// Whether a text of digits only stands for a number above zero.
bool digitsAboveZero(QStringView digits)
{
    // Any character other than '0' counts as above zero, so "010" gives true and "000" gives
    // false. Empty text also gives false.
    for (const QChar c : digits) {
        if (c != QLatin1Char('0'))
            return true;
    }
    return false;
}

Group groupOf(const QString &type, const ReceiptTables &tables)
{
    for (int g = 0; g < GroupCount; ++g) {
        if (tables.groups[g].contains(type))
            return Group(g);
    }
    return NoGroup;
}

// The allowed types for `key`, or nullptr when `key` has no list.
const CodeSet *typesFor(const QVector<TypeList> &lists, const QString &key)
{
    // The first list whose key equals `key` wins.
    for (const TypeList &list : lists) {
        if (Record::equalsLatin1(key, list.key))
            return &list.types;
    }
    return nullptr;
}

// Series and number length of a type of group A (printed or electronic series).
bool groupASeriesAndNumber(RuleResult &result, const QString &type, const QString &series, const QString &number,
                           int seriesColumn, int numberColumn)
{
    // Group A needs a four-character series. Its upper-cased first character marks an electronic
    // series when it is 'B', 'F' or 'E'; any other series must be all digits. Example: type "01"
    // with "F001" passes; with "B001" it fails, since the series starts with neither 'F' nor is
    // "E001". More than one test below can fail for the same series.
    if (series.size() != 4)
        return failWith(result, 4, seriesColumn);
    const QChar first = series.at(0).toUpper();
    const bool electronic = first == QLatin1Char('B') || first == QLatin1Char('F') || first == QLatin1Char('E');
    bool seriesOk = true;
    if (electronic) {
        if ((type == QLatin1String("04") || type == QLatin1String("02")) && series != QLatin1String("E001"))
            seriesOk = failWith(result, 5, seriesColumn);
        if (type == QLatin1String("03") && first != QLatin1Char('B') && series != QLatin1String("EB01"))
            seriesOk = failWith(result, 5, seriesColumn);
        if (type == QLatin1String("01") && first != QLatin1Char('F') && series != QLatin1String("E001"))
            seriesOk = failWith(result, 5, seriesColumn);
        if (first == QLatin1Char('E') && series != QLatin1String("EB01") && series != QLatin1String("E001"))
            seriesOk = failWith(result, 5, seriesColumn);
    } else if (!isAllDigits(series)) {
        seriesOk = failWith(result, 5, seriesColumn);
    }
    if (!seriesOk)
        return false;
    // The number is only checked once the series passed. Electronic series of types 01, 03, 04, 07
    // and 08 allow 8 characters; all others allow 7.
    const bool longNumber = electronic
        && (type == QLatin1String("08") || type == QLatin1String("07") || type == QLatin1String("04")
            || type == QLatin1String("03") || type == QLatin1String("01"));
    if (number.size() > (longNumber ? 8 : 7))
        return failWith(result, 4, numberColumn);
    return true;
}

// Series shape of a type of groups B to H: error 4 for its length, 5 for its
// content, 6 for an unknown customs office, all at the series column.
bool seriesShapeOk(RuleResult &result, const ReceiptTables &tables, Group group, const QString &type,
                   const QString &series, int seriesColumn)
{
    const int size = series.size();
    switch (group) {
    case GroupB:
        // Group B: at most 4 characters, all digits.
        if (size >= 5)
            return failWith(result, 4, seriesColumn);
        return isAllDigits(series) || failWith(result, 5, seriesColumn);
    case GroupC:
        return size <= 20 || failWith(result, 4, seriesColumn);
    case GroupD: {
        // Example with the sales tables: type "05" with series "5" passes, while type "55" with
        // series "3" gives error 5.
        const QString &allowed = type == QLatin1String("05") ? tables.series05 : tables.series55;
        if (size != 1)
            return failWith(result, 4, seriesColumn);
        return allowed.contains(series.at(0)) || failWith(result, 5, seriesColumn);
    }
    case GroupE: {
        if (size != 4)
            return failWith(result, 4, seriesColumn);
        // Type "10" must be exactly "1683" and "22" exactly "0820". Any other type of the group,
        // such as "46", takes any four digits.
        const bool seriesOk = type == QLatin1String("10")   ? series == QLatin1String("1683")
                              : type == QLatin1String("22") ? series == QLatin1String("0820")
                                                            : isAllDigits(series);
        return seriesOk || failWith(result, 5, seriesColumn);
    }
    case GroupF:
        if (size != 4)
            return failWith(result, 4, seriesColumn);
        // Four digits that are not all zero, so "0000" gives error 5.
        return (isAllDigits(series) && digitsAboveZero(series)) || failWith(result, 5, seriesColumn);
    case GroupG:
        if (size != 3)
            return failWith(result, 4, seriesColumn);
        if (!isAllDigits(series))
            return failWith(result, 5, seriesColumn);
        // The office lookup runs only after the length and digit tests pass, so error 6 never
        // comes with 4 or 5.
        return isOfficeCode(series) || failWith(result, 6, seriesColumn);
    case GroupH:
        return size == 4 || failWith(result, 4, seriesColumn);
    // Group A and NoGroup return in checkSeriesAndNumberLength before reaching here.
    default:
        return true;
    }
}

// Number length of a type of groups B to H (type "11" exactly 15 characters,
// the others a longest length); error 4 at the number column.
bool numberLengthOk(RuleResult &result, Group group, const QString &type, const QString &number, int numberColumn)
{
    // Longest lengths by group. Group F allows 11 for "56", 8 for "06" and "36", and 7 otherwise.
    // Group G allows 20 for "54" and 6 otherwise. Group H falls to the default of 8.
    int limit = 0;
    switch (group) {
    case GroupB:
        limit = 7;
        break;
    case GroupC:
        if (type == QLatin1String("11"))
            return number.size() == 15 || failWith(result, 4, numberColumn);
        limit = 20;
        break;
    case GroupD:
        limit = 11;
        break;
    case GroupE:
        limit = 20;
        break;
    case GroupF:
        // Example: type "36" with number "123456789" (9 characters) exceeds 8 and gives error 4.
        limit = type == QLatin1String("56") ? 11 : (type == QLatin1String("06") || type == QLatin1String("36")) ? 8 : 7;
        break;
    case GroupG:
        limit = type == QLatin1String("54") ? 20 : 6;
        break;
    default:
        limit = 8;
        break;
    }
    return number.size() <= limit || failWith(result, 4, numberColumn);
}

// Series shape and number length by the type's group (step 3 of the rule).
bool checkSeriesAndNumberLength(RuleResult &result, const ReceiptTables &tables, const QString &type,
                                const QString &series, const QString &number, int typeColumn, int seriesColumn,
                                int numberColumn)
{
    const Group group = groupOf(type, tables);
    // An unknown type stops this step, but checkReceiptWith still runs the number form afterwards.
    if (group == NoGroup) {
        result.addDescribedError(tables.noGroupMessage, typeColumn);
        return false;
    }
    // Unlike the other groups, group A stops at a series error before looking at the number.
    if (group == GroupA)
        return groupASeriesAndNumber(result, type, series, number, seriesColumn, numberColumn);
    // Both are checked; a series error does not hide a number error.
    const bool seriesOk = seriesShapeOk(result, tables, group, type, series, seriesColumn);
    const bool numberOk = numberLengthOk(result, group, type, number, numberColumn);
    return seriesOk && numberOk;
}

// Written form of the number (step 4 of the rule).
bool checkNumberForm(RuleResult &result, const QString &type, const QString &number, int numberColumn)
{
    if (numberFormN1().contains(type)) {
        // N2 types ("46", "22", "10") must have an all-digit number.
        if (numberFormN2().contains(type) && !isAllDigits(number))
            return failWith(result, 5, numberColumn);
        if (numberFormN3().contains(type)) {
            // N3 types fail only when the text is numeric after an optional leading '-' and is
            // negative or zero. Example: "-5" and "000" give error 5, "12" passes, and "A12"
            // passes because it is not numeric.
            const bool negative = number.startsWith(QLatin1Char('-'));
            const QStringView digits = QStringView(number).mid(negative ? 1 : 0);
            if (isAllDigits(digits) && (negative || !digitsAboveZero(digits)))
                return failWith(result, 5, numberColumn);
        }
        return true;
    }
    // Types outside N1: "12A" gives error 3 and "000" gives error 5.
    if (!isAllDigits(number))
        return failWith(result, 3, numberColumn);
    if (!digitsAboveZero(number))
        return failWith(result, 5, numberColumn);
    return true;
}

// The series and number rule with the given type groups.
bool checkReceiptWith(RuleResult &result, const Record &record, const ReceiptTables &tables, int typeColumn,
                      int seriesColumn, int numberColumn)
{
    const QString &type = record.text(typeColumn);
    const QString &series = record.text(seriesColumn);
    const QString &number = record.text(numberColumn);

    // A blank series stops the rule with error 51, but only when isReceiptTypeCode accepts the
    // type. A blank number stops it with error 52 unless isCode96 accepts the type.
    if (isBlank(series) && isReceiptTypeCode(type))
        return failWith(result, 51, seriesColumn);
    if (isBlank(number) && !isCode96(type))
        return failWith(result, 52, numberColumn);

    const bool shapeOk = checkSeriesAndNumberLength(result, tables, type, series, number, typeColumn, seriesColumn,
                                                    numberColumn);
    // Runs even when the shape step failed, so one record can carry both kinds of error.
    const bool formOk = checkNumberForm(result, type, number, numberColumn);
    return shapeOk && formOk;
}

// Sub-book and state admission, then the series and number rule.
bool checkBookReceipt(RuleResult &result, const Record &record, const ReceiptTables &tables, int stateColumn,
                      int typeColumn, int seriesColumn, int numberColumn, const QString &bookCode)
{
    const QString &type = record.text(typeColumn);
    // Sub-book admission comes before state admission. Either failure returns at once, with no
    // series or number errors. A code with no list puts no restriction. Example: purchase book
    // "080200" with type "01" gets the sub-book error.
    const CodeSet *bookTypes = typesFor(tables.bookTypes, bookCode);
    if (bookTypes && !bookTypes->contains(type)) {
        result.addDescribedError(
            QStringLiteral("No puede consignar este tipo de comprobante para el sub libro seleccionado"), typeColumn);
        return false;
    }
    // The state column's text is the key; under the purchase tables, state "0" admits only the
    // twenty types listed for it.
    const CodeSet *stateTypes = typesFor(tables.stateTypes, record.text(stateColumn));
    if (stateTypes && !stateTypes->contains(type)) {
        result.addDescribedError(QStringLiteral("No puede consignar este tipo de comprobante para el estado"),
                                 typeColumn);
        return false;
    }
    return checkReceiptWith(result, record, tables, typeColumn, seriesColumn, numberColumn);
}

} // namespace

bool checkReceipt(RuleResult &result, const Record &record, int typeColumn, int seriesColumn, int numberColumn)
{
    // The general tables have no book or state lists, so the record goes straight to the series
    // and number rule. Types such as "09" or "20" find group H here.
    return checkReceiptWith(result, record, generalTables(), typeColumn, seriesColumn, numberColumn);
}

bool checkPurchaseReceipt(RuleResult &result, const Record &record, int stateColumn, int typeColumn,
                          int seriesColumn, int numberColumn, const QString &bookCode)
{
    // Admission uses the purchase tables' lists for `bookCode` and for the text in `stateColumn`.
    return checkBookReceipt(result, record, purchaseTables(), stateColumn, typeColumn, seriesColumn, numberColumn,
                            bookCode);
}

bool checkSalesReceipt(RuleResult &result, const Record &record, int stateColumn, int typeColumn,
                       int seriesColumn, int numberColumn, const QString &bookCode)
{
    // Same flow as the purchase check, with the sales tables' series lists, groups and messages.
    return checkBookReceipt(result, record, salesTables(), stateColumn, typeColumn, seriesColumn, numberColumn,
                            bookCode);
}
