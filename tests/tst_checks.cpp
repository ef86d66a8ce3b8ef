/*
 * Tests the shared rule checks and code tables from rules/checks.h and rules/codeset.h. Each check
 * family has a `_data` slot that fills a QtTest table and a test slot that QtTest calls once per
 * row. The test slot fetches the row, uses recordWith to place the row's texts at fixed columns of
 * a Record, and runs a single check on a fresh RuleResult. It then compares the returned bool and
 * the text from ruleErrorsText with the row. The last slot, earlierEntriesKept, uses no table and
 * shows that checks add to a RuleResult that is already filled.
 */
#include "rules/checks.h"
#include "rules/codeset.h"
#include "support/ruletestutil.h"

#include <QtTest>

#include <functional>

// The shared checks, one table per check family. Every row compares the full
// error list ("code@col", "666@col:message") and the returned verdict.
class TestChecks : public QObject {
    Q_OBJECT

private slots:
    void recordPeriod_data();
    void recordPeriod();
    void purchasePeriod_data();
    void purchasePeriod();
    void annualPeriod_data();
    void annualPeriod();
    void balanceDate_data();
    void balanceDate();
    void issueDateByState_data();
    void issueDateByState();
    void dateNotAfterPeriod_data();
    void dateNotAfterPeriod();
    void dateNotBeyondNextMonth_data();
    void dateNotBeyondNextMonth();
    void amountPairs_data();
    void amountPairs();
    void singleColumn_data();
    void singleColumn();
    void identityDocument_data();
    void identityDocument();
    void validRuc_data();
    void validRuc();
    void codeTables_data();
    void codeTables();
    void earlierEntriesKept();
};

namespace {
// These are full expected error texts in the "666@col:message" form, all for column 5, which is
// the column issueDateByState puts the date in. A row names one of these constants instead of
// repeating the Spanish message, so an edit to a message must be made here once.
const QString kMessage1 = QStringLiteral("666@5:Fecha de emisión debe corresponder al periodo (Estado 1).");
const QString kMessage5 =
    QStringLiteral("666@5:Fecha de emisión está fuera de los doce meses anteriores al periodo (Estado 5).");
const QString kMessage6 =
    QStringLiteral("666@5:Fecha de emisión está fuera de los doce meses anteriores al periodo (Estado 6).");
const QString kMessage7 =
    QStringLiteral("666@5:Fecha de emisión debe ser menor a los doce meses anteriores al periodo (Estado 7).");
} // namespace

// Rows give the state, the record period and the job period as YYYYMMDD text. A DD of 00 means the
// period has no day. The errors column is the exact list the check must produce at column 1, and
// passed is its return value.
void TestChecks::recordPeriod_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("job");
    QTest::addColumn<bool>("dayRequired");
    QTest::addColumn<bool>("subtractDay");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<bool>("passed");

    // States 1 and 2 accept only the job's own month, but they report a mismatch under different
    // codes: 16 for state 1 and 23 for state 2.
    QTest::newRow("s1 same month") << 1 << "20230300" << "20230300" << false << false << "" << true;
    QTest::newRow("s1 next month") << 1 << "20230400" << "20230300" << false << false << "16@1" << false;
    QTest::newRow("s1 earlier month") << 1 << "20230200" << "20230300" << false << false << "16@1" << false;
    QTest::newRow("s2 same month") << 2 << "20230300" << "20230300" << false << false << "" << true;
    QTest::newRow("s2 next month") << 2 << "20230400" << "20230300" << false << false << "23@1" << false;
    // States 0 and 5 let a later month through with no error, so only the date-format errors below
    // can fail them.
    QTest::newRow("s0 next month") << 0 << "20230400" << "20230300" << false << false << "" << true;
    QTest::newRow("s5 next month") << 5 << "20230400" << "20230300" << false << false << "" << true;
    // States 8 and 9 want a period before the job's. The same month or a later one fails with 17
    // for state 8 and 18 for state 9. December 2022 against January 2023 shows that the comparison
    // crosses the year boundary.
    QTest::newRow("s8 same month") << 8 << "20230300" << "20230300" << false << false << "17@1" << false;
    QTest::newRow("s8 month before") << 8 << "20230200" << "20230300" << false << false << "" << true;
    QTest::newRow("s8 year before") << 8 << "20221200" << "20230100" << false << false << "" << true;
    QTest::newRow("s8 later") << 8 << "20230400" << "20230300" << false << false << "17@1" << false;
    QTest::newRow("s9 same month") << 9 << "20230300" << "20230300" << false << false << "18@1" << false;
    QTest::newRow("s9 month before") << 9 << "20230200" << "20230300" << false << false << "" << true;
    // Year 1901 fails with 38 whatever the state, and year 1902 passes. Non-digit year text also
    // gives 38, so the lower year bound and the digit check share one code.
    QTest::newRow("year 1901 s1") << 1 << "19010300" << "20230300" << false << false << "38@1" << false;
    QTest::newRow("year 1901 s0") << 0 << "19011300" << "20230300" << false << false << "38@1" << false;
    QTest::newRow("year 1902 s0") << 0 << "19020100" << "20230300" << false << false << "" << true;
    QTest::newRow("not digits") << 0 << "abcd0300" << "20230300" << false << false << "38@1" << false;
    // A month of 13 or 00 gives 41. In "month 13 and day" only 41 appears even though the day is
    // also set, so the month error takes the place of the day error.
    QTest::newRow("month 13") << 1 << "20231300" << "20231300" << false << false << "41@1" << false;
    QTest::newRow("month 00") << 0 << "20230000" << "20230300" << false << false << "41@1" << false;
    // Day rules: a non-zero day with dayRequired off gives 20, day 00 with dayRequired on gives
    // 21, and a calendar-invalid day such as 31 February gives 27.
    QTest::newRow("day where none") << 1 << "20230305" << "20230305" << false << false << "20@1" << false;
    QTest::newRow("month 13 and day") << 0 << "20231305" << "20230300" << false << false << "41@1" << false;
    QTest::newRow("day 00 required") << 1 << "20231200" << "20231200" << true << false << "21@1" << false;
    QTest::newRow("31 february") << 1 << "20230231" << "20230231" << true << false << "27@1" << false;
    QTest::newRow("day s1 equal") << 1 << "20231231" << "20231231" << true << false << "" << true;
    // With subtractDay, a record dated 20231231 matches the dayless job period 20231200 of the
    // same month. Without the flag the same pair fails with 16. Record 20231130 still fails with
    // the flag, because November is not the job's month.
    QTest::newRow("subtract day s1") << 1 << "20231231" << "20231200" << true << true << "" << true;
    QTest::newRow("subtract day s2") << 2 << "20231231" << "20231200" << true << true << "" << true;
    QTest::newRow("no subtract s1") << 1 << "20231231" << "20231200" << true << false << "16@1" << false;
    QTest::newRow("subtract day other month")
        << 1 << "20231130" << "20231200" << true << true << "16@1" << false;
    QTest::newRow("day s8 earlier") << 8 << "20231130" << "20231200" << true << false << "" << true;
}

