// The example jobs of examples/jobs/ run by the real engine on the example
// ledgers of examples/ledgers/: every job description leaves to the host what
// the host fills in, every clean ledger yields no error and its summary, and
// the faulty ledgers, and clean ones with one field changed, yield exactly
// the errors they were written to show, at the record and the book's column.

#include "support/engineharness.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// The period given to most runs. The balance sheet row and the occasion test use dated periods
// instead.
const QString kMonthly = QStringLiteral("20240100");

// The summary text without its ledger hash, which follows the file's bytes.
QString summaryWithoutHash(const JobStatus &status)
{
    // The summary is split on ';' into "atrib=valor" entries. Entries are removed from the end so
    // `removeAt` does not skip the one after a removed entry.
    QStringList parts = summaryText(status).split(QLatin1Char(';'));
    for (int i = parts.size() - 1; i >= 0; --i) {
        // The length 9 + 40 is "cod_hash=" followed by 40 characters. An empty "cod_hash=" entry
        // stays, and "cod_hash_det=" never matches, since its prefix differs at the ninth
        // character.
        if (parts.at(i).startsWith(QLatin1String("cod_hash=")) && parts.at(i).size() == 9 + 40)
            parts.removeAt(i);
    }
    return parts.join(QLatin1Char(';'));
}

// The "atrib=valor" pairs of `pairs` as the run's summary has them (its
// first entry of each label), for one comparison with the expected pairs.
QStringList summaryPairs(const JobStatus &status, const QStringList &pairs)
{
    // Rebuilds each expected pair with the value the run actually produced, so one comparison
    // shows every mismatch at once. An empty `pairs` gives an empty list, which passes.
    QStringList actual;
    for (const QString &pair : pairs) {
        // Takes the text before the first '='. For "Importe total de las adquisiciones=12642.000"
        // that is the whole label with its spaces.
        const QString atrib = pair.section(QLatin1Char('='), 0, 0);
        actual.append(atrib + QLatin1Char('=') + summaryValue(status, atrib));
    }
    return actual;
}

} // namespace

class TestExamples : public QObject {
    Q_OBJECT

private slots:
    void jobDescriptions_data();
    void jobDescriptions();
    void cleanLedgers_data();
    void cleanLedgers();
    void faultyLedgers_data();
    void faultyLedgers();
    void oneFieldChanged_data();
    void oneFieldChanged();
    void occasionFromLedgerFileName_data();
    void occasionFromLedgerFileName();
    void salesOutputFiles();
};

void TestExamples::jobDescriptions_data()
{
    QTest::addColumn<QString>("book");
    // `columns` must match both "ncolumnas" and the length of the "columnas" array. `extended`
    // must match "nextendidas", which can differ, as 5 and 25 for 030100.
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("extended");
    QTest::newRow("030100") << "030100" << 5 << 25;
    QTest::newRow("080100") << "080100" << 41 << 41;
    QTest::newRow("080200") << "080200" << 36 << 36;
    QTest::newRow("080300") << "080300" << 31 << 31;
    QTest::newRow("140100") << "140100" << 34 << 34;
    QTest::newRow("140200") << "140200" << 25 << 25;
}

