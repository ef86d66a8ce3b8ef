// Book functions of the inventory and balance sub-books 030100 to 032500: one
// table of records per behaviour, each row with the exact errors (code@column)
// and summary entries (key=value, in order) the book must return. The example
// job and ledger of 030100 run through the real engine in tst_examples.

#include "rules/books/books.h"
#include "rules/registry.h"
#include "support/ruletestutil.h"

#include <QHash>
#include <QtTest>

// Runs the inventory and balance book functions through Qt data-driven tests. Each _data slot
// declares the six columns with bookColumns and adds rows with addRow. The matching test slot
// calls checkRow, which splits the row's line, wraps it in a Record, fills BookArguments with the
// row's period, its ledger path and a fixed taxpayer number, calls the book and compares the
// rendered errors and summary texts. The helpers counters, zeroFormat and balanceSheetSummary
// build those expected texts. registry checks name lookup, and shortRecord calls two books
// directly on a truncated record.
Q_DECLARE_METATYPE(BookFunction)

namespace {

// Default job period for addRow and shortRecord. It has a full day, so state-1 records dated
// 20231231 match it exactly, as the closingDate rows require.
const QString kJobPeriod = QStringLiteral("20231231");
// Expected error for an amount written as zero in any form other than 0.00. %1 takes the column,
// so it reads code@column like every other error, followed by a colon and the message.
const QString kZeroMessage = QStringLiteral("666@%1:Si consigna cero debe ser 0.00");

// A ledger path as the host names the file: LE, taxpayer, closing date, book,
// occasion code, four indicator characters and ".txt". The occasion code is
// the 10th and 9th character from the end.
QString filingPath(const QString &occasion, const QString &indicators = QStringLiteral("1111"))
{
    // With occasion 01 and the default indicators, the path ends in 030100, 01, 1111, .txt.
    // Counting back, .txt takes four characters and 1111 four more, so the 10th and 9th from the
    // end are the occasion digits. A different indicator length would shift the occasion.
    return QStringLiteral("C:/PLE/2023/LE2010006660320231231030100") + occasion + indicators + QStringLiteral(".txt");
}

// The three state counters with 0, then 1 for the given state ("" for none).
QString counters(const QString &state)
{
    // Books that count states emit the three counters at zero first and then a second entry for
    // the record's state, so a key can appear twice. The comparison is of the whole ordered text,
    // not of a map.
    QString text = QStringLiteral("cnt_reg_e1=0.000;cnt_reg_e8=0.000;cnt_reg_e9=0.000");
    // An empty state, used where the state text reaches no counter (01, 5), leaves only the zeroed
    // head. Example: counters("8") ends in cnt_reg_e9=0.000;cnt_reg_e8=1.000.
    if (!state.isEmpty())
        text += QStringLiteral(";cnt_reg_e") + state + QStringLiteral("=1.000");
    return text;
}

QString zeroFormat(int column)
{
    // zeroFormat(8) yields 666@8 followed by the message; rows join several of these with ; in
    // column order.
    return kZeroMessage.arg(column);
}

void addRow(const char *name, BookFunction book, const QString &line, const QString &errors,
            const QString &aggregates, const QString &periodo = kJobPeriod,
            const QString &path = filingPath(QStringLiteral("01")))
{
    // Values are streamed in the order bookColumns declares them; another order would make QFETCH
    // read the wrong column. The default arguments give the job period and an occasion-01 path
    // unless a row overrides them.
    QTest::newRow(name) << book << line << periodo << path << errors << aggregates;
}

// The 030100 summary for an amount whose code falls in `group` ("activo",
// "pasivo", "patrimonio" or "" for none) and a record of state `state`.
QString balanceSheetSummary(const QString &group, const QString &amount, const QString &state)
{
    // The head is constant: the four zeroed totals, the zeroed counters and the three zeroed group
    // totals. The record's own entries follow in the order the book emits them.
    QString text = QStringLiteral("mto_activo_t1=0.000;mto_pasivo_t1=0.000;mto_patrimonio_t1=0.000;mto_total_t=0.000;")
        + counters(QString())
        + QStringLiteral(";mto_activo_t=0.000;mto_pasivo_t=0.000;mto_patrimonio_t=0.000");
    // Trace for group activo, amount 250000.000, state 1: the head, then mto_activo_t1=250000.000,
    // mto_total_t=250000.000, cnt_reg_e1=1.000 and mto_activo_t=250000.000. With an empty group,
    // only the total and the counter follow the head.
    if (!group.isEmpty())
        text += QStringLiteral(";mto_") + group + QStringLiteral("_t1=") + amount;
    // The total takes the amount for every record, grouped or not, as the detail-line and
    // lower-case rows of statementGroups show.
    text += QStringLiteral(";mto_total_t=") + amount;
    if (!state.isEmpty())
        text += QStringLiteral(";cnt_reg_e") + state + QStringLiteral("=1.000");
    // The group total comes after the counter, so a grouped amount appears twice: once before the
    // total and once after the counter.
    if (!group.isEmpty())
        text += QStringLiteral(";mto_") + group + QStringLiteral("_t=") + amount;
    return text;
}

} // namespace

// QtTest runs each slot X once per row that X_data adds. bookColumns is declared private and
// outside the slots, so it is not run as a test itself.
class TestInventoryBooks : public QObject {
    Q_OBJECT

private:
    void bookColumns();

private slots:
    void registry();

    void cleanRecords_data();
    void cleanRecords();
    void closingDate_data();
    void closingDate();
    void itemCodePrefix_data();
    void itemCodePrefix();
    void statementGroups_data();
    void statementGroups();
    void ownChecks_data();
    void ownChecks();
    void summaryByState_data();
    void summaryByState();
    void shortRecord();
};

void TestInventoryBooks::bookColumns()
{
    // Names and types here must match the QFETCH calls in checkRow. book is the function under
    // test, line the pipe-separated record, periodo and path the arguments, and errors and
    // aggregates the expected texts.
    QTest::addColumn<BookFunction>("book");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("periodo");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<QString>("aggregates");
}

