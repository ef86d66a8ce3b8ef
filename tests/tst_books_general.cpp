// Book functions of the cash and bank, withholding, journal, ledger and
// fixed-asset books: one clean record per book with its summary entries, and
// records derived from it for each book's own checks.

#include "support/ruletestutil.h"

#include "rules/books/books.h"
#include "rules/registry.h"

#include <QtTest>

#include <utility>

namespace {

// Each book's name paired with its function. registeredUnderTheirNames checks that the registry
// returns exactly that function for the name. The data-driven tests name books only by string, so
// a book missing here is still looked up through the registry.
const NamedBook kBooks[] = {
    {"f010100", f010100}, {"f010200", f010200}, {"f040100", f040100}, {"f050100", f050100},
    {"f050200", f050200}, {"f050300", f050300}, {"f050400", f050400}, {"f060100", f060100},
    {"f070100", f070100}, {"f070300", f070300}, {"f070400", f070400},
};

// Periods are eight digits: a monthly period keeps day "00", as 20240100 for January 2024. A
// period that carries a day, such as 20240115, gives error 20 on column 1.
const char kMonthly[] = "20240100";
// Annual books use month and day "00". Giving a fixed-asset record a month, as 20240100, gives
// error 31 on column 1.
const char kAnnual[] = "20240000";
// Closing books (050300, 050400) hold a full date in column 1, such as 20241231, and match it
// against this period with the day taken off. A record period of 20241200 gives error 21, 20240231
// gives error 27, and 20241130 gives error 16 for the other month.
const char kClosing[] = "20241200";

// Clean records, one per layout.
const char k010100[] = "20240100|CUO001|M1|1011|01|101|0001|01|F001|123|15/01/2024|Cobro de factura|"
                       "20/01/2024|PEN|1|100.00|0.00|080100&20240100&CUO9&M1|1|";
// Column 9 is the document type (6) with the number 20100066603 in column 10. Column 14 holds the
// credit amount 250.50. Changing the last digit of the number to 4 gives error 34 on column 10.
const char k010200[] = "20240100|CUO001|M1|01|001|15/01/2024|003|OP001|6|20100066603|Proveedor SA|000123|"
                       "0.00|250.50|1|";
// Column 4 is the date, column 6 the document number and column 10 the state. Columns 8 and 9 feed
// mto_bruto_t1 and mto_reten_t.
const char k040100[] = "20240100|CUO001|M1|10/01/2024|1|12345678|Juan Perez|1000.00|80.00|1|";
// One journal layout is shared by 050100, 050200 and 060100; each book applies its own checks to
// the same columns. For example, only 060100 compares column 15 with the period, and only it lets
// column 13 be empty.
const char kJournal[] = "20240100|CUO001|M1|1011|U01|CC01|PEN|6|20100066603|01|F001|123|15/01/2024|"
                        "15/02/2024|15/01/2024|Venta de mercaderia|-|100.00|0.00|140100&20240100&CUO9&M1|1|";
// The same record serves both 050300 and 050400, whose rules differ on column 5. With plan 99 and
// "-", 050300 reports 25@5 while 050400 passes. With plan 10 and "AB", 050300 reports 29@5 while
// 050400 passes.
const char k050300[] = "20241231|1011|Caja|01|-|101|Caja general|1|";
// Column 25 is "1" (revalued) with percentage 20.00 in column 27. A "-" there gives 25@27. Setting
// column 25 to 0 with a percentage of 150.00 gives 33@27.
const char k070100[] = "20240000|CUO001|M1|2|AF001|-|1|Camioneta|Toyota|Hilux|ABC123|3341|0|50000.00|1000.00|"
                       "0.00|-500.00|0.00|0.00|0.00|0.00|0.00|15/03/2024|15/03/2024|1|RD001|20.00|10000.00|"
                       "2000.00|-100.00|0.00|0.00|0.00|0.00|0.00|1|";
// Worked sums for this record: mto_activo_t 4800 = 1000 (column 7) + 3800 (column 9). The expected
// mto_depreciac_t of 620 matches 100 + |-20| + 500 from columns 10 to 12.
const char k070300[] = "20240000|CUO001|M1|2|AF001|10/02/2024|1000.00|3.80|3800.00|100.00|-20.00|500.00|0.00|"
                       "0.00|1|";
// Column 10 (15000.00) is summed into mto_arrenda_finan_t. Column 11 is the state and column 8 a
// date that may not pass the year.
const char k070400[] = "20240000|CUO001|M1|2|AF001|CT-01|01/01/2023|15/03/2024|12|15000.00|1|";

// Every run uses the same ledger path, so results vary only with the book, the period and the
// field values.
RuleResult runBook(const QString &book, const QString &periodo, const QStringList &values)
{
    return runNamedBook(book, periodo, values, QStringLiteral("/ledgers/LE20100066603202401000501000011111.txt"));
}

} // namespace

