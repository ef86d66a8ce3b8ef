#include "rules/books/receipts.h"

#include "rules/checks.h"

#include <QStringList>

#include <algorithm>
#include <QVector>

namespace {

// Series and number groups of receipt types; the order is the order in which
// a type is looked up.
enum Group { GroupA, GroupB, GroupC, GroupD, GroupE, GroupF, GroupG, GroupH, GroupCount, NoGroup = GroupCount };

// A code table written as space-separated codes, built once. Membership is an
// exact, case-sensitive test of the whole text; the two-digit codes (all the
// receipt types) are held as bits, any other code in a list.
class CodeSet {
public:
    CodeSet() = default;
    explicit CodeSet(const char *text)
    {
        const QStringList codes = QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &code : codes) {
            const int index = twoDigitIndex(code);
            if (index < 0)
                m_others.append(code);
            else
                m_bits[index / 64] |= quint64(1) << (index % 64);
        }
    }

    bool contains(const QString &text) const
    {
        const int index = twoDigitIndex(text);
        if (index >= 0)
            return ((m_bits[index / 64] >> (index % 64)) & 1u) != 0;
        return !m_others.isEmpty() && isInList(text, m_others);
    }

private:
    // 0..99 for a text of exactly two ASCII digits, -1 otherwise.
    static int twoDigitIndex(const QString &text)
    {
        if (text.size() != 2)
            return -1;
        const ushort high = text.at(0).unicode();
        const ushort low = text.at(1).unicode();
        if (high < '0' || high > '9' || low < '0' || low > '9')
            return -1;
        return (high - '0') * 10 + (low - '0');
    }

    quint64 m_bits[2] = {0, 0};
    QStringList m_others;
};

CodeSet codes(const char *text)
{
    return CodeSet(text);
}

// Allowed types for one sub-book or one state.
struct TypeList {
    QString key;
    CodeSet types;
};

// Everything that differs between the general rule and its purchase and
// sales variants; the algorithm is the same for all three.
struct ReceiptTables {
    CodeSet groups[GroupCount];
    QString series05;  // the one-character series allowed for type "05"
    QString series55;  // the same for type "55"
    QString noGroupMessage;
    QVector<TypeList> bookTypes;   // empty for the general rule
    QVector<TypeList> stateTypes;  // empty for the general rule
};

// Number-form lists shared by all three rules.
const CodeSet &numberFormN1()
{
    static const CodeSet list = codes("98 97 96 91 46 41 40 33 31 26 24 22 21 20 15 14 13 10 09 00");
    return list;
}

const CodeSet &numberFormN2()
{
    static const CodeSet list = codes("46 22 10");
    return list;
}

const CodeSet &numberFormN3()
{
    static const CodeSet list = codes("98 97 91 26 24 21 15 14 13");
    return list;
}

const char *const kGroupC30 =
    "00 11 12 13 14 15 16 17 18 19 21 24 26 27 28 29 30 32 37 42 43 44 45 49 87 88 91 96 97 98";