// A record shorter than the columns a book reads: the missing columns read as
// empty texts and get what an empty value deserves (an empty date is no date,
// an empty receipt number is missing); nothing fails.
void TestInventoryBooks::shortRecord()
{
    // Only the period column carries text; every later column either book reads is missing.
    const QVector<QString> fields = recordFields(QStringLiteral("20231231|"));
    const Record record(fields);
    // ruc is not set here, unlike in checkRow.
    BookArguments args;
    args.periodo = kJobPeriod;
    args.path = filingPath(QStringLiteral("01"));
    // 031700 reads through column 18. Its empty amounts give zero totals and no zero-format error,
    // and the empty state adds no counter.
    const RuleResult trial = f031700(record, args);
    QCOMPARE(ruleErrorsText(trial), QString());
    QCOMPARE(ruleAggregatesText(trial), counters(QString()) + QStringLiteral(";mto_deudor_t=0.000;mto_acreedor_t=0.000"));
    // The empty date at column 10 gives 13 and the empty receipt number at column 9 gives 52. The
    // date error is listed first, so errors follow the book's order of checks rather than column
    // order.
    const RuleResult detail = f030600(record, args);
    QCOMPARE(ruleErrorsText(detail), QStringLiteral("13@10;52@9"));
    // The missing amount still yields a zero total ahead of the counters.
    QCOMPARE(ruleAggregatesText(detail), QStringLiteral("mto_total_saldo_fin_t=0.000;") + counters(QString()));
}

// Runs the book of the current row and compares its errors and summary entries.
static void checkRow()
{
    // QFETCH fails the row if a name or type differs from bookColumns.
    QFETCH(BookFunction, book);
    QFETCH(QString, line);
    QFETCH(QString, periodo);
    QFETCH(QString, path);
    QFETCH(QString, errors);
    QFETCH(QString, aggregates);

    const QVector<QString> fields = recordFields(line);
    const Record record(fields);
    BookArguments args;
    args.periodo = periodo;
    args.path = path;
    // Every table row runs with this taxpayer number, the same one written inside the default
    // ledger path.
    args.ruc = QStringLiteral("20100066603");
    const RuleResult result = book(record, args);
    // Both sides are compared as whole strings, so order and repeated keys matter. An expected
    // empty text means no errors or no summary entries at all.
    QCOMPARE(ruleErrorsText(result), errors);
    QCOMPARE(ruleAggregatesText(result), aggregates);
    // Every row in these tables expects a state7Count of zero.
    QCOMPARE(result.state7Count, 0);
}

void TestInventoryBooks::registry()
{
    // Each name is paired with the function the registry must return; the check compares function
    // pointers, not behaviour.
    const struct {
        const char *name;
        BookFunction function;
    } books[] = {
        {"f030100", f030100}, {"f030200", f030200}, {"f030300", f030300}, {"f030400", f030400},
        {"f030500", f030500}, {"f030600", f030600}, {"f030700", f030700}, {"f030800", f030800},
        {"f030900", f030900}, {"f031100", f031100}, {"f031200", f031200}, {"f031300", f031300},
        {"f031400", f031400}, {"f031500", f031500}, {"f031601", f031601}, {"f031602", f031602},
        {"f031700", f031700}, {"f031800", f031800}, {"f031900", f031900}, {"f032000", f032000},
        {"f032200", f032200}, {"f032300", f032300}, {"f032400", f032400}, {"f032500", f032500},
    };
    // QVERIFY2 passes the name as the failure message, so a mismatch reports which book failed.
    for (const auto &book : books)
        QVERIFY2(findBookFunction(QLatin1String(book.name)) == book.function, book.name);
    // The sub-books 031000 and 032100 do not exist.
    QVERIFY(findBookFunction(QStringLiteral("f031000")) == nullptr);
    QVERIFY(findBookFunction(QStringLiteral("f032100")) == nullptr);
}

