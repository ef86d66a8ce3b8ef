// The example purchase-register jobs run by the real engine on the example
// ledgers: every clean ledger yields no error and its summary, the faulty one
// exactly the errors its records were written to show.

#include "support/examplejob.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

const QString kPeriod = QStringLiteral("20240100");

// Reads a job description from the source tree's examples/jobs directory. A file that cannot be
// opened gives an empty array, which the parse and field checks in jobDescriptions then reject.
QByteArray exampleJobText(const QString &book)
{
    QFile file(QStringLiteral(ZEL_SOURCE_DIR "/examples/jobs/") + book + QStringLiteral(".json"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The filing name of a ledger of taxpayer 20100066603 for January 2024.
QString filingName(const QString &book)
{
    // For book "080100" this gives "LE2010006660320240100080100001111.txt", so the period in the
    // name always matches kPeriod.
    return QStringLiteral("LE20100066603") + kPeriod + book + QStringLiteral("001111.txt");
}

} // namespace

class TestExamplesPurchases : public QObject {
    Q_OBJECT

private slots:
    void jobDescriptions_data();
    void jobDescriptions();
    void cleanLedgers_data();
    void cleanLedgers();
    void faultyFullRegister();
};

// Each row pairs a book code with the number of columns its job description must declare.
void TestExamplesPurchases::jobDescriptions_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<int>("columns");
    QTest::newRow("080100") << QStringLiteral("080100") << 41;
    QTest::newRow("080200") << QStringLiteral("080200") << 36;
    QTest::newRow("080300") << QStringLiteral("080300") << 31;
}

// Checks the shipped job file as a template. The path, taxpayer, period and output fields must
// still hold their ${...} placeholders, and the same column count must appear in ncolumnas, in
// nextendidas and as the length of the columnas array.
void TestExamplesPurchases::jobDescriptions()
{
    QFETCH(QString, book);
    QFETCH(int, columns);

    QJsonParseError error;
    // A failed parse gives an empty object. The error comparison comes first, so a broken file is
    // reported as a parse error and not as a wrong field.
    const QJsonObject job = QJsonDocument::fromJson(exampleJobText(book), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(job.value(QStringLiteral("codigo")).toString(), book);
    // The function name is the book code with "f" in front, for example "f080100".
    QCOMPARE(job.value(QStringLiteral("funcion")).toString(), QStringLiteral("f") + book);
    QCOMPARE(job.value(QStringLiteral("ncolumnas")).toInt(), columns);
    QCOMPARE(job.value(QStringLiteral("nextendidas")).toInt(), columns);
    QCOMPARE(job.value(QStringLiteral("columnas")).toArray().size(), columns);
    QCOMPARE(job.value(QStringLiteral("path")).toString(), QStringLiteral("${PATH}"));
    QCOMPARE(job.value(QStringLiteral("ruc")).toString(), QStringLiteral("${RUC}"));
    QCOMPARE(job.value(QStringLiteral("periodo")).toString(), QStringLiteral("${PERIODO}"));
    QCOMPARE(job.value(QStringLiteral("pathDovraZel")).toString(), QStringLiteral("${OUT}"));
}

// Each row gives the book, the expected record count, the summary pairs to look up, and the
// expected count of state-7 records, which is compared with nestado7.
void TestExamplesPurchases::cleanLedgers_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<qint64>("records");
    // "atrib=valor" pairs that the summary must hold.
    QTest::addColumn<QStringList>("summary");
    QTest::addColumn<qint64>("state7");

    // Amount keys sum the signed amounts (a credit note subtracts); the column
    // accumulators sum absolute values under the column's description.
    QTest::newRow("080100") << QStringLiteral("080100") << qint64(14)
                            << QStringList{QStringLiteral("cnt_error1=1.000"),
                                           QStringLiteral("cnt_error2=0.000"),
                                           QStringLiteral("cnt_ind_cancel=2.000"),
                                           QStringLiteral("mto_BI_ag_oge_t1=10262.710"),
                                           QStringLiteral("mto_IGV_ag_oge_t1=1847.290"),
                                           QStringLiteral("mto_ang_t1=60.000"),
                                           QStringLiteral("mto_CDP_t1=12170.000"),
                                           QStringLiteral("cnt_reg_e0=1"),
                                           QStringLiteral("cnt_reg_e1=10"),
                                           QStringLiteral("cnt_reg_e6=1"),
                                           QStringLiteral("cnt_reg_e7=1"),
                                           QStringLiteral("cnt_reg_e9=1"),
                                           QStringLiteral("Importe total de las adquisiciones=12642.000")}
                            << qint64(1);
    // Only state "0" records add the amounts of the non-domiciled register.
    QTest::newRow("080200") << QStringLiteral("080200") << qint64(4)
                            << QStringList{QStringLiteral("cnt_reg_e0=3"), QStringLiteral("cnt_reg_e9=1"),
                                           QStringLiteral("mto_adq=6000.000"), QStringLiteral("mto_imp_ret=1800.000"),
                                           QStringLiteral("Impuesto retenido=2100.000")}
                            << qint64(0);
    // Only the listed pairs are checked, so extra keys in the summary do not fail the row. This
    // row lists no key named after a column description.
    QTest::newRow("080300") << QStringLiteral("080300") << qint64(6)
                            << QStringList{QStringLiteral("cnt_error1=1.000"), QStringLiteral("cnt_ind_cancel=1.000"),
                                           QStringLiteral("mto_bi_adq=2096.610"), QStringLiteral("mto_igv=377.390"),
                                           QStringLiteral("mto_otros=35.000"), QStringLiteral("mto_imp=2509.000"),
                                           QStringLiteral("cnt_reg_e0=1"), QStringLiteral("cnt_reg_e1=4"),
                                           QStringLiteral("cnt_reg_e7=0"), QStringLiteral("cnt_reg_e9=1")}
                            << qint64(0);
}

// Runs the book's job on its small ledger. The run must then be clean and finished: no errors, the
// expected record count, progress at 100, and the expected state-7 count.
void TestExamplesPurchases::cleanLedgers()
{
    QFETCH(QString, book);
    QFETCH(qint64, records);
    QFETCH(QStringList, summary);
    QFETCH(qint64, state7);

    // An empty ledger is treated as a setup failure, so the engine never runs on no data.
    const QByteArray ledger = exampleLedger(book + QStringLiteral("-small.txt"));
    QVERIFY(!ledger.isEmpty());
    JobStatus status;
    QString failure;
    // When the job cannot be run, the failure text from runExampleJob becomes the test's message.
    QVERIFY2(runExampleJob(book, filingName(book), ledger, kPeriod, &status, &failure), qPrintable(failure));
    // The errors are compared as text against an empty string, so any unexpected error is printed
    // in full.
    QCOMPARE(jobErrorsText(status), QString());
    QCOMPARE(status.nregistros, records);
    QCOMPARE(status.avance, 100);
    QCOMPARE(status.nestado7, state7);
    // Each pair is split at its first '=' and rebuilt from the engine's value for that key. A
    // mismatch then shows both whole pairs; for example, "mto_ang_t1=60.000" looks up
    // "mto_ang_t1".
    for (const QString &pair : summary) {
        const QString atrib = pair.section(QLatin1Char('='), 0, 0);
        QCOMPARE(atrib + QLatin1Char('=') + jobSummaryValue(status, atrib), pair);
    }
}

// Each entry reads code@record:column, with an optional trailing message. Record 3 carries two
// codes at column 28, and record 1 has none.
void TestExamplesPurchases::faultyFullRegister()
{
    const QByteArray ledger = exampleLedger(QStringLiteral("080100-faulty.txt"));
    QVERIFY(!ledger.isEmpty());
    JobStatus status;
    QString failure;
    QVERIFY2(runExampleJob(QStringLiteral("080100"), filingName(QStringLiteral("080100")), ledger, kPeriod, &status,
                           &failure),
             qPrintable(failure));
    // One fault per record from record 2 on; record 9 repeats the key of record 1.
    QCOMPARE(jobErrorsText(status),
             QStringLiteral("025@2:5;"
                            "025@3:28;004@3:28;"
                            "028@4:15;"
                            "016@5:1;"
                            "005@6:10;"
                            "005@7:37;"
                            "014@8:41;"
                            "008@9:0;"
                            "666@10:8:El año de emisión de la DUA debe ser mayor a 1981;"
                            "058@11:11"));
    // Eleven entries in all: one each for records 2 and 4 to 11, and two for record 3. The error
    // count matches the entry count, not the number of faulty records.
    QCOMPARE(status.nerrores, qint64(11));
    QCOMPARE(status.nregistros, qint64(11));
}

// Runs the slots without creating any application object.
QTEST_APPLESS_MAIN(TestExamplesPurchases)
#include "tst_examples_purchases.moc"
