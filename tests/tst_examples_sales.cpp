// The example sales-register jobs run by the engine on the example ledgers:
// the clean ledgers yield no error and the expected summary, the faulty one
// exactly the errors its records were written to show.

#include "support/enginetestutil.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The taxpayer and period are used both in the copied ledger's filing name and to fill the job's
// placeholders, so the two always agree.
const QString kRuc = QStringLiteral("20100066603");
const QString kPeriod = QStringLiteral("20240100");

// Returns an empty array when the file cannot be opened. Callers see this as a failed copy or a
// failed parse.
QByteArray readSourceFile(const QString &relativePath)
{
    QFile file(QStringLiteral(ZEL_SOURCE_DIR "/") + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Copies an example ledger into `dir` under the filing name of `book` and
// returns the example job for it, placeholders filled in.
QJsonObject exampleJob(const QTemporaryDir &dir, const QString &book, const QString &ledger, int generateDetail)
{
    // For book "140100" the ledger is written as "LE2010006660320240100140100001111.txt" inside
    // the temporary directory.
    const QString ledgerPath =
        dir.filePath(QStringLiteral("LE") + kRuc + kPeriod + book + QStringLiteral("001111.txt"));
    // When the copy fails, an empty job object is returned and nothing half-filled is handed to
    // the run.
    if (!writeFile(ledgerPath, readSourceFile(QStringLiteral("examples/ledgers/") + ledger)))
        return QJsonObject();
    QString text = QString::fromUtf8(readSourceFile(QStringLiteral("examples/jobs/") + book + QStringLiteral(".json")));
    // Placeholders are replaced in the raw JSON text before parsing, so every occurrence is
    // filled, wherever it sits in the file.
    text.replace(QLatin1String("${PATH}"), ledgerPath)
        .replace(QLatin1String("${RUC}"), kRuc)
        .replace(QLatin1String("${PERIODO}"), kPeriod)
        .replace(QLatin1String("${OUT}"), dir.path());
    QJsonObject job = QJsonDocument::fromJson(text.toUtf8()).object();
    // Set after the substitution. The tests pass 0, except fullRegisterOutputFiles, which passes
    // 1.
    job.insert(QStringLiteral("generateDetail"), generateDetail);
    return job;
}

// The summary without its ledger hash, which follows the file's bytes.
QString summaryWithoutHash(const JobStatus &status)
{
    // Drops any part that is "cod_hash=" (9 characters) followed by exactly 40 characters.
    // "cod_hash_det=" never matches the prefix, so it stays. The loop runs backwards so each
    // removeAt leaves the unvisited indexes in place.
    QStringList parts = summaryText(status).split(QLatin1Char(';'));
    for (int i = parts.size() - 1; i >= 0; --i) {
        if (parts.at(i).startsWith(QLatin1String("cod_hash=")) && parts.at(i).size() == 9 + 40)
            parts.removeAt(i);
    }
    return parts.join(QLatin1Char(';'));
}

} // namespace

class TestExamplesSales : public QObject {
    Q_OBJECT

private slots:
    void jobsAreValidJson_data();
    void jobsAreValidJson();
    void cleanFullRegister();
    void faultyFullRegister();
    void cleanSimplifiedRegister();
    void fullRegisterOutputFiles();
};

// Each row pairs a sales book code with the column count its job must declare.
void TestExamplesSales::jobsAreValidJson_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<int>("columns");
    QTest::newRow("140100") << "140100" << 34;
    QTest::newRow("140200") << "140200" << 25;
}

// Checks fewer fields than the purchase test: nextendidas, ruc and periodo are not compared here.
void TestExamplesSales::jobsAreValidJson()
{
    QFETCH(QString, book);
    QFETCH(int, columns);
    QJsonParseError error;
    const QJsonDocument doc =
        QJsonDocument::fromJson(readSourceFile(QStringLiteral("examples/jobs/") + book + QStringLiteral(".json")), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonObject job = doc.object();
    QCOMPARE(job.value(QStringLiteral("codigo")).toString(), book);
    QCOMPARE(job.value(QStringLiteral("funcion")).toString(), QStringLiteral("f") + book);
    QCOMPARE(job.value(QStringLiteral("ncolumnas")).toInt(), columns);
    QCOMPARE(job.value(QStringLiteral("columnas")).toArray().size(), columns);
    QCOMPARE(job.value(QStringLiteral("path")).toString(), QStringLiteral("${PATH}"));
    QCOMPARE(job.value(QStringLiteral("pathDovraZel")).toString(), QStringLiteral("${OUT}"));
}

// The whole summary is compared as one string, so key order and every key count. With
// generateDetail 0, the three detail keys at the end are present but empty.
void TestExamplesSales::cleanFullRegister()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const EngineRun run = runJob(exampleJob(dir, QStringLiteral("140100"), QStringLiteral("140100-small.txt"), 0));
    // When the job is not prepared, the run's code is printed as the failure message.
    QVERIFY2(run.prepared, qPrintable(run.code));
    QVERIFY(run.found);
    QCOMPARE(errorsText(run.status), QString());
    QCOMPARE(run.status.nregistros, qint64(16));
    QCOMPARE(run.status.avance, 100);
    QCOMPARE(summaryWithoutHash(run.status),
             QStringLiteral("cnt_error1=1.000;cnt_ind_cancel=1.000;mto_exp_t1=8500.000;mto_BI_og_t1=7555.930;"
                            "mto_desc_bi=20.000;mto_desc_igv=3.600;mto_IGV_t1=1360.070;mto_exo_t1=0.000;"
                            "mto_inaf_t1=0.000;mto_ISC_t1=0.000;mto_BI_ivap_t1=1000.000;mto_IVAP_t1=40.000;"
                            "mto_otros_t1=0.000;mto_total_t1=18456.000;cnt_reg_e0=0;cnt_reg_e1=13;cnt_reg_e2=1;"
                            "cnt_reg_e8=1;cnt_reg_e9=1;Total base imponible gravada=7755.930;"
                            "Total IGV y/o IPM=1396.070;Importe total del comprobante=18692.000;"
                            "cod_hash_det=;cnt_reg_det=;cnt_tam_det="));
}