// Each book is run on single records. The slots check the registry names, the summary entries of
// clean records, the state counters, the error codes of broken records, and that summaries survive
// failed checks.
class TestBooksGeneral : public QObject {
    Q_OBJECT

private slots:
    void registeredUnderTheirNames();
    void cleanRecords_data();
    void cleanRecords();
    void stateCounters_data();
    void stateCounters();
    void errors_data();
    void errors();
    void summaryKeptWhenChecksFail();
};

// Compares function pointers, and names the book in the failure message.
void TestBooksGeneral::registeredUnderTheirNames()
{
    for (const NamedBook &book : kBooks)
        QVERIFY2(findBookFunction(QLatin1String(book.name)) == book.function, book.name);
}

void TestBooksGeneral::cleanRecords_data()
{
    // Expected aggregates are the book's own amounts with three decimals, followed by the state
    // counters, all joined by ';'.
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("periodo");
    QTest::addColumn<QStringList>("record");
    QTest::addColumn<QString>("aggregates");

    // The counter text of one state-1 record, appended to most rows.
    const QString c1 = QLatin1String(kCounters1);
    QTest::newRow("010100 debit") << "f010100" << kMonthly << bookFields(k010100)
                                  << "mto_total_deudor=100.000;mto_total_acreedor=0.000;" + c1;
    QTest::newRow("010100 both amounts zero")
        << "f010100" << kMonthly << bookFields(k010100, {{16, "0.00"}})
        << "mto_total_deudor=0.000;mto_total_acreedor=0.000;" + c1;
    // A state-8 record dated in December 2023 under the January 2024 job passes without errors.
    // Its counters show cnt_reg_e8 once more with 1.000 after the three zeros; compare
    // stateCounters' "8 same period", which reports 17@1.
    QTest::newRow("010100 state 8 a month earlier")
        << "f010100" << kMonthly
        << bookFields(k010100, {{1, "20231200"}, {11, "10/12/2023"}, {13, "31/12/2023"}, {19, "8"}})
        << "mto_total_deudor=100.000;mto_total_acreedor=0.000;"
           "cnt_reg_e1=0.000;cnt_reg_e8=0.000;cnt_reg_e9=0.000;cnt_reg_e8=1.000";
    QTest::newRow("010200 credit") << "f010200" << kMonthly << bookFields(k010200)
                                   << "mto_total_deudor=0.000;mto_total_acreedor=250.500;" + c1;
    QTest::newRow("010200 no document") << "f010200" << kMonthly << bookFields(k010200, {{9, "-"}, {10, "-"}})
                                        << "mto_total_deudor=0.000;mto_total_acreedor=250.500;" + c1;
    QTest::newRow("040100") << "f040100" << kMonthly << bookFields(k040100)
                            << "mto_bruto_t1=1000.000;mto_reten_t=80.000;" + c1;
    QTest::newRow("050100") << "f050100" << kMonthly << bookFields(kJournal) << c1;
    QTest::newRow("050200") << "f050200" << kMonthly << bookFields(kJournal) << c1;
    // The record's 20241231 against the job's 20241200 passes because only year and month are
    // compared.
    QTest::newRow("050300 closing date, day taken off")
        << "f050300" << kClosing << bookFields(k050300) << c1;
    QTest::newRow("050300 plan 99 with description")
        << "f050300" << kClosing << bookFields(k050300, {{4, "99"}, {5, "Plan propio"}}) << c1;
    QTest::newRow("050300 no account, dash description")
        << "f050300" << kClosing << bookFields(k050300, {{6, ""}, {7, "-"}}) << c1;
    QTest::newRow("050400 other plan with any column 5")
        << "f050400" << kClosing << bookFields(k050300, {{4, "10"}, {5, "AB"}}) << c1;
    QTest::newRow("060100") << "f060100" << kMonthly << bookFields(kJournal) << c1;
    QTest::newRow("060100 no date in column 13") << "f060100" << kMonthly << bookFields(kJournal, {{13, ""}}) << c1;
    // Absolute values are summed: mto_activo_t 51500 = 50000 + 1000 + |-500|, and mto_depreciac_t
    // 12100 = 10000 + 2000 + |-100|. The per-column totals keep their sign, as
    // mto_retiro_baja_t=-500.000.
    QTest::newRow("070100 sums of absolute values")
        << "f070100" << kAnnual << bookFields(k070100)
        << "mto_saldo_i_t=50000.000;mto_adquis_adic_t=1000.000;mto_mejoras_t=0.000;mto_retiro_baja_t=-500.000;"
           "mto_otros_t=0.000;mto_reval_volun_t=0.000;mto_reval_reorg_t=0.000;mto_otras_reval_t=0.000;"
           "mto_ajuste_infla_t=0.000;mto_dep_acum_ant_t=10000.000;mto_dep_sin_reval_t=2000.000;"
           "mto_dep_retiro_baja_t=-100.000;mto_dep_otros_t=0.000;mto_dep_reval_volun_t=0.000;"
           "mto_dep_reval_reorg_t=0.000;mto_dep_otras_reval_t=0.000;mto_dep_ajuste_infla_t=0.000;"
            + c1 + ";mto_activo_t=51500.000;mto_depreciac_t=12100.000";
    // Column 25 set to 0 allows an empty percentage in column 27. With only column 14 at 1.00,
    // both total sums reduce to 1.000 and 0.000.
    QTest::newRow("070100 no revaluation, no percentage")
        << "f070100" << kAnnual << bookFields(k070100, {{25, "0"}, {27, ""}, {14, "1.00"}, {15, "0.00"},
                                                    {17, "0.00"}, {28, "0.00"}, {29, "0.00"}, {30, "0.00"}})
        << "mto_saldo_i_t=1.000;mto_adquis_adic_t=0.000;mto_mejoras_t=0.000;mto_retiro_baja_t=0.000;"
           "mto_otros_t=0.000;mto_reval_volun_t=0.000;mto_reval_reorg_t=0.000;mto_otras_reval_t=0.000;"
           "mto_ajuste_infla_t=0.000;mto_dep_acum_ant_t=0.000;mto_dep_sin_reval_t=0.000;"
           "mto_dep_retiro_baja_t=0.000;mto_dep_otros_t=0.000;mto_dep_reval_volun_t=0.000;"
           "mto_dep_reval_reorg_t=0.000;mto_dep_otras_reval_t=0.000;mto_dep_ajuste_infla_t=0.000;"
            + c1 + ";mto_activo_t=1.000;mto_depreciac_t=0.000";
    QTest::newRow("070300 sums of absolute values")
        << "f070300" << kAnnual << bookFields(k070300)
        << "mto_adquis_ME_t=1000.000;mto_adquis_MN_t=3800.000;mto_ajuste_t=-20.000;mto_dep_ejer_t=500.000;"
           "mto_dep_retiro_baja_t=0.000;mto_dep_otros_t=0.000;"
            + c1 + ";mto_activo_t=4800.000;mto_depreciac_t=620.000";
    QTest::newRow("070400") << "f070400" << kAnnual << bookFields(k070400)
                            << "mto_arrenda_finan_t=15000.000;" + c1;
    // A state-8 record from the previous year is accepted under the 2024 job and counted as
    // cnt_reg_e8.
    QTest::newRow("070400 state 8, earlier year")
        << "f070400" << kAnnual << bookFields(k070400, {{1, "20230000"}, {8, "31/12/2023"}, {11, "8"}})
        << "mto_arrenda_finan_t=15000.000;cnt_reg_e1=0.000;cnt_reg_e8=0.000;cnt_reg_e9=0.000;cnt_reg_e8=1.000";
}

