#include "rules/checks.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace {

inline bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

inline bool isAsciiAlnum(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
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

// Whether the whole text matches "[A-Za-z0-9]+".
bool allAlnum(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!isAsciiAlnum(c))
            return false;
    }
    return true;
}

// Integer value of the characters [from, from + length) of a period text
// (length -1: to the end). A part that is empty, holds anything but digits or
// is too long to be a period part reads as 0.
qint64 periodPart(const QString &text, int from, int length = -1)
{
    const int size = text.size();
    if (from >= size)
        return 0;
    // The part is clipped to the text, as QStringView::mid clips it.
    const int end = length < 0 ? size : qMin(size, from + length);
    if (end <= from || end - from > 18)
        return 0;
    const QChar *digits = text.constData();
    qint64 value = 0;
    for (int i = from; i < end; ++i) {
        const ushort u = digits[i].unicode();
        if (u < '0' || u > '9')
            return 0;
        value = value * 10 + (u - '0');
    }
    return value;
}

inline qint64 wholePeriod(const QString &period) { return periodPart(period, 0); }
inline qint64 periodYear(const QString &period) { return periodPart(period, 0, 4); }
inline qint64 periodMonth(const QString &period) { return periodPart(period, 4, 2); }
inline qint64 periodDay(const QString &period) { return periodPart(period, 6); }
inline qint64 periodYearMonth(const QString &period) { return periodPart(period, 0, 6); }

// The eight-character period read as a "yyyyMMdd" date; invalid otherwise.
QDate periodAsDate(const QString &period)
{
    if (period.size() != 8 || !allDigits(period))
        return QDate();
    const int year = int(periodPart(period, 0, 4));
    const int month = int(periodPart(period, 4, 2));
    const int day = int(periodPart(period, 6, 2));
    if (!QDate::isValid(year, month, day))
        return QDate();
    return QDate(year, month, day);
}

// A date of a record column as its parts; read once, compared as numbers.
struct DateParts {
    int year = 0;
    int month = 0;
    int day = 0;

    qint64 number() const { return qint64(year) * 10000 + month * 100 + day; }
    qint64 yearMonth() const { return qint64(year) * 100 + month; }
};

// The column's strict "dd/MM/yyyy" date (Record::date) as parts; false when invalid.
inline bool recordDate(const Record &record, int column, DateParts *date)
{
    return readDateParts(record.text(column), &date->year, &date->month, &date->day);
}

// Days of a month of the calendar QDate uses (proleptic Gregorian, no year 0).
inline int daysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && QDate::isLeapYear(year) ? 29 : days[month - 1];
}

// yyyyMM of the month after the given yyyyMM.
inline qint64 nextYearMonth(qint64 yearMonth)
{
    const qint64 year = yearMonth / 100;
    const qint64 month = yearMonth % 100;
    return month >= 12 ? (year + 1) * 100 + 1 : year * 100 + month + 1;
}

// Format checks shared by the record and purchase period checks.
bool checkPeriodForm(RuleResult &result, int column, const QString &recordPeriod, bool dayRequired)
{
    if (periodYear(recordPeriod) < 1902) {
        result.addError(38, column);
        return false;
    }
    const qint64 day = periodDay(recordPeriod);
    if (dayRequired) {
        if (day == 0) {
            result.addError(21, column);
            return false;
        }
        if (!periodAsDate(recordPeriod).isValid()) {
            result.addError(27, column);
            return false;
        }
    } else {
        const qint64 month = periodMonth(recordPeriod);
        if (month < 1 || month > 12) {
            result.addError(41, column);
            return false;
        }
        if (day != 0) {
            result.addError(20, column);
            return false;
        }
    }
    return true;
}

inline bool fail(RuleResult &result, int code, int column)
{
    result.addError(code, column);
    return false;
}

} // namespace

bool checkRecordPeriod(RuleResult &result, int column, int state, const QString &recordPeriod,
                       const QString &jobPeriod, bool dayRequired, bool subtractDay)
{
    if (!checkPeriodForm(result, column, recordPeriod, dayRequired))
        return false;
    const qint64 record = wholePeriod(recordPeriod);
    const qint64 job = wholePeriod(jobPeriod);
    switch (state) {
    case 1:
    case 2: {
        const qint64 compared = subtractDay ? record - periodDay(recordPeriod) : record;
        if (compared == job)
            return true;
        return fail(result, state == 1 ? 16 : 23, column);
    }
    case 8:
        return record < job || fail(result, 17, column);
    case 9:
        return record < job || fail(result, 18, column);
    default:
        return true;
    }
}

