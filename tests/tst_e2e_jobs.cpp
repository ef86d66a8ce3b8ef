// Validation jobs end to end: the real executable on port 1984, driven over
// TCP from "130" to "160", compared with the same jobs run in process.
#include "support/engineharness.h"
#include "support/servicetestutil.h"

#include <QJsonDocument>
#include <QtTest>

using namespace zeltest;

namespace {

// Builds the request text: the code, then "|value" only when a value is given, then the "|#CQ#"
// terminator. For example, command("140", "5") gives "140|5|#CQ#", while command("170") gives
// "170|#CQ#".
QByteArray command(const QString &code, const QString &value = QString())
{
    QByteArray text = code.toUtf8();
    // Tests isNull rather than isEmpty, so an empty but non-null value still adds its "|"
    // separator and the request keeps an empty second field.
    if (!value.isNull())
        text += '|' + value.toUtf8();
    return text + "|#CQ#";
}

QString ask(const QString &code, const QString &value = QString())
{
    // Sends one request to the service port and takes the raw reply bytes as Latin-1 text.
    return QString::fromLatin1(request(kServicePort, command(code, value)));
}

} // namespace

// Every slot talks to the one executable started in initTestCase. QtTest runs the slots in the
// order they are declared, so shutdownWhileJobsRun, which stops the service, comes last and the
// other tests find it running.
class TestEndToEndJobs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void smallLedgerFromSubmitToRelease();
    void progressWhileRunningThenCancel();
    void releaseOfARunningJob();
    void rejectedJobs_data();
    void rejectedJobs();
    void severalJobsAtOnce();
    void exampleBooks_data();
    void exampleBooks();
    void shutdownWhileJobsRun();

private:
    // Submits a job and returns its key (empty when the reply is not "00|130|key").
    QString submit(const QString &jobText);
    // Polls "140" until "avance" is 100; false on "98" or after the limit.
    bool waitFinished(const QString &key, int timeoutMs = 120000);
    // Returns the report after "00|150|". For any other reply it returns the reply wrapped in
    // angle brackets, so a comparison with a JSON report fails and shows what the service
    // answered.
    QString resultJson(const QString &key);
    // Writes a ledger of the given number of records under m_dir and returns its path.
    QString bigLedger(int records);
    // Lists the *.idx key files in the service's temporary directory.
    QStringList keyFiles() const;

    QTemporaryDir m_dir;
    // Passed to the executable as TMPDIR, so keyFiles() sees exactly the key files the service
    // creates and removes.
    QTemporaryDir m_tmp; // the service's temporary directory
    ServiceProcess m_service;
    // Numbers generated files; bigLedger and exampleBooks share it, so their paths never collide.
    int m_files = 0;
};

void TestEndToEndJobs::initTestCase()
{
    // Waits up to 30 s for the port to be free, so startListening is not beaten by a process that
    // still holds it.
    QVERIFY(waitForPortFree(kServicePort, 30000));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), m_tmp.path());
    QVERIFY(m_service.startListening({QStringLiteral("--headless")}, env));
}

void TestEndToEndJobs::cleanupTestCase()
{
    if (m_service.isRunning()) {
        // Only sends "170" when an earlier test has not already stopped the service.
        ask(QStringLiteral("170"));
        m_service.waitForExit();
    }
}

QString TestEndToEndJobs::submit(const QString &jobText)
{
    const QString reply = ask(QStringLiteral("130"), jobText);
    if (!reply.startsWith(QLatin1String("00|130|")))
        return QString();
    // Seven characters is the length of "00|130|", so what remains is the key alone.
    return reply.mid(7);
}

bool TestEndToEndJobs::waitFinished(const QString &key, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        const QString reply = ask(QStringLiteral("140"), key);
        // Any reply other than "00|140|", such as "98|140" once the key is gone, ends the wait at
        // once as a failure.
        if (!reply.startsWith(QLatin1String("00|140|")))
            return false;
        // A report without "avance", or one that is not valid JSON, reads as 0, so polling simply
        // goes on.
        if (QJsonDocument::fromJson(reply.mid(7).toUtf8()).object().value(QStringLiteral("avance")).toInt() == 100)
            return true;
        // Polls every 20 ms until the limit, 120 s by default.
        QThread::msleep(20);
    }
    return false;
}

QString TestEndToEndJobs::resultJson(const QString &key)
{
    const QString reply = ask(QStringLiteral("150"), key);
    return reply.startsWith(QLatin1String("00|150|")) ? reply.mid(7) : QStringLiteral("<") + reply + QLatin1Char('>');
}

