// Book functions of the consignment, cost and stock books: one clean record per
// book with its summary entries, and records derived from it for each book's
// own checks (two-way dates, placeholder rule, stock rule, cost periods).

#include "support/ruletestutil.h"

#include "rules/books/books.h"
#include "rules/registry.h"

#include <QtTest>

#include <utility>

namespace {

// Covers eight book functions for consignment, cost and stock registers, with one clean record per
// book and table rows that override chosen columns through bookFields. runBook sends each record,
// with the row's book name and job period, to runNamedBook under a fixed ledger path. The tests
// then compare the error text and, for clean and partly failing rows, the aggregate text as whole
// strings. kBooks pairs each name with its function for the registry check, while the other slots
// look books up by the name in the row.
const NamedBook kBooks[] = {
    {"f090100", f090100}, {"f090200", f090200}, {"f100100", f100100}, {"f100200", f100200},
    {"f100300", f100300}, {"f100400", f100400}, {"f120100", f120100}, {"f130100", f130100},
};

// The job periods are January 2024, the year 2024 with month 00, and December 2024, which the June
// 100200 record runs against.
const char kMonthly[] = "20240100";
const char kAnnual[] = "20240000";
const char kDecember[] = "20241200";

// In this consignment record, column 2 holds type 1 with a dash in 6, the dates in 8, 12 and 15
// fall in January, only the first of the amounts in 19 to 21 is nonzero, and the state is in 22.
const char k090100[] = "20240100|1|CUO001|M1|01|-|01|10/01/2024|F001|123|09|12/01/2024|1|5|15/01/2024|6|"
                       "20100066603|Consignador SA|5.00|0.00|0.00|1|";
// This layout places the counterparty RUC in 16, the amounts in 18 to 20 (returned units -2.00 in
// 19) and the state in 21.
const char k090200[] = "20240100|1|CUO001|M1|01|-|01|10/01/2024|F001|123|09|12/01/2024|1|5|15/01/2024|"
                       "20100066603|Consignatario SA|0.00|-2.00|0.00|1|";
// This annual record holds four amounts in 2 to 5 and the state in 6. Its expected total of 360
// equals 100 + 200 + 50 + 10, with the -50 in column 4 entering as +50.
const char k100100[] = "20240000|100.00|200.00|-50.00|10.00|1|";
// Columns 2 to 7 hold amounts and 8 the state. The indirect entry 7.5 is 10 − 5 + 2.5 from columns
// 5 to 7, and the expected total 347.5 equals 100 + 200 + 30 + 10 + 5 + 2.5.
const char k100200[] = "20240600|100.00|200.00|30.00|10.00|-5.00|2.50|1|";
// This record adds a code and name in 2 and 3, work-in-progress amounts 40 and -20 in 10 and 11, a
// dash in 12 and the state in 13. Its total of 407.5 is 100200's 347.5 plus 40 and 20.
const char k100300[] = "20240000|01|Producto A|100.00|200.00|30.00|10.00|-5.00|2.50|40.00|-20.00|-|1|";
// Cost-centre code and description sit in 3 and 4, area code and description in 5 and 6, and the
// state in 7.
const char k100400[] = "20240000|1|CC01|Produccion|A01|Area de planta|1|";
// This stock record holds ALM01 in 4, 9 in 5, the date in 9, receipt type, series and number in 10
// to 12, operation 02 in 13, quantities in and out in 16 and 17, and the state in 18.
const char k120100[] = "20240100|CUO001|M1|ALM01|9|01|PROD001|-|15/01/2024|01|F001|123|02|Producto A|NIU|"
                       "10.00|0.00|1|";
// Quantity, unit cost and total sit in 17 to 19 for entries, 20 to 22 for exits and 23 to 25 for
// the balance, with the state in 26. The clean row is an entry of 10 at 5, totalling 50.
const char k130100[] = "20240100|CUO001|M1|ALM01|9|01|PROD001|-|15/01/2024|01|F001|123|02|Producto A|NIU|1|"
                       "10.00|5.00|50.00|0.00|0.00|0.00|10.00|5.00|50.00|1|";

// This message follows "666@col:" when a returned or sold quantity stands alone and is positive.
const QString kNegative = QStringLiteral("El monto debe ser negativo");

RuleResult runBook(const QString &book, const QString &periodo, const QStringList &values)
{
    // Only the name, period and record vary between rows; the ledger path is the same for every
    // book.
    return runNamedBook(book, periodo, values, QStringLiteral("/ledgers/LE20100066603202401001301000011111.txt"));
}

} // namespace