void TestChecks::recordPeriod()
{
    QFETCH(int, state);
    QFETCH(QString, record);
    QFETCH(QString, job);
    QFETCH(bool, dayRequired);
    QFETCH(bool, subtractDay);
    QFETCH(QString, errors);
    QFETCH(bool, passed);

    RuleResult result;
    // The returned bool must agree with the table. For the rows shown, passed is true exactly when
    // errors is empty.
    QCOMPARE(checkRecordPeriod(result, 1, state, record, job, dayRequired, subtractDay), passed);
    QCOMPARE(ruleErrorsText(result), errors);

    // The error goes to whichever column the caller names.
    RuleResult other;
    checkRecordPeriod(other, 7, state, record, job, dayRequired, subtractDay);
    QCOMPARE(ruleErrorsText(other), QString(errors).replace(QLatin1String("@1"), QLatin1String("@7")));
}

// This works like recordPeriod but with no subtractDay. The state codes differ as well: here state
// 0 must match the month (55), and states 2, 5 and 8 all report any other month as 23.
void TestChecks::purchasePeriod_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("job");
    QTest::addColumn<bool>("dayRequired");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<bool>("passed");

    QTest::newRow("s0 same") << 0 << "20230300" << "20230300" << false << "" << true;
    QTest::newRow("s0 other") << 0 << "20230200" << "20230300" << false << "55@1" << false;
    QTest::newRow("s1 same") << 1 << "20230300" << "20230300" << false << "" << true;
    QTest::newRow("s1 other") << 1 << "20230200" << "20230300" << false << "16@1" << false;
    QTest::newRow("s2 other") << 2 << "20230200" << "20230300" << false << "23@1" << false;
    QTest::newRow("s5 other") << 5 << "20230400" << "20230300" << false << "23@1" << false;
    QTest::newRow("s8 other") << 8 << "20230200" << "20230300" << false << "23@1" << false;
    // States 6, 7 and 9 want an earlier period. The same or a later month fails with 56, 57 or 18.
    // State 7's earlier row lies a whole year back, at 20220300.
    QTest::newRow("s6 earlier") << 6 << "20230200" << "20230300" << false << "" << true;
    QTest::newRow("s6 same") << 6 << "20230300" << "20230300" << false << "56@1" << false;
    QTest::newRow("s6 later") << 6 << "20230400" << "20230300" << false << "56@1" << false;
    QTest::newRow("s7 earlier") << 7 << "20220300" << "20230300" << false << "" << true;
    QTest::newRow("s7 same") << 7 << "20230300" << "20230300" << false << "57@1" << false;
    QTest::newRow("s9 earlier") << 9 << "20230200" << "20230300" << false << "" << true;
    QTest::newRow("s9 same") << 9 << "20230300" << "20230300" << false << "18@1" << false;
    // The format errors 38, 41, 20, 21 and 27 keep the same codes as in recordPeriod.
    QTest::newRow("year 1901") << 1 << "19010300" << "20230300" << false << "38@1" << false;
    QTest::newRow("month 13") << 1 << "20231300" << "20230300" << false << "41@1" << false;
    QTest::newRow("day where none") << 0 << "20230301" << "20230300" << false << "20@1" << false;
    QTest::newRow("day 00 required") << 0 << "20230300" << "20230300" << true << "21@1" << false;
    QTest::newRow("30 february") << 0 << "20230230" << "20230230" << true << "27@1" << false;
    QTest::newRow("day s0 same") << 0 << "20230315" << "20230315" << true << "" << true;
}

void TestChecks::purchasePeriod()
{
    QFETCH(int, state);
    QFETCH(QString, record);
    QFETCH(QString, job);
    QFETCH(bool, dayRequired);
    QFETCH(QString, errors);
    QFETCH(bool, passed);

    RuleResult result;
    QCOMPARE(checkPurchasePeriod(result, 1, state, record, job, dayRequired), passed);
    QCOMPARE(ruleErrorsText(result), errors);
}