void TestBooksGeneral::cleanRecords()
{
    QFETCH(QString, book);
    QFETCH(QString, periodo);
    QFETCH(QStringList, record);
    QFETCH(QString, aggregates);

    // Guards against a name the registry does not know, which would otherwise fail less clearly
    // inside runBook.
    QVERIFY(findBookFunction(book));
    const RuleResult result = runBook(book, periodo, record);
    QCOMPARE(ruleErrorsText(result), QString());
    // A clean record must leave no error text, no error count and no state-7 count.
    QCOMPARE(result.errorCount, 0);
    QCOMPARE(result.state7Count, 0);
    QCOMPARE(ruleAggregatesText(result), aggregates);
}

void TestBooksGeneral::stateCounters_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("periodo");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<QString>("counters");

    // The period check reads the state's value, the counters its text.
    QTest::newRow("1") << "1" << kMonthly << "" << kCounters1;
    // The text "01" reads as state 1 for the period check but matches no counter. So it passes in
    // January and gives 16@1 in February, like state 1, yet counts nowhere.
    QTest::newRow("01 is state 1 but counts nowhere") << "01" << kMonthly << "" << kCountersNone;
    QTest::newRow("01 against another period") << "01" << "20240200" << "16@1" << kCountersNone;
    QTest::newRow("2 equal period") << "2" << kMonthly << "" << kCountersNone;
    QTest::newRow("2 other period") << "2" << "20240200" << "23@1" << kCountersNone;
    // States 8 and 9 must come from an earlier period than the job. In the same period they give
    // 17@1 and 18@1, while still adding their counter.
    QTest::newRow("8 same period") << "8" << kMonthly << "17@1"
                                   << "cnt_reg_e1=0.000;cnt_reg_e8=0.000;cnt_reg_e9=0.000;cnt_reg_e8=1.000";
    QTest::newRow("8 later job period") << "8" << "20240200" << ""
                                        << "cnt_reg_e1=0.000;cnt_reg_e8=0.000;cnt_reg_e9=0.000;cnt_reg_e8=1.000";
    QTest::newRow("9 same period") << "9" << kMonthly << "18@1"
                                   << "cnt_reg_e1=0.000;cnt_reg_e8=0.000;cnt_reg_e9=0.000;cnt_reg_e9=1.000";
    // "09" under a later job passes the period check like state 9 but, being text other than "9",
    // counts nowhere.
    QTest::newRow("09 later job period") << "09" << "20240200" << "" << kCountersNone;
    // Letters and an empty state trigger no period check, so even a job of May 2024 gives no
    // error.
    QTest::newRow("letters are an unchecked state") << "X" << "20240500" << "" << kCountersNone;
    QTest::newRow("empty state") << "" << "20240500" << "" << kCountersNone;
}