// One clean record per sub-book: no error, and every summary entry in order.
void TestInventoryBooks::cleanRecords_data()
{
    // Each row uses state 1 and a date equal to the job period, so no period or occasion check
    // fires and every summary entry takes its full value.
    bookColumns();
    addRow("030100", f030100, "20231231|01|1D020T|250000.00|1|", "",
           balanceSheetSummary("activo", "250000.000", "1"));
    // 030200 emits only the counters; none of its amounts enters a summary entry. Debit 15000.00
    // with credit 0.00 keeps the two exclusive.
    addRow("030200", f030200, "20231231|M001|02|0011-0123-0100012345|PEN|15000.00|0.00|1|", "", counters("1"));
    addRow("030300", f030300, "20231231|M001|M1|6|20100066603|CLIENTE SAC|15/12/2023|1500.00|1|", "",
           "mto_total_saldo_fin_t=1500.000;" + counters("1"));
    addRow("030400", f030400, "20231231|M002|M1|1|12345678|SOCIO UNO|31/12/2023|-250.50|1|", "",
           "mto_total_saldo_fin_t=-250.500;" + counters("1"));
    addRow("030500", f030500, "20231231|M003|M1|4|X1234567|DEUDOR EXTERIOR|01/01/2023|0.00|1|", "",
           "mto_total_saldo_fin_t=0.000;" + counters("1"));
    addRow("030600", f030600, "20231231|M004|M1|6|20100066603|CLIENTE SAC|01|F001|123|10/12/2023|980.00|1|", "",
           "mto_total_saldo_fin_t=980.000;" + counters("1"));
    // Quantity from column 9 and cost from column 10 are summed. The 30.00 at column 11 enters no
    // entry.
    addRow("030700", f030700, "20231231|M005|M1|01|PROD001|01|MERCADERIA A|NIU|150.00|4500.00|30.00|1|", "",
           "cnt_existencia=150.000;mto_costo_general_t=4500.000;" + counters("1"));
    // The net value is emitted after the counters: 52000 is 50000 plus the absolute value of the
    // -2000 provision.
    addRow("030800", f030800, "20231231|M006|M1|6|20100066603|EMISORA SAA|01|10.00|1000|50000.00|-2000.00|1|", "",
           "cnt_titulos=1000.000;mto_val_libros_cto_t=50000.000;mto_val_libros_provis_t=-2000.000;" + counters("1")
               + ";mto_valor_libro_neto_t=52000.000");
    // 15000 is likewise 12000 plus the absolute amortization of 3000.
    addRow("030900", f030900, "20231231|M007|M1|15/03/2020|SOFTWARE CONTABLE|01|12000.00|-3000.00|1|", "",
           "mto_val_cont_intangible_t=12000.000;mto_val_cont_amortiz_t=-3000.000;" + counters("1")
               + ";mto_neto_intan_t=15000.000");
    addRow("031100", f031100, "20231231|M008|M1|4111|1|12345678|T001|TRABAJADOR UNO|2500.00|1|", "",
           "mto_saldo_t1=2500.000;" + counters("1"));
    addRow("031200", f031200, "20231231|M009|M1|6|20100066603|30/11/2023|PROVEEDOR SAC|3200.00|1|", "",
           "mto_saldo_t1=3200.000;" + counters("1"));
    addRow("031300", f031300, "20231231|M010|M1|1|12345678|20/12/2023|TERCERO|4601|800.00|1|", "",
           "mto_saldo_t1=800.000;" + counters("1"));
    addRow("031400", f031400, "20231231|M011|M1|1|12345678|TRABAJADOR UNO|4100.00|1|", "",
           "mto_total_saldo_fin_t=4100.000;" + counters("1"));
    // Account 4911 sends the three amounts to the _4 sums written after the counters. The
    // per-group state counters come right after the total, before the zeroed group head.
    addRow("031500", f031500, "20231231|M012|M1|01|F001|456|4911|VENTA DIFERIDA|1200.00|300.00|100.00|1|", "",
           "mto_total_saldo_fin_t=1200.000;cnt_reg_sf_e1=1.000;cnt_reg_adi_e1=1.000;cnt_reg_ded_e1=1.000;"
           "mto_sf_3=0.000;mto_sf_4=0.000;mto_adi_3=0.000;mto_adi_4=0.000;mto_ded_3=0.000;mto_ded_4=0.000;"
               + counters("1") + ";mto_sf_4=1200.000;mto_adi_4=300.000;mto_ded_4=100.000");
    addRow("031601", f031601, "20231231|100000.00|10.00|10000|9000|1|", "",
           "mto_capital_social_t=100000.000;cnt_acc_suscritas_t=10000.000;cnt_acc_pagadas_t=9000.000;" + counters("1"));
    addRow("031602", f031602, "20231231|1|12345678|ACC001|ACCIONISTA UNO|01|60.00|1|", "", counters("1"));
    // The closing totals are opening plus movement on each side: debit 1500 + 3000 = 4500 and
    // credit 0 + 1000 = 1000. They are emitted after the counters.
    addRow("031700", f031700,
           "20231231|1011|1500.00|0.00|3000.00|1000.00|4500.00|1000.00|3500.00|0.00|0.00|0.00|3500.00|0.00|0.00|0.00"
           "|0.00|0.00|1|",
           "",
           "mto_sal_deudor_ini_t=1500.000;mto_sal_acreedor_ini_t=0.000;mto_mov_debe_t=3000.000;"
           "mto_mov_haber_t=1000.000;mto_sum_debe_t=4500.000;mto_sum_haber_t=1000.000;mto_sal_deudor_31dic_t=3500.000;"
           "mto_sal_acreedor_31dic_t=0.000;mto_trans_debe_t=0.000;mto_trans_haber_t=0.000;mto_cb_activo_t=3500.000;"
           "mto_cb_pasivo_t=0.000;mto_rn_perdida_t=0.000;mto_rn_ganancia_t=0.000;mto_adicion_t=0.000;"
           "mto_deduccion_t=0.000;"
               + counters("1") + ";mto_deudor_t=4500.000;mto_acreedor_t=1000.000");
    // 031800 writes the zeroed counters, then the three zeroed group totals, then its own state
    // counter, and last the group sum that code 3D01ST feeds, here mto_ctas_oper=85000.000.
    addRow("031800", f031800, "20231231|01|3D01ST|85000.00|1|", "",
           "mto_total_t=85000.000;" + counters("")
               + ";mto_ctas_oper=0.000;mto_ctas_ivers=0.000;mto_ctas_financ=0.000;cnt_reg_e1=1.000;mto_ctas_oper=85000.000");
    // mto_patrimonio 148000 is the sum of absolute values of columns 4 to 12: 100000 + 5000 + 2000
    // + 40000 + |-1000|. The 13000 at column 13 and the 159000 at column 15 stay out.
    addRow("031900", f031900,
           "20231231|01|4D02ST|100000.00|0.00|5000.00|0.00|2000.00|0.00|40000.00|0.00|-1000.00|13000.00|0.00"
           "|159000.00|1|",
           "",
           "mto_capital_t=100000.000;mto_acc_Inv_t=0.000;mto_cap_adic_t=5000.000;mto_result_no_real_t=0.000;"
           "mto_reser_legal_t=2000.000;mto_otras_reser_t=0.000;mto_result_acum_t=40000.000;mto_dif_conver_t=0.000;"
           "mto_ajus_patri_t=-1000.000;mto_result_neto_t=13000.000;mto_exced_reval_t=0.000;mto_result_t=159000.000;"
               + counters("") + ";mto_patrimonio=0.000;cnt_reg_e1=1.000;mto_patrimonio=148000.000");
    // Code 2D07ST feeds mto_utilidad_neta with the record's amount, written after the state
    // counter.
    addRow("032000", f032000, "20231231|01|2D07ST|13000.00|1|", "",
           "mto_total_t=13000.000;" + counters("") + ";mto_utilidad_neta=0.000;cnt_reg_e1=1.000;mto_utilidad_neta=13000.000");
    addRow("032200", f032200, "20231231|01|1D0101|Nota sobre efectivo|1|", "", counters("1"));
    // 032300 emits no summary entry at all, not even the counters.
    addRow("032300", f032300, "20231231|01|1D0101|Politicas contables|1|", "", "");
    // mto_rubro keeps the amount's sign, as the -400.000 of the 032500 row shows.
    addRow("032400", f032400, "20231231|01|5D0101|13000.00|1|", "", "mto_rubro=13000.000;" + counters("1"));
    addRow("032500", f032500, "20231231|01|6D0101|-400.00|1|", "", "mto_rubro=-400.000;" + counters("1"));
}

void TestInventoryBooks::cleanRecords()
{
    checkRow();
}