void TestChecks::annualPeriod_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("job");
    QTest::addColumn<bool>("monthly");
    QTest::addColumn<int>("minimumYear");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<bool>("passed");

    const QString before2010 = QStringLiteral("666@1:El periodo no puede ser menor al 2010");
    // The year floor holds for state 0 too. Year 2010 with minimum 2010 passes, so the bound is
    // inclusive.
    QTest::newRow("year 2009") << 1 << "20090000" << "20230000" << false << 2010 << before2010 << false;
    QTest::newRow("year 2009 s0") << 0 << "20090000" << "20230000" << false << 2010 << before2010 << false;
    QTest::newRow("minimum 2015")
        << 1 << "20140000" << "20230000" << false << 2015
        << QStringLiteral("666@1:El periodo no puede ser menor al 2015") << false;
    QTest::newRow("year 2010") << 0 << "20100000" << "20230000" << false << 2010 << "" << true;
    // When monthly is off, any non-zero month or day in the record gives 31.
    QTest::newRow("month in annual") << 1 << "20230300" << "20230000" << false << 2010 << "31@1" << false;
    QTest::newRow("day in annual") << 1 << "20230001" << "20230000" << false << 2010 << "31@1" << false;
    QTest::newRow("s1 same year") << 1 << "20230000" << "20230000" << false << 2010 << "" << true;
    QTest::newRow("s1 other year") << 1 << "20220000" << "20230000" << false << 2010 << "16@1" << false;
    QTest::newRow("s2 other year") << 2 << "20220000" << "20230000" << false << 2010 << "23@1" << false;
    // For yearly comparison, states 1 and 2 need the same year, states 8 and 9 need an earlier
    // one, and state 0 takes any year.
    QTest::newRow("s8 same year") << 8 << "20230000" << "20230000" << false << 2010 << "17@1" << false;
    QTest::newRow("s8 year before") << 8 << "20220000" << "20230000" << false << 2010 << "" << true;
    QTest::newRow("s9 same year") << 9 << "20230000" << "20230000" << false << 2010 << "18@1" << false;
    QTest::newRow("s0 other year") << 0 << "20220000" << "20230000" << false << 2010 << "" << true;
    // When monthly is on, only the year is compared: March 2023 passes against job May 2023. A
    // month of 13 or 00 gives 29, and a day still gives 31.
    QTest::newRow("monthly s1 same year") << 1 << "20230300" << "20230500" << true << 2010 << "" << true;
    QTest::newRow("monthly s1 other year") << 1 << "20220300" << "20230300" << true << 2010 << "16@1" << false;
    QTest::newRow("monthly day") << 1 << "20230301" << "20230300" << true << 2010 << "31@1" << false;
    QTest::newRow("monthly month 13") << 1 << "20231300" << "20231300" << true << 2010 << "29@1" << false;
    QTest::newRow("monthly month 00") << 1 << "20230000" << "20230000" << true << 2010 << "29@1" << false;
    QTest::newRow("monthly s8 same year") << 8 << "20230300" << "20230500" << true << 2010 << "17@1" << false;
    QTest::newRow("monthly s9 year before") << 9 << "20221200" << "20230100" << true << 2010 << "" << true;
}

void TestChecks::annualPeriod()
{
    QFETCH(int, state);
    QFETCH(QString, record);
    QFETCH(QString, job);
    QFETCH(bool, monthly);
    QFETCH(int, minimumYear);
    QFETCH(QString, errors);
    QFETCH(bool, passed);

    RuleResult result;
    QCOMPARE(checkAnnualPeriod(result, 1, state, record, job, monthly, minimumYear), passed);
    QCOMPARE(ruleErrorsText(result), errors);
}

// The check reads the occasion code from the ledger path and the balance date from period, all for
// state 1. Codes 01 to 04 accept only certain dates and give 27 for others. Code 05, states 0 and
// 8, and paths too short to hold the code pass with no error.
void TestChecks::balanceDate_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("errors");

    // The occasion code stands 10th and 9th from the end of the ledger path.
    auto path = [](const char *occasion) -> QString {
        return QStringLiteral("/data/LE2010012345320231231031700") + QLatin1String(occasion)
            + QStringLiteral("0011.txt");
    };
    QTest::newRow("01 on 31st") << 1 << "20231231" << path("01") << "";
    // With code 01, 20231231 passes. The 30th, an invalid 31 February and day 00 each give 27.
    QTest::newRow("01 on 30th") << 1 << "20231130" << path("01") << "27@1";
    QTest::newRow("01 invalid date") << 1 << "20230231" << path("01") << "27@1";
    QTest::newRow("01 day 00") << 1 << "20231200" << path("01") << "27@1";
    QTest::newRow("02 on 31st") << 1 << "20230331" << path("02") << "";
    QTest::newRow("02 on 28th") << 1 << "20230228" << path("02") << "27@1";
    // With code 03, the last days shown for April and February pass, including 29 February 2024.
    // The 28th of a leap February fails, and so do 31 January, 30 June and mid-month dates.
    QTest::newRow("03 month end") << 1 << "20230430" << path("03") << "";
    QTest::newRow("03 february end") << 1 << "20230228" << path("03") << "";
    QTest::newRow("03 leap february end") << 1 << "20240229" << path("03") << "";
    QTest::newRow("03 february 28 leap") << 1 << "20240228" << path("03") << "27@1";
    QTest::newRow("03 31 january") << 1 << "20230131" << path("03") << "27@1";
    QTest::newRow("03 30 june") << 1 << "20230630" << path("03") << "27@1";
    QTest::newRow("03 mid month") << 1 << "20230415" << path("03") << "27@1";
    QTest::newRow("04 december end") << 1 << "20231231" << path("04") << "";
    QTest::newRow("04 30 june") << 1 << "20230630" << path("04") << "27@1";
    QTest::newRow("05 not checked") << 1 << "20230415" << path("05") << "";
    QTest::newRow("s0 not checked") << 0 << "20231130" << path("01") << "";
    QTest::newRow("s8 not checked") << 8 << "20230131" << path("03") << "";
    // A path of six characters, or an empty one, cannot hold the code at that position, so these
    // rows expect no error at all.
    QTest::newRow("short path") << 1 << "20231130" << "01.txt" << "";
    QTest::newRow("empty path") << 1 << "20231130" << "" << "";
}

