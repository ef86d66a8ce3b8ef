// The date checks compare year, month and day numbers read straight from the
// text. This test keeps the QDate-based form of the same three checks as the
// reference and requires the same verdict and the same errors for many job
// periods, states and date texts, valid or not.

#include "rules/checks.h"
#include "rules/record.h"
#include "rules/ruleresult.h"

#include <QDate>
#include <QtTest>

namespace {

// ---- Reference: the checks written with QDate ----

qint64 part(const QString &text, int from, int length = -1)
{
    if (from >= text.size())
        return 0;
    const QStringView p = QStringView(text).mid(from, length < 0 ? text.size() - from : length);
    if (p.isEmpty() || p.size() > 18)
        return 0;
    qint64 value = 0;
    for (const QChar c : p) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return 0;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

qint64 dateNumber(const QDate &date)
{
    return qint64(date.year()) * 10000 + date.month() * 100 + date.day();
}

qint64 yearMonthNumber(const QDate &date)
{
    return qint64(date.year()) * 100 + date.month();
}

qint64 nextYearMonth(qint64 yearMonth)
{
    const qint64 year = yearMonth / 100;
    const qint64 month = yearMonth % 100;
    return month >= 12 ? (year + 1) * 100 + 1 : year * 100 + month + 1;
}

bool referenceIssueDate(RuleResult &result, const Record &record, int column, int state, const QString &jobPeriod)
{
    // The period's first four characters are the year and the next two the month. QDate has no
    // year 0, so a year-1 period fails the second validity test. Periods such as "00010100", a
    // month of 00 or 13, or letters therefore return false with no error recorded.
    const int year = int(part(jobPeriod, 0, 4));
    const int month = int(part(jobPeriod, 4, 2));
    if (month < 1 || month > 12 || !QDate::isValid(year, month, 1) || !QDate::isValid(year - 1, month, 1))
        return false;
    const QDate issued = record.date(column);
    // An unreadable issue date counts as 0. That lies below every bound, so it fails states 1, 5
    // and 6 and passes state 7.
    const qint64 d = issued.isValid() ? dateNumber(issued) : 0;
    // For period 20240300 the bounds trace to f = 20240301, l = 20240331, e = 20240229 (the day
    // before the period) and t = 20230301 (the same month a year earlier).
    const QDate first(year, month, 1);
    const qint64 f = dateNumber(first);
    const qint64 l = dateNumber(first.addMonths(1).addDays(-1));
    const qint64 e = dateNumber(first.addDays(-1));
    const qint64 t = dateNumber(QDate(year - 1, month, 1));
    // Any state other than 1, 5, 6 and 7 passes without an error.
    switch (state) {
    case 1:
        if (d < f || d > l) {
            result.addDescribedError(QStringLiteral("Fecha de emisión debe corresponder al periodo (Estado 1)."), column);
            return false;
        }
        return true;
    case 5:
        if (d < t || d > l) {
            result.addDescribedError(
                QStringLiteral("Fecha de emisión está fuera de los doce meses anteriores al periodo (Estado 5)."), column);
            return false;
        }
        return true;
    case 6:
        // Unlike state 5, state 6 ends at e, so a date inside the period month itself fails.
        if (d < t || d > e) {
            result.addDescribedError(
                QStringLiteral("Fecha de emisión está fuera de los doce meses anteriores al periodo (Estado 6)."), column);
            return false;
        }
        return true;
    case 7:
        // State 7 passes only dates strictly before t.
        if (d >= t) {
            result.addDescribedError(
                QStringLiteral("Fecha de emisión debe ser menor a los doce meses anteriores al periodo (Estado 7)."),
                column);
            return false;
        }
        return true;
    default:
        return true;
    }
}

bool referenceNotAfterPeriod(RuleResult &result, const Record &record, int column, const QString &period,
                             bool tolerateNextMonth, bool report)
{
    const QDate date = record.date(column);
    // An invalid date always records error 13, but the verdict fails only when reporting is on.
    if (!date.isValid()) {
        result.addError(13, column);
        return !report;
    }
    bool passed;
    // A month of 00 means a whole-year period, compared by year alone. A nonzero day part means a
    // full-date comparison. Otherwise year and month are compared, with tolerance allowing the
    // month after. An empty period reads as year 0, which no positive year passes.
    if (part(period, 4, 2) == 0)
        passed = part(period, 0, 4) >= date.year();
    else if (part(period, 6) != 0)
        passed = part(period, 0) >= dateNumber(date);
    else if (tolerateNextMonth)
        passed = nextYearMonth(part(period, 0, 6)) >= yearMonthNumber(date);
    else
        passed = part(period, 0, 6) >= yearMonthNumber(date);
    if (passed)
        return true;
    // A tolerant failure returns false without adding error 19.
    if (!tolerateNextMonth && report)
        result.addError(19, column);
    return false;
}

bool referenceBeyondNextMonth(RuleResult &result, const Record &record, int column, const QString &period)
{
    const QDate date = record.date(column);
    if (!date.isValid()) {
        result.addError(13, column);
        return false;
    }
    bool passed;
    // With a day part, the bound is that day in the next month. For 20240131 it is 20240231, so
    // 2024-02-29 passes and 2024-03-01 fails.
    if (part(period, 4, 2) == 0)
        passed = date.year() <= part(period, 0, 4);
    else if (part(period, 6) != 0)
        passed = dateNumber(date) <= nextYearMonth(part(period, 0, 6)) * 100 + part(period, 6);
    else
        passed = yearMonthNumber(date) <= nextYearMonth(part(period, 0, 6));
    if (!passed)
        result.addError(45, column);
    return passed;
}

// ---- Comparison ----

QString outcome(bool verdict, const RuleResult &result)
{
    // The text carries the verdict and then each error's code, column and description in order, so
    // the two forms must agree on all of them.
    QString text = verdict ? QStringLiteral("true") : QStringLiteral("false");
    for (const RuleError &error : result.errors)
        text += QStringLiteral(" %1@%2%3").arg(error.code).arg(error.col).arg(error.des);
    return text;
}

class Random {
public:
    // The fixed seed makes every run draw the same sequence, so a failure repeats.
    explicit Random(quint64 seed) : m_state(seed) {}
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Returns 0 to n-1; n must be positive.
    int below(int n) { return int(next() % quint64(n)); }

private:
    quint64 m_state;
};

QString two(int n)
{
    // Zero-pads to two digits: two(5) gives "05", and four(7) gives "0007".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString four(int n)
{
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

// A date text near the period, far from it, on month ends, or malformed.
QString drawDate(Random &random, int year, int month)
{
    // Case 0 (one draw in eight) gives unchecked fields such as day 32, month 13 or year 0000.
    // Case 1 picks a fixed odd text. The other six cases stay near the period.
    switch (random.below(8)) {
    case 0:
        return QStringLiteral("%1/%2/%3").arg(two(random.below(33)), two(random.below(14)), four(random.below(10000)));
    case 1: {
        const char *const odd[] = {"", "29/02/2024", "29/02/2023", "31/04/2024", "00/01/2024", "1/01/2024",
                                   "01-01-2024", "01/01/24", " 1/01/2024", "01/01/0000", "01/01/0001", "31/12/9999",
                                   "aa/bb/cccc", "01/13/2024", "٠١/٠١/٢٠٢٤"};
        return QString::fromUtf8(odd[random.below(int(sizeof odd / sizeof odd[0]))]);
    }
    default: {
        // The offsets run from -2 to +2 months and wrap across years: January minus two gives m =
        // 11 of the year before.
        int y = year + random.below(5) - 2;
        int m = month + random.below(5) - 2;
        if (m < 1) {
            m += 12;
            --y;
        } else if (m > 12) {
            m -= 12;
            ++y;
        }
        // A month of a year QDate rejects is treated as having 31 days.
        const int days = QDate::isValid(y, m, 1) ? QDate(y, m, 1).daysInMonth() : 31;
        // One draw in three takes the last day of the month. Otherwise the day runs from 1 to days
        // + 1, so one past the month's end is also tried.
        const int d = random.below(3) == 0 ? days : 1 + random.below(days + 1);
        // Years below 0 are written as 0000.
        return QStringLiteral("%1/%2/%3").arg(two(d), two(m), four(qMax(0, y)));
    }
    }
}

} // namespace

class TestDateChecks : public QObject {
    Q_OBJECT
private slots:
    void sameAsQDateForm();
};

void TestDateChecks::sameAsQDateForm()
{
    // The fixed periods cover year-only and month-only forms, a leap day, a year end, years 1 and
    // 2, month 13, letters, a six-character form and an empty text.
    QStringList periods = {QStringLiteral("20240100"), QStringLiteral("20241200"), QStringLiteral("20240200"),
                           QStringLiteral("20230300"), QStringLiteral("20240229"), QStringLiteral("20231231"),
                           QStringLiteral("20240000"), QStringLiteral("00010100"), QStringLiteral("00020100"),
                           QStringLiteral("00011200"), QStringLiteral("99991200"), QStringLiteral("19000200"),
                           QStringLiteral("20001300"), QStringLiteral("2024AB00"), QStringLiteral("202401"),
                           QString()};
    Random random(31);
    for (int i = 0; i < 40; ++i)
        periods.append(four(1 + random.below(9999)) + two(random.below(14)) + (random.below(4) ? QStringLiteral("00") : two(random.below(32))));

    // Columns are one-based here: column 4 is values[3], the only value set in the six-value
    // record.
    const int column = 4;
    QVector<QString> values(6);
    for (const QString &period : periods) {
        const int year = int(part(period, 0, 4));
        const int month = qBound(1, int(part(period, 4, 2)), 12);
        for (int i = 0; i < 1500; ++i) {
            values[column - 1] = drawDate(random, qMax(1, year), month);
            const Record record(values);
            // States 0 to 9 include states neither form handles, and both flags are drawn at
            // random.
            const int state = random.below(10);
            const bool tolerate = random.below(2);
            const bool report = random.below(2);

            // Each call gets its own fresh RuleResult, so errors from one check never appear in
            // another's outcome.
            RuleResult a, b;
            const bool va = checkIssueDateByState(a, record, column, state, period);
            const bool vb = referenceIssueDate(b, record, column, state, period);
            QVERIFY2(outcome(va, a) == outcome(vb, b),
                     qPrintable(QStringLiteral("issue date %1, state %2, period %3: %4 instead of %5")
                                    .arg(values[column - 1]).arg(state).arg(period, outcome(va, a), outcome(vb, b))));

            RuleResult c, d;
            const bool vc = checkDateNotAfterPeriod(c, record, column, period, tolerate, report);
            const bool vd = referenceNotAfterPeriod(d, record, column, period, tolerate, report);
            QVERIFY2(outcome(vc, c) == outcome(vd, d),
                     qPrintable(QStringLiteral("not after %1, period %2: %3 instead of %4")
                                    .arg(values[column - 1], period, outcome(vc, c), outcome(vd, d))));

            RuleResult e, f;
            const bool ve = checkDateNotBeyondNextMonth(e, record, column, period);
            const bool vf = referenceBeyondNextMonth(f, record, column, period);
            QVERIFY2(outcome(ve, e) == outcome(vf, f),
                     qPrintable(QStringLiteral("beyond next month %1, period %2: %3 instead of %4")
                                    .arg(values[column - 1], period, outcome(ve, e), outcome(vf, f))));
        }
    }
}

// The test runs without a GUI application object.
QTEST_GUILESS_MAIN(TestDateChecks)
#include "tst_datechecks.moc"