// The period step with a required day, and the occasion of the ledger path.
void TestInventoryBooks::closingDate_data()
{
    bookColumns();
    const QString e1 = counters("1");
    // Paths for occasions 01 to 04 that differ only in the occasion digits.
    const QString o01 = filingPath("01");
    const QString o02 = filingPath("02");
    const QString o03 = filingPath("03");
    const QString o04 = filingPath("04");

    // A day is required; without one neither the occasion nor the dates are
    // looked at (the invalid date in column 7 would give 13), while the
    // independent checks still run.
    addRow("day 00", f030300, "20231200|M1|M1|6|20100066603|X|31/02/2023|0|1|", "21@1;" + zeroFormat(8),
           "mto_total_saldo_fin_t=0.000;" + e1, "20231200");
    // The text has a day, but 31 February does not exist; it gives 27@1 rather than the 21@1 of a
    // missing day.
    addRow("not a date", f031601, "20230231|1.00|1.00|1|1|1|", "27@1",
           "mto_capital_social_t=1.000;cnt_acc_suscritas_t=1.000;cnt_acc_pagadas_t=1.000;" + e1, "20230231");
    // Year 1899 gives 38@1. 032200 reads no amount, so the row has no other error.
    addRow("year before 1902", f032200, "18991231|02|X|x|1|", "38@1", e1, "18991231");
    // State 1 must match the job period exactly, day included; a failed
    // period check skips the occasion (30 November under occasion 01) and the dates.
    addRow("state 1 other closing date", f030300, "20231130|M1|M1|6|20100066603|X|31/12/2023|1.00|1|", "16@1",
           "mto_total_saldo_fin_t=1.000;" + e1);
    // Job period 20231200 has no day, so the full date 20231231 cannot match it exactly. 16@1 is
    // raised even though year and month agree.
    addRow("state 1 against a monthly job period", f032400, "20231231|01|5D|1.00|1|", "16@1",
           "mto_rubro=1.000;" + e1, "20231200");
    // States 8 and 9 must be earlier than the job period. A record dated on it gives 17 or 18
    // respectively.
    addRow("state 8 not earlier", f032200, "20231231|02|X|x|8|", "17@1", counters("8"));
    addRow("state 9 not earlier", f032200, "20231231|02|X|x|9|", "18@1", counters("9"));

    // Occasions 01 and 02: a 31st.
    addRow("01 on the 30th of November", f032200, "20231130|02|X|x|1|", "27@1", e1, "20231130", o01);
    addRow("01 on the 31st of December", f032200, "20231231|02|X|x|1|", "", e1, "20231231", o01);
    addRow("02 on the 30th of June", f032200, "20230630|02|X|x|1|", "27@1", e1, "20230630", o02);
    addRow("02 on the 31st of March", f032200, "20230331|02|X|x|1|", "", e1, "20230331", o02);
    // Occasions 03 and 04: a month end other than 31 January and 30 June.
    addRow("03 on the 30th of June", f032200, "20230630|02|X|x|1|", "27@1", e1, "20230630", o03);
    addRow("03 on the 30th of September", f032200, "20230930|02|X|x|1|", "", e1, "20230930", o03);
    addRow("03 on the 29th of September", f032200, "20230929|02|X|x|1|", "27@1", e1, "20230929", o03);
    addRow("03 on the 31st of January", f032200, "20230131|02|X|x|1|", "27@1", e1, "20230131", o03);
    addRow("03 on the 28th of February", f032200, "20230228|02|X|x|1|", "", e1, "20230228", o03);
    // 28 February passes in 2023 but fails in 2024, whose February ends on the 29th. The rule
    // wants the real last day of the month.
    addRow("03 on the 28th of a leap February", f032200, "20240228|02|X|x|1|", "27@1", e1, "20240228", o03);
    addRow("03 on the 29th of a leap February", f032200, "20240229|02|X|x|1|", "", e1, "20240229", o03);
    addRow("04 on the 30th of June", f032200, "20230630|02|X|x|1|", "27@1", e1, "20230630", o04);
    addRow("04 on the 31st of May", f032200, "20230531|02|X|x|1|", "", e1, "20230531", o04);
    addRow("04 on the 31st of December", f032200, "20231231|02|X|x|1|", "", e1, "20231231", o04);
    // Occasion 07 puts no rule on the day, so the 15th passes.
    addRow("other occasion, any day", f032200, "20231115|02|X|x|1|", "", e1, "20231115", filingPath("07"));
    // Only state 1 is held to the occasion; "01" is state 1 for the checks
    // but counts in no state counter.
    addRow("state 8 under 01", f032200, "20231130|02|X|x|8|", "", counters("8"), "20231231", o01);
    addRow("state 9 under 03", f032200, "20230629|02|X|x|9|", "", counters("9"), "20231231", o03);
    // The job period equals the record date, so the occasion error is the only one raised.
    addRow("state 01 under 01", f032200, "20231130|02|X|x|01|", "27@1", counters(""), "20231130", o01);
    // The occasion is the 10th and 9th character from the end of the path,
    // not the indicator characters after it, nor any other piece of the path.
    addRow("01 with indicators 0311", f032200, "20231130|02|X|x|1|", "27@1", e1, "20231130",
           filingPath("01", "0311"));
    // The reverse case: occasion 03 with indicators starting 01 treats 30 September as under 03,
    // and it passes.
    addRow("03 with indicators 0111", f032200, "20230930|02|X|x|1|", "", e1, "20230930", filingPath("03", "0111"));
    // The folder name is ignored. Counting back from .txt gives 030100, 01, 1111, so the occasion
    // is 01 and 30 September fails.
    addRow("01 in a folder named 03", f032200, "20230930|02|X|x|1|", "27@1", e1, "20230930",
           "D:\\03\\LE2010006660320230930030100011111.txt");
    // A five-character path has no 10th character from the end. No occasion is read and no day
    // rule applies, so 30 November passes, as it does with an empty path.
    addRow("path too short to hold an occasion", f032200, "20231130|02|X|x|1|", "", e1, "20231130", "a.txt");
    addRow("empty path", f032200, "20231130|02|X|x|1|", "", e1, "20231130", "");
    // Dates of the detail books: not later than the closing date, day by day.
    addRow("030300 date on the closing date", f030300, "20231231|M1|M1|6|20100066603|X|31/12/2023|1.00|1|", "",
           "mto_total_saldo_fin_t=1.000;" + e1);
    addRow("030300 date a day later", f030300, "20231231|M1|M1|6|20100066603|X|01/01/2024|1.00|1|", "19@7",
           "mto_total_saldo_fin_t=1.000;" + e1);
    addRow("030300 date not a date", f030300, "20231231|M1|M1|6|20100066603|X|2023-12-01|1.00|1|", "13@7",
           "mto_total_saldo_fin_t=1.000;" + e1);
    // Under job period 20231130 and occasion 01, the record's date fails the occasion with 27@1.
    // The date column is still checked against 30 November: 1 December is later, so 19@7 follows.
    addRow("030300 late date and closing date off its occasion", f030300,
           "20231130|M1|M1|6|20100066603|X|01/12/2023|1.00|1|", "27@1;19@7", "mto_total_saldo_fin_t=1.000;" + e1,
           "20231130");
    addRow("030400 late date", f030400, "20231231|M1|M1|1|12345678|X|01/01/2024|1.00|1|", "19@7",
           "mto_total_saldo_fin_t=1.000;" + e1);
    addRow("030500 late date", f030500, "20231231|M1|M1|1|12345678|X|01/01/2024|1.00|1|", "19@7",
           "mto_total_saldo_fin_t=1.000;" + e1);
    // 030600 keeps its date at column 10, after the receipt type, series and number.
    addRow("030600 late date", f030600, "20231231|M1|M1|1|12345678|X|01|F001|1|01/01/2024|1.00|1|", "19@10",
           "mto_total_saldo_fin_t=1.000;" + e1);
    // 030900 has its date at column 4; the net 2.000 is 1 + 1.
    addRow("030900 late date", f030900, "20231231|M1|M1|01/01/2024|X|01|1.00|1.00|1|", "19@4",
           "mto_val_cont_intangible_t=1.000;mto_val_cont_amortiz_t=1.000;" + e1 + ";mto_neto_intan_t=2.000");
    addRow("031200 late date", f031200, "20231231|M1|M1|1|12345678|01/01/2024|X|1.00|1|", "19@6",
           "mto_saldo_t1=1.000;" + e1);
    addRow("031300 late date", f031300, "20231231|M1|M1|1|12345678|01/01/2024|X|4601|1.00|1|", "19@6",
           "mto_saldo_t1=1.000;" + e1);
    // 031100 and 031400 have no date column to check: a late text in column 6 or 7 is not read.
    addRow("031100 no date check", f031100, "20231231|M1|M1|4111|1|12345678|01/01/2024|X|1.00|1|", "",
           "mto_saldo_t1=1.000;" + e1);
    addRow("031400 no date check", f031400, "20231231|M1|M1|1|12345678|01/01/2024|1.00|1|", "",
           "mto_total_saldo_fin_t=1.000;" + e1);
}