void TestChecks::balanceDate()
{
    QFETCH(int, state);
    QFETCH(QString, period);
    QFETCH(QString, path);
    QFETCH(QString, errors);

    RuleResult result;
    // No row sets passed on its own here. The check must return true exactly when the expected
    // error list is empty.
    QCOMPARE(checkBalanceDate(result, state, period, path), errors.isEmpty());
    QCOMPARE(ruleErrorsText(result), errors);
}

// Each row gives the issue date as DD/MM/YYYY and the job period. Each state has its own window,
// and a date outside it gives that state's message instead of a numeric code.
void TestChecks::issueDateByState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("job");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<bool>("passed");

    // March 2019, a common year after a common year: F 01/03/2019,
    // L 31/03/2019, E 28/02/2019, T 01/03/2018.
    QTest::newRow("s1 first of month") << 1 << "01/03/2019" << "20190300" << "" << true;
    QTest::newRow("s1 last of month") << 1 << "31/03/2019" << "20190300" << "" << true;
    // State 1 accepts only dates inside the job month. A date that is not on the calendar, like
    // 31/02/2019, gets the same message as one that is out of range.
    QTest::newRow("s1 february") << 1 << "28/02/2019" << "20190300" << kMessage1 << false;
    QTest::newRow("s1 april") << 1 << "01/04/2019" << "20190300" << kMessage1 << false;
    QTest::newRow("s1 invalid date") << 1 << "31/02/2019" << "20190300" << kMessage1 << false;
    QTest::newRow("s5 last of month") << 5 << "31/03/2019" << "20190300" << "" << true;
    // State 5's window runs from the first day twelve months back to the end of the job month. For
    // job 20190300 that is 01/03/2018 to 31/03/2019, so 28/02/2018 and 01/04/2019 both fail.
    QTest::newRow("s5 window start") << 5 << "01/03/2018" << "20190300" << "" << true;
    QTest::newRow("s5 before window") << 5 << "28/02/2018" << "20190300" << kMessage5 << false;
    QTest::newRow("s5 after period") << 5 << "01/04/2019" << "20190300" << kMessage5 << false;
    // State 6 uses the twelve months before the period and leaves out the job month itself. For
    // March 2019 that is 01/03/2018 to 28/02/2019, so 01/03/2019 fails.
    QTest::newRow("s6 window start") << 6 << "01/03/2018" << "20190300" << "" << true;
    QTest::newRow("s6 window end") << 6 << "28/02/2019" << "20190300" << "" << true;
    QTest::newRow("s6 before window") << 6 << "28/02/2018" << "20190300" << kMessage6 << false;
    QTest::newRow("s6 in period") << 6 << "01/03/2019" << "20190300" << kMessage6 << false;
    // State 7 wants a date before that window: 28/02/2018 passes and 01/03/2018 already fails.
    QTest::newRow("s7 before window") << 7 << "28/02/2018" << "20190300" << "" << true;
    QTest::newRow("s7 window start") << 7 << "01/03/2018" << "20190300" << kMessage7 << false;
    QTest::newRow("s0 anything") << 0 << "01/01/2000" << "20190300" << "" << true;
    QTest::newRow("s2 anything") << 2 << "01/01/2000" << "20190300" << "" << true;
    QTest::newRow("s9 anything") << 9 << "01/01/2000" << "20190300" << "" << true;
    // Month 00: nothing to check, and the check says so with false.
    QTest::newRow("annual job period") << 1 << "01/01/2000" << "20190000" << "" << false;
    // A job month of 13 is treated like month 00: the check adds no error and returns false.
    QTest::newRow("job month 13") << 1 << "01/01/2000" << "20191300" << "" << false;
    // January: the twelve months before run through 2018.
    QTest::newRow("jan s6 window start") << 6 << "01/01/2018" << "20190100" << "" << true;
    QTest::newRow("jan s6 window end") << 6 << "31/12/2018" << "20190100" << "" << true;
    QTest::newRow("jan s6 before window") << 6 << "31/12/2017" << "20190100" << kMessage6 << false;
    QTest::newRow("jan s1 december") << 1 << "31/12/2018" << "20190100" << kMessage1 << false;
    // March 2020, a leap year: E is 29/02/2020.
    QTest::newRow("leap s6 window end") << 6 << "29/02/2020" << "20200300" << "" << true;
    QTest::newRow("leap s6 window start") << 6 << "01/03/2019" << "20200300" << "" << true;
    // March 2021 after the leap year 2020: the twelve months before are
    // March 2020 to February 2021, so 29/02/2020 lies outside them.
    QTest::newRow("after leap s6 29 february") << 6 << "29/02/2020" << "20210300" << kMessage6 << false;
    QTest::newRow("after leap s6 window start") << 6 << "01/03/2020" << "20210300" << "" << true;
    QTest::newRow("after leap s7 29 february") << 7 << "29/02/2020" << "20210300" << "" << true;
    QTest::newRow("after leap s5 29 february") << 5 << "29/02/2020" << "20210300" << kMessage5 << false;
}

void TestChecks::issueDateByState()
{
    QFETCH(int, state);
    QFETCH(QString, date);
    QFETCH(QString, job);
    QFETCH(QString, errors);
    QFETCH(bool, passed);

    // The date goes at column 5 of a six-field record, so errors appear as "@5", matching the
    // kMessage constants.
    const QVector<QString> fields = recordWith(6, {{5, date}});
    RuleResult result;
    QCOMPARE(checkIssueDateByState(result, Record(fields), 5, state, job), passed);
    QCOMPARE(ruleErrorsText(result), errors);
}