QString TestEndToEndJobs::bigLedger(int records)
{
    const QString path = m_dir.filePath(QStringLiteral("big-ledger-%1.txt").arg(++m_files, 4, 10, QLatin1Char('0')));
    // Record i is written as "K<i / 100000>|<i % 100000>|12.50|". For example, i = 123456 gives
    // "K1|23456|12.50|".
    QByteArray content;
    // Appended piece by piece: the array then grows geometrically (a "+="
    // of a concatenation grows it to the exact size every time).
    for (int i = 0; i < records; ++i)
        content.append('K').append(QByteArray::number(i / 100000)).append('|').append(QByteArray::number(i % 100000)).append("|12.50|\n");
    writeFile(path, content);
    return path;
}

QStringList TestEndToEndJobs::keyFiles() const
{
    return QDir(m_tmp.path()).entryList({QStringLiteral("*.idx")}, QDir::Files);
}

void TestEndToEndJobs::smallLedgerFromSubmitToRelease()
{
    const QString ledger = m_dir.filePath(QStringLiteral("small.txt"));
    // Three records, so the exact report below can be written by hand.
    QVERIFY(writeFile(ledger, "A1|1|10.00|\nA1|1|5.00|\na|2|1.00|\n"));
    const QString key = submit(encodeJob(basicJob(ledger, threeColumns())));
    QVERIFY(!key.isEmpty());
    QVERIFY(waitFinished(key));
    const QString expected = QStringLiteral(
        "{\n"
        "    \"control\": {\n"
        "        \"archivoAgregado\": \"\",\n"
        "        \"archivoDetalle\": \"\",\n"
        "        \"archivoResumen\": \"\",\n"
        "        \"avance\": 100,\n"
        "        \"directorio\": \"\",\n"
        "        \"nerrores\": 3,\n"
        "        \"nestado7\": 0,\n"
        "        \"nregistros\": 3\n"
        "    },\n"
        "    \"errores\": [\n"
        "        {\n"
        "            \"cod\": \"008\",\n"
        "            \"col\": 0,\n"
        "            \"fil\": 2\n"
        "        },\n"
        "        {\n"
        "            \"cod\": \"003\",\n"
        "            \"col\": 1,\n"
        "            \"fil\": 3\n"
        "        },\n"
        "        {\n"
        "            \"cod\": \"032\",\n"
        "            \"col\": 0,\n"
        "            \"fil\": 3\n"
        "        }\n"
        "    ],\n"
        "    \"resumen\": [\n"
        "    ]\n"
        "}");
    // The comparison is textual, so the report's indentation and key order must match exactly.
    QCOMPARE(resultJson(key), expected);
    QCOMPARE(ask(QStringLiteral("140"), key),
             QStringLiteral("00|140|{\n    \"avance\": 100,\n    \"nerrores\": 3,\n    \"nregistros\": 3\n}"));
    // A key with a leading space is unknown, so keys are matched exactly and are not trimmed.
    QCOMPARE(ask(QStringLiteral("140"), QLatin1Char(' ') + key), QStringLiteral("98|140"));
    // After the release, "150", "160" and "120" on the same key all answer 98.
    QCOMPARE(ask(QStringLiteral("160"), key), QStringLiteral("00|160"));
    QCOMPARE(ask(QStringLiteral("150"), key), QStringLiteral("98|150"));
    QCOMPARE(ask(QStringLiteral("160"), key), QStringLiteral("98|160"));
    QCOMPARE(ask(QStringLiteral("120"), key), QStringLiteral("98|120"));
    // Releasing the finished job leaves no key file behind.
    QVERIFY(keyFiles().isEmpty());
}