void TestInventoryBooks::closingDate()
{
    checkRow();
}

// Catalogue "01": the item code begins with the statement's digit.
void TestInventoryBooks::itemCodePrefix_data()
{
    bookColumns();
    const QString e1 = counters("1");
    // 2T05ST begins with 2 where 030100 needs 1. The error is at column 3, and the amount still
    // counts in the total but in no group.
    addRow("030100 result code in the balance sheet", f030100, "20231231|01|2T05ST|10.00|1|", "29@3",
           balanceSheetSummary("", "10.000", "1"));
    // Catalogue 02 switches the prefix check off for the same code.
    addRow("030100 other catalogue", f030100, "20231231|02|2T05ST|10.00|1|", "",
           balanceSheetSummary("", "10.000", "1"));
    // An empty code has no first character and fails like a wrong one.
    addRow("030100 empty item code", f030100, "20231231|01||10.00|1|", "29@3", balanceSheetSummary("", "10.000", "1"));
    // The catalogue is compared as text, so 1 is not 01 and no prefix check applies.
    addRow("030100 catalogue 1 is not 01", f030100, "20231231|1|2T05ST|10.00|1|", "",
           balanceSheetSummary("", "10.000", "1"));
    // 031800 needs a leading 3. The failing record still counts and sets its state counter but
    // feeds no group sum.
    addRow("031800 balance code", f031800, "20231231|01|1D020T|10.00|1|", "29@3",
           "mto_total_t=10.000;" + counters("") + ";mto_ctas_oper=0.000;mto_ctas_ivers=0.000;mto_ctas_financ=0.000;"
                                                   "cnt_reg_e1=1.000");
    // 031900 needs a leading 4. The numbers 1 to 12 at columns 4 to 15 pass through unchanged to
    // their entries, and no equity sum follows the zeroed one.
    addRow("031900 cash-flow code", f031900, "20231231|01|3D01ST|1|2|3|4|5|6|7|8|9|10|11|12|1|", "29@3",
           "mto_capital_t=1.000;mto_acc_Inv_t=2.000;mto_cap_adic_t=3.000;mto_result_no_real_t=4.000;"
           "mto_reser_legal_t=5.000;mto_otras_reser_t=6.000;mto_result_acum_t=7.000;mto_dif_conver_t=8.000;"
           "mto_ajus_patri_t=9.000;mto_result_neto_t=10.000;mto_exced_reval_t=11.000;mto_result_t=12.000;"
               + counters("") + ";mto_patrimonio=0.000;cnt_reg_e1=1.000");
    addRow("032000 balance code", f032000, "20231231|01|1D07ST|10.00|1|", "29@3",
           "mto_total_t=10.000;" + counters("") + ";mto_utilidad_neta=0.000;cnt_reg_e1=1.000");
    // 032200 accepts only leading digits 1 to 4; 0 and 5 fail at column 3.
    addRow("032200 code 5", f032200, "20231231|01|5D0101|x|1|", "29@3", e1);
    addRow("032200 code 1", f032200, "20231231|01|1D0101|x|1|", "", e1);
    addRow("032200 code 2", f032200, "20231231|01|2D0101|x|1|", "", e1);
    addRow("032200 code 3", f032200, "20231231|01|3D0101|x|1|", "", e1);
    addRow("032200 code 4", f032200, "20231231|01|4D0101|x|1|", "", e1);
    addRow("032200 code 0", f032200, "20231231|01|0D0101|x|1|", "29@3", e1);
    // The books without a prefix rule accept any code in catalogue 01.
    addRow("032300 any code", f032300, "20231231|01|9Z|x|1|", "", "");
    addRow("032400 any code", f032400, "20231231|01|9Z|1.00|1|", "", "mto_rubro=1.000;" + e1);
}

void TestInventoryBooks::itemCodePrefix()
{
    checkRow();
}