// The date at column 4 must not be after the end of the period: the month's last day for a monthly
// period, 31 December for an annual one, or the day itself when the period has a day. A late date
// gives 19.
void TestChecks::dateNotAfterPeriod_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("period");
    QTest::addColumn<bool>("tolerate");
    QTest::addColumn<bool>("report");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<bool>("passed");

    QTest::newRow("monthly last day") << "31/03/2023" << "20230300" << false << true << "" << true;
    QTest::newRow("monthly earlier") << "15/02/2022" << "20230300" << false << true << "" << true;
    QTest::newRow("monthly next day") << "01/04/2023" << "20230300" << false << true << "19@4" << false;
    // With report off, the late date still returns false but adds no 19.
    QTest::newRow("monthly silent") << "01/04/2023" << "20230300" << false << false << "" << false;
    QTest::newRow("annual last day") << "31/12/2023" << "20230000" << false << true << "" << true;
    QTest::newRow("annual next year") << "01/01/2024" << "20230000" << false << true << "19@4" << false;
    QTest::newRow("with day same day") << "15/03/2023" << "20230315" << false << true << "" << true;
    QTest::newRow("with day next day") << "16/03/2023" << "20230315" << false << true << "19@4" << false;
    QTest::newRow("31 february reported") << "31/02/2023" << "20230300" << false << true << "13@4" << false;
    // An invalid or empty date always adds 13. With report off the check then returns true, as "31
    // february silent" shows. earlierEntriesKept relies on the same behaviour for an empty column.
    QTest::newRow("31 february silent") << "31/02/2023" << "20230300" << false << false << "13@4" << true;
    QTest::newRow("empty date") << "" << "20230300" << false << true << "13@4" << false;
    // Tolerance moves the limit of a monthly period to the end of the next month, also across the
    // year boundary (December 2023 to 31/01/2024). A date past that limit returns false with no
    // error, and annual periods and periods with a day get no tolerance.
    QTest::newRow("tolerated next month") << "30/04/2023" << "20230300" << true << true << "" << true;
    QTest::newRow("tolerance ends") << "01/05/2023" << "20230300" << true << true << "" << false;
    QTest::newRow("tolerated january") << "31/01/2024" << "20231200" << true << true << "" << true;
    QTest::newRow("tolerance ends february") << "01/02/2024" << "20231200" << true << true << "" << false;
    QTest::newRow("tolerance annual") << "01/01/2024" << "20230000" << true << true << "" << false;
    QTest::newRow("tolerance with day") << "16/03/2023" << "20230315" << true << true << "" << false;
}

void TestChecks::dateNotAfterPeriod()
{
    QFETCH(QString, date);
    QFETCH(QString, period);
    QFETCH(bool, tolerate);
    QFETCH(bool, report);
    QFETCH(QString, errors);
    QFETCH(bool, passed);

    // The period is also written into column 1 of the record, but the check receives it as an
    // argument as well.
    const QVector<QString> fields = recordWith(5, {{1, period}, {4, date}});
    RuleResult result;
    QCOMPARE(checkDateNotAfterPeriod(result, Record(fields), 4, period, tolerate, report), passed);
    QCOMPARE(ruleErrorsText(result), errors);
}

// A date past the limit gives 45. The limit is the end of the next month for a monthly period and
// 31 December for an annual one.
void TestChecks::dateNotBeyondNextMonth_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("errors");

    QTest::newRow("monthly end of next month") << "30/04/2023" << "20230300" << "";
    QTest::newRow("monthly two months on") << "01/05/2023" << "20230300" << "45@4";
    QTest::newRow("december into january") << "31/01/2024" << "20231200" << "";
    QTest::newRow("december into february") << "01/02/2024" << "20231200" << "45@4";
    QTest::newRow("annual last day") << "31/12/2023" << "20230000" << "";
    QTest::newRow("annual next year") << "01/01/2024" << "20230000" << "45@4";
    // When the period has a day, the limit is the same day one month later, over the year boundary
    // too: 20231215 allows 15/01/2024 but not the 16th.
    QTest::newRow("with day month on") << "15/02/2023" << "20230115" << "";
    QTest::newRow("with day past month on") << "16/02/2023" << "20230115" << "45@4";
    // When that day does not exist in the next month, the limit falls back to the month's last
    // day: 20230131 allows 28/02/2023 and rejects 01/03/2023.
    QTest::newRow("31 january to february end") << "28/02/2023" << "20230131" << "";
    QTest::newRow("31 january to march") << "01/03/2023" << "20230131" << "45@4";
    QTest::newRow("with day over year end") << "15/01/2024" << "20231215" << "";
    QTest::newRow("with day over year end late") << "16/01/2024" << "20231215" << "45@4";
    QTest::newRow("invalid date") << "29/02/2023" << "20230300" << "13@4";
}

void TestChecks::dateNotBeyondNextMonth()
{
    QFETCH(QString, date);
    QFETCH(QString, period);
    QFETCH(QString, errors);

    const QVector<QString> fields = recordWith(5, {{4, date}});
    RuleResult result;
    QCOMPARE(checkDateNotBeyondNextMonth(result, Record(fields), 4, period), errors.isEmpty());
    QCOMPARE(ruleErrorsText(result), errors);
}