void TestBooksGeneral::stateCounters()
{
    QFETCH(QString, state);
    QFETCH(QString, periodo);
    QFETCH(QString, errors);
    QFETCH(QString, counters);

    // f040100's date is in the record period, so state 8 and 9 records in the same month only
    // differ from state 1 records by their period verdict.
    QStringList record = bookFields(k040100);
    // bookFields returns a plain list counted from 0, so index 9 is column 10, the state. The
    // override pairs in the other rows use column numbers counted from 1.
    record[9] = state;
    const RuleResult result = runBook(QStringLiteral("f040100"), periodo, record);
    QCOMPARE(ruleErrorsText(result), errors);
    QCOMPARE(ruleAggregatesText(result), "mto_bruto_t1=1000.000;mto_reten_t=80.000;" + counters);
}

void TestBooksGeneral::errors_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("periodo");
    QTest::addColumn<QStringList>("record");
    // Each expected error is "code@column", or "666@column:message" for checks with their own
    // text. They are joined by ';' in the order the checks run.
    QTest::addColumn<QString>("errors");

    // Cash and bank.
    QTest::newRow("010100 debit and credit both set")
        << "f010100" << kMonthly << bookFields(k010100, {{16, "10.00"}, {17, "5.00"}}) << "15@17";
    QTest::newRow("010100 zero written 0")
        << "f010100" << kMonthly << bookFields(k010100, {{16, "0"}, {17, "5.00"}}) << "666@16:" + kZero;
    QTest::newRow("010100 zero written 0 on both sides")
        << "f010100" << kMonthly << bookFields(k010100, {{16, "0"}, {17, "0.0"}})
        << "666@16:" + kZero + ";666@17:" + kZero;
    QTest::newRow("010100 debit missing")
        << "f010100" << kMonthly << bookFields(k010100, {{16, ""}, {17, "5.00"}}) << "25@16";
    // Under another period only 16@1 is reported; the date columns are not compared.
    QTest::newRow("010100 other period: dates not compared")
        << "f010100" << "20231200" << bookFields(k010100) << "16@1";
    QTest::newRow("010100 other period with late dates")
        << "f010100" << kMonthly << bookFields(k010100, {{1, "20240200"}, {11, "01/03/2024"}, {13, "xx"}}) << "16@1";
    QTest::newRow("010100 month 13") << "f010100" << kMonthly << bookFields(k010100, {{1, "20241300"}}) << "41@1";
    QTest::newRow("010100 period with a day") << "f010100" << kMonthly << bookFields(k010100, {{1, "20240115"}})
                                              << "20@1";
    QTest::newRow("010100 year before 1902") << "f010100" << kMonthly << bookFields(k010100, {{1, "19010100"}})
                                             << "38@1";
    // A valid date past the period gives 19, while an impossible date such as 31/02/2024 gives 13.
    QTest::newRow("010100 dates after the period")
        << "f010100" << kMonthly << bookFields(k010100, {{11, "01/02/2024"}, {13, "31/02/2024"}}) << "19@11;13@13";
    QTest::newRow("010100 receipt without series")
        << "f010100" << kMonthly << bookFields(k010100, {{9, ""}}) << "51@9";
    QTest::newRow("010100 reference of another book")
        << "f010100" << kMonthly << bookFields(k010100, {{18, "080300&20240100&CUO9&M1"}}) << "9@18";
    // Five faults come back in group order (dates, receipt, pair, reference), not in column order:
    // 19@11 comes before 52@10.
    QTest::newRow("010100 every group fails in order")
        << "f010100" << kMonthly
        << bookFields(k010100, {{11, "01/02/2024"}, {10, ""}, {16, "1.00"}, {17, "2.00"}, {18, ""}})
        << "19@11;52@10;15@17;9@18";
    QTest::newRow("010200 dash type, number given")
        << "f010200" << kMonthly << bookFields(k010200, {{9, "-"}, {10, "12345678"}}) << "29@10";
    QTest::newRow("010200 DNI of seven digits")
        << "f010200" << kMonthly << bookFields(k010200, {{9, "1"}, {10, "1234567"}}) << "53@10";
    QTest::newRow("010200 RUC with a wrong check digit")
        << "f010200" << kMonthly << bookFields(k010200, {{10, "20100066604"}}) << "34@10";
    QTest::newRow("010200 date after the period")
        << "f010200" << kMonthly << bookFields(k010200, {{6, "01/02/2024"}}) << "19@6";
    QTest::newRow("010200 both amounts set")
        << "f010200" << kMonthly << bookFields(k010200, {{13, "3.00"}}) << "15@14";

    // Withholding book.
    QTest::newRow("040100 zero written 0.0")
        << "f040100" << kMonthly << bookFields(k040100, {{9, "0.0"}}) << "666@9:" + kZero;
    QTest::newRow("040100 DNI with a letter")
        << "f040100" << kMonthly << bookFields(k040100, {{6, "1234567A"}}) << "34@6";
    QTest::newRow("040100 date after the period")
        << "f040100" << kMonthly << bookFields(k040100, {{4, "01/02/2024"}}) << "19@4";

    // Journal.
    QTest::newRow("050100 document and receipt come before the period")
        << "f050100" << kMonthly
        << bookFields(kJournal, {{8, "1"}, {9, "1234567"}, {11, ""}, {1, "20240200"}, {13, "01/03/2024"}})
        << "53@9;51@11;16@1";
    QTest::newRow("050100 dates after the period")
        << "f050100" << kMonthly << bookFields(kJournal, {{13, "01/02/2024"}, {15, "15/01/2025"}})
        << "19@13;19@15";
    QTest::newRow("050100 column 14 is not a checked date")
        << "f050100" << kMonthly << bookFields(kJournal, {{14, "31/12/2099"}}) << "";
    QTest::newRow("050100 pair and reference")
        << "f050100" << kMonthly << bookFields(kJournal, {{18, "5.00"}, {19, "5.00"}, {20, "080100&1&2"}})
        << "15@19;9@20";
    QTest::newRow("050200 unknown receipt type")
        << "f050200" << kMonthly << bookFields(kJournal, {{10, "99"}})
        << "666@10:Tipo de comprobante no valido";
    QTest::newRow("050300 plan 99 with dash") << "f050300" << kClosing << bookFields(k050300, {{4, "99"}}) << "25@5";
    QTest::newRow("050300 other plan with description")
        << "f050300" << kClosing << bookFields(k050300, {{4, "10"}, {5, "AB"}}) << "29@5";
    QTest::newRow("050300 account without description")
        << "f050300" << kClosing << bookFields(k050300, {{7, "-"}}) << "25@7";
    QTest::newRow("050300 closing period day 00") << "f050300" << kClosing << bookFields(k050300, {{1, "20241200"}})
                                                  << "21@1";
    QTest::newRow("050300 closing period 31 February")
        << "f050300" << kClosing << bookFields(k050300, {{1, "20240231"}}) << "27@1";
    QTest::newRow("050300 closing period of another month")
        << "f050300" << kClosing << bookFields(k050300, {{1, "20241130"}}) << "16@1";
    QTest::newRow("050400 plan 99 without description")
        << "f050400" << kClosing << bookFields(k050300, {{4, "99"}, {5, ""}}) << "25@5";
    QTest::newRow("050400 plan 99 with dash passes")
        << "f050400" << kClosing << bookFields(k050300, {{4, "99"}, {5, "-"}}) << "";
    QTest::newRow("050400 account without description")
        << "f050400" << kClosing << bookFields(k050300, {{7, "-"}}) << "25@7";

    // Ledger: two-way dates.
    QTest::newRow("060100 column 15 a month later, column 13 empty")
        << "f060100" << kMonthly << bookFields(kJournal, {{13, ""}, {15, "01/02/2024"}})
        << "666@15:" + kLaterThanJob + ";666@15:" + kLaterThanColumn1;
    QTest::newRow("060100 column 13 later than both")
        << "f060100" << kMonthly << bookFields(kJournal, {{13, "15/03/2024"}})
        << "666@13:" + kLaterThanJob + ";666@13:" + kLaterThanColumn1;
    QTest::newRow("060100 later than column 1 only")
        << "f060100" << kMonthly << bookFields(kJournal, {{1, "20231200"}, {21, "8"}, {15, "15/01/2024"}})
        << "666@13:" + kLaterThanColumn1 + ";666@15:" + kLaterThanColumn1;
    // Column 13 is compared twice, with the job and with column 1, so one invalid date yields
    // 13@13 twice.
    QTest::newRow("060100 invalid date, error 13 from each comparison")
        << "f060100" << kMonthly << bookFields(kJournal, {{13, "31/02/2024"}}) << "13@13;13@13";
    // A failed period check skips both date comparisons, so the late column 15 adds nothing.
    QTest::newRow("060100 failed period skips the dates")
        << "f060100" << kMonthly << bookFields(kJournal, {{1, "20240200"}, {15, "01/03/2024"}}) << "16@1";
    QTest::newRow("060100 document, receipt, pair, reference")
        << "f060100" << kMonthly
        << bookFields(kJournal, {{8, "4"}, {9, "AB-1"}, {11, ""}, {18, "1.00"}, {19, "1.00"}, {20, ""}})
        << "54@9;51@11;15@19;9@20";

    // Fixed assets.
    QTest::newRow("070100 period with a month, no date checks")
        << "f070100" << kAnnual << bookFields(k070100, {{1, "20240100"}, {23, "01/01/2025"}}) << "31@1";
    // The 2010 floor has its own message, reported as code 666 on column 1.
    QTest::newRow("070100 year before 2010")
        << "f070100" << "20090000" << bookFields(k070100, {{1, "20090000"}})
        << "666@1:El periodo no puede ser menor al 2010";
    QTest::newRow("070100 other year, state 1") << "f070100" << "20230000" << bookFields(k070100) << "16@1";
    QTest::newRow("070100 dates after the year")
        << "f070100" << kAnnual << bookFields(k070100, {{23, "31/12/2024"}, {24, "01/01/2025"}}) << "19@24";
    QTest::newRow("070100 column 4 is 1") << "f070100" << kAnnual << bookFields(k070100, {{4, "1"}}) << "5@4";
    QTest::newRow("070100 revaluation without percentage")
        << "f070100" << kAnnual << bookFields(k070100, {{27, "-"}}) << "25@27";
    QTest::newRow("070100 percentage above 100")
        << "f070100" << kAnnual << bookFields(k070100, {{25, "0"}, {27, "150.00"}}) << "33@27";
    QTest::newRow("070300 column 4 is 1") << "f070300" << kAnnual << bookFields(k070300, {{4, "1"}}) << "29@4";
    QTest::newRow("070300 negative exchange rate")
        << "f070300" << kAnnual << bookFields(k070300, {{8, "-3.80"}}) << "37@8";
    // Any spelling of zero other than the expected one, including "-0.00", is reported on its
    // column.
    QTest::newRow("070300 zero written 0")
        << "f070300" << kAnnual << bookFields(k070300, {{7, "0"}, {9, "0.000"}, {12, "-0.00"}})
        << "666@7:" + kZero + ";666@9:" + kZero + ";666@12:" + kZero;
    QTest::newRow("070300 date after the year")
        << "f070300" << kAnnual << bookFields(k070300, {{6, "02/01/2025"}}) << "19@6";
    QTest::newRow("070400 column 4 is 1") << "f070400" << kAnnual << bookFields(k070400, {{4, "1"}}) << "29@4";
    QTest::newRow("070400 date after the year")
        << "f070400" << kAnnual << bookFields(k070400, {{8, "01/01/2025"}}) << "19@8";
    QTest::newRow("070400 state 9 same year") << "f070400" << kAnnual << bookFields(k070400, {{11, "9"}}) << "18@1";
}