// Twelve entries: three each for records 3 and 4 (consecutive columns), one each for records 2 and
// 5 to 9. nerrores counts entries.
void TestExamplesSales::faultyFullRegister()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const EngineRun run = runJob(exampleJob(dir, QStringLiteral("140100"), QStringLiteral("140100-faulty.txt"), 0));
    QVERIFY2(run.prepared, qPrintable(run.code));
    QCOMPARE(errorsText(run.status), QStringLiteral("029@2:3;"
                                                    "025@3:10;025@3:11;025@3:12;"
                                                    "025@4:28;025@4:29;025@4:30;"
                                                    "005@5:9;"
                                                    "025@6:25;"
                                                    "019@7:4;"
                                                    "016@8:1;"
                                                    "005@9:32"));
    QCOMPARE(run.status.nerrores, qint64(12));
}

// This test does not check the progress value, only errors, the record count and the summary.
void TestExamplesSales::cleanSimplifiedRegister()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const EngineRun run = runJob(exampleJob(dir, QStringLiteral("140200"), QStringLiteral("140200-small.txt"), 0));
    QVERIFY2(run.prepared, qPrintable(run.code));
    QCOMPARE(errorsText(run.status), QString());
    QCOMPARE(run.status.nregistros, qint64(7));
    QCOMPARE(summaryWithoutHash(run.status),
             QStringLiteral("cnt_error1=0.000;cnt_ind_cancel=1.000;mto_bi_og=985.090;mto_igv=177.310;"
                            "mto_otros=25.000;mto_imp=1187.400;cnt_reg_e0=0;cnt_reg_e1=6;cnt_reg_e2=0;"
                            "cnt_reg_e8=1;cnt_reg_e9=0;Total base imponible gravada=1125.090;"
                            "Total IGV y/o IPM=202.510;Importe total del comprobante=1352.600"));
}

// With the detail turned on, the summary file is read back from disk. Its state counts, taken in
// file order, must equal those in cleanFullRegister's summary string.
void TestExamplesSales::fullRegisterOutputFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const EngineRun run = runJob(exampleJob(dir, QStringLiteral("140100"), QStringLiteral("140100-small.txt"), 1));
    QVERIFY2(run.prepared, qPrintable(run.code));
    QCOMPARE(errorsText(run.status), QString());
    QVERIFY(!run.status.archivoResumen.isEmpty());
    // directorio and archivoResumen are joined with no separator, so directorio must already end
    // with one.
    QFile summary(run.status.directorio + run.status.archivoResumen);
    QVERIFY2(summary.open(QIODevice::ReadOnly), qPrintable(summary.fileName()));
    // A missing or unparsable file gives an empty array. The collected states are then empty and
    // the final comparison fails.
    const QJsonArray resumen = QJsonDocument::fromJson(summary.readAll()).object().value(QStringLiteral("resumen")).toArray();
    QString states;
    for (const QJsonValue &entry : resumen) {
        const QString atrib = entry.toObject().value(QStringLiteral("atrib")).toString();
        // "valor" is read as a string. A number stored there would read as empty and fail the
        // comparison.
        if (atrib.startsWith(QLatin1String("cnt_reg_e")))
            states += atrib + QLatin1Char('=') + entry.toObject().value(QStringLiteral("valor")).toString() + QLatin1Char(';');
    }
    QCOMPARE(states, QStringLiteral("cnt_reg_e0=0;cnt_reg_e1=13;cnt_reg_e2=1;cnt_reg_e8=1;cnt_reg_e9=1;"));
}

// Creates a QCoreApplication before running the slots.
QTEST_GUILESS_MAIN(TestExamplesSales)
#include "tst_examples_sales.moc"