// Amounts sit in columns 2, 3 and 4. Text that does not parse as a number counts as zero, as the
// "abc" row shows.
void TestChecks::amountPairs_data()
{
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("c");
    QTest::addColumn<QString>("errors");

    QTest::newRow("xor debit") << "xor" << "100.00" << "0.00" << "" << "";
    QTest::newRow("xor credit") << "xor" << "0.00" << "250.10" << "" << "";
    QTest::newRow("xor negative debit") << "xor" << "-5.00" << "0.00" << "" << "";
    // For xor, when neither amount is set, both columns get 15. When both are set, only the second
    // column gets 15. Negative values count as set.
    QTest::newRow("xor both zero") << "xor" << "0.00" << "0.00" << "" << "15@2;15@3";
    QTest::newRow("xor both empty") << "xor" << "" << "" << "" << "15@2;15@3";
    QTest::newRow("xor text reads zero") << "xor" << "abc" << "0" << "" << "15@2;15@3";
    QTest::newRow("xor both set") << "xor" << "5" << "7" << "" << "15@3";
    QTest::newRow("xor both negative") << "xor" << "-5" << "-7" << "" << "15@3";
    // For pair, only two set amounts fail, and only at column 3. Two zeros pass.
    QTest::newRow("pair both set") << "pair" << "5" << "7" << "" << "15@3";
    QTest::newRow("pair one set") << "pair" << "5" << "0.00" << "" << "";
    QTest::newRow("pair none set") << "pair" << "0.00" << "0.00" << "" << "";
    // For three, all zeros gives 15 at each of the three columns. Two or more set amounts give one
    // 15 at column 2, whichever columns are set.
    QTest::newRow("three all zero") << "three" << "0.00" << "0.00" << "0.00" << "15@2;15@3;15@4";
    QTest::newRow("three two set") << "three" << "1.00" << "-1.00" << "0.00" << "15@2";
    QTest::newRow("three b and c set") << "three" << "0.00" << "-5.00" << "-5.00" << "15@2";
    QTest::newRow("three a positive") << "three" << "5.00" << "0.00" << "0.00" << "";
    QTest::newRow("three a negative") << "three" << "-5.00" << "0.00" << "0.00" << "";
    QTest::newRow("three b negative") << "three" << "0.00" << "-5.00" << "0.00" << "";
    QTest::newRow("three c negative") << "three" << "0.00" << "0.00" << "-5.00" << "";
    // Column 2 may have either sign, but columns 3 and 4 must not be positive. A positive value
    // there gives a code-666 message at that column.
    QTest::newRow("three b positive")
        << "three" << "0.00" << "5.00" << "0.00" << QStringLiteral("666@3:El monto debe ser negativo");
    QTest::newRow("three c positive")
        << "three" << "0.00" << "0.00" << "5.00" << QStringLiteral("666@4:El monto debe ser negativo");
}

void TestChecks::amountPairs()
{
    QFETCH(QString, check);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, c);
    QFETCH(QString, errors);

    const QVector<QString> fields = recordWith(5, {{2, a}, {3, b}, {4, c}});
    const Record record(fields);
    RuleResult result;
    bool passed = false;
    // Any check text other than "xor" or "pair" runs checkThreeAmounts, so the table uses "three"
    // for those rows.
    if (check == QLatin1String("xor"))
        passed = checkDebitXorCredit(result, record, 2, 3);
    else if (check == QLatin1String("pair"))
        passed = checkNotBothAmounts(result, record, 2, 3);
    else
        passed = checkThreeAmounts(result, record, 2, 3, 4);
    QCOMPARE(passed, errors.isEmpty());
    QCOMPARE(ruleErrorsText(result), errors);
}

void TestChecks::singleColumn_data()
{
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("errors");

    // Percent accepts 0 to 100 inclusive, so 100.01 and -0.01 give 33. notNegative accepts "-0.00"
    // because it compares the value, not the text.
    QTest::newRow("percent 0") << "percent" << "0" << "";
    QTest::newRow("percent 100") << "percent" << "100.00" << "";
    QTest::newRow("percent 18.5") << "percent" << "18.5" << "";
    QTest::newRow("percent above") << "percent" << "100.01" << "33@3";
    QTest::newRow("percent below") << "percent" << "-0.01" << "33@3";
    QTest::newRow("not negative zero") << "notNegative" << "0.00" << "";
    QTest::newRow("not negative minus zero") << "notNegative" << "-0.00" << "";
    QTest::newRow("not negative below") << "notNegative" << "-0.01" << "28@3";
    QTest::newRow("not positive zero") << "notPositive" << "0.00" << "";
    QTest::newRow("not positive negative") << "notPositive" << "-3.00" << "";
    QTest::newRow("not positive above") << "notPositive" << "0.01" << "30@3";
    QTest::newRow("amount positive") << "notNegativeAmount" << "12.00" << "";
    QTest::newRow("amount below") << "notNegativeAmount" << "-1" << "37@3";
    // noNegativeInteger flags only a minus followed by digits, with "-0" included. "-5.00", a lone
    // "-", "--5" and "-5a" all pass, so the flag covers that exact form and nothing else.
    QTest::newRow("integer negative") << "noNegativeInteger" << "-5" << "36@3";
    QTest::newRow("integer minus zero") << "noNegativeInteger" << "-0" << "36@3";
    QTest::newRow("integer negative decimal") << "noNegativeInteger" << "-5.00" << "";
    QTest::newRow("integer positive") << "noNegativeInteger" << "5" << "";
    QTest::newRow("integer lone minus") << "noNegativeInteger" << "-" << "";
    QTest::newRow("integer double minus") << "noNegativeInteger" << "--5" << "";
    QTest::newRow("integer trailing letter") << "noNegativeInteger" << "-5a" << "";
    const QString zeroMessage = QStringLiteral("666@3:Si consigna cero debe ser 0.00");
    // zeroFormat accepts "0.00", any non-zero number and empty text. Every other spelling of zero,
    // and text that does not parse, gets the 666 message.
    QTest::newRow("zero 0.00") << "zeroFormat" << "0.00" << "";
    QTest::newRow("zero non-zero") << "zeroFormat" << "12.50" << "";
    QTest::newRow("zero small") << "zeroFormat" << "0.01" << "";
    QTest::newRow("zero empty") << "zeroFormat" << "" << "";
    QTest::newRow("zero 0") << "zeroFormat" << "0" << zeroMessage;
    QTest::newRow("zero 0.0") << "zeroFormat" << "0.0" << zeroMessage;
    QTest::newRow("zero minus") << "zeroFormat" << "-0.00" << zeroMessage;
    QTest::newRow("zero 0.000") << "zeroFormat" << "0.000" << zeroMessage;
    QTest::newRow("zero 00.00") << "zeroFormat" << "00.00" << zeroMessage;
    QTest::newRow("zero text") << "zeroFormat" << "abc" << zeroMessage;
    // A reference must have exactly four parts separated by '&'. The first part must be one of the
    // book codes accepted here, and the other parts may be empty. Otherwise the check gives 9.
    QTest::newRow("reference sales") << "reference" << "140100&20230300&M1&1" << "";
    QTest::newRow("reference purchases") << "reference" << "080100&x&y&z" << "";
    QTest::newRow("reference empty parts") << "reference" << "080200&&&" << "";
    QTest::newRow("reference three parts") << "reference" << "140100&20230300&M1" << "9@3";
    QTest::newRow("reference five parts") << "reference" << "140100&a&b&c&d" << "9@3";
    QTest::newRow("reference other book") << "reference" << "080300&a&b&c" << "9@3";
    QTest::newRow("reference longer code") << "reference" << "1401000&a&b&c" << "9@3";
    QTest::newRow("reference empty first") << "reference" << "&080100&b&c" << "9@3";
    QTest::newRow("reference empty") << "reference" << "" << "9@3";
}