void TestExamples::jobDescriptions()
{
    QFETCH(QString, book);
    QFETCH(int, columns);
    QFETCH(int, extended);

    // The job descriptions are read from the source tree, not from an install.
    QFile file(QStringLiteral(ZEL_SOURCE_DIR "/examples/jobs/") + book + QStringLiteral(".json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QJsonParseError error;
    // For unparsable input `object()` is empty. The parse error is checked on the next line, so
    // the failure names the cause.
    const QJsonObject job = QJsonDocument::fromJson(file.readAll(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(job.value(QStringLiteral("codigo")).toString(), book);
    QCOMPARE(job.value(QStringLiteral("funcion")).toString(), QStringLiteral("f") + book);
    QCOMPARE(job.value(QStringLiteral("ncolumnas")).toInt(), columns);
    QCOMPARE(job.value(QStringLiteral("nextendidas")).toInt(), extended);
    QCOMPARE(job.value(QStringLiteral("columnas")).toArray().size(), columns);
    // The placeholders must stay literal so the host can substitute the path, the RUC, the period
    // and the output directory.
    QCOMPARE(job.value(QStringLiteral("path")).toString(), QStringLiteral("${PATH}"));
    QCOMPARE(job.value(QStringLiteral("ruc")).toString(), QStringLiteral("${RUC}"));
    QCOMPARE(job.value(QStringLiteral("periodo")).toString(), QStringLiteral("${PERIODO}"));
    QCOMPARE(job.value(QStringLiteral("pathDovraZel")).toString(), QStringLiteral("${OUT}"));
}

void TestExamples::cleanLedgers_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("periodo");
    QTest::addColumn<QString>("occasion");
    QTest::addColumn<qint64>("records");
    QTest::addColumn<qint64>("state7");
    // "atrib=valor" pairs that the summary must hold.
    QTest::addColumn<QStringList>("summary");
    // The whole summary without the ledger hash; empty when only the pairs are checked.
    QTest::addColumn<QString>("wholeSummary");

    // Each row gives the period, the occasion used in the filing name, the expected record count,
    // the count of state 7 records, pairs that must appear in the summary, and the whole summary
    // for the sales books.
    QTest::newRow("030100 balance sheet")
        << "030100" << "20231231" << "01" << qint64(11) << qint64(0)
        << QStringList{"mto_activo_t=250000.000", "mto_activo_t1=250000.000", "mto_pasivo_t=90000.000",
                       "mto_patrimonio_t=160000.000", "mto_total_t=1000000.000", "cnt_reg_e1=11"}
        << QString();
    QTest::newRow("050100 journal") << "050100" << kMonthly << "00" << qint64(6) << qint64(0)
                                    << QStringList{"cnt_reg_e1=5", "cnt_reg_e8=1", "cnt_reg_e9=0"} << QString();
    // Amount keys sum the signed amounts (a credit note subtracts); the column
    // accumulators sum absolute values under the column's description.
    QTest::newRow("080100 purchases")
        << "080100" << kMonthly << "00" << qint64(14) << qint64(1)
        << QStringList{"cnt_error1=1.000", "cnt_error2=0.000", "cnt_ind_cancel=2.000",
                       "mto_BI_ag_oge_t1=10262.710", "mto_IGV_ag_oge_t1=1847.290", "mto_ang_t1=60.000",
                       "mto_CDP_t1=12170.000", "cnt_reg_e0=1", "cnt_reg_e1=10", "cnt_reg_e6=1", "cnt_reg_e7=1",
                       "cnt_reg_e9=1", "Importe total de las adquisiciones=12642.000"}
        << QString();
    // Only state "0" records add the amounts of the non-domiciled register.
    QTest::newRow("080200 non-domiciled purchases")
        << "080200" << kMonthly << "00" << qint64(4) << qint64(0)
        << QStringList{"cnt_reg_e0=3", "cnt_reg_e9=1", "mto_adq=6000.000", "mto_imp_ret=1800.000",
                       "Impuesto retenido=2100.000"}
        << QString();
    QTest::newRow("080300 simplified purchases")
        << "080300" << kMonthly << "00" << qint64(6) << qint64(0)
        << QStringList{"cnt_error1=1.000", "cnt_ind_cancel=1.000", "mto_bi_adq=2096.610", "mto_igv=377.390",
                       "mto_otros=35.000", "mto_imp=2509.000", "cnt_reg_e0=1", "cnt_reg_e1=4", "cnt_reg_e7=0",
                       "cnt_reg_e9=1"}
        << QString();
    QTest::newRow("130100 stock")
        << "130100" << kMonthly << "00" << qint64(4) << qint64(0)
        << QStringList{"cnt_entradas_t=170.000", "mto_entradas_t=2010.000", "cnt_salidas_t=30.000",
                       "mto_salidas_t=300.000", "mto_inv_t=4210.000", "cnt_reg_e1=4", "cnt_reg_e8=0"}
        << QString();
    // Without detail output the three `det` entries at the end of the whole summary are empty.
    QTest::newRow("140100 sales")
        << "140100" << kMonthly << "00" << qint64(16) << qint64(0) << QStringList()
        << "cnt_error1=1.000;cnt_ind_cancel=1.000;mto_exp_t1=8500.000;mto_BI_og_t1=7555.930;"
           "mto_desc_bi=20.000;mto_desc_igv=3.600;mto_IGV_t1=1360.070;mto_exo_t1=0.000;"
           "mto_inaf_t1=0.000;mto_ISC_t1=0.000;mto_BI_ivap_t1=1000.000;mto_IVAP_t1=40.000;"
           "mto_otros_t1=0.000;mto_total_t1=18456.000;cnt_reg_e0=0;cnt_reg_e1=13;cnt_reg_e2=1;"
           "cnt_reg_e8=1;cnt_reg_e9=1;Total base imponible gravada=7755.930;"
           "Total IGV y/o IPM=1396.070;Importe total del comprobante=18692.000;"
           "cod_hash_det=;cnt_reg_det=;cnt_tam_det=";
    QTest::newRow("140200 simplified sales")
        << "140200" << kMonthly << "00" << qint64(7) << qint64(0) << QStringList()
        << "cnt_error1=0.000;cnt_ind_cancel=1.000;mto_bi_og=985.090;mto_igv=177.310;"
           "mto_otros=25.000;mto_imp=1187.400;cnt_reg_e0=0;cnt_reg_e1=6;cnt_reg_e2=0;"
           "cnt_reg_e8=1;cnt_reg_e9=0;Total base imponible gravada=1125.090;"
           "Total IGV y/o IPM=202.510;Importe total del comprobante=1352.600";
}

void TestExamples::cleanLedgers()
{
    QFETCH(QString, book);
    QFETCH(QString, periodo);
    QFETCH(QString, occasion);
    QFETCH(qint64, records);
    QFETCH(qint64, state7);
    QFETCH(QStringList, summary);
    QFETCH(QString, wholeSummary);

    // The clean ledger of each book is "<book>-small.txt". An empty result means the file was not
    // found or is empty.
    const QByteArray ledger = exampleLedger(book + QStringLiteral("-small.txt"));
    QVERIFY(!ledger.isEmpty());
    // A filing name built from the book, the period and the occasion is passed along with the
    // ledger. The last field, an empty object, asks for no output files.
    const EngineRun run = runExample({book, ledger, periodo, filingName(book, periodo, occasion), {}});
    QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
    // An empty error text means the engine reported no finding.
    QCOMPARE(errorsText(run.status), QString());
    QCOMPARE(run.status.nregistros, records);
    // Progress must reach 100 once the run is done.
    QCOMPARE(run.status.avance, 100);
    QCOMPARE(run.status.nestado7, state7);
    QCOMPARE(summaryPairs(run.status, summary), summary);
    // The whole summary is compared only for the rows that give one. The others rely on the pairs
    // alone.
    if (!wholeSummary.isEmpty())
        QCOMPARE(summaryWithoutHash(run.status), wholeSummary);
}

void TestExamples::faultyLedgers_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<qint64>("records");
    // Findings are written as "code@record:column", with an optional ":message", and separated by
    // ';'. "025@3:28;004@3:28" is two findings on the same field of record 3.
    QTest::addColumn<QString>("errors");

    // One fault per record from record 2 on; record 9 repeats the key of record 1.
    QTest::newRow("080100 purchases") << "080100" << qint64(11)
                                      << "025@2:5;"
                                         "025@3:28;004@3:28;"
                                         "028@4:15;"
                                         "016@5:1;"
                                         "005@6:10;"
                                         "005@7:37;"
                                         "014@8:41;"
                                         "008@9:0;"
                                         "666@10:8:El año de emisión de la DUA debe ser mayor a 1981;"
                                         "058@11:11";
    // Record 1 is clean. Records 3 and 4 each give three findings on neighbouring columns.
    QTest::newRow("140100 sales") << "140100" << qint64(9)
                                  << "029@2:3;"
                                     "025@3:10;025@3:11;025@3:12;"
                                     "025@4:28;025@4:29;025@4:30;"
                                     "005@5:9;"
                                     "025@6:25;"
                                     "019@7:4;"
                                     "016@8:1;"
                                     "005@9:32";
}

void TestExamples::faultyLedgers()
{
    QFETCH(QString, book);
    QFETCH(qint64, records);
    QFETCH(QString, errors);

    // Faulty ledgers run without a filing name.
    const QByteArray ledger = exampleLedger(book + QStringLiteral("-faulty.txt"));
    QVERIFY(!ledger.isEmpty());
    const EngineRun run = runExample({book, ledger, kMonthly, QString(), {}});
    QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
    QCOMPARE(errorsText(run.status), errors);
    // The count of findings is the count of ';' plus one. The 080100 row has 10 separators, so it
    // has 11 findings across records 2 to 11.
    QCOMPARE(run.status.nerrores, qint64(errors.count(QLatin1Char(';')) + 1));
    QCOMPARE(run.status.nregistros, records);
}

// One field of a clean example changed at a time: the engine reports the
// book's findings with the record number and the book's column.
void TestExamples::oneFieldChanged_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");
    // `line` is the 1-based record and `column` the field changed to `value`. `errors` lists the
    // findings expected for the changed ledger.
    QTest::addColumn<QString>("errors");

    // The message that follows code 666 in the signed-zero row.
    const QString zero = QStringLiteral("Si consigna cero debe ser 0.00");
    // The finding can name a column other than the one changed: "5.00" written in column 18 is
    // reported at column 19.
    QTest::newRow("050100 pair both set") << "050100" << 2 << 18 << "5.00" << "015@2:19";
    QTest::newRow("050100 signed zero passes the pattern, not the book")
        << "050100" << 2 << 18 << "-0.00" << "666@2:18:" + zero;
    QTest::newRow("050100 date after the period") << "050100" << 3 << 15 << "01/02/2024" << "019@3:15";
    QTest::newRow("050100 reference of an unknown book")
        << "050100" << 4 << 20 << "050100&20240100&CUO0002&M1" << "009@4:20";
    QTest::newRow("050100 state 8 in the job's month") << "050100" << 6 << 1 << "20240100" << "017@6:1";
    QTest::newRow("050100 receipt type 01 with a letter series") << "050100" << 1 << 11 << "X001" << "005@1:11";

    QTest::newRow("130100 catalogue 1") << "130100" << 1 << 5 << "1" << "005@1:5";
    QTest::newRow("130100 purchase without receipt type") << "130100" << 2 << 10 << "00" << "025@2:10";
    QTest::newRow("130100 purchase with a negative number") << "130100" << 2 << 12 << "-2001" << "036@2:12";
    QTest::newRow("130100 date after the period") << "130100" << 3 << 9 << "01/02/2024" << "019@3:9";
    // An empty value clears the field.
    QTest::newRow("130100 exit without unit cost") << "130100" << 3 << 21 << "" << "025@3:21";
    QTest::newRow("130100 period of another month") << "130100" << 4 << 1 << "20240200" << "016@4:1";
}

void TestExamples::oneFieldChanged()
{
    QFETCH(QString, book);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, value);
    QFETCH(QString, errors);

    // Replaces one field of the clean ledger. An empty result fails the run before the engine is
    // called.
    const QByteArray ledger = withField(exampleLedger(book + QStringLiteral("-small.txt")), line, column, value.toUtf8());
    QVERIFY(!ledger.isEmpty());
    const EngineRun run = runExample({book, ledger, kMonthly, QString(), {}});
    QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
    QCOMPARE(errorsText(run.status), errors);
}