class TestBooksStock : public QObject {
    Q_OBJECT

private slots:
    void registeredUnderTheirNames();
    void cleanRecords_data();
    void cleanRecords();
    void errors_data();
    void errors();
    void summaryKeptWhenChecksFail_data();
    void summaryKeptWhenChecksFail();
};

void TestBooksStock::registeredUnderTheirNames()
{
    // QVERIFY2 prints the failing book name, so a missing registration points straight at its
    // entry.
    for (const NamedBook &book : kBooks)
        QVERIFY2(findBookFunction(QLatin1String(book.name)) == book.function, book.name);
}

void TestBooksStock::cleanRecords_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("periodo");
    QTest::addColumn<QStringList>("record");
    QTest::addColumn<QString>("aggregates");

    // This shared counter text for state 1 follows each book's own entries.
    const QString c1 = QLatin1String(kCounters1);
    // Only column 19 is nonzero, so only the consigned count is 5.
    QTest::newRow("090100 consigned units")
        << "f090100" << kMonthly << bookFields(k090100)
        << "cnt_bienes_consig=5.000;cnt_bienes_devuelto=0.000;cnt_bienes_vendido=0.000;" + c1;
    // A lone negative returned quantity is accepted and summed with its sign.
    QTest::newRow("090100 negative returned units alone")
        << "f090100" << kMonthly << bookFields(k090100, {{19, "0.00"}, {20, "-3.00"}})
        << "cnt_bienes_consig=0.000;cnt_bienes_devuelto=-3.000;cnt_bienes_vendido=0.000;" + c1;
    // Type 9 in column 2 takes a document in column 6 instead of the dash.
    QTest::newRow("090100 type 9 names its document")
        << "f090100" << kMonthly << bookFields(k090100, {{2, "9"}, {6, "F001-1"}})
        << "cnt_bienes_consig=5.000;cnt_bienes_devuelto=0.000;cnt_bienes_vendido=0.000;" + c1;
    // State 8 in December 2023, with every date inside that month, passes against the January job.
    // These books zero only states 1, 8 and 9.
    QTest::newRow("090100 state 8 with dates of its own month")
        << "f090100" << kMonthly
        << bookFields(k090100, {{1, "20231200"}, {8, "01/12/2023"}, {12, "02/12/2023"}, {15, "31/12/2023"}, {22, "8"}})
        << "cnt_bienes_consig=5.000;cnt_bienes_devuelto=0.000;cnt_bienes_vendido=0.000;"
           "cnt_reg_e1=0.000;cnt_reg_e8=0.000;cnt_reg_e9=0.000;cnt_reg_e8=1.000";
    QTest::newRow("090200 returned units")
        << "f090200" << kMonthly << bookFields(k090200)
        << "cnt_bienes_consig=0.000;cnt_bienes_devuelto=-2.000;cnt_bienes_vendido=0.000;" + c1;
    // Here -5.00 in column 13 draws no error, while -5 in 090100 draws 36.
    QTest::newRow("090200 negative decimal quantity in 13")
        << "f090200" << kMonthly << bookFields(k090200, {{13, "-5.00"}})
        << "cnt_bienes_consig=0.000;cnt_bienes_devuelto=-2.000;cnt_bienes_vendido=0.000;" + c1;
    QTest::newRow("100100 annual")
        << "f100100" << kAnnual << bookFields(k100100)
        << "mto_cost_inv_i_pt_t=100.000;mto_cost_prod_t=200.000;mto_cost_inv_f_pt_t=-50.000;"
           "mto_ajustes_t=10.000;"
            + c1 + ";mto_cost_v_t=360.000";
    // State 8 with an earlier year passes against the 2024 job.
    QTest::newRow("100100 state 8 earlier year")
        << "f100100" << kAnnual << bookFields(k100100, {{1, "20230000"}, {6, "8"}})
        << "mto_cost_inv_i_pt_t=100.000;mto_cost_prod_t=200.000;mto_cost_inv_f_pt_t=-50.000;"
           "mto_ajustes_t=10.000;cnt_reg_e1=0.000;cnt_reg_e8=0.000;cnt_reg_e9=0.000;cnt_reg_e8=1.000;"
           "mto_cost_v_t=360.000";
    QTest::newRow("100200 June against December of the same year")
        << "f100200" << kDecember << bookFields(k100200)
        << "mto_cost_mat_d_t=100.000;mto_cost_mo_d_t=200.000;mto_otros_cost_d_t=30.000;"
           "mto_gastos_prod_i_t=7.500;"
            + c1 + ";mto_cost_t=347.500";
    QTest::newRow("100300 annual")
        << "f100300" << kAnnual << bookFields(k100300)
        << "mto_cost_mat_d_t=100.000;mto_cost_mo_d_t=200.000;mto_otros_cost_d_t=30.000;"
           "mto_gastos_prod_i_t=7.500;mto_cost_inv_i_pp_t=40.000;mto_cost_inv_f_pp_t=-20.000;"
            + c1 + ";mto_cost_t=407.500";
    QTest::newRow("100400") << "f100400" << kAnnual << bookFields(k100400) << c1;
    // A missing cost-centre code passes even with a dash description.
    QTest::newRow("100400 no cost centre, dash description")
        << "f100400" << kAnnual << bookFields(k100400, {{3, ""}, {4, "-"}, {5, ""}, {6, "-"}}) << c1;
    QTest::newRow("120100 entry")
        << "f120100" << kMonthly << bookFields(k120100)
        << "cnt_entradas_t=10.000;cnt_salidas_t=0.000;" + c1 + ";mto_inv_t=10.000";
    // Both quantities enter mto_inv_t by absolute value, so an exit of -4 gives 4 while
    // cnt_salidas_t keeps -4.
    QTest::newRow("120100 negative exit counts by its absolute value")
        << "f120100" << kMonthly << bookFields(k120100, {{16, "0.00"}, {17, "-4.00"}})
        << "cnt_entradas_t=0.000;cnt_salidas_t=-4.000;" + c1 + ";mto_inv_t=4.000";
    // Operation 99 accepts 00 and dashes in receipt columns 10 to 12, while 03 and 06 below do
    // not.
    QTest::newRow("120100 other operation, placeholders allowed")
        << "f120100" << kMonthly << bookFields(k120100, {{13, "99"}, {10, "00"}, {11, "-"}, {12, "-"}})
        << "cnt_entradas_t=10.000;cnt_salidas_t=0.000;" + c1 + ";mto_inv_t=10.000";
    QTest::newRow("120100 item code of four characters")
        << "f120100" << kMonthly << bookFields(k120100, {{4, "0001"}})
        << "cnt_entradas_t=10.000;cnt_salidas_t=0.000;" + c1 + ";mto_inv_t=10.000";
    QTest::newRow("130100 entry")
        << "f130100" << kMonthly << bookFields(k130100)
        << "cnt_entradas_t=10.000;mto_entradas_t=50.000;cnt_salidas_t=0.000;mto_salidas_t=0.000;" + c1
            + ";mto_inv_t=50.000";
    // An exit of 2 at 5 leaves a balance of -2 and -10. mto_inv_t follows the signed total in
    // column 25, and state 2 adds no state counter.
    QTest::newRow("130100 exit, signed balance")
        << "f130100" << kMonthly
        << bookFields(k130100, {{17, "0.00"}, {18, ""}, {19, "0.00"}, {20, "2.00"}, {21, "5.00"}, {22, "10.00"},
                            {23, "-2.00"}, {24, "5.00"}, {25, "-10.00"}, {26, "2"}})
        << "cnt_entradas_t=0.000;mto_entradas_t=0.000;cnt_salidas_t=2.000;mto_salidas_t=10.000;"
            + QLatin1String(kCountersNone) + ";mto_inv_t=-10.000";
}

