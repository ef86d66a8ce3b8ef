// Sales registers "f140100" and "f140200": a clean record per book, and rows
// derived from it by changing a few columns, each with its exact error list
// ("code@col", described errors "666@col:message") and, in the summary tests,
// its exact aggregate entries.

#include "rules/books/books.h"
#include "rules/registry.h"
#include "support/ruletestutil.h"

#include <QtTest>

namespace {

// Runs the f140100 and f140200 book functions once per data row. withChanges applies the row's
// column edits to a clean record, run passes the result to the book function with fixed job
// arguments, and the test compares the whole error or aggregate text with the row's expected
// string, so order and repeated entries matter. Both clean records carry period 20240100 in column
// 1, the same as kJobPeriod, so the clean rows expect empty error text. The registered slot checks
// that the registry returns these same two functions by name.
const QString kJobPeriod = QStringLiteral("20240100");

// Clean full-register record: invoice "01" of January 2024, state "1".
QVector<QString> clean140100()
{
    // Column 32 (error indicator) is empty, 33 (cancel indicator) is 1 and 34 (state) is 1. The
    // amounts run from 13 (export) to 24 (total), with the discounts in 15 and 17.
    return recordFields(QStringLiteral(
        "20240100|V0001|M1|15/01/2024||01|F001|123||6|20601234565|COMERCIAL ANDINA SAC|"
        "0.00|1000.00|10.00|180.00|1.80|50.00|20.00|5.00|7.00|0.28|3.00|1265.28|PEN|1.000|||||||1|1|"));
}

// Clean simplified-register record: invoice "01" of January 2024, state "1".
QVector<QString> clean140200()
{
    // This shorter layout moves the indicators to columns 23 and 24 and the state to 25. Columns
    // 13 to 16 hold the base, tax, other and total amounts, and column 16 is the total compared
    // with 700 for receipts 12 and 03.
    return recordFields(QStringLiteral(
        "20240100|V0001|M1|15/01/2024||01|F001|456||6|20500012341|DISTRIBUIDORA NORTE EIRL|"
        "500.00|90.00|2.50|592.50|PEN|1.000|||||||1|"));
}

// Applies "col=value;col=value" to a record (columns beyond its end extend it).
QVector<QString> withChanges(QVector<QString> fields, const QString &changes)
{
    // Empty parts are skipped, so the trailing ';' of the note strings adds nothing and an empty
    // change list returns the record unchanged.
    const QStringList parts = changes.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        // A part without '=' reads its whole text as the column, and a non-numeric column reads as
        // 0 through toInt. Both are caught below by qFatal, which stops the whole test run rather
        // than failing one row.
        const int eq = part.indexOf(QLatin1Char('='));
        const int column = part.left(eq).toInt();
        if (eq < 0 || column < 1)
            qFatal("bad change '%s'", qPrintable(part));
        // Padding with empty strings lets rows such as "34=2;4=" on the shorter 140200 record
        // write columns past the clean text.
        if (column > fields.size())
            fields.resize(column);
        // Columns are 1-based, so "3=m12" writes index 2. The value may be empty, so "4=" blanks
        // column 4.
        fields[column - 1] = part.mid(eq + 1);
    }
    return fields;
}

// Every row runs against the same job period, ledger path and taxpayer number, with generateDetail
// set to 1. Only the record differs, so the job-period messages are measured against January 2024.
RuleResult run(BookFunction book, const QVector<QString> &fields)
{
    BookArguments args;
    args.periodo = kJobPeriod;
    args.path = QStringLiteral("/tmp/LE2010006660320240100140100001111.txt");
    args.ruc = QStringLiteral("20100066603");
    args.generateDetail = 1;
    return book(Record(fields), args);
}

// Shared pieces of the expected texts.
const QString kSubBook = QStringLiteral("666@6:No puede consignar este tipo de comprobante para el sub libro seleccionado");
// A second date may reach the month after the period. Against January 2024 the limit is February,
// so 29/02/2024 passes and 01/03/2024 yields this message.
const QString kAfterNextMonthJob =
    QStringLiteral("666@5:La fecha debe ser menor o igual al mes siguiente del periodo informado");
// This is the same limit counted from the record's column 1. With column 1 at December 2023 the
// limit is January 2024, so 15/02/2024 fails only this check.
const QString kAfterNextMonthRecord =
    QStringLiteral("666@5:La fecha debe ser menor o igual al mes siguiente del periodo señalado en el campo 1");