// Item codes that feed the group sums; every record feeds them whatever its state.
void TestInventoryBooks::statementGroups_data()
{
    bookColumns();
    addRow("030100 assets", f030100, "20231231|01|1D020T|500.00|1|", "", balanceSheetSummary("activo", "500.000", "1"));
    // Group membership comes from the full code: 1D020T and 1F2001 both count as assets, while
    // 1D0101 below feeds no group.
    addRow("030100 assets of another sector", f030100, "20231231|01|1F2001|7.50|1|", "",
           balanceSheetSummary("activo", "7.500", "1"));
    addRow("030100 liabilities", f030100, "20231231|01|1T050T|90000.00|1|", "",
           balanceSheetSummary("pasivo", "90000.000", "1"));
    addRow("030100 equity", f030100, "20231231|01|1F3306|-160.25|1|", "",
           balanceSheetSummary("patrimonio", "-160.250", "1"));
    addRow("030100 detail line", f030100, "20231231|01|1D0101|35000.00|1|", "", balanceSheetSummary("", "35000.000", "1"));
    // Lower-case 1d020t does not match 1D020T, so it feeds no group.
    addRow("030100 codes compare case-sensitively", f030100, "20231231|01|1d020t|1.00|1|", "",
           balanceSheetSummary("", "1.000", "1"));
    // State 8 dated a year before the job period passes the earlier-than check and still feeds the
    // asset sums.
    addRow("030100 state 8", f030100, "20221231|01|1C020T|300.00|8|", "", balanceSheetSummary("activo", "300.000", "8"));
    // State 01 feeds the equity group but no state counter, so the summary is built with an empty
    // state.
    addRow("030100 state 01", f030100, "20231231|01|1I07ST|4.00|01|", "", balanceSheetSummary("patrimonio", "4.000", ""));

    // Shared head of zeroed 031800 group totals, written before the record's own counter and group
    // sum.
    const QString cashFlowHead = ";mto_ctas_oper=0.000;mto_ctas_ivers=0.000;mto_ctas_financ=0.000;";
    addRow("031800 investing", f031800, "20231231|01|3E0408|-70.00|1|", "",
           "mto_total_t=-70.000;" + counters("") + cashFlowHead + "cnt_reg_e1=1.000;mto_ctas_ivers=-70.000");
    addRow("031800 financing, state 9", f031800, "20221231|01|3I02ST|20.00|9|", "",
           "mto_total_t=20.000;" + counters("") + cashFlowHead + "cnt_reg_e9=1.000;mto_ctas_financ=20.000");
    addRow("031800 no group", f031800, "20231231|01|3D0101|20.00|1|", "",
           "mto_total_t=20.000;" + counters("") + cashFlowHead + "cnt_reg_e1=1.000");

    const QString equityColumns = "mto_capital_t=-1.000;mto_acc_Inv_t=2.000;mto_cap_adic_t=-3.000;"
                                  "mto_result_no_real_t=4.000;mto_reser_legal_t=-5.000;mto_otras_reser_t=6.000;"
                                  "mto_result_acum_t=-7.000;mto_dif_conver_t=8.000;mto_ajus_patri_t=-9.000;"
                                  "mto_result_neto_t=100.000;mto_exced_reval_t=200.000;mto_result_t=300.000;";
    // Only columns 4 to 12 enter the equity total, by absolute value.
    addRow("031900 equity total, state 8", f031900, "20221231|01|4I02ST|-1|2|-3|4|-5|6|-7|8|-9|100|200|300|8|", "",
           equityColumns + counters("") + ";mto_patrimonio=0.000;cnt_reg_e8=1.000;mto_patrimonio=45.000");
    // 4D0101 feeds no equity sum, so only the zeroed mto_patrimonio appears.
    addRow("031900 other code", f031900, "20231231|01|4D0101|-1|2|-3|4|-5|6|-7|8|-9|100|200|300|1|", "",
           equityColumns + counters("") + ";mto_patrimonio=0.000;cnt_reg_e1=1.000");

    // Net income keeps its sign: -55.000.
    addRow("032000 net income, state 8", f032000, "20221231|01|2E2101|-55.00|8|", "",
           "mto_total_t=-55.000;" + counters("") + ";mto_utilidad_neta=0.000;cnt_reg_e8=1.000;mto_utilidad_neta=-55.000");
    addRow("032000 other code", f032000, "20231231|01|2D0101|55.00|1|", "",
           "mto_total_t=55.000;" + counters("") + ";mto_utilidad_neta=0.000;cnt_reg_e1=1.000");

    const QString deferredHead = "mto_sf_3=0.000;mto_sf_4=0.000;mto_adi_3=0.000;mto_adi_4=0.000;mto_ded_3=0.000;"
                                 "mto_ded_4=0.000;";
    const QString stateOneCounts = "cnt_reg_sf_e1=1.000;cnt_reg_adi_e1=1.000;cnt_reg_ded_e1=1.000;";
    // Account 3722 sends the balance, addition and deduction to the _3 sums with signs kept, as
    // the -2.000 shows.
    addRow("031500 account 3722", f031500, "20231231|M1|M1|01|F001|1|3722|X|10.00|-2.00|3.00|1|", "",
           "mto_total_saldo_fin_t=10.000;" + stateOneCounts + deferredHead + counters("1")
               + ";mto_sf_3=10.000;mto_adi_3=-2.000;mto_ded_3=3.000");
    addRow("031500 account outside both groups", f031500, "20231231|M1|M1|01|F001|1|4011|X|10.00|2.00|3.00|1|", "",
           "mto_total_saldo_fin_t=10.000;" + stateOneCounts + deferredHead + counters("1"));
    // In state 8 the row expects neither the per-group state counters nor any _3 sum, only the
    // zeroed head.
    addRow("031500 account 3711 in state 8", f031500, "20221231|M1|M1|01|F001|1|3711|X|10.00|2.00|3.00|8|", "",
           "mto_total_saldo_fin_t=10.000;" + deferredHead + counters("8"));
}

void TestInventoryBooks::statementGroups()
{
    checkRow();
}