void TestEndToEndJobs::progressWhileRunningThenCancel()
{
    const QString out = m_dir.filePath(QStringLiteral("cancel-out"));
    QVERIFY(QDir().mkpath(out));
    // 1.5 million records keep the job running long enough to watch it. Detail generation into the
    // out directory lets the test check what a cancelled job leaves there.
    QJsonObject job = basicJob(bigLedger(1500000), threeColumns());
    job.insert(QStringLiteral("codigo"), QStringLiteral("080100"));
    job.insert(QStringLiteral("generateDetail"), 1);
    job.insert(QStringLiteral("pathDovraZel"), out);
    const QString key = submit(encodeJob(job));
    QVERIFY(!key.isEmpty());
    // Progress grows while the job runs and never shows 99.
    int lastAvance = -1;
    qint64 lastRecords = -1;
    int reports = 0;
    // At most 2000 polls, 5 ms apart. The loop stops early after three reports with a new, nonzero
    // record count.
    for (int i = 0; i < 2000 && reports < 3; ++i) {
        const QString reply = ask(QStringLiteral("140"), key);
        QVERIFY2(reply.startsWith(QLatin1String("00|140|")), qPrintable(reply));
        const QJsonObject progress = QJsonDocument::fromJson(reply.mid(7).toUtf8()).object();
        const int avance = progress.value(QStringLiteral("avance")).toInt();
        const qint64 records = qint64(progress.value(QStringLiteral("nregistros")).toDouble());
        QVERIFY(avance <= 98 || avance == 100);
        QVERIFY(avance >= lastAvance && records >= lastRecords);
        // Fails when the job already finished before enough progress was seen.
        QVERIFY2(avance < 100, "the ledger was too small to watch the job run");
        if (records > 0 && records != lastRecords)
            ++reports;
        lastAvance = avance;
        lastRecords = records;
        QThread::msleep(5);
    }
    QVERIFY(reports >= 1);
    // A report taken while the job runs names no detail file yet.
    const QString running = resultJson(key);
    QVERIFY2(running.contains(QLatin1String("\"archivoDetalle\": \"\"")), qPrintable(running.left(300)));
    QCOMPARE(ask(QStringLiteral("120"), key), QStringLiteral("00|120"));
    QElapsedTimer timer;
    timer.start();
    // After "00|120", the key disappears once the cancel takes effect; this polls for up to 30 s
    // until "140" answers 98.
    while (ask(QStringLiteral("140"), key) != QLatin1String("98|140") && timer.elapsed() < 30000)
        QThread::msleep(10);
    QCOMPARE(ask(QStringLiteral("140"), key), QStringLiteral("98|140"));
    QCOMPARE(ask(QStringLiteral("150"), key), QStringLiteral("98|150"));
    QCOMPARE(ask(QStringLiteral("120"), key), QStringLiteral("98|120"));
    QVERIFY(keyFiles().isEmpty());
    // This is the same layout as the "directorio" check in exampleBooks. With periodo "20240100"
    // and book "080100" it gives ".../20100066603/20240100080000".
    const QStringList files = QDir(out + QStringLiteral("/20100066603/20240100080000")).entryList(QDir::Files);
    // On failure, the message lists the contents of the parent directory.
    QVERIFY2(files.size() == 1, qPrintable(QDir(out + QStringLiteral("/20100066603")).entryList().join(QLatin1Char(' ')))); // the empty detail file only: no summary, no aggregate
    QVERIFY(files.first().endsWith(QLatin1String("99.txt")));
}

void TestEndToEndJobs::releaseOfARunningJob()
{
    const QString key = submit(encodeJob(basicJob(bigLedger(600000), threeColumns())));
    QVERIFY(!key.isEmpty());
    QElapsedTimer timer;
    timer.start();
    QString reply;
    // Polls until "nregistros" is no longer 0, so the job has begun storing progress before it is
    // released.
    do {
        reply = ask(QStringLiteral("140"), key);
    } while (reply.contains(QLatin1String("\"nregistros\": 0")) && timer.elapsed() < 30000);
    QCOMPARE(ask(QStringLiteral("160"), key), QStringLiteral("00|160"));
    // The next store of the run puts the entry back; the job ends normally.
    timer.restart();
    // Waits 1 ms at a time, up to 30 s, for the entry to come back after the release.
    while (ask(QStringLiteral("140"), key) == QLatin1String("98|140") && timer.elapsed() < 30000)
        QThread::msleep(1);
    QVERIFY(waitFinished(key));
    const QJsonObject result = QJsonDocument::fromJson(resultJson(key).toUtf8()).object();
    // All 600000 records are still counted, so the release did not stop the run.
    QCOMPARE(result.value(QStringLiteral("control")).toObject().value(QStringLiteral("nregistros")).toInt(), 600000);
    QCOMPARE(result.value(QStringLiteral("errores")).toArray().size(), 0);
    QCOMPARE(ask(QStringLiteral("160"), key), QStringLiteral("00|160"));
}

void TestEndToEndJobs::rejectedJobs_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reply");
    // A value that is not an encoded job is refused with 94 and code 900.
    QTest::newRow("not a job") << "bm90IGpzb24=" << "94|130|900";
    QTest::newRow("missing ledger") << encodeJob(basicJob(QStringLiteral("/no/such/ledger.txt"), threeColumns())) << "94|130|906";
    QTest::newRow("no value") << "<none>" << "95|130";
}