// Document type, number and name are each reported as missing, in column order.
const QString kNoCounterparty = QStringLiteral("25@10;25@11;25@12");

QString afterJob(int column)
{
    // Reference dates may not pass the period itself: 01/02/2024 already fails against January
    // 2024.
    return QStringLiteral("666@%1:La fecha debe ser menor o igual al periodo informado").arg(column);
}

QString afterRecord(int column)
{
    // This message appears alone when column 1 is earlier than the job period, as in the state 8
    // December rows.
    return QStringLiteral("666@%1:La fecha debe ser menor o igual al periodo señalado en el campo 1").arg(column);
}

// These are zero entries for the five counted states. A summary then appends one 1.000 entry for
// the record's state, so the expected text repeats that key.
const QString kZeroStates =
    QStringLiteral("cnt_reg_e0=0.000;cnt_reg_e1=0.000;cnt_reg_e2=0.000;cnt_reg_e8=0.000;cnt_reg_e9=0.000");

// Amount entries of the clean 140100 record, with or without its discounts.
QString amounts140100(bool withDiscounts)
{
    // With discounts, the entries carry 10.000 and 1.800 from columns 15 and 17. Every value uses
    // three decimals, e.g. 1265.28 becomes 1265.280.
    return QStringLiteral("mto_exp_t1=0.000;mto_BI_og_t1=1000.000;mto_desc_bi=%1;mto_desc_igv=%2;mto_IGV_t1=180.000;"
                          "mto_exo_t1=50.000;mto_inaf_t1=20.000;mto_ISC_t1=5.000;mto_BI_ivap_t1=7.000;"
                          "mto_IVAP_t1=0.280;mto_otros_t1=3.000;mto_total_t1=1265.280")
        .arg(withDiscounts ? QStringLiteral("10.000") : QStringLiteral("0.000"),
             withDiscounts ? QStringLiteral("1.800") : QStringLiteral("0.000"));
}

} // namespace

class TestBooksSales : public QObject {
    Q_OBJECT

private slots:
    void registered();

    // QtTest calls each test slot once per newRow of its _data slot, and QFETCH reads the row's
    // values by the names given to addColumn.
    void f140100Errors_data();
    void f140100Errors();
    void f140100Summary_data();
    void f140100Summary();

    void f140200Errors_data();
    void f140200Errors();
    void f140200Summary_data();
    void f140200Summary();
};

void TestBooksSales::registered()
{
    // This ties each name looked up through the registry to the exact function the rows below call
    // directly.
    QVERIFY(findBookFunction(QStringLiteral("f140100")) == &f140100);
    QVERIFY(findBookFunction(QStringLiteral("f140200")) == &f140200);
}