bool checkPurchasePeriod(RuleResult &result, int column, int state, const QString &recordPeriod,
                         const QString &jobPeriod, bool dayRequired)
{
    if (!checkPeriodForm(result, column, recordPeriod, dayRequired))
        return false;
    const qint64 record = wholePeriod(recordPeriod);
    const qint64 job = wholePeriod(jobPeriod);
    switch (state) {
    case 6:
        return record < job || fail(result, 56, column);
    case 9:
        return record < job || fail(result, 18, column);
    case 7:
        return record < job || fail(result, 57, column);
    default:
        if (record == job)
            return true;
        return fail(result, state == 1 ? 16 : state == 0 ? 55 : 23, column);
    }
}

bool checkAnnualPeriod(RuleResult &result, int column, int state, const QString &recordPeriod,
                       const QString &jobPeriod, bool monthly, int minimumYear)
{
    if (periodYear(recordPeriod) < minimumYear) {
        result.addDescribedError(QLatin1String("El periodo no puede ser menor al ") + QString::number(minimumYear),
                                 column);
        return false;
    }
    if (periodPart(recordPeriod, monthly ? 6 : 4) != 0)
        return fail(result, 31, column);
    qint64 record = wholePeriod(recordPeriod);
    qint64 job = wholePeriod(jobPeriod);
    if (monthly) {
        const qint64 month = periodMonth(recordPeriod);
        if (month < 1 || month > 12)
            return fail(result, 29, column);
        record = periodYear(recordPeriod);
        job = periodYear(jobPeriod);
    }
    switch (state) {
    case 1:
        return record == job || fail(result, 16, column);
    case 2:
        return record == job || fail(result, 23, column);
    case 8:
        return record < job || fail(result, 17, column);
    case 9:
        return record < job || fail(result, 18, column);
    default:
        return true;
    }
}

bool checkBalanceDate(RuleResult &result, int state, const QString &periodDate, const QString &ledgerPath)
{
    if (state != 1 || ledgerPath.size() < 10)
        return true;
    const QStringView occasion = QStringView(ledgerPath).mid(ledgerPath.size() - 10, 2);
    const QDate date = periodAsDate(periodDate);
    if (occasion == QLatin1String("01") || occasion == QLatin1String("02")) {
        if (!date.isValid() || date.day() != 31)
            return fail(result, 27, 1);
    } else if (occasion == QLatin1String("03") || occasion == QLatin1String("04")) {
        const bool monthEnd = date.isValid() && date.day() == date.daysInMonth();
        const bool excluded = date.isValid()
            && ((date.month() == 1 && date.day() == 31) || (date.month() == 6 && date.day() == 30));
        if (!monthEnd || excluded)
            return fail(result, 27, 1);
    }
    return true;
}

bool checkIssueDateByState(RuleResult &result, const Record &record, int dateColumn, int state,
                           const QString &jobPeriod)
{
    const int year = int(periodYear(jobPeriod));
    const int month = int(periodMonth(jobPeriod));
    // Month 00 leaves nothing to check; a job period that names no real month
    // cannot be checked either.
    if (month < 1 || month > 12 || !QDate::isValid(year, month, 1) || !QDate::isValid(year - 1, month, 1))
        return false;

    DateParts issued;
    const qint64 d = recordDate(record, dateColumn, &issued) ? issued.number() : 0;

    // Year, month and day numbers; year - 1 is a real year here (checked
    // above), so the month before January is December of year - 1.
    const qint64 f = DateParts{year, month, 1}.number();                    // F: first day of the period
    const qint64 l = DateParts{year, month, daysInMonth(year, month)}.number(); // L: its last day
    const qint64 e = month > 1 ? DateParts{year, month - 1, daysInMonth(year, month - 1)}.number()
                               : DateParts{year - 1, 12, 31}.number();      // E: last day of the month before
    // T: the first day of the twelve months before the period (the same
    // month one year earlier), so those months run from T to E exactly.
    const qint64 t = DateParts{year - 1, month, 1}.number();

    switch (state) {
    case 1:
        if (d < f || d > l) {
            result.addDescribedError(QStringLiteral("Fecha de emisión debe corresponder al periodo (Estado 1)."),
                                     dateColumn);
            return false;
        }
        return true;
    case 5:
        if (d < t || d > l) {
            result.addDescribedError(
                QStringLiteral("Fecha de emisión está fuera de los doce meses anteriores al periodo (Estado 5)."),
                dateColumn);
            return false;
        }
        return true;
    case 6:
        if (d < t || d > e) {
            result.addDescribedError(
                QStringLiteral("Fecha de emisión está fuera de los doce meses anteriores al periodo (Estado 6)."),
                dateColumn);
            return false;
        }
        return true;
    case 7:
        if (d >= t) {
            result.addDescribedError(
                QStringLiteral("Fecha de emisión debe ser menor a los doce meses anteriores al periodo (Estado 7)."),
                dateColumn);
            return false;
        }
        return true;
    default:
        return true;
    }
}