void TestEndToEndJobs::rejectedJobs()
{
    QFETCH(QString, value);
    QFETCH(QString, reply);
    if (value == QLatin1String("<none>")) {
        // Only a request without terminator can lack the second field.
        ClientOptions options;
        // The bare "130" goes out through exchange with halfClose set. The service then answers 95
        // rather than waiting for more.
        options.halfClose = true;
        QCOMPARE(QString::fromLatin1(exchange(kServicePort, {QByteArray("130")}, options).reply), reply);
    } else {
        QCOMPARE(ask(QStringLiteral("130"), value), reply);
    }
    // A refused job must leave no key file behind.
    QVERIFY(keyFiles().isEmpty());
}

void TestEndToEndJobs::severalJobsAtOnce()
{
    QList<QByteArray> requests;
    QStringList expected;
    for (int i = 0; i < 6; ++i) {
        const QString path = m_dir.filePath(QStringLiteral("parallel%1.txt").arg(i));
        QByteArray content;
        // Ledger i has 20000 + 5000·i records: 20000 for i = 0, up to 45000 for i = 5. Every
        // record whose r % 5000 is 4999 has its second field set to 1; for example, r = 4999 gives
        // "P0|1|1.00|".
        for (int r = 0; r < 20000 + 5000 * i; ++r)
            content.append('P').append(QByteArray::number(i)).append('|').append(QByteArray::number(r % 5000 == 4999 ? 1 : r)).append("|1.00|\n");
        QVERIFY(writeFile(path, content));
        const QJsonObject job = basicJob(path, threeColumns());
        requests << command(QStringLiteral("130"), encodeJob(job));
        // The expected report comes from running the same job in process.
        expected << resultReport(runJob(job).status).trimmed();
    }
    // All six submissions are sent at once. Below, the i-th reply is paired with the i-th ledger's
    // expected report.
    const QList<Exchange> replies = exchangeParallel(kServicePort, requests);
    QStringList keys;
    for (const Exchange &e : replies) {
        QVERIFY2(e.reply.startsWith("00|130|"), e.reply.constData());
        keys << QString::fromLatin1(e.reply.mid(7));
    }
    // Six different keys, one for each job.
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), 6);
    for (int i = 0; i < 6; ++i) {
        QVERIFY(waitFinished(keys.at(i)));
        QCOMPARE(resultJson(keys.at(i)), expected.at(i));
        // Each key is released once its report has been checked, so no key file should remain.
        ask(QStringLiteral("160"), keys.at(i));
    }
    QVERIFY(keyFiles().isEmpty());
}

void TestEndToEndJobs::exampleBooks_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("ledgerName");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("periodo");
    QTest::addColumn<int>("detail");
    QTest::addColumn<bool>("clean");

    // "detail" becomes generateDetail. "clean" says whether the book should report no errors; with
    // detail 1, it also says whether a hash and a summary file are expected.
    QTest::newRow("080100 clean with files") << "080100" << "080100-small.txt" << "LE2010006660320240100080100001111.txt" << "20240100" << 1 << true;
    QTest::newRow("080100 faulty") << "080100" << "080100-faulty.txt" << "LE2010006660320240100080100001111.txt" << "20240100" << 1 << false;
    QTest::newRow("140100 clean with files") << "140100" << "140100-small.txt" << "LE2010006660320240100140100001111.txt" << "20240100" << 1 << true;
    QTest::newRow("140100 clean without files") << "140100" << "140100-small.txt" << "LE2010006660320240100140100001111.txt" << "20240100" << 0 << true;
    QTest::newRow("140100 faulty") << "140100" << "140100-faulty.txt" << "LE2010006660320240100140100001111.txt" << "20240100" << 1 << false;
    QTest::newRow("050100 journal") << "050100" << "050100-small.txt" << "LE2010006660320240100050100001111.txt" << "20240100" << 0 << true;
    QTest::newRow("030100 inventory and balance") << "030100" << "030100-small.txt" << "LE2010006660320231231030100011111.txt" << "20231231" << 0 << true;
    QTest::newRow("130100 stock") << "130100" << "130100-small.txt" << "LE2010006660320240100130100001111.txt" << "20240100" << 0 << true;
}