void TestBooksSales::f140100Errors_data()
{
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("errors");

    // The note base sets type 07, a January reference date and a complete reference receipt (01,
    // F001, 100), so on its own it draws no error.
    const QString note = QStringLiteral("6=07;27=10/01/2024;28=01;29=F001;30=100;");
    // This makes a December 2023 record in state 8 with a matching issue date, which counts as an
    // earlier period against the January 2024 job.
    const QString stateEightDecember = QStringLiteral("34=8;1=20231200;4=10/12/2023;");
    // Type 03 gets its own series B001 and number in place of the clean invoice's F001 and 123.
    const QString boleta = QStringLiteral("6=03;7=B001;8=55;");

    QTest::newRow("clean") << "" << "";

    // Entry-number prefix of "RER" entries.
    QTest::newRow("RER with lower-case m") << "2=RER;3=m12" << "";
    // With RER in column 2, column 3 must begin with M or m: "m12" passes, while "A12" and an
    // empty value give 29@3. Other column 2 values skip the check.
    QTest::newRow("RER without M") << "2=RER;3=A12" << "29@3";
    QTest::newRow("RER with empty entry number") << "2=RER;3=" << "29@3";
    QTest::newRow("prefix only for RER") << "2=V0002;3=A12" << "";

    // Period verdict by state; a failed verdict skips every date comparison.
    QTest::newRow("state 1 next period skips dates") << "1=20240200;4=15/03/2024;5=01/05/2024" << "16@1";
    // A failed verdict skips comparisons but not presence checks, so an empty issue date still
    // adds 25@4 after 16@1.
    QTest::newRow("failed verdict requires issue date") << "1=20240200;4=" << "16@1;25@4";
    QTest::newRow("failed verdict requires type 14 date") << "1=20240200;6=14;5=" << "16@1;25@5";
    QTest::newRow("failed verdict requires note date")
        << note + "1=20240200;27=01/05/2024" << "16@1";
    QTest::newRow("failed verdict, note date missing") << note + "1=20240200;27=" << "16@1;25@27";
    // The final number on type 01 and error indicator 2 are still reported after the period error.
    QTest::newRow("failed verdict, later rules still run") << "1=20240200;9=15;32=2" << "16@1;5@9;5@32";
    // Each state has its own period code: 16 for state 1 outside the job period, 23 for state 2
    // outside it, and 17 and 18 for states 8 and 9 inside it.
    QTest::newRow("state 2 other period") << "34=2;1=20231200" << "23@1";
    QTest::newRow("state 8 earlier period") << stateEightDecember << "";
    QTest::newRow("state 8 same period") << "34=8" << "17@1";
    QTest::newRow("state 9 same period") << "34=9" << "18@1";
    // Malformed periods have their own codes: 38 for a year below 1902 and 41 for month 13.
    QTest::newRow("year before 1902") << "1=18990100" << "38@1";
    QTest::newRow("month 13") << "1=20241300" << "41@1";

    // Issue date.
    QTest::newRow("issue date after record period") << "4=01/02/2024" << "19@4";
    QTest::newRow("issue date missing") << "4=" << "25@4";
    QTest::newRow("issue date placeholder") << "4=01/01/0001" << "25@4";
    QTest::newRow("state 2 needs no issue date") << "34=2;4=" << "";
    // "02" is state 2 for the period check but not the text "2" of the skip rules.
    QTest::newRow("state text 02 is not state 2") << "34=02;4=" << "25@4";
    QTest::newRow("state text 02 not relaxed") << "34=02;10=;11=;12=" << kNoCounterparty;

    // Second date: required for type 14, at most the month after both periods.
    QTest::newRow("type 14 without second date") << "6=14;5=" << "25@5";
    QTest::newRow("type 14 second date placeholder") << "6=14;5=01/01/0001" << "25@5";
    QTest::newRow("type 14 state 2 without second date") << "6=14;34=2;5=" << "";
    QTest::newRow("second date month after") << "6=14;5=29/02/2024" << "";
    QTest::newRow("second date two months after")
        << "6=14;5=01/03/2024" << kAfterNextMonthJob + ";" + kAfterNextMonthRecord;
    QTest::newRow("second date of other types when given")
        << "5=01/03/2024" << kAfterNextMonthJob + ";" + kAfterNextMonthRecord;
    QTest::newRow("second date against the record period")
        << stateEightDecember + "5=15/02/2024" << kAfterNextMonthRecord;
    // An impossible date yields 13 once for each of the two period comparisons.
    QTest::newRow("second date not a date") << "5=31/02/2024" << "13@5;13@5";

    // Notes: date and reference receipt.
    QTest::newRow("clean note") << note << "";
    QTest::newRow("note without reference date") << note + "27=" << "25@27";
    QTest::newRow("note reference date placeholder") << note + "27=01/01/0001" << "25@27";
    QTest::newRow("note reference date after both periods")
        << note + "27=01/02/2024" << afterJob(27) + ";" + afterRecord(27);
    // With the record in December 2023, 15/01/2024 is inside the job period but after the
    // record's, so only the record message appears.
    QTest::newRow("note reference date after record period")
        << note + stateEightDecember + "27=15/01/2024" << afterRecord(27);
    QTest::newRow("note in state 2 needs no reference") << "6=07;34=2" << "";
    QTest::newRow("note without reference receipt") << "6=07;27=10/01/2024" << "25@28;25@29;25@30";
    // Series "00" yields both 25@29 and 4@29.
    QTest::newRow("note reference series placeholder") << note + "29=00" << "25@29;4@29";
    QTest::newRow("note reference type placeholder") << note + "28=-" << "25@28";
    // Type 88 needs the full reference receipt just like 07.
    QTest::newRow("note 88 reference required") << "6=88;27=10/01/2024" << "25@28;25@29;25@30";
    // A type 01 record that fills reference columns still has them checked: the missing number
    // gives 52@30.
    QTest::newRow("invoice reference checked") << "28=01;29=F001;30=" << "52@30";
    QTest::newRow("invoice with valid reference") << "28=01;29=F001;30=100" << "";

    // Receipt of the record and the final number of a range.
    QTest::newRow("type outside the register") << "6=91" << kSubBook;
    // State 0 limits the allowed types with its own message, and the clean type 01 falls outside
    // that set.
    QTest::newRow("state 0 restricts types")
        << "34=0" << "666@6:No puede consignar este tipo de comprobante para el estado";
    QTest::newRow("range type with final number") << "6=12;7=MAQ1;8=100;9=150" << "";
    // The value -5 yields 36 and then 3, while "15A" yields only 3.
    QTest::newRow("negative final number") << "6=12;7=MAQ1;8=100;9=-5" << "36@9;3@9";
    QTest::newRow("final number with letters") << "6=12;7=MAQ1;8=100;9=15A" << "3@9";
    QTest::newRow("final number too long") << boleta + "9=123456789" << "4@9";
    QTest::newRow("final number for type 01") << "9=15" << "5@9";
    // When the series check fails (E001 on type 03 gives 5@7), the final number draws 36 but not
    // the 3 seen with a valid series.
    QTest::newRow("failed type verdict, no second call") << "6=03;7=E001;8=55;9=-5" << "5@7;36@9";

    // Counterparty identity document.
    QTest::newRow("strict without counterparty") << "10=;11=;12=" << kNoCounterparty;
    QTest::newRow("strict with dashes") << "10=;11=-;12=-" << kNoCounterparty;
    // Document type 0 draws 58@10, and a number containing a dash adds 54@11.
    QTest::newRow("document type 0") << "10=0;11=ABC123" << "58@10";
    QTest::newRow("document type 0, malformed number") << "10=0;11=ABC-123" << "58@10;54@11";
    // Changing the last digit of the clean RUC breaks its check digit and gives 34@11.
    QTest::newRow("strict with invalid RUC") << "11=20601234566" << "34@11";
    QTest::newRow("state 2 relaxes") << "34=2;10=;11=;12=" << "";
    QTest::newRow("relaxed type") << "6=12;7=MAQ1;8=100;10=;11=;12=" << "";
    // A nonzero export amount in column 13 lifts the counterparty requirement.
    QTest::newRow("export amount relaxes") << "13=100.00;10=;11=;12=" << "";
    // Type 03 is relaxed only while total column 24 stays below 700: 699.99 passes and 700.00 does
    // not. Type 01 is never relaxed by the amount.
    QTest::newRow("type 03 below 700") << boleta + "24=699.99;10=;11=;12=" << "";
    QTest::newRow("type 03 at 700") << boleta + "24=700.00;10=;11=;12=" << kNoCounterparty;
    QTest::newRow("type 01 below 700 stays strict") << "24=100.00;10=;11=;12=" << kNoCounterparty;
    // Relaxing lifts only the requirement. A given document is still checked, and this 7-digit
    // number under type 1 gives 53@11.
    QTest::newRow("relaxed with given document") << boleta + "24=50.00;10=1;11=1234567;12=" << "53@11";

    // Type 49, code and rate.
    QTest::newRow("type 49 with IVAP") << "6=49;21=1000.00;22=40.00" << "";
    // Type 49 needs the IVAP base and tax in 21 and 22, and 0.00 counts as missing just like an
    // empty field.
    QTest::newRow("type 49 without IVAP") << "6=49;21=0.00;22=" << "25@21;25@22";
    QTest::newRow("rate without code") << "25=" << "25@25";
    QTest::newRow("code without rate") << "26=" << "25@26";
    // A zero rate counts as missing, while a negative one gives 37 instead.
    QTest::newRow("zero rate") << "26=0.000" << "25@26";
    QTest::newRow("negative rate") << "26=-3.750" << "37@26";
    // Code and rate go together: either one alone is reported, and both absent is accepted.
    QTest::newRow("neither code nor rate") << "25=;26=" << "";

    // Indicators.
    QTest::newRow("error indicator 1") << "32=1" << "";
    // Only the text 1 is accepted in either indicator column.
    QTest::newRow("error indicator other than 1") << "32=2" << "5@32";
    QTest::newRow("cancel indicator other than 1") << "33=X" << "5@33";
}