// Each sub-book's own checks, at their columns.
void TestInventoryBooks::ownChecks_data()
{
    bookColumns();
    const QString e1 = counters("1");
    const QString m = "mto_total_saldo_fin_t=1.000;" + e1;

    // 030200: account required, "-" after "99", debit and credit exclusive on every record.
    addRow("030200 both zero", f030200, "20231231|M1|02|001-1|PEN|0.00|0.00|1|", "15@6;15@7", e1);
    addRow("030200 both non-zero", f030200, "20231231|M1|02|001-1|PEN|10.00|5.00|1|", "15@7", e1);
    // Entity code 99 requires the account to be exactly -. An empty account under 99 gets both the
    // missing-value 25 and the 5.
    addRow("030200 99 with an account", f030200, "20231231|M1|99|001-1|PEN|10.00|0.00|1|", "5@4", e1);
    addRow("030200 99 with -", f030200, "20231231|M1|99|-|PEN|10.00|0.00|1|", "", e1);
    addRow("030200 no account", f030200, "20231231|M1|02||PEN|10.00|0.00|1|", "25@4", e1);
    addRow("030200 99 and no account", f030200, "20231231|M1|99||PEN|10.00|0.00|1|", "25@4;5@4", e1);
    addRow("030200 no debit", f030200, "20231231|M1|02|001-1|PEN||7.00|1|", "25@6", e1);
    // With debit and credit empty, both 25 errors come before both 15 errors: 030200 reports by
    // kind of check, then by column.
    addRow("030200 nothing at all", f030200, "20231231|M1|02|001-1|PEN|||1|", "25@6;25@7;15@6;15@7", e1);
    // A debit written as 0 raises only the zero-format error. With a credit of 7.00, exclusivity
    // still holds.
    addRow("030200 zero written 0", f030200, "20231231|M1|02|001-1|PEN|0|7.00|1|", zeroFormat(6), e1);
    addRow("030200 state 9", f030200, "20221231|M1|02|001-1|PEN|1.00|0.00|9|", "", counters("9"));

    // Identity documents at each sub-book's columns.
    addRow("030300 seven-digit DNI", f030300, "20231231|M1|M1|1|1234567|X|01/12/2023|1.00|1|", "53@5", m);
    addRow("030400 RUC with a wrong check digit", f030400, "20231231|M1|M1|6|20100066604|X|01/12/2023|1.00|1|",
           "34@5", m);
    addRow("030500 passport with a dash", f030500, "20231231|M1|M1|7|AB-123|X|01/12/2023|1.00|1|", "54@5", m);
    addRow("030600 DNI with a letter", f030600, "20231231|M1|M1|1|1234567A|X|01|F001|1|01/12/2023|1.00|1|", "34@5", m);
    addRow("030800 RUC with a wrong check digit", f030800, "20231231|M1|M1|6|20100066604|X|01|1|5|1.00|2.00|1|",
           "34@5",
           "cnt_titulos=5.000;mto_val_libros_cto_t=1.000;mto_val_libros_provis_t=2.000;" + e1
               + ";mto_valor_libro_neto_t=3.000");
    // 031100 has its account at column 4, so the type sits at 5 and the number at 6.
    addRow("031100 DNI at columns 5 and 6", f031100, "20231231|M1|M1|4111|1|1234567|T|X|1.00|1|", "53@6",
           "mto_saldo_t1=1.000;" + e1);
    addRow("031200 DNI at columns 4 and 5", f031200, "20231231|M1|M1|1|123456789|01/12/2023|X|1.00|1|", "53@5",
           "mto_saldo_t1=1.000;" + e1);
    addRow("031300 DNI at columns 4 and 5", f031300, "20231231|M1|M1|1|1234567|01/12/2023|X|4601|1.00|1|", "53@5",
           "mto_saldo_t1=1.000;" + e1);
    addRow("031400 DNI at columns 4 and 5", f031400, "20231231|M1|M1|1|1234567|X|1.00|1|", "53@5", m);
    addRow("031602 passport at columns 2 and 3", f031602, "20231231|7|AB-1|A1|X|01|10.00|1|", "54@3", e1);
    // Document type B is not checked, so any number text passes.
    addRow("031602 unchecked document type", f031602, "20231231|B|whatever-1|A1|X|01|10.00|1|", "", e1);

    // Zero written otherwise than 0.00, at each sub-book's amount columns.
    addRow("030300 zero written 0", f030300, "20231231|M1|M1|1|12345678|X|01/12/2023|0|1|", zeroFormat(8),
           "mto_total_saldo_fin_t=0.000;" + e1);
    // -0.00 is rejected as well; only 0.00 passes as a written zero.
    addRow("030600 zero written -0.00", f030600, "20231231|M1|M1|1|12345678|X|01|F001|1|01/12/2023|-0.00|1|",
           zeroFormat(11), "mto_total_saldo_fin_t=0.000;" + e1);
    // 0.000 at column 11 is rejected too, while the 0 quantity at column 9 is not checked, as the
    // next row shows.
    addRow("030700 zeros at 10 and 11", f030700, "20231231|M1|M1|01|P|01|X|NIU|0|0|0.000|1|",
           zeroFormat(10) + ";" + zeroFormat(11), "cnt_existencia=0.000;mto_costo_general_t=0.000;" + e1);
    addRow("030700 zero quantity not checked", f030700, "20231231|M1|M1|01|P|01|X|NIU|0|1.00|0.00|1|", "",
           "cnt_existencia=0.000;mto_costo_general_t=1.000;" + e1);
    addRow("030800 zeros at 10 and 11", f030800, "20231231|M1|M1|1|12345678|X|01|1|5|0.0|0|1|",
           zeroFormat(10) + ";" + zeroFormat(11),
           "cnt_titulos=5.000;mto_val_libros_cto_t=0.000;mto_val_libros_provis_t=0.000;" + e1
               + ";mto_valor_libro_neto_t=0.000");
    addRow("030900 zeros at 7 and 8", f030900, "20231231|M1|M1|01/12/2023|X|01|0|0|1|",
           zeroFormat(7) + ";" + zeroFormat(8),
           "mto_val_cont_intangible_t=0.000;mto_val_cont_amortiz_t=0.000;" + e1 + ";mto_neto_intan_t=0.000");
    addRow("031100 zero at 9", f031100, "20231231|M1|M1|4111|1|12345678|T|X|0|1|", zeroFormat(9),
           "mto_saldo_t1=0.000;" + e1);
    addRow("031200 zero at 8", f031200, "20231231|M1|M1|1|12345678|01/12/2023|X|0|1|", zeroFormat(8),
           "mto_saldo_t1=0.000;" + e1);
    addRow("031300 zero at 9", f031300, "20231231|M1|M1|1|12345678|01/12/2023|X|4601|0.0|1|", zeroFormat(9),
           "mto_saldo_t1=0.000;" + e1);
    addRow("031400 zero at 7", f031400, "20231231|M1|M1|1|12345678|X|-0.00|1|", zeroFormat(7),
           "mto_total_saldo_fin_t=0.000;" + e1);
    // State 8 with period 20221231 passes the period check, so the three zero-format errors are
    // the only ones.
    addRow("031500 zeros at 9 to 11", f031500, "20221231|M1|M1|01|F001|1|3711|X|0|0.0|-0|8|",
           zeroFormat(9) + ";" + zeroFormat(10) + ";" + zeroFormat(11),
           "mto_total_saldo_fin_t=0.000;mto_sf_3=0.000;mto_sf_4=0.000;mto_adi_3=0.000;mto_adi_4=0.000;"
           "mto_ded_3=0.000;mto_ded_4=0.000;"
               + counters("8"));

    // Receipts at their columns.
    addRow("030600 receipt without series", f030600, "20231231|M1|M1|1|12345678|X|01||1|01/12/2023|1.00|1|", "51@8",
           m);
    addRow("030600 receipt without number", f030600, "20231231|M1|M1|1|12345678|X|01|F001||01/12/2023|1.00|1|", "52@9",
           m);
    // The unknown receipt type X9 yields a message after the column instead of a bare code.
    addRow("031500 receipt of an unknown type", f031500, "20221231|M1|M1|X9|F001|1|3711|X|1.00|2.00|3.00|8|",
           "666@4:Tipo de comprobante no valido",
           "mto_total_saldo_fin_t=1.000;mto_sf_3=0.000;mto_sf_4=0.000;mto_adi_3=0.000;mto_adi_4=0.000;"
           "mto_ded_3=0.000;mto_ded_4=0.000;"
               + counters("8"));

    // 031602: a share percentage from 0 to 100.
    addRow("031602 100.00 percent", f031602, "20231231|1|12345678|A1|X|01|100.00|1|", "", e1);
    addRow("031602 100.01 percent", f031602, "20231231|1|12345678|A1|X|01|100.01|1|", "33@7", e1);
    addRow("031602 below 0 percent", f031602, "20231231|1|12345678|A1|X|01|-0.01|1|", "33@7", e1);

    // 031700: zero written otherwise on any of 3 to 18; opening debit and credit not both.
    const QString trialOpening = "20221231|1011|%1|%2|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|%3|8|";
    const QString trialTail = counters("8") + ";mto_deudor_t=%1;mto_acreedor_t=%2";
    // Opening debit 100 and credit -50 are both non-zero, giving 15 at column 4. The totals are
    // 100 and |-50| = 50.
    addRow("031700 opening debit and credit", f031700, trialOpening.arg("100.00", "-50.00", "0.00"), "15@4",
           trialTail.arg("100.000", "50.000"));
    addRow("031700 zero at 18", f031700, trialOpening.arg("100.00", "0.00", "0"), zeroFormat(18),
           trialTail.arg("100.000", "0.000"));
    // The 0 at column 3 is reported, yet the debit total still reads it as zero.
    addRow("031700 zero at 3", f031700, trialOpening.arg("0", "5.00", "0.00"), zeroFormat(3),
           trialTail.arg("0.000", "5.000"));
}