void TestChecks::singleColumn()
{
    QFETCH(QString, check);
    QFETCH(QString, value);
    QFETCH(QString, errors);

    using Check = std::function<bool(RuleResult &, const Record &, int)>;
    // All seven checks share the signature (result, record, column), so a single lookup table can
    // dispatch them by the row's check name.
    const QHash<QString, Check> checks = {
        {QStringLiteral("percent"), checkPercentage},
        {QStringLiteral("notNegative"), checkNotNegative},
        {QStringLiteral("notPositive"), checkNotPositive},
        {QStringLiteral("notNegativeAmount"), checkNotNegativeAmount},
        {QStringLiteral("noNegativeInteger"), checkNoNegativeInteger},
        {QStringLiteral("zeroFormat"), checkZeroFormat},
        {QStringLiteral("reference"), checkStructuredReference},
    };
    // A name missing from the table would give an empty std::function, and calling that throws.
    // This check turns a mistyped row name into an ordinary test failure.
    QVERIFY(checks.contains(check));

    const QVector<QString> fields = recordWith(4, {{3, value}});
    RuleResult result;
    QCOMPARE(checks.value(check)(result, Record(fields), 3), errors.isEmpty());
    QCOMPARE(ruleErrorsText(result), errors);
}

// The type is in column 5 and the number in column 6. Code 53 means a wrong length, 34 a wrong
// character class (or, for type 6, a failed isValidRuc), and 54 a character that is not allowed
// for an alphanumeric type.
void TestChecks::identityDocument_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("errors");

    QTest::newRow("1 eight digits") << "1" << "12345678" << "";
    QTest::newRow("1 seven digits") << "1" << "1234567" << "53@6";
    QTest::newRow("1 nine digits") << "1" << "123456789" << "53@6";
    // For type 1, a letter or blank gives 34 even when the length is also wrong. So 34 wins over
    // 53, and empty text counts as a character-class failure.
    QTest::newRow("1 seven digits and letter") << "1" << "1234567A" << "34@6";
    QTest::newRow("1 blank inside") << "1" << "1234 678" << "34@6";
    QTest::newRow("1 empty") << "1" << "" << "34@6";
    QTest::newRow("6 valid") << "6" << "20100123453" << "";
    QTest::newRow("6 wrong check digit") << "6" << "20100123454" << "34@6";
    // For type 6, a ten-digit number gives 34, not 53, so its length is covered by the isValidRuc
    // result.
    QTest::newRow("6 ten digits") << "6" << "2010012345" << "34@6";
    QTest::newRow("A fifteen digits") << "A" << "123456789012345" << "";
    QTest::newRow("A fourteen digits") << "A" << "12345678901234" << "53@6";
    QTest::newRow("A letters") << "A" << "12345678901234X" << "34@6";
    // Types 4, 7 and 0 take ASCII letters and digits up to a maximum length: 12 for 4 and 15 for
    // 0. A dash, blank, accented letter or empty number gives 54.
    QTest::newRow("4 alphanumeric") << "4" << "AB12345" << "";
    QTest::newRow("4 twelve") << "4" << "ABCDEF123456" << "";
    QTest::newRow("4 thirteen") << "4" << "ABCDEF1234567" << "53@6";
    QTest::newRow("4 dash") << "4" << "AB-123" << "54@6";
    QTest::newRow("7 dash") << "7" << "X-1" << "54@6";
    QTest::newRow("7 accented letter") << "7" << QString::fromUtf8("PEÑA1") << "54@6";
    QTest::newRow("7 empty") << "7" << "" << "54@6";
    QTest::newRow("0 fifteen") << "0" << "ABCDEFGHIJ12345" << "";
    QTest::newRow("0 sixteen") << "0" << "ABCDEFGHIJ123456" << "53@6";
    QTest::newRow("0 blank") << "0" << "AB 12" << "54@6";
    // Types with no rule pass whatever the number holds. The type is matched by case, so "a" is
    // not treated as "A".
    QTest::newRow("B unchecked") << "B" << "--" << "";
    QTest::newRow("empty type unchecked") << "" << "--" << "";
    QTest::newRow("lower a unchecked") << "a" << "x" << "";
}

void TestChecks::identityDocument()
{
    QFETCH(QString, type);
    QFETCH(QString, number);
    QFETCH(QString, errors);

    const QVector<QString> fields = recordWith(7, {{5, type}, {6, number}});
    RuleResult result;
    QCOMPARE(checkIdentityDocument(result, Record(fields), 5, 6), errors.isEmpty());
    QCOMPARE(ruleErrorsText(result), errors);
}