bool checkDateNotAfterPeriod(RuleResult &result, const Record &record, int dateColumn, const QString &period,
                             bool tolerateNextMonth, bool report)
{
    DateParts date;
    if (!recordDate(record, dateColumn, &date)) {
        result.addError(13, dateColumn);
        return !report;
    }
    bool passed;
    if (periodMonth(period) == 0)
        passed = periodYear(period) >= date.year;
    else if (periodDay(period) != 0)
        passed = wholePeriod(period) >= date.number();
    else if (tolerateNextMonth)
        passed = nextYearMonth(periodYearMonth(period)) >= date.yearMonth();
    else
        passed = periodYearMonth(period) >= date.yearMonth();
    if (passed)
        return true;
    if (!tolerateNextMonth && report)
        result.addError(19, dateColumn);
    return false;
}

bool checkDateNotBeyondNextMonth(RuleResult &result, const Record &record, int dateColumn, const QString &period)
{
    DateParts date;
    if (!recordDate(record, dateColumn, &date))
        return fail(result, 13, dateColumn);
    bool passed;
    if (periodMonth(period) == 0) {
        passed = date.year <= periodYear(period);
    } else if (periodDay(period) != 0) {
        // One month after yyyyMMdd, compared as yyyyMMdd: keeping the day
        // number in the next month gives the same verdict for every real date
        // as clipping it to that month's length.
        const qint64 limit = nextYearMonth(periodYearMonth(period)) * 100 + periodDay(period);
        passed = date.number() <= limit;
    } else {
        passed = date.yearMonth() <= nextYearMonth(periodYearMonth(period));
    }
    return passed || fail(result, 45, dateColumn);
}

bool checkDebitXorCredit(RuleResult &result, const Record &record, int columnA, int columnB)
{
    const double a = std::fabs(record.number(columnA));
    const double b = std::fabs(record.number(columnB));
    if (a > 0.0 && b > 0.0)
        return fail(result, 15, columnB);
    if (a == 0.0 && b == 0.0) {
        result.addError(15, columnA);
        result.addError(15, columnB);
        return false;
    }
    return true;
}

bool checkNotBothAmounts(RuleResult &result, const Record &record, int columnA, int columnB)
{
    if (std::fabs(record.number(columnA)) > 0.0 && std::fabs(record.number(columnB)) > 0.0)
        return fail(result, 15, columnB);
    return true;
}

bool checkThreeAmounts(RuleResult &result, const Record &record, int columnA, int columnB, int columnC)
{
    const double x = record.number(columnA);
    const double y = record.number(columnB);
    const double z = record.number(columnC);
    const int nonZero = (x != 0.0) + (y != 0.0) + (z != 0.0);
    if (nonZero == 0) {
        result.addError(15, columnA);
        result.addError(15, columnB);
        result.addError(15, columnC);
        return false;
    }
    if (nonZero > 1)
        return fail(result, 15, columnA);
    const int positiveColumn = y > 0.0 ? columnB : z > 0.0 ? columnC : 0;
    if (positiveColumn != 0) {
        result.addDescribedError(QStringLiteral("El monto debe ser negativo"), positiveColumn);
        return false;
    }
    return true;
}

bool checkPercentage(RuleResult &result, const Record &record, int column)
{
    const double value = record.number(column);
    return (value >= 0.0 && value <= 100.0) || fail(result, 33, column);
}

bool checkNotNegative(RuleResult &result, const Record &record, int column)
{
    return !(record.number(column) < 0.0) || fail(result, 28, column);
}

bool checkNotPositive(RuleResult &result, const Record &record, int column)
{
    return !(record.number(column) > 0.0) || fail(result, 30, column);
}

bool checkNotNegativeAmount(RuleResult &result, const Record &record, int column)
{
    return !(record.number(column) < 0.0) || fail(result, 37, column);
}

bool checkNoNegativeInteger(RuleResult &result, const Record &record, int column)
{
    const QString &value = record.text(column);
    const bool negativeInteger = value.size() > 1 && value.at(0) == QLatin1Char('-')
        && allDigits(QStringView(value).mid(1));
    return !negativeInteger || fail(result, 36, column);
}

bool checkZeroFormat(RuleResult &result, const Record &record, int column)
{
    const QString value = record.text(column).trimmed();
    if (value.isEmpty() || readNumber(value) != 0.0 || value == QLatin1String("0.00"))
        return true;
    result.addDescribedError(QStringLiteral("Si consigna cero debe ser 0.00"), column);
    return false;
}