void TestBooksStock::cleanRecords()
{
    QFETCH(QString, book);
    QFETCH(QString, periodo);
    QFETCH(QStringList, record);
    QFETCH(QString, aggregates);

    // A row naming an unregistered book fails here before it runs.
    QVERIFY(findBookFunction(book));
    const RuleResult result = runBook(book, periodo, record);
    QCOMPARE(ruleErrorsText(result), QString());
    // A clean record must yield empty error text and a zero errorCount.
    QCOMPARE(result.errorCount, 0);
    QCOMPARE(ruleAggregatesText(result), aggregates);
}

void TestBooksStock::errors_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("periodo");
    QTest::addColumn<QStringList>("record");
    QTest::addColumn<QString>("errors");

    // Consignment: three amounts, placeholder rule, two-way dates.
    QTest::newRow("090100 three zero amounts")
        << "f090100" << kMonthly << bookFields(k090100, {{19, "0.00"}}) << "15@19;15@20;15@21";
    // A single positive returned or sold quantity draws the 666 negative message instead of 15.
    QTest::newRow("090100 positive returned units alone")
        << "f090100" << kMonthly << bookFields(k090100, {{19, "0.00"}, {20, "3"}}) << "666@20:" + kNegative;
    QTest::newRow("090100 positive sold units alone")
        << "f090100" << kMonthly << bookFields(k090100, {{19, "0.00"}, {21, "1.50"}}) << "666@21:" + kNegative;
    // Two nonzero amounts are reported once, as 15@19.
    QTest::newRow("090100 two amounts")
        << "f090100" << kMonthly << bookFields(k090100, {{21, "-1.00"}}) << "15@19";
    // Zero written as 0 rather than 0.00 draws its own 666 message.
    QTest::newRow("090100 zero written 0")
        << "f090100" << kMonthly << bookFields(k090100, {{20, "0"}}) << "666@20:" + kZero;
    // Type 1 requires the dash in column 6, so ABC gives 29. Type 3 requires a document, so a dash
    // or empty value gives 25.
    QTest::newRow("090100 type 1 with a document in 6")
        << "f090100" << kMonthly << bookFields(k090100, {{6, "ABC"}}) << "29@6";
    QTest::newRow("090100 type 3 with dash in 6")
        << "f090100" << kMonthly << bookFields(k090100, {{2, "3"}}) << "25@6";
    QTest::newRow("090100 type 3 with empty 6")
        << "f090100" << kMonthly << bookFields(k090100, {{2, "3"}, {6, ""}}) << "25@6";
    // Column 4 may be neither a dash nor empty.
    QTest::newRow("090100 column 4 dash") << "f090100" << kMonthly << bookFields(k090100, {{4, "-"}}) << "5@4";
    QTest::newRow("090100 column 4 empty") << "f090100" << kMonthly << bookFields(k090100, {{4, ""}}) << "5@4";
    QTest::newRow("090100 negative integers")
        << "f090100" << kMonthly << bookFields(k090100, {{13, "-5"}, {14, "-1"}}) << "36@13;36@14";
    QTest::newRow("090100 identity document")
        << "f090100" << kMonthly << bookFields(k090100, {{17, "20100066604"}}) << "34@17";
    // 01/02/2024 is after January in both the job and the record periods, so both messages appear,
    // job first.
    QTest::newRow("090100 date a month later than both periods")
        << "f090100" << kMonthly << bookFields(k090100, {{12, "01/02/2024"}})
        << "666@12:" + kLaterThanJob + ";666@12:" + kLaterThanColumn1;
    // With the record in December 2023, only column 8's 10/01/2024 exceeds column 1.
    QTest::newRow("090100 dates later than column 1 only")
        << "f090100" << kMonthly << bookFields(k090100, {{1, "20231200"}, {22, "8"}, {12, "01/12/2023"},
                                                     {15, "31/12/2023"}})
        << "666@8:" + kLaterThanColumn1;
    // 31/02/2024 yields 13 once for each of the two comparisons.
    QTest::newRow("090100 invalid date, error 13 from each comparison")
        << "f090100" << kMonthly << bookFields(k090100, {{15, "31/02/2024"}}) << "13@15;13@15";
    // A failed period skips the date comparisons, so 01/03/2024 draws nothing. Day 31 in the
    // period gives 20 and skips them too.
    QTest::newRow("090100 failed period skips the dates")
        << "f090100" << kMonthly << bookFields(k090100, {{1, "20240200"}, {8, "01/03/2024"}}) << "16@1";
    QTest::newRow("090100 period with a day")
        << "f090100" << kMonthly << bookFields(k090100, {{1, "20240131"}, {8, "01/03/2024"}}) << "20@1";
    // 090200 reports blank or empty dates as both 13 and 29, and a failed period keeps only the
    // 29.
    QTest::newRow("090200 column 12 only blanks")
        << "f090200" << kMonthly << bookFields(k090200, {{12, "   "}}) << "13@12;29@12";
    QTest::newRow("090200 column 8 empty") << "f090200" << kMonthly << bookFields(k090200, {{8, ""}}) << "13@8;29@8";
    QTest::newRow("090200 empty dates with a failed period report 29 only")
        << "f090200" << kMonthly << bookFields(k090200, {{1, "20231200"}, {8, ""}, {12, ""}}) << "16@1;29@8;29@12";
    // 090200 reports a date after the period as 19, not as the two 666 messages of 090100.
    QTest::newRow("090200 dates after column 1")
        << "f090200" << kMonthly << bookFields(k090200, {{8, "01/02/2024"}, {15, "15/02/2024"}}) << "19@8;19@15";
    QTest::newRow("090200 taxpayer check digit")
        << "f090200" << kMonthly << bookFields(k090200, {{16, "20100066604"}}) << "34@16";
    // A ten-digit number fails the same 34 check as a bad check digit.
    QTest::newRow("090200 taxpayer of ten digits")
        << "f090200" << kMonthly << bookFields(k090200, {{16, "2010006660"}}) << "34@16";
    QTest::newRow("090200 placeholder rule")
        << "f090200" << kMonthly << bookFields(k090200, {{2, "9"}}) << "25@6";
    QTest::newRow("090200 three amounts")
        << "f090200" << kMonthly << bookFields(k090200, {{19, "0.00"}}) << "15@18;15@19;15@20";
    // 0.0 draws the zero-form message and still counts as zero, so the three-amount errors follow
    // it.
    QTest::newRow("090200 zero written 0.0, then none set")
        << "f090200" << kMonthly << bookFields(k090200, {{18, "0.0"}, {19, "0.00"}})
        << "666@18:" + kZero + ";15@18;15@19;15@20";
    QTest::newRow("090200 negative integer")
        << "f090200" << kMonthly << bookFields(k090200, {{14, "-7"}}) << "36@14";

    // Cost books: annual and monthly periods.
    QTest::newRow("100100 period with a month") << "f100100" << kAnnual << bookFields(k100100, {{1, "20240100"}})
                                                << "31@1";
    QTest::newRow("100100 year before 2010")
        << "f100100" << "20090000" << bookFields(k100100, {{1, "20090000"}})
        << "666@1:El periodo no puede ser menor al 2010";
    QTest::newRow("100100 other year, state 1") << "f100100" << kAnnual << bookFields(k100100, {{1, "20230000"}})
                                                << "16@1";
    QTest::newRow("100100 state 2 other year")
        << "f100100" << kAnnual << bookFields(k100100, {{1, "20230000"}, {6, "2"}}) << "23@1";
    QTest::newRow("100100 state 9 same year") << "f100100" << kAnnual << bookFields(k100100, {{6, "9"}}) << "18@1";
    // -0.00 counts as a zero form, while 0 in column 5 draws nothing.
    QTest::newRow("100100 zero forms")
        << "f100100" << kAnnual << bookFields(k100100, {{2, "0"}, {4, "-0.00"}, {5, "0"}})
        << "666@2:" + kZero + ";666@4:" + kZero;
    // In the monthly cost book, month 13 gives 29, a day gives 31 and another year gives 16.
    QTest::newRow("100200 month 13") << "f100200" << kDecember << bookFields(k100200, {{1, "20241300"}}) << "29@1";
    QTest::newRow("100200 period with a day") << "f100200" << kDecember << bookFields(k100200, {{1, "20240615"}})
                                              << "31@1";
    QTest::newRow("100200 other year") << "f100200" << kDecember << bookFields(k100200, {{1, "20230600"}}) << "16@1";
    // Zero forms are reported at both ends, in columns 2 and 7.
    QTest::newRow("100200 zero forms over 2 to 7")
        << "f100200" << kDecember << bookFields(k100200, {{2, "0"}, {7, "0.0"}}) << "666@2:" + kZero + ";666@7:" + kZero;
    QTest::newRow("100300 period with a month") << "f100300" << kAnnual << bookFields(k100300, {{1, "20241200"}})
                                                << "31@1";
    // A 0 in columns 3 and 12 draws nothing, while 4 and 11 are reported.
    QTest::newRow("100300 zero forms over 4 to 11")
        << "f100300" << kAnnual << bookFields(k100300, {{3, "0"}, {4, "0"}, {11, "0"}, {12, "0"}})
        << "666@4:" + kZero + ";666@11:" + kZero;
    // A cost-centre code needs a description, and a dash counts as missing. An empty area
    // description is reported the same way.
    QTest::newRow("100400 cost centre without description")
        << "f100400" << kAnnual << bookFields(k100400, {{4, "-"}}) << "25@4";
    QTest::newRow("100400 area without description")
        << "f100400" << kAnnual << bookFields(k100400, {{6, ""}}) << "25@6";
    QTest::newRow("100400 period with a month") << "f100400" << kAnnual << bookFields(k100400, {{1, "20240300"}})
                                                << "31@1";

    // Stock books: stock rule, dates, amounts.
    QTest::newRow("120100 item code of three characters")
        << "f120100" << kMonthly << bookFields(k120100, {{4, "ABC"}}) << "43@4";
    QTest::newRow("120100 item code empty") << "f120100" << kMonthly << bookFields(k120100, {{4, ""}}) << "43@4";
    // Column 5 may not be 1.
    QTest::newRow("120100 column 5 is 1") << "f120100" << kMonthly << bookFields(k120100, {{5, "1"}}) << "5@5";
    // Operation 03 rejects receipt type 00, and operation 06 reports each empty or dash receipt
    // column.
    QTest::newRow("120100 operation 03 with receipt type 00")
        << "f120100" << kMonthly << bookFields(k120100, {{13, "03"}, {10, "00"}}) << "25@10";
    QTest::newRow("120100 operation 06 with placeholders")
        << "f120100" << kMonthly << bookFields(k120100, {{13, "06"}, {10, ""}, {11, "-"}, {12, "-"}})
        << "25@10;25@11;25@12";
    QTest::newRow("120100 negative integers in 11 and 12")
        << "f120100" << kMonthly << bookFields(k120100, {{11, "-5"}, {12, "-12"}}) << "36@11;36@12";
    // Exactly one quantity must be nonzero: both zero reports 16 and 17, and both set reports 17.
    QTest::newRow("120100 both quantities zero")
        << "f120100" << kMonthly << bookFields(k120100, {{16, "0.00"}}) << "15@16;15@17";
    QTest::newRow("120100 both quantities set")
        << "f120100" << kMonthly << bookFields(k120100, {{17, "-3.00"}}) << "15@17";
    QTest::newRow("120100 zero written 0")
        << "f120100" << kMonthly << bookFields(k120100, {{17, "0"}}) << "666@17:" + kZero;
    QTest::newRow("120100 date after the period")
        << "f120100" << kMonthly << bookFields(k120100, {{9, "01/02/2024"}}) << "19@9";
    QTest::newRow("120100 failed period skips the date")
        << "f120100" << kMonthly << bookFields(k120100, {{1, "20240200"}, {9, "01/03/2024"}}) << "16@1";
    QTest::newRow("130100 entry without unit cost")
        << "f130100" << kMonthly << bookFields(k130100, {{18, ""}}) << "25@18";
    // Each set quantity needs its unit cost: 18 for entries, 21 for exits and 24 for the balance.
    QTest::newRow("130100 exit without unit cost")
        << "f130100" << kMonthly << bookFields(k130100, {{20, "1.00"}, {21, ""}}) << "25@21";
    QTest::newRow("130100 balance without unit cost")
        << "f130100" << kMonthly << bookFields(k130100, {{24, ""}}) << "25@24";
    // Among these edited columns, zero forms are reported in 18, 20, 21 and 24; the 0 in 19
    // passes.
    QTest::newRow("130100 zero forms")
        << "f130100" << kMonthly << bookFields(k130100, {{18, "0"}, {20, "0.0"}, {21, "-0.00"}, {24, "0.000"}, {19, "0"}})
        << "666@18:" + kZero + ";666@20:" + kZero + ";666@21:" + kZero + ";666@24:" + kZero;
    // 130100 shares the stock checks of 120100, and the expected order puts 25@12 before 36@11.
    QTest::newRow("130100 stock rule")
        << "f130100" << kMonthly << bookFields(k130100, {{4, "A1"}, {5, "1"}, {13, "01"}, {12, "-"}, {11, "-3"}})
        << "43@4;5@5;25@12;36@11";
    // 31/01/2025 lies after the January 2024 job period and is reported as 19.
    QTest::newRow("130100 date after the period")
        << "f130100" << kMonthly << bookFields(k130100, {{9, "31/01/2025"}}) << "19@9";
}