// The rows cover both ends of the check-digit rule, in pairs that differ only in the last digit.
// Examples are 20000000061 against 20000000060, and 20000000010 against 20000000011. Any text that
// is not exactly eleven ASCII digits fails.
void TestChecks::validRuc_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    QTest::newRow("check digit 3") << "20100123453" << true;
    QTest::newRow("check digit 5") << "20600000005" << true;
    QTest::newRow("remainder 0 wants 1") << "20000000061" << true;
    QTest::newRow("remainder 0 with 0") << "20000000060" << false;
    QTest::newRow("remainder 1 wants 0") << "20000000010" << true;
    QTest::newRow("remainder 1 with 1") << "20000000011" << false;
    QTest::newRow("other last digit") << "20100123452" << false;
    QTest::newRow("ten digits") << "2010012345" << false;
    QTest::newRow("twelve digits") << "201001234530" << false;
    QTest::newRow("letter") << "2010012345A" << false;
    QTest::newRow("sign") << "+2010012345" << false;
    QTest::newRow("blank") << " 2010012345" << false;
    QTest::newRow("empty") << "" << false;
}

void TestChecks::validRuc()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);

    QCOMPARE(isValidRuc(text), valid);
}

void TestChecks::codeTables_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("member");

    // Office codes are three-digit texts. Leading zeros count, so "19" and "0019" are not "019",
    // and "236" and "100" are not members either.
    for (const char *code : {"019", "235", "299", "884", "965"})
        QTest::addRow("office %s", code) << "office" << code << true;
    for (const char *code : {"236", "19", "0019", "", "100"})
        QTest::addRow("office not %s", code) << "office" << code << false;
    for (const char *code : {"01", "09", "12", "36", "56", "89"})
        QTest::addRow("type %s", code) << "type" << code << true;
    for (const char *code : {"00", "11", "13", "49", "96", "1", "010"})
        QTest::addRow("type not %s", code) << "type" << code << false;
    // isCode96 matches only the exact text "96", with no padding or trimming.
    QTest::newRow("96") << "96" << "96" << true;
    QTest::newRow("not 096") << "96" << "096" << false;
    QTest::newRow("not 9") << "96" << "9" << false;
    // A code set mixing two-digit, one-digit and longer codes.
    QTest::newRow("set exact") << "set" << "B" << true;
    QTest::newRow("set case") << "set" << "b" << false;
    QTest::newRow("set empty text") << "set" << "" << false;
    QTest::newRow("set two digits") << "set" << "07" << true;
    QTest::newRow("set two digits absent") << "set" << "70" << false;
    QTest::newRow("set unpadded two digits") << "set" << "7" << false;
    QTest::newRow("set one digit") << "set" << "5" << true;
    QTest::newRow("set padded one digit") << "set" << "05" << false;
    QTest::newRow("set long code") << "set" << "1T020T" << true;
    QTest::newRow("set long code prefix") << "set" << "1T020" << false;
    QTest::newRow("set long code longer") << "set" << "1T020TX" << false;
    // The set is split on blanks into whole codes, and the double blank after "A" adds no empty
    // code. So text that spans a separator, a lone blank and empty text never match.
    QTest::newRow("set across the separator") << "set" << "A B" << false;
    QTest::newRow("set separator") << "set" << " " << false;
    QTest::newRow("set last code") << "set" << "99" << true;
    QTest::newRow("set three digits") << "set" << "019" << true;
    QTest::newRow("set three digits unpadded") << "set" << "19" << false;
    QTest::newRow("set four digits") << "set" << "0190" << false;
    QTest::newRow("set four-digit code") << "set" << "3711" << true;
    // Only the exact ASCII characters of a code match. Other Unicode digits do not count as digits
    // here.
    QTest::newRow("set non-ASCII digits") << "set" << QStringLiteral("\u0660\u0667") << false;
}

void TestChecks::codeTables()
{
    QFETCH(QString, table);
    QFETCH(QString, text);
    QFETCH(bool, member);

    bool found = false;
    if (table == QLatin1String("office"))
        found = isOfficeCode(text);
    else if (table == QLatin1String("type"))
        found = isReceiptTypeCode(text);
    else if (table == QLatin1String("96"))
        found = isCode96(text);
    else
        found = CodeSet("A  B 07 5 1T020T 99 019 3711").contains(text);
    // Each row names one table, and only that table's function decides the result.
    QCOMPARE(found, member);
}

// Checks only append: what the caller already collected stays as it was.
void TestChecks::earlierEntriesKept()
{
    RuleResult result;
    // These entries are already in the result before any check runs. The expected text below must
    // still start with them, in the same order.
    result.addError(29, 3);
    result.addAggregate(QStringLiteral("cnt_reg_e1"), 1);
    const QVector<QString> fields = recordWith(4, {{2, QStringLiteral("0")}, {4, QStringLiteral("-0")}});
    const Record record(fields);

    // "0" fails zeroFormat and adds the 666 message at column 2.
    QVERIFY(!checkZeroFormat(result, record, 2));
    // "0" and "-0" both read as zero, so xor adds 15 at columns 2 and 4.
    QVERIFY(!checkDebitXorCredit(result, record, 2, 4));
    // Column 1 of this record is empty. With report off, the check adds 13@1 but still returns
    // true.
    QVERIFY(checkDateNotAfterPeriod(result, record, 1, QStringLiteral("20230300"), false, false));
    // The errors appear in call order after the earlier 29@3, so each check appends to the end of
    // the list.
    QCOMPARE(ruleErrorsText(result),
             QStringLiteral("29@3;666@2:Si consigna cero debe ser 0.00;15@2;15@4;13@1"));
    // The aggregate added at the start comes out unchanged, written with three decimals.
    QCOMPARE(ruleAggregatesText(result), QStringLiteral("cnt_reg_e1=1.000"));
}

// The test needs no QCoreApplication: nothing in it uses an event loop or application object.
QTEST_APPLESS_MAIN(TestChecks)
#include "tst_checks.moc"