// The engine hands the ledger path to the book, which reads the occasion from
// the file name: the same records closed on the 30th of November are wrong
// under occasion 01 and right under occasion 03.
void TestExamples::occasionFromLedgerFileName_data()
{
    QTest::addColumn<QString>("occasion");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<QStringList>("summary");
    QTest::newRow("01 closes on a 31st") << "01" << "027@1:1;027@2:1" << QStringList();
    QTest::newRow("03 closes at the month's end")
        << "03" << "" << QStringList{"mto_activo_t=100.000", "mto_pasivo_t1=100.000"};
}

void TestExamples::occasionFromLedgerFileName()
{
    QFETCH(QString, occasion);
    QFETCH(QString, errors);
    QFETCH(QStringList, summary);

    const QString periodo = QStringLiteral("20231130");
    const QString book = QStringLiteral("030100");
    // Two records written inline, both dated the 30th of November. Only the occasion in the filing
    // name differs between the rows.
    const EngineRun run = runExample({book, "20231130|01|1D020T|100.00|1|\n20231130|01|1D040T|100.00|1|\n", periodo,
                                      filingName(book, periodo, occasion), {}});
    QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
    QCOMPARE(errorsText(run.status), errors);
    // The 01 row gives no pairs, so only its two column-1 findings are checked.
    QCOMPARE(summaryPairs(run.status, summary), summary);
}