const ReceiptTables &generalTables()
{
    static const ReceiptTables tables = {
        {codes("01 02 03 04 07 08"), codes("23 25"), codes(kGroupC30), codes("05 55"), codes("10 22 46"),
         codes("06 34 35 36 48 56 89"), codes("50 51 52 53 54"), codes("09 20 31 33 40 41")},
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
    static const CodeSet purchaseStates = codes(
        "00 01 04 05 06 07 08 11 12 13 14 15 16 17 18 23 24 25 26 27 28 29 30 32 34 35 36 37 42 43 46 48 50 51 52 53 "
        "54 55 56 87 88 89 96");
    static const ReceiptTables tables = {
        {codes("01 02 03 04 07 08"), codes("23 25 48 89"), codes(kGroupC30), codes("05 55"), codes("10 22 46"),
         codes("06 34 35 36 56"), codes("50 51 52 53 54"), CodeSet()},
        QStringLiteral("1234"),
        QStringLiteral("12"),
        QStringLiteral("Tipo de comprobante no valido para compras"),
        {
            {QStringLiteral("080100"),
             codes("00 01 02 03 04 05 06 07 08 10 11 12 13 14 15 16 17 18 19 21 22 23 24 25 26 27 28 29 30 32 34 35 "
                   "36 37 42 43 44 45 46 48 49 50 51 52 53 54 55 56 87 88 89 96")},
            {QStringLiteral("080200"), codes("00 91 97 98")},
            {QStringLiteral("080300"),
             codes("00 01 03 05 06 10 11 12 13 14 15 16 17 18 19 22 23 24 26 27 28 29 30 32 36 37 42 43 45 46 50 51 "
                   "52 53 54 55 56 96")},
        },
        {
            {QStringLiteral("0"), codes("00 02 03 04 10 15 16 17 18 19 21 22 44 45 46 49 91 96 97 98")},
            {QStringLiteral("1"), purchaseStates},
            {QStringLiteral("6"), purchaseStates},
            {QStringLiteral("7"), purchaseStates},
            {QStringLiteral("9"),
             codes("00 01 02 03 04 05 06 07 08 10 11 12 13 14 15 16 17 18 19 21 22 23 24 25 26 27 28 29 30 32 34 35 "
                   "36 37 42 43 44 45 46 48 49 50 51 52 53 54 55 56 87 88 89 91 96 97 98")},
        },
    };
    return tables;
}

const ReceiptTables &salesTables()
{
    static const CodeSet salesBook = codes(
        "00 01 03 04 05 06 07 08 11 12 13 14 15 16 17 18 19 21 23 24 25 26 27 28 29 30 32 34 35 36 37 42 43 44 45 48 "
        "49 55 56 87 88");
    static const ReceiptTables tables = {
        {codes("01 03 04 07 08"), codes("23 25"),
         codes("00 11 12 13 14 15 16 17 18 19 21 24 26 27 28 29 30 32 37 42 43 44 45 49 87 88"), codes("05 55"),
         CodeSet(), codes("06 34 35 36 48 56"), CodeSet(), CodeSet()},
        QStringLiteral("12345"),
        QStringLiteral("125"),
        QStringLiteral("Tipo de comprobante no valido para ventas"),
        {
            {QStringLiteral("140100"), salesBook},
            {QStringLiteral("140200"), codes("00 01 03 07 08 12")},
        },
        {
            {QStringLiteral("0"), codes("00 23 25 27 28 29 30 32 34 35 42 44 45 48 49 56")},
            {QStringLiteral("1"), salesBook},
            {QStringLiteral("2"),
             codes("00 01 03 04 05 07 08 11 12 13 14 15 16 17 18 19 21 23 24 25 26 27 28 29 30 32 34 35 36 37 42 43 "
                   "44 45 48 55 56 87 88")},
        },
    };
    return tables;
}

bool isBlank(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

inline bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Whether the whole text matches "[0-9]+".
bool allDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!isAsciiDigit(c))
            return false;
    }
    return true;
}

// Whether a text of digits only stands for a number above zero.
bool digitsAboveZero(QStringView digits)
{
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
    for (const TypeList &list : lists) {
        if (list.key.size() == key.size() && std::equal(key.constData(), key.constData() + key.size(),
                                                        list.key.constData()))
            return &list.types;
    }
    return nullptr;
}

inline bool fail(RuleResult &result, int code, int column)
{
    result.addError(code, column);
    return false;
}

// Series and number length of a type of group A (printed or electronic series).
bool groupASeriesAndNumber(RuleResult &result, const QString &type, const QString &series, const QString &number,
                           int seriesColumn, int numberColumn)
{
    if (series.size() != 4)
        return fail(result, 4, seriesColumn);
    const QChar first = series.at(0).toUpper();
    const bool electronic = first == QLatin1Char('B') || first == QLatin1Char('F') || first == QLatin1Char('E');
    bool seriesOk = true;
    if (electronic) {
        if ((type == QLatin1String("04") || type == QLatin1String("02")) && series != QLatin1String("E001"))
            seriesOk = fail(result, 5, seriesColumn);
        if (type == QLatin1String("03") && first != QLatin1Char('B') && series != QLatin1String("EB01"))
            seriesOk = fail(result, 5, seriesColumn);
        if (type == QLatin1String("01") && first != QLatin1Char('F') && series != QLatin1String("E001"))
            seriesOk = fail(result, 5, seriesColumn);
        if (first == QLatin1Char('E') && series != QLatin1String("EB01") && series != QLatin1String("E001"))
            seriesOk = fail(result, 5, seriesColumn);
    } else if (!allDigits(series)) {
        seriesOk = fail(result, 5, seriesColumn);
    }
    if (!seriesOk)
        return false;
    const bool longNumber = electronic
        && (type == QLatin1String("08") || type == QLatin1String("07") || type == QLatin1String("04")
            || type == QLatin1String("03") || type == QLatin1String("01"));
    if (number.size() > (longNumber ? 8 : 7))
        return fail(result, 4, numberColumn);
    return true;
}