void TestBooksGeneral::errors()
{
    QFETCH(QString, book);
    QFETCH(QString, periodo);
    QFETCH(QStringList, record);
    QFETCH(QString, errors);

    // Only the error text is compared here; aggregates are covered by cleanRecords and
    // summaryKeptWhenChecksFail.
    QVERIFY(findBookFunction(book));
    const RuleResult result = runBook(book, periodo, record);
    QCOMPARE(ruleErrorsText(result), errors);
}

void TestBooksGeneral::summaryKeptWhenChecksFail()
{
    // A record with a wrong period and a clashing pair still adds its amounts and its counter.
    const RuleResult result = runBook(QStringLiteral("f010100"), QStringLiteral("20240200"),
                                      bookFields(k010100, {{16, "7.25"}, {17, "-2.50"}}));
    // Period error first, then the pair error on the credit column. The negative credit -2.50 is
    // summed as given, not as an absolute value.
    QCOMPARE(ruleErrorsText(result), QStringLiteral("16@1;15@17"));
    QCOMPARE(ruleAggregatesText(result),
             QStringLiteral("mto_total_deudor=7.250;mto_total_acreedor=-2.500;") + QLatin1String(kCounters1));
}

QTEST_GUILESS_MAIN(TestBooksGeneral)
#include "tst_books_general.moc"