void TestBooksSales::f140100Errors()
{
    QFETCH(QString, changes);
    QFETCH(QString, errors);
    const RuleResult result = run(f140100, withChanges(clean140100(), changes));
    QCOMPARE(ruleErrorsText(result), errors);
}

void TestBooksSales::f140100Summary_data()
{
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("aggregates");

    // The clean record yields zero entries for both counters plus one cancel entry, since column
    // 33 is 1 and column 32 is empty.
    const QString indicators = QStringLiteral("cnt_error1=0.000;cnt_ind_cancel=0.000;cnt_ind_cancel=1.000;");

    QTest::newRow("clean state 1") << ""
                                   << indicators + amounts140100(true) + ";" + kZeroStates + ";cnt_reg_e1=1.000";
    // The period error does not drop the record from the summary: it is still counted under state
    // 1, with its discounts.
    QTest::newRow("failed verdict still summarised")
        << "1=20240200" << indicators + amounts140100(true) + ";" + kZeroStates + ";cnt_reg_e1=1.000";
    // Every state other than 1 keeps the amounts but reports both discounts as 0.000.
    QTest::newRow("state 9 without discounts")
        << "34=9;1=20231200;4=10/12/2023"
        << indicators + amounts140100(false) + ";" + kZeroStates + ";cnt_reg_e9=1.000";
    QTest::newRow("state 8") << "34=8;1=20231200;4=10/12/2023"
                             << indicators + amounts140100(false) + ";" + kZeroStates + ";cnt_reg_e8=1.000";
    QTest::newRow("state 2") << "34=2" << indicators + amounts140100(false) + ";" + kZeroStates + ";cnt_reg_e2=1.000";
    QTest::newRow("state 0") << "34=0" << indicators + amounts140100(false) + ";" + kZeroStates + ";cnt_reg_e0=1.000";
    // The text "02" adds no state entry, only the five zero entries.
    QTest::newRow("state text 02 counts nowhere") << "34=02" << indicators + amounts140100(false) + ";" + kZeroStates;
    QTest::newRow("indicators counted")
        << "32=1;33=1"
        << "cnt_error1=0.000;cnt_ind_cancel=0.000;cnt_error1=1.000;cnt_ind_cancel=1.000;" + amounts140100(true) + ";"
               + kZeroStates + ";cnt_reg_e1=1.000";
    // Indicator values other than 1 add no count entry.
    QTest::newRow("bad indicators not counted")
        << "32=2;33=0"
        << "cnt_error1=0.000;cnt_ind_cancel=0.000;" + amounts140100(true) + ";" + kZeroStates + ";cnt_reg_e1=1.000";
    // Unreadable or empty amounts count as 0: "abc" in 13 and an empty 14 give 0.000, and 24=-5.5
    // gives -5.500. Every other entry keeps its clean value.
    QTest::newRow("text amounts read as 0")
        << "13=abc;14=;24=-5.5"
        << indicators
               + amounts140100(true)
                     .replace(QLatin1String("mto_BI_og_t1=1000.000"), QLatin1String("mto_BI_og_t1=0.000"))
                     .replace(QLatin1String("mto_total_t1=1265.280"), QLatin1String("mto_total_t1=-5.500"))
               + ";" + kZeroStates + ";cnt_reg_e1=1.000";
}