void TestBooksStock::errors()
{
    QFETCH(QString, book);
    QFETCH(QString, periodo);
    QFETCH(QStringList, record);
    QFETCH(QString, errors);

    QVERIFY(findBookFunction(book));
    const RuleResult result = runBook(book, periodo, record);
    QCOMPARE(ruleErrorsText(result), errors);
}

void TestBooksStock::summaryKeptWhenChecksFail_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("periodo");
    QTest::addColumn<QStringList>("record");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<QString>("aggregates");

    // The period error and two nonzero amounts still leave the summary in place, with the positive
    // 2.00 summed as written.
    QTest::newRow("090100 wrong period, three amounts")
        << "f090100" << kMonthly << bookFields(k090100, {{1, "20240200"}, {20, "2.00"}})
        << "16@1;15@19"
        << "cnt_bienes_consig=5.000;cnt_bienes_devuelto=2.000;cnt_bienes_vendido=0.000;" + QLatin1String(kCounters1);
    // A period error of 31 still keeps the full cost summary, counted under state 9.
    QTest::newRow("100300 period with a month, state 9")
        << "f100300" << kAnnual << bookFields(k100300, {{1, "20240100"}, {13, "9"}}) << "31@1"
        << "mto_cost_mat_d_t=100.000;mto_cost_mo_d_t=200.000;mto_otros_cost_d_t=30.000;"
           "mto_gastos_prod_i_t=7.500;mto_cost_inv_i_pp_t=40.000;mto_cost_inv_f_pp_t=-20.000;"
           "cnt_reg_e1=0.000;cnt_reg_e8=0.000;cnt_reg_e9=0.000;cnt_reg_e9=1.000;mto_cost_t=407.500";
    // State text 01 passes as value 1 but adds no state counter.
    QTest::newRow("120100 state 01: value 1, no counter")
        << "f120100" << kMonthly << bookFields(k120100, {{4, "A"}, {18, "01"}}) << "43@4"
        << "cnt_entradas_t=10.000;cnt_salidas_t=0.000;" + QLatin1String(kCountersNone) + ";mto_inv_t=10.000";
}

void TestBooksStock::summaryKeptWhenChecksFail()
{
    QFETCH(QString, book);
    QFETCH(QString, periodo);
    QFETCH(QStringList, record);
    QFETCH(QString, errors);
    QFETCH(QString, aggregates);

    const RuleResult result = runBook(book, periodo, record);
    QCOMPARE(ruleErrorsText(result), errors);
    QCOMPARE(ruleAggregatesText(result), aggregates);
}

// This creates a core application with no GUI before running the slots.
QTEST_GUILESS_MAIN(TestBooksStock)
#include "tst_books_stock.moc"