// With its output files asked for, the sales register's summary file holds
// the state counters in their order, without decimals.
void TestExamples::salesOutputFiles()
{
    const QString book = QStringLiteral("140100");
    // "generateDetail" set to 1 asks the engine to write its output files.
    const EngineRun run = runExample({book, exampleLedger(QStringLiteral("140100-small.txt")), kMonthly, QString(),
                                      QJsonObject{{QStringLiteral("generateDetail"), 1}}});
    QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
    QCOMPARE(errorsText(run.status), QString());
    QVERIFY(!run.status.archivoResumen.isEmpty());
    // The directory and the file name are joined without a separator, so `directorio` must end
    // with one for this path to open.
    QFile summary(run.status.directorio + run.status.archivoResumen);
    QVERIFY2(summary.open(QIODevice::ReadOnly), qPrintable(summary.fileName()));
    // An unreadable or unparsable file gives an empty array. The collected states are then empty
    // and the comparison below fails.
    const QJsonArray resumen = QJsonDocument::fromJson(summary.readAll()).object().value(QStringLiteral("resumen")).toArray();
    QString states;
    for (const QJsonValue &entry : resumen) {
        const QString atrib = entry.toObject().value(QStringLiteral("atrib")).toString();
        // Only the state counters are kept, in the order the file lists them.
        if (atrib.startsWith(QLatin1String("cnt_reg_e")))
            states += atrib + QLatin1Char('=') + entry.toObject().value(QStringLiteral("valor")).toString() + QLatin1Char(';');
    }
    // Unlike the summary text, where counters read like "1.000", the file's values carry no
    // decimals.
    QCOMPARE(states, QStringLiteral("cnt_reg_e0=0;cnt_reg_e1=13;cnt_reg_e2=1;cnt_reg_e8=1;cnt_reg_e9=1;"));
}

QTEST_GUILESS_MAIN(TestExamples)
#include "tst_examples.moc"