void TestBooksSales::f140100Summary()
{
    QFETCH(QString, changes);
    QFETCH(QString, aggregates);
    const RuleResult result = run(f140100, withChanges(clean140100(), changes));
    QCOMPARE(ruleAggregatesText(result), aggregates);
}

void TestBooksSales::f140200Errors_data()
{
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("errors");

    // This is the note base for the short layout: reference date in 19 and receipt 01 F001-456 in
    // 20 to 22.
    const QString note = QStringLiteral("6=07;19=10/01/2024;20=01;21=F001;22=456;");

    QTest::newRow("clean") << "" << "";
    QTest::newRow("RER without M") << "2=RER;3=C5" << "29@3";

    // The state is column 25.
    QTest::newRow("state 2 needs no issue date") << "25=2;4=" << "";
    QTest::newRow("state 8 same period") << "25=8" << "17@1";
    QTest::newRow("state 8 earlier period") << "25=8;1=20231200;4=10/12/2023" << "";
    // Column 34 exists only because withChanges extends the record. The state in 25 stays 1, so
    // the empty issue date is reported.
    QTest::newRow("column 34 is not the state") << "34=2;4=" << "25@4";

    // Receipt for book "140200".
    QTest::newRow("type 04 outside the register") << "6=04" << kSubBook;
    // Type 49 is outside this register, so its empty IVAP columns draw no 25 errors, only the
    // sub-book message.
    QTest::newRow("no type 49 rule") << "6=49;21=0.00;22=" << kSubBook;
    QTest::newRow("final number of a boleta") << "6=03;7=B001;8=55;9=60" << "";
    QTest::newRow("final number for type 01") << "9=60" << "5@9";

    // Counterparty: only type "00", state "2" and small "12"/"03" receipts are relaxed.
    QTest::newRow("strict without counterparty") << "10=;11=;12=" << kNoCounterparty;
    QTest::newRow("type 00 relaxed") << "6=00;7=;8=1;10=;11=;12=" << "";
    QTest::newRow("state 2 relaxes") << "25=2;10=;11=;12=" << "";
    // Type 12 is relaxed only below 700 in column 16: 1000.00 keeps it strict and 699.99 relaxes
    // it.
    QTest::newRow("type 12 strict") << "6=12;7=MAQ1;8=100;16=1000.00;10=;11=;12=" << kNoCounterparty;
    QTest::newRow("type 12 below 700") << "6=12;7=MAQ1;8=100;16=699.99;10=;11=;12=" << "";
    QTest::newRow("type 03 at 700") << "6=03;7=B001;8=55;16=700.00;10=;11=;12=" << kNoCounterparty;

    // Code and rate are columns 17 and 18.
    QTest::newRow("code without rate") << "18=" << "25@18";
    QTest::newRow("rate without code") << "17=" << "25@17";
    QTest::newRow("zero rate") << "18=0.000" << "25@18";
    QTest::newRow("negative rate") << "18=-1.000" << "37@18";

    // Reference date is column 19 for the four note types; the reference receipt
    // (columns 20 to 22) is required only for "08" and "07".
    QTest::newRow("clean note") << note << "";
    QTest::newRow("note without reference date") << note + "19=" << "25@19";
    QTest::newRow("note reference date after both periods")
        << note + "19=01/02/2024" << afterJob(19) + ";" + afterRecord(19);
    QTest::newRow("failed verdict, note date missing") << note + "1=20240200;19=" << "16@1;25@19";
    QTest::newRow("note without reference receipt") << "6=07;19=10/01/2024" << "25@20;25@21;25@22";
    // Type 88 still needs its reference date, reported before the message that the type is outside
    // this register.
    QTest::newRow("note 88 date only") << "6=88" << "25@19;" + kSubBook;
    QTest::newRow("invoice reference checked") << "20=01;21=F001;22=" << "52@22";

    // Indicators are columns 23 and 24.
    QTest::newRow("error indicator other than 1") << "23=2" << "5@23";
    QTest::newRow("cancel indicator other than 1") << "24=X" << "5@24";
    // Extending the record to 33 columns with bad values there draws no error.
    QTest::newRow("columns 32 and 33 not read") << "32=2;33=X" << "";
}