void TestEndToEndJobs::exampleBooks()
{
    QFETCH(QString, book);
    QFETCH(QString, ledgerName);
    QFETCH(QString, fileName);
    QFETCH(QString, periodo);
    QFETCH(int, detail);
    QFETCH(bool, clean);

    // An empty result means no example ledger of that name was found.
    const QByteArray content = exampleLedger(ledgerName);
    QVERIFY(!content.isEmpty());
    const QString dir = m_dir.filePath(QStringLiteral("book-") + QString::number(++m_files));
    QVERIFY(QDir().mkpath(dir + QStringLiteral("/out")));
    const QString ledger = dir + QLatin1Char('/') + fileName;
    QVERIFY(writeFile(ledger, content));
    QJsonObject job = exampleJob(book, ledger, periodo, dir + QStringLiteral("/out"));
    QVERIFY(!job.isEmpty());
    job.insert(QStringLiteral("generateDetail"), detail);
    const QString jobText = encodeJob(job);

    // The same job run in process gives the report the service must give.
    const EngineRun local = runJobText(jobText);
    QVERIFY(local.prepared);
    const QString expected = resultReport(local.status).trimmed();

    const QString key = submit(jobText);
    QVERIFY(!key.isEmpty());
    QVERIFY(waitFinished(key));
    const QString report = resultJson(key);
    QCOMPARE(report, expected);
    ask(QStringLiteral("160"), key);

    const QJsonObject result = QJsonDocument::fromJson(report.toUtf8()).object();
    const QJsonObject control = result.value(QStringLiteral("control")).toObject();
    const int errors = control.value(QStringLiteral("nerrores")).toInt();
    QCOMPARE(errors == 0, clean);
    // Every newline-terminated line of the example ledger counts as one record.
    QCOMPARE(control.value(QStringLiteral("nregistros")).toInt(), content.count('\n'));
    const QJsonArray resumen = result.value(QStringLiteral("resumen")).toArray();
    // The "cod_hash" entry of "resumen" must hold the SHA-1 of the ledger bytes. It appears only
    // when the book is clean.
    const QString ledgerHash = sha1Hex(content);
    bool hashed = false;
    for (const QJsonValue &entry : resumen) {
        if (entry.toObject().value(QStringLiteral("atrib")).toString() == QLatin1String("cod_hash")) {
            QCOMPARE(entry.toObject().value(QStringLiteral("valor")).toString(), ledgerHash);
            hashed = true;
        }
    }
    QCOMPARE(hashed, clean);
    const QString directory = control.value(QStringLiteral("directorio")).toString();
    if (detail == 1) {
        // For example, periodo "20240100" and book "080100" give
        // ".../out/20100066603/20240100080000/".
        QCOMPARE(directory, dir + QStringLiteral("/out/20100066603/") + periodo + book.left(2) + QStringLiteral("0000/"));
        QVERIFY(QFileInfo(directory + control.value(QStringLiteral("archivoDetalle")).toString()).isFile());
        const QString summaryName = control.value(QStringLiteral("archivoResumen")).toString();
        // The summary file is named and exists only for clean books.
        QCOMPARE(!summaryName.isEmpty() && QFileInfo(directory + summaryName).isFile(), clean);
        if (clean) {
            QFile summary(directory + control.value(QStringLiteral("archivoResumen")).toString());
            QVERIFY(summary.open(QIODevice::ReadOnly));
            const QJsonArray written = QJsonDocument::fromJson(summary.readAll()).object().value(QStringLiteral("resumen")).toArray();
            // The summary written to disk must hold the same "resumen" as the report.
            QCOMPARE(written, resumen);
        }
    } else {
        // Without detail generation, the report names no directory.
        QVERIFY(directory.isEmpty());
    }
}

void TestEndToEndJobs::shutdownWhileJobsRun()
{
    QStringList keys;
    for (int i = 0; i < 2; ++i) {
        // Two long jobs, so both are still running when the shutdown request arrives.
        keys << submit(encodeJob(basicJob(bigLedger(1500000), threeColumns())));
        QVERIFY(!keys.last().isEmpty());
    }
    QElapsedTimer timer;
    timer.start();
    // Waits up to 10 s for both jobs to create their key files.
    while (keyFiles().size() < 2 && timer.elapsed() < 10000)
        QThread::msleep(5);
    QVERIFY(ask(QStringLiteral("140"), keys.last()).contains(QLatin1String("\"avance\"")));
    // The shutdown request is answered before the service exits. The service must end normally
    // with code 0 and remove the key files of the jobs it stopped.
    QCOMPARE(ask(QStringLiteral("170")), QStringLiteral("00|170"));
    QVERIFY(m_service.waitForExit(60000));
    QVERIFY(!m_service.crashed());
    QCOMPARE(m_service.exitCode(), 0);
    QVERIFY2(keyFiles().isEmpty(), qPrintable(keyFiles().join(QLatin1Char(' '))));
}

// Builds the test executable without a GUI application object.
QTEST_GUILESS_MAIN(TestEndToEndJobs)
#include "tst_e2e_jobs.moc"