void TestInventoryBooks::ownChecks()
{
    checkRow();
}

// Summary entries that depend on the state text.
void TestInventoryBooks::summaryByState_data()
{
    bookColumns();
    // State 8 drops the sixteen column entries that state 1 emits and keeps the two totals: 10 +
    // |-3| = 13 and 0 + 4 = 4.
    addRow("031700 state 8 keeps only the totals", f031700,
           "20221231|1011|10.00|0.00|-3.00|4.00|1.00|1.00|1.00|1.00|1.00|1.00|1.00|1.00|1.00|1.00|1.00|1.00|8|", "",
           counters("8") + ";mto_deudor_t=13.000;mto_acreedor_t=4.000");
    // State 01 emits the same totals with no state counter.
    addRow("031700 state 01", f031700,
           "20231231|1011|10.00|0.00|-3.00|4.00|1.00|1.00|1.00|1.00|1.00|1.00|1.00|1.00|1.00|1.00|1.00|1.00|01|", "",
           counters("") + ";mto_deudor_t=13.000;mto_acreedor_t=4.000");
    addRow("031601 state 9", f031601, "20221231|5.00|1.00|5|4|9|", "",
           "mto_capital_social_t=5.000;cnt_acc_suscritas_t=5.000;cnt_acc_pagadas_t=4.000;" + counters("9"));
    // 032300 emits nothing even when the period check fails with 16@1.
    addRow("032300 adds nothing even with errors", f032300, "20231130|01|1D0101|x|1|", "16@1", "");
    addRow("032300 adds nothing for state 8", f032300, "20221231|01|1D0101|x|8|", "", "");
    // In states 8 and 01, 032400 drops mto_rubro; only the counters remain.
    addRow("032400 state 8", f032400, "20221231|01|5D0101|10.00|8|", "", counters("8"));
    addRow("032400 state 01", f032400, "20231231|01|5D0101|10.00|01|", "", counters(""));
    addRow("032500 state 9", f032500, "20221231|01|6D0101|10.00|9|", "", counters("9"));
    // A failed period check does not stop the sum: mto_rubro and the state-1 counter are still
    // emitted.
    addRow("032500 period error still sums", f032500, "20231130|01|6D0101|10.00|1|", "16@1",
           "mto_rubro=10.000;" + counters("1"));
    // State 5 is counted nowhere, but the quantity and cost are still summed.
    addRow("030700 other state", f030700, "20231231|M1|M1|01|P|01|X|NIU|2.5|1.00|0.00|5|", "",
           "cnt_existencia=2.500;mto_costo_general_t=1.000;" + counters(""));
}

void TestInventoryBooks::summaryByState()
{
    checkRow();
}

// Builds the test runner without a GUI application object; the moc include supplies the
// meta-object code for the slots declared in this file.
QTEST_GUILESS_MAIN(TestInventoryBooks)
#include "tst_books_inventory.moc"