void TestBooksSales::f140200Errors()
{
    QFETCH(QString, changes);
    QFETCH(QString, errors);
    const RuleResult result = run(f140200, withChanges(clean140200(), changes));
    QCOMPARE(ruleErrorsText(result), errors);
}

void TestBooksSales::f140200Summary_data()
{
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("aggregates");

    const QString indicators = QStringLiteral("cnt_error1=0.000;cnt_ind_cancel=0.000;");
    // These are the clean amounts of columns 13 to 16.
    const QString amounts = QStringLiteral("mto_bi_og=500.000;mto_igv=90.000;mto_otros=2.500;mto_imp=592.500;");
    const QString noAmounts = QStringLiteral("mto_bi_og=0.000;mto_igv=0.000;mto_otros=0.000;mto_imp=0.000;");

    QTest::newRow("clean state 1") << "" << indicators + amounts + kZeroStates + ";cnt_reg_e1=1.000";
    // Unlike 140100, states 9 and 2 zero every amount here, not only the discounts.
    QTest::newRow("state 9 adds no amounts")
        << "25=9;1=20231200;4=10/12/2023" << indicators + noAmounts + kZeroStates + ";cnt_reg_e9=1.000";
    QTest::newRow("state 2 adds no amounts") << "25=2" << indicators + noAmounts + kZeroStates + ";cnt_reg_e2=1.000";
    QTest::newRow("indicators counted")
        << "23=1;24=1"
        << "cnt_error1=0.000;cnt_ind_cancel=0.000;cnt_error1=1.000;cnt_ind_cancel=1.000;" + amounts + kZeroStates
               + ";cnt_reg_e1=1.000";
}

void TestBooksSales::f140200Summary()
{
    QFETCH(QString, changes);
    QFETCH(QString, aggregates);
    const RuleResult result = run(f140200, withChanges(clean140200(), changes));
    QCOMPARE(ruleAggregatesText(result), aggregates);
}

// This runs the slots without creating any application object.
QTEST_APPLESS_MAIN(TestBooksSales)
#include "tst_books_sales.moc"
