/*
 * Implements the shared record checks declared in the header. Period texts are cut into year,
 * month and day parts by periodPart and compared as plain integers, so yyyyMMdd order does the
 * date arithmetic. Record dates are read into DateParts and compared the same way, as yyyyMMdd or
 * yyyyMM numbers. The period checks first validate the form through checkPeriodForm, stopping at
 * its first error, and then compare against the job period by state. Amount and text checks each
 * read their own columns independently, and the code lists are static CodeSet tables.
 */
#include "rules/checks.h"

#include "rules/codeset.h"
#include "rules/textchecks.h"

#include <QDate>

#include <cmath>
#include <limits>

namespace {

// Integer value of the characters [from, from + length) of a period text
// (length -1: to the end). A part that is empty, holds anything but digits or
// is too long to be a period part reads as 0.
qint64 periodPart(const QString &text, int from, int length = -1)
{
    const int size = text.size();
    // A part starting past the end reads 0, so a four-character "2024" has month and day 0.
    if (from >= size)
        return 0;
    // The part is clipped to the text, as QStringView::mid clips it.
    const int end = length < 0 ? size : qMin(size, from + length);
    // At most 18 digits are read, which keeps the value below the qint64 limit. For "20240300",
    // year gives 2024, month gives 3 and day gives 0. A sign or letter anywhere in the part gives
    // 0.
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
// Day runs to the end of the text, so "202403150" gives day 150, not 15. wholePeriod likewise
// reads any digit string of up to 18 characters.
inline qint64 periodDay(const QString &period) { return periodPart(period, 6); }
inline qint64 periodYearMonth(const QString &period) { return periodPart(period, 0, 6); }

// The eight-character period read as a "yyyyMMdd" date; invalid otherwise.
QDate periodAsDate(const QString &period)
{
    // Only exactly eight digits are accepted, so "2024031" gives an invalid QDate. QDate::isValid
    // then rejects days such as 20230229.
    if (period.size() != 8 || !isAllDigits(period))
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

    // Because month and day stay below 100, these numbers order dates chronologically. 15/03/2024
    // becomes 20240315 and 202403, which sort below 20240401 and 202404.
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
    // The month must be 1 to 12, as it indexes the table; each caller here passes a month already
    // in that range. February 2024 gives 29 and February 2023 gives 28.
    return month == 2 && QDate::isLeapYear(year) ? 29 : days[month - 1];
}

// yyyyMM of the month after the given yyyyMM.
inline qint64 nextYearMonth(qint64 yearMonth)
{
    const qint64 year = yearMonth / 100;
    const qint64 month = yearMonth % 100;
    // 202403 gives 202404 and 202412 gives 202501; the year is carried only from December.
    return month >= 12 ? (year + 1) * 100 + 1 : year * 100 + month + 1;
}

// Format checks shared by the record and purchase period checks.
bool checkPeriodForm(RuleResult &result, int column, const QString &recordPeriod, bool dayRequired)
{
    // The checks run in order and the first failure ends them, so a period with year 1901 reports
    // only 38, whatever its month or day.
    if (periodYear(recordPeriod) < 1902) {
        result.addError(38, column);
        return false;
    }
    const qint64 day = periodDay(recordPeriod);
    // With a day, month validity is covered by periodAsDate: "20240300" gets 21, while "20241301"
    // and "20240230" get 27. Without a day, "20241300" gets 41 and "20240315" gets 20.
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

// A record period that passed the format checks and the job period, both
// read as numbers for the comparison by state.
struct PeriodNumbers {
    bool formOk;
    qint64 record;
    qint64 job;
};

PeriodNumbers periodNumbers(RuleResult &result, int column, const QString &recordPeriod, const QString &jobPeriod,
                            bool dayRequired)
{
    // The job period is not form-checked; both texts are read whole, so "20240300" compares as
    // 20240300.
    if (!checkPeriodForm(result, column, recordPeriod, dayRequired))
        return {false, 0, 0};
    return {true, wholePeriod(recordPeriod), wholePeriod(jobPeriod)};
}

// The described error of an issue date outside the window of its state (1, 5, 6 or 7).
const QString &issueDateMessage(int state)
{
    static const QString state1 = QStringLiteral("Fecha de emisión debe corresponder al periodo (Estado 1).");
    static const QString state5 =
        QStringLiteral("Fecha de emisión está fuera de los doce meses anteriores al periodo (Estado 5).");
    static const QString state6 =
        QStringLiteral("Fecha de emisión está fuera de los doce meses anteriores al periodo (Estado 6).");
    static const QString state7 =
        QStringLiteral("Fecha de emisión debe ser menor a los doce meses anteriores al periodo (Estado 7).");
    // checkIssueDateByState calls this only for states 1, 5, 6 and 7; any other state would get
    // the state 7 text.
    switch (state) {
    case 1:
        return state1;
    case 5:
        return state5;
    case 6:
        return state6;
    default:
        return state7;
    }
}

} // namespace

bool checkRecordPeriod(RuleResult &result, int column, int state, const QString &recordPeriod,
                       const QString &jobPeriod, bool dayRequired, bool subtractDay)
{
    const auto [formOk, record, job] = periodNumbers(result, column, recordPeriod, jobPeriod, dayRequired);
    if (!formOk)
        return false;
    switch (state) {
    case 1:
    case 2: {
        // subtractDay lets a dated record period match a monthly job period: 20240315 - 15 =
        // 20240300, which equals job 20240300. Without it the two must be equal exactly.
        const qint64 compared = subtractDay ? record - periodDay(recordPeriod) : record;
        if (compared == job)
            return true;
        return failWith(result, state == 1 ? 16 : 23, column);
    }
    case 8:
        return record < job || failWith(result, 17, column);
    case 9:
        return record < job || failWith(result, 18, column);
    // States other than 1, 2, 8 and 9 pass once the form is valid.
    default:
        return true;
    }
}

bool checkPurchasePeriod(RuleResult &result, int column, int state, const QString &recordPeriod,
                         const QString &jobPeriod, bool dayRequired)
{
    const auto [formOk, record, job] = periodNumbers(result, column, recordPeriod, jobPeriod, dayRequired);
    if (!formOk)
        return false;
    switch (state) {
    case 6:
        return record < job || failWith(result, 56, column);
    case 9:
        return record < job || failWith(result, 18, column);
    case 7:
        return record < job || failWith(result, 57, column);
    // Every state besides 6, 7 and 9 needs equality, including 2, 5 and 8. Only the error code
    // differs: 16 for state 1, 55 for state 0 and 23 for the rest.
    default:
        if (record == job)
            return true;
        return failWith(result, state == 1 ? 16 : state == 0 ? 55 : 23, column);
    }
}

bool checkAnnualPeriod(RuleResult &result, int column, int state, const QString &recordPeriod,
                       const QString &jobPeriod, bool monthly, int minimumYear)
{
    // The minimum year is tested before the tail, and its error is a described text naming that
    // year.
    if (periodYear(recordPeriod) < minimumYear) {
        result.addDescribedError(QLatin1String("El periodo no puede ser menor al ") + QString::number(minimumYear),
                                 column);
        return false;
    }
    // Annual periods must be zero after the year, monthly ones after the month. "20240000" passes
    // as annual; "20241200" gets 31 as annual but passes as monthly.
    if (periodPart(recordPeriod, monthly ? 6 : 4) != 0)
        return failWith(result, 31, column);
    qint64 record = wholePeriod(recordPeriod);
    qint64 job = wholePeriod(jobPeriod);
    // Monthly periods are compared by year only, after the month check, so "20240500" equals job
    // "20241200" for state 1.
    if (monthly) {
        const qint64 month = periodMonth(recordPeriod);
        if (month < 1 || month > 12)
            return failWith(result, 29, column);
        record = periodYear(recordPeriod);
        job = periodYear(jobPeriod);
    }
    switch (state) {
    case 1:
        return record == job || failWith(result, 16, column);
    case 2:
        return record == job || failWith(result, 23, column);
    case 8:
        return record < job || failWith(result, 17, column);
    case 9:
        return record < job || failWith(result, 18, column);
    // Other states pass once the form checks pass.
    default:
        return true;
    }
}

bool checkBalanceDate(RuleResult &result, int state, const QString &periodDate, const QString &ledgerPath)
{
    // Only state 1 with a ledger path of at least ten characters is checked; every other case
    // passes with no error.
    if (state != 1 || ledgerPath.size() < 10)
        return true;
    // The occasion code is the two characters starting ten from the end of the path.
    const QStringView occasion = QStringView(ledgerPath).mid(ledgerPath.size() - 10, 2);
    const QDate date = periodAsDate(periodDate);
    if (occasion == QLatin1String("01") || occasion == QLatin1String("02")) {
        // Codes "01" and "02" need a valid 31st. "20241231" passes; "20241130" and an invalid text
        // fail with 27 at column 1.
        if (!date.isValid() || date.day() != 31)
            return failWith(result, 27, 1);
    } else if (occasion == QLatin1String("03") || occasion == QLatin1String("04")) {
        const bool monthEnd = date.isValid() && date.day() == date.daysInMonth();
        // Codes "03" and "04" need a month end other than 31 January and 30 June: "20240229"
        // passes and "20240630" fails. Any other code passes.
        const bool excluded = date.isValid()
            && ((date.month() == 1 && date.day() == 31) || (date.month() == 6 && date.day() == 30));
        if (!monthEnd || excluded)
            return failWith(result, 27, 1);
    }
    return true;
}

bool checkIssueDateByState(RuleResult &result, const Record &record, int dateColumn, int state,
                           const QString &jobPeriod)
{
    // Checking year - 1 as well rules out job year 1, whose previous year 0 has no QDate dates.
    // The job year is therefore at least 2, and the window bounds below are positive.
    const int year = int(periodYear(jobPeriod));
    const int month = int(periodMonth(jobPeriod));
    // Month 00 leaves nothing to check; a job period that names no real month
    // cannot be checked either.
    if (month < 1 || month > 12 || !QDate::isValid(year, month, 1) || !QDate::isValid(year - 1, month, 1))
        return false;

    DateParts issued;
    // A date that does not read as a valid date counts as 0. That lies before the start of the
    // state 1, 5 and 6 windows, so it fails there.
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

    // The window of issue dates each state admits; other states admit any date.
    qint64 from = 0;
    qint64 to = 0;
    // For job 20240300: state 1 admits 20240301 to 20240331, state 5 admits 20230301 to 20240331,
    // and state 6 admits 20230301 to 20240229. State 7 admits anything up to 20230300, which as a
    // number lets 28/02/2023 through but not 01/03/2023.
    switch (state) {
    case 1:
        from = f;
        to = l;
        break;
    case 5:
        from = t;
        to = l;
        break;
    case 6:
        from = t;
        to = e;
        break;
    case 7:
        from = std::numeric_limits<qint64>::min();
        to = t - 1;
        break;
    default:
        return true;
    }
    if (d >= from && d <= to)
        return true;
    result.addDescribedError(issueDateMessage(state), dateColumn);
    return false;
}

bool checkDateNotAfterPeriod(RuleResult &result, const Record &record, int dateColumn, const QString &period,
                             bool tolerateNextMonth, bool report)
{
    DateParts date;
    // An unreadable date always adds 13; with report false the check still returns true.
    if (!recordDate(record, dateColumn, &date)) {
        result.addError(13, dateColumn);
        return !report;
    }
    bool passed;
    // The period form picks the comparison: "20240000" compares years, "20240315" full dates and
    // "20240300" year and month. With tolerance the last case admits the next month, so 15/04/2024
    // passes against 20240300 because 202404 is within the limit 202404.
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
    // A late date gets 19 only when report is set and no tolerance applies; otherwise the check
    // returns false without an error.
    if (!tolerateNextMonth && report)
        result.addError(19, dateColumn);
    return false;
}

bool checkDateNotBeyondNextMonth(RuleResult &result, const Record &record, int dateColumn, const QString &period)
{
    DateParts date;
    if (!recordDate(record, dateColumn, &date))
        return failWith(result, 13, dateColumn);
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
        // Monthly periods admit any date of the next month: 20241200 admits up to yyyyMM 202501.
        passed = date.yearMonth() <= nextYearMonth(periodYearMonth(period));
    }
    return passed || failWith(result, 45, dateColumn);
}

bool checkDebitXorCredit(RuleResult &result, const Record &record, int columnA, int columnB)
{
    // Absolute values are compared, so signs do not matter. -5 and 0 pass; 5 and -5 get 15 at
    // columnB; 0 and 0 get 15 at both columns.
    const double a = std::fabs(record.number(columnA));
    const double b = std::fabs(record.number(columnB));
    if (a > 0.0 && b > 0.0)
        return failWith(result, 15, columnB);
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
        return failWith(result, 15, columnB);
    return true;
}

bool checkThreeAmounts(RuleResult &result, const Record &record, int columnA, int columnB, int columnC)
{
    const double x = record.number(columnA);
    const double y = record.number(columnB);
    const double z = record.number(columnC);
    // Counts the non-zero amounts; signs matter only after exactly one is found.
    const int nonZero = (x != 0.0) + (y != 0.0) + (z != 0.0);
    if (nonZero == 0) {
        result.addError(15, columnA);
        result.addError(15, columnB);
        result.addError(15, columnC);
        return false;
    }
    if (nonZero > 1)
        return failWith(result, 15, columnA);
    // Only one amount is non-zero here, so at most one of B and C can be positive. A lone positive
    // A passes.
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
    // Both ends are inclusive: 0 and 100 pass, while 100.5 and -0.1 get 33.
    return (value >= 0.0 && value <= 100.0) || failWith(result, 33, column);
}

bool checkNotNegative(RuleResult &result, const Record &record, int column)
{
    return !(record.number(column) < 0.0) || failWith(result, 28, column);
}

bool checkNotPositive(RuleResult &result, const Record &record, int column)
{
    return !(record.number(column) > 0.0) || failWith(result, 30, column);
}

bool checkNotNegativeAmount(RuleResult &result, const Record &record, int column)
{
    // Zero passes. The condition is the same as checkNotNegative's; only the error code differs.
    return !(record.number(column) < 0.0) || failWith(result, 37, column);
}

bool checkNoNegativeInteger(RuleResult &result, const Record &record, int column)
{
    const QString &value = record.text(column);
    // "-12" gets 36. "-" alone, "-1.5" and "-1a" pass, since the text after the sign must be
    // non-empty and all digits.
    const bool negativeInteger = value.size() > 1 && value.at(0) == QLatin1Char('-')
        && isAllDigits(QStringView(value).mid(1));
    return !negativeInteger || failWith(result, 36, column);
}

bool checkZeroFormat(RuleResult &result, const Record &record, int column)
{
    // Surrounding spaces are trimmed first, so " 0.00 " passes. Empty text passes; any other
    // spelling that readNumber reads as zero gets the described error.
    const QString value = record.text(column).trimmed();
    if (value.isEmpty() || readNumber(value) != 0.0 || value == QLatin1String("0.00"))
        return true;
    result.addDescribedError(QStringLiteral("Si consigna cero debe ser 0.00"), column);
    return false;
}

bool checkRequiredNotEqual(RuleResult &result, const Record &record, int column, const char *forbidden)
{
    const QString &value = record.text(column);
    // A null forbidden only requires presence. The comparison is exact and untrimmed, so " "
    // counts as present and "- " differs from "-".
    if (value.isEmpty() || (forbidden && value == QLatin1String(forbidden)))
        return failWith(result, 25, column);
    return true;
}

bool checkIdentityDocument(RuleResult &result, const Record &record, int typeColumn, int numberColumn)
{
    const QString &type = record.text(typeColumn);
    const QString &number = record.text(numberColumn);
    // Type "1" needs exactly 8 digits and type "A" 15. A number with a non-digit gets 34 before
    // its length is checked for 53.
    if (type == QLatin1String("1") || type == QLatin1String("A")) {
        if (!isAllDigits(number))
            return failWith(result, 34, numberColumn);
        if (number.size() != (type == QLatin1String("1") ? 8 : 15))
            return failWith(result, 53, numberColumn);
    } else if (type == QLatin1String("6")) {
        if (!isValidRuc(number))
            return failWith(result, 34, numberColumn);
    } else if (type == QLatin1String("4") || type == QLatin1String("7") || type == QLatin1String("0")) {
        // Types "4" and "7" allow up to 12 alphanumeric characters and type "0" up to 15. Other
        // characters give 54 and a longer number gives 53. Any other type, including an empty one,
        // passes.
        if (!isAllAlnum(number))
            return failWith(result, 54, numberColumn);
        if (number.size() > (type == QLatin1String("0") ? 15 : 12))
            return failWith(result, 53, numberColumn);
    }
    return true;
}

bool checkStructuredReference(RuleResult &result, const Record &record, int column)
{
    static constexpr CodeSet referencedBooks("080100 080200 140100");
    const QString &value = record.text(column);
    // Exactly three "&" make four parts, and the first part is the text before the first "&".
    // "080100&a&b&c" passes; "080100&a&b" fails with 9.
    if (value.count(QLatin1Char('&')) == 3) {
        const QStringView firstPart = QStringView(value).left(value.indexOf(QLatin1Char('&')));
        if (referencedBooks.contains(firstPart))
            return true;
    }
    return failWith(result, 9, column);
}

bool isValidRuc(const QString &text)
{
    if (text.size() != 11 || !isAllDigits(text))
        return false;
    // Each of the first ten digits is weighted, and the check digit is 11 minus the sum mod 11,
    // with 10 mapped to 0 and 11 to 1. For 1000000001 the sum is 5 + 2 = 7 and 11 - 7 = 4, so
    // "10000000014" is valid.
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

bool isOfficeCode(const QString &text)
{
    static constexpr CodeSet codes("019 028 046 055 082 091 118 127 145 154 163 172 181 190 217 "
                                   "226 235 244 262 271 280 299 884 893 910 929 938 947 956 965");
    // The static_assert stops the build if the list text yields a count other than 30.
    static_assert(codes.count() == 30, "office codes");
    return codes.contains(text);
}

bool isReceiptTypeCode(const QString &text)
{
    static constexpr CodeSet codes("01 02 03 04 05 06 07 08 09 10 12 20 22 23 25 31 "
                                   "33 34 35 36 40 41 46 48 50 51 52 53 54 55 56 89");
    // The same compile-time guard applies to the 32 receipt codes.
    static_assert(codes.count() == 32, "receipt types that need a series");
    return codes.contains(text);
}

bool isCode96(const QString &text)
{
    return Record::equalsLatin1(text, QLatin1String("96"));
}