bool checkRequiredNotEqual(RuleResult &result, const Record &record, int column, const char *forbidden)
{
    const QString &value = record.text(column);
    if (value.isEmpty() || (forbidden && value == QLatin1String(forbidden)))
        return fail(result, 25, column);
    return true;
}

bool checkIdentityDocument(RuleResult &result, const Record &record, int typeColumn, int numberColumn)
{
    const QString &type = record.text(typeColumn);
    const QString &number = record.text(numberColumn);
    if (type == QLatin1String("1") || type == QLatin1String("A")) {
        if (!allDigits(number))
            return fail(result, 34, numberColumn);
        if (number.size() != (type == QLatin1String("1") ? 8 : 15))
            return fail(result, 53, numberColumn);
    } else if (type == QLatin1String("6")) {
        if (!isValidRuc(number))
            return fail(result, 34, numberColumn);
    } else if (type == QLatin1String("4") || type == QLatin1String("7") || type == QLatin1String("0")) {
        if (!allAlnum(number))
            return fail(result, 54, numberColumn);
        if (number.size() > (type == QLatin1String("0") ? 15 : 12))
            return fail(result, 53, numberColumn);
    }
    return true;
}

bool checkStructuredReference(RuleResult &result, const Record &record, int column)
{
    static const QStringList referencedBooks = {QStringLiteral("080100"), QStringLiteral("080200"),
                                                QStringLiteral("140100")};
    const QString &value = record.text(column);
    if (value.count(QLatin1Char('&')) == 3) {
        const int end = value.indexOf(QLatin1Char('&'));
        const QStringView first = QStringView(value).left(end);
        for (const QString &book : referencedBooks) {
            if (first == book)
                return true;
        }
    }
    return fail(result, 9, column);
}

bool isValidRuc(const QString &text)
{
    if (text.size() != 11 || !allDigits(text))
        return false;
    static const int weights[10] = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += (text.at(i).unicode() - '0') * weights[i];
    int expected = 11 - sum % 11;
    if (expected == 10)
        expected = 0;
    else if (expected == 11)
        expected = 1;
    return text.at(10).unicode() - '0' == expected;
}

bool isInList(const QString &text, const QStringList &list)
{
    // Length first, then the characters, without a call per entry.
    const int size = text.size();
    const QChar *chars = text.constData();
    for (const QString &entry : list) {
        if (entry.size() == size && std::equal(chars, chars + size, entry.constData()))
            return true;
    }
    return false;
}

bool isOfficeCode(const QString &text)
{
    static const QStringList codes = {
        QStringLiteral("019"), QStringLiteral("028"), QStringLiteral("046"), QStringLiteral("055"),
        QStringLiteral("082"), QStringLiteral("091"), QStringLiteral("118"), QStringLiteral("127"),
        QStringLiteral("145"), QStringLiteral("154"), QStringLiteral("163"), QStringLiteral("172"),
        QStringLiteral("181"), QStringLiteral("190"), QStringLiteral("217"), QStringLiteral("226"),
        QStringLiteral("235"), QStringLiteral("244"), QStringLiteral("262"), QStringLiteral("271"),
        QStringLiteral("280"), QStringLiteral("299"), QStringLiteral("884"), QStringLiteral("893"),
        QStringLiteral("910"), QStringLiteral("929"), QStringLiteral("938"), QStringLiteral("947"),
        QStringLiteral("956"), QStringLiteral("965")};
    return isInList(text, codes);
}

bool isReceiptTypeCode(const QString &text)
{
    static const QStringList codes = {
        QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04"),
        QStringLiteral("05"), QStringLiteral("06"), QStringLiteral("07"), QStringLiteral("08"),
        QStringLiteral("09"), QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("20"),
        QStringLiteral("22"), QStringLiteral("23"), QStringLiteral("25"), QStringLiteral("31"),
        QStringLiteral("33"), QStringLiteral("34"), QStringLiteral("35"), QStringLiteral("36"),
        QStringLiteral("40"), QStringLiteral("41"), QStringLiteral("46"), QStringLiteral("48"),
        QStringLiteral("50"), QStringLiteral("51"), QStringLiteral("52"), QStringLiteral("53"),
        QStringLiteral("54"), QStringLiteral("55"), QStringLiteral("56"), QStringLiteral("89")};
    return isInList(text, codes);
}

bool isCode96(const QString &text)
{
    static const QStringList codes = {QStringLiteral("96")};
    return isInList(text, codes);
}