// Series shape and number length by the type's group (step 3 of the rule).
bool checkSeriesAndNumberLength(RuleResult &result, const ReceiptTables &tables, const QString &type,
                                const QString &series, const QString &number, int typeColumn, int seriesColumn,
                                int numberColumn)
{
    bool ok = true;
    auto maxNumber = [&](int limit) {
        if (number.size() > limit)
            ok = fail(result, 4, numberColumn);
    };

    switch (groupOf(type, tables)) {
    case GroupA:
        return groupASeriesAndNumber(result, type, series, number, seriesColumn, numberColumn);
    case GroupB:
        if (series.size() >= 5)
            ok = fail(result, 4, seriesColumn);
        else if (!allDigits(series))
            ok = fail(result, 5, seriesColumn);
        maxNumber(7);
        return ok;
    case GroupC:
        if (series.size() > 20)
            ok = fail(result, 4, seriesColumn);
        if (type == QLatin1String("11")) {
            if (number.size() != 15)
                ok = fail(result, 4, numberColumn);
        } else {
            maxNumber(20);
        }
        return ok;
    case GroupD: {
        const QString &allowed = type == QLatin1String("05") ? tables.series05 : tables.series55;
        if (series.size() != 1)
            ok = fail(result, 4, seriesColumn);
        else if (!allowed.contains(series.at(0)))
            ok = fail(result, 5, seriesColumn);
        maxNumber(11);
        return ok;
    }
    case GroupE: {
        if (series.size() != 4) {
            ok = fail(result, 4, seriesColumn);
        } else {
            const bool seriesOk = type == QLatin1String("10")   ? series == QLatin1String("1683")
                                  : type == QLatin1String("22") ? series == QLatin1String("0820")
                                                                : allDigits(series);
            if (!seriesOk)
                ok = fail(result, 5, seriesColumn);
        }
        maxNumber(20);
        return ok;
    }
    case GroupF:
        if (series.size() != 4)
            ok = fail(result, 4, seriesColumn);
        else if (!allDigits(series) || !digitsAboveZero(series))
            ok = fail(result, 5, seriesColumn);
        maxNumber(type == QLatin1String("56")                                   ? 11
                  : (type == QLatin1String("06") || type == QLatin1String("36")) ? 8
                                                                                 : 7);
        return ok;
    case GroupG:
        if (series.size() != 3)
            ok = fail(result, 4, seriesColumn);
        else if (!allDigits(series))
            ok = fail(result, 5, seriesColumn);
        else if (!isOfficeCode(series))
            ok = fail(result, 6, seriesColumn);
        maxNumber(type == QLatin1String("54") ? 20 : 6);
        return ok;
    case GroupH:
        if (series.size() != 4)
            ok = fail(result, 4, seriesColumn);
        maxNumber(8);
        return ok;
    case NoGroup:
        break;
    }
    result.addDescribedError(tables.noGroupMessage, typeColumn);
    return false;
}

// Written form of the number (step 4 of the rule).
bool checkNumberForm(RuleResult &result, const QString &type, const QString &number, int numberColumn)
{
    if (numberFormN1().contains(type)) {
        if (numberFormN2().contains(type) && !allDigits(number))
            return fail(result, 5, numberColumn);
        if (numberFormN3().contains(type)) {
            const bool negative = number.startsWith(QLatin1Char('-'));
            const QStringView digits = QStringView(number).mid(negative ? 1 : 0);
            if (allDigits(digits) && (negative || !digitsAboveZero(digits)))
                return fail(result, 5, numberColumn);
        }
        return true;
    }
    if (!allDigits(number))
        return fail(result, 3, numberColumn);
    if (!digitsAboveZero(number))
        return fail(result, 5, numberColumn);
    return true;
}

// The series and number rule with the given type groups.
bool checkReceiptWith(RuleResult &result, const Record &record, const ReceiptTables &tables, int typeColumn,
                      int seriesColumn, int numberColumn)
{
    const QString &type = record.text(typeColumn);
    const QString &series = record.text(seriesColumn);
    const QString &number = record.text(numberColumn);

    if (isBlank(series) && isReceiptTypeCode(type))
        return fail(result, 51, seriesColumn);
    if (isBlank(number) && !isCode96(type))
        return fail(result, 52, numberColumn);

    const bool shapeOk = checkSeriesAndNumberLength(result, tables, type, series, number, typeColumn, seriesColumn,
                                                    numberColumn);
    const bool formOk = checkNumberForm(result, type, number, numberColumn);
    return shapeOk && formOk;
}

// Sub-book and state admission, then the series and number rule.
bool checkBookReceipt(RuleResult &result, const Record &record, const ReceiptTables &tables, int stateColumn,
                      int typeColumn, int seriesColumn, int numberColumn, const QString &bookCode)
{
    const QString &type = record.text(typeColumn);
    const CodeSet *bookTypes = typesFor(tables.bookTypes, bookCode);
    if (bookTypes && !bookTypes->contains(type)) {
        result.addDescribedError(
            QStringLiteral("No puede consignar este tipo de comprobante para el sub libro seleccionado"), typeColumn);
        return false;
    }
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
    return checkReceiptWith(result, record, generalTables(), typeColumn, seriesColumn, numberColumn);
}

bool checkPurchaseReceipt(RuleResult &result, const Record &record, int stateColumn, int typeColumn,
                          int seriesColumn, int numberColumn, const QString &bookCode)
{
    return checkBookReceipt(result, record, purchaseTables(), stateColumn, typeColumn, seriesColumn, numberColumn,
                            bookCode);
}

bool checkSalesReceipt(RuleResult &result, const Record &record, int stateColumn, int typeColumn,
                       int seriesColumn, int numberColumn, const QString &bookCode)
{
    return checkBookReceipt(result, record, salesTables(), stateColumn, typeColumn, seriesColumn, numberColumn,
                            bookCode);
}
