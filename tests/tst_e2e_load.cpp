// Load on loopback, bounded in count and time: 500 connections at once with
// mixed commands, while 8 jobs validate 100,000-record purchase and sales
// registers. Every reply must be right, every job's result report must equal
// the report of the same job run alone, and afterwards the service must hold
// as many threads, descriptors and temporary files as before, with its memory
// back near where it started.
#include "support/engineharness.h"
#include "support/servicetestutil.h"
#include "tools/ledgergen.h"

#include <QJsonDocument>
#include <QtTest>

#include <csignal>

using namespace zeltest;

namespace {

const QString kPeriod = QStringLiteral("20240100");
constexpr int kJobs = 8;
constexpr int kConnections = 500;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

QByteArray command(const QByteArray &code, const QByteArray &value)
{
    return code + '|' + value + "|#CQ#";
}

int countEntries(const QString &directory)
{
    return QDir(directory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size();
}

struct Snapshot {
    int threads = 0;
    int descriptors = 0;
    int temporaryFiles = 0;
    qint64 residentKiB = 0;
};

} // namespace

class TestEndToEndLoad : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void connectionsWhileJobsRun();

private:
    Snapshot snapshot() const;
    QByteArray ask(const QByteArray &text) { return request(kServicePort, text, 120000); }

    QTemporaryDir m_dir;
    QTemporaryDir m_tmp;
    ServiceProcess m_service;
};

void TestEndToEndLoad::initTestCase()
{
    ::signal(SIGPIPE, SIG_IGN);
    QVERIFY(m_dir.isValid());
    QVERIFY(m_tmp.isValid());
    QVERIFY(waitForPortFree(kServicePort, 30000));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), m_tmp.path());
    QVERIFY(m_service.startListening({QStringLiteral("--headless")}, env));
}

void TestEndToEndLoad::cleanupTestCase()
{
    if (m_service.isRunning()) {
        ask("170|#CQ#");
        QVERIFY(m_service.waitForExit(60000));
        QCOMPARE(m_service.exitCode(), 0);
    }
}

Snapshot TestEndToEndLoad::snapshot() const
{
    const qint64 pid = m_service.pid();
    Snapshot s;
    s.threads = processThreads(pid);
    s.descriptors = processDescriptors(pid);
    s.temporaryFiles = countEntries(m_tmp.path());
    s.residentKiB = processResidentKiB(pid);
    return s;
}

void TestEndToEndLoad::connectionsWhileJobsRun()
{
    // The jobs: the example purchase and sales register jobs on generated
    // ledgers, some clean and some with a share of faulty records.
    QStringList jobTexts;
    QStringList expected;
    for (int i = 0; i < kJobs; ++i) {
        const QString book = i % 2 == 0 ? QStringLiteral("080100") : QStringLiteral("140100");
        ledgergen::Options options;
        options.book = book.toStdString();
        options.period = kPeriod.toStdString();
        options.seed = std::uint64_t(100 + i);
        options.faultsPerMillion = std::uint32_t((i / 2) * 1500); // 0 to 0.45 %
        const std::string text = ledgergen::ledgerText(options, 100000);
        const QString dir = m_dir.filePath(QStringLiteral("job%1").arg(i));
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/out")));
        const QString ledger = dir + QLatin1Char('/') + filingName(book, kPeriod);
        QVERIFY(writeFile(ledger, QByteArray(text.data(), int(text.size()))));
        QJsonObject job = exampleJob(book, ledger, kPeriod, dir + QStringLiteral("/out"));
        QVERIFY(!job.isEmpty());
        job.insert(QStringLiteral("generateDetail"), 1);
        jobTexts << encodeJob(job);
        // The same job run alone, in this process.
        const EngineRun alone = runJobText(jobTexts.last());
        QVERIFY(alone.prepared);
        expected << resultReport(alone.status).trimmed();
    }

    // Warm up, then take the resting state.
    const QString digestFile = m_dir.filePath(QStringLiteral("digest.txt"));
    QVERIFY(writeFile(digestFile, "load test"));
    const QByteArray digestReply = "00|180|" + sha1Hex("load test").toLatin1();
    const QByteArray identity = ask("110|#CQ#");
    QVERIFY(identity.startsWith("00|110|{"));
    QCOMPARE(ask(command("180", QFile::encodeName(digestFile))), digestReply);
    // Taken once the counts have stayed the same for a second: the warm-up
    // connections' threads need a moment to end after their replies.
    Snapshot before = snapshot();
    {
        QElapsedTimer stable;
        stable.start();
        QElapsedTimer total;
        total.start();
        while (stable.elapsed() < 1000 && total.elapsed() < 10000) {
            QThread::msleep(50);
            const Snapshot now = snapshot();
            if (now.threads != before.threads || now.descriptors != before.descriptors)
                stable.restart();
            before = now;
        }
    }
    QVERIFY(before.threads > 0);
    QCOMPARE(before.temporaryFiles, 0);

    // Submit the eight jobs at once.
    QList<QByteArray> submits;
    for (const QString &text : qAsConst(jobTexts))
        submits << command("130", text.toLatin1());
    const QList<Exchange> submitted = exchangeParallel(kServicePort, submits, 120000);
    QList<QByteArray> keys;
    for (const Exchange &e : submitted) {
        QVERIFY2(e.reply.startsWith("00|130|"), e.reply.constData());
        keys << e.reply.mid(7);
    }

    // Rounds of 500 connections at once while the jobs run: at most three
    // rounds, and none once every job has finished.
    QElapsedTimer timer;
    timer.start();
    int rounds = 0;
    int answered = 0;
    qint64 peakKiB = 0;
    bool running = true;
    int runningAfterFirstRound = 0;
    int progressWhileRunning = 0; // progress replies of the first round that found their job running
    while (rounds < 3 && running) {
        QList<QByteArray> requests;
        QList<QByteArray> expectPrefix; // a reply that must match exactly, or start with this and "{"
        for (int i = 0; i < kConnections; ++i) {
            const QByteArray key = keys.at(i % kJobs);
            switch (i % 10) {
            case 0: requests << "110|#CQ#"; expectPrefix << identity; break;
            case 1: case 2: requests << command("140", key); expectPrefix << "00|140|{"; break;
            case 3: requests << command("150", key); expectPrefix << "00|150|{"; break;
            case 4: requests << command("180", QFile::encodeName(digestFile)); expectPrefix << digestReply; break;
            case 5: requests << command("140", "999999"); expectPrefix << "98|140"; break;
            case 6: requests << "abc|#CQ#"; expectPrefix << "96"; break;
            case 7: requests << command("120", "999999"); expectPrefix << "98|120"; break;
            case 8: requests << command("130", "bm90IGpzb24="); expectPrefix << "94|130|900"; break;
            default: requests << command("160", "999999"); expectPrefix << "98|160"; break;
            }
        }
        const QList<Exchange> replies = exchangeParallel(kServicePort, requests, 300000);
        peakKiB = qMax(peakKiB, snapshot().residentKiB);
        QCOMPARE(replies.size(), kConnections);
        for (int i = 0; i < kConnections; ++i) {
            const QByteArray &reply = replies.at(i).reply;
            const QByteArray &want = expectPrefix.at(i);
            const bool report = want.endsWith('{');
            QVERIFY2(replies.at(i).closed, qPrintable(QString::number(i)));
            QVERIFY2(report ? reply.startsWith(want) && QJsonDocument::fromJson(reply.mid(7)).isObject() : reply == want,
                     QByteArray(requests.at(i).left(40) + " -> " + reply.left(120)).constData());
            ++answered;
            if (rounds == 0 && want == "00|140|{" && !reply.contains("\"avance\": 100"))
                ++progressWhileRunning;
        }
        ++rounds;
        int stillRunning = 0;
        for (const QByteArray &key : qAsConst(keys))
            stillRunning += ask(command("140", key)).contains("\"avance\": 100") ? 0 : 1;
        if (rounds == 1)
            runningAfterFirstRound = stillRunning;
        running = stillRunning > 0;
    }
    QVERIFY(rounds >= 1);
    // The connections met the jobs at work, not only after their end.
    QVERIFY(progressWhileRunning > 0);

    // Every job's report equals its lone run.
    for (int i = 0; i < kJobs; ++i) {
        QTRY_VERIFY_WITH_TIMEOUT(ask(command("140", keys.at(i))).contains("\"avance\": 100"), 600000);
        const QByteArray report = ask(command("150", keys.at(i)));
        QCOMPARE(QString::fromLatin1(report.mid(7)), expected.at(i));
        QCOMPARE(ask(command("160", keys.at(i))), QByteArray("00|160"));
    }
    peakKiB = qMax(peakKiB, snapshot().residentKiB);

    // Back to rest: threads, descriptors and temporary files as before.
    QTRY_COMPARE_WITH_TIMEOUT(snapshot().threads, before.threads, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(snapshot().descriptors, before.descriptors, 30000);
    QCOMPARE(snapshot().temporaryFiles, before.temporaryFiles);
    const Snapshot after = snapshot();
    qInfo("load: %d jobs of 100000 records, %d rounds of %d connections (%d replies) in %lld ms, "
          "%d progress replies of the first round from running jobs, %d jobs still running after it; "
          "threads %d, descriptors %d, VmRSS %lld KiB before, peak %lld KiB, %lld KiB after",
          kJobs, rounds, kConnections, answered, timer.elapsed(), progressWhileRunning, runningAfterFirstRound, before.threads, before.descriptors,
          before.residentKiB, peakKiB, after.residentKiB);
    // Memory: what the jobs and connections held is given back (the service
    // trims its allocator after each job), up to what the allocator keeps for
    // its thread arenas: at most 32 MiB above the start (some 12 MiB were
    // measured, from a peak of about 65 MiB). The address sanitizer keeps
    // freed memory in quarantine on purpose, so there only the counts apply.
    if (!kAddressSanitizer)
        QVERIFY2(after.residentKiB <= before.residentKiB + 32 * 1024,
                 qPrintable(QStringLiteral("VmRSS %1 KiB after, %2 KiB before").arg(after.residentKiB).arg(before.residentKiB)));
}

QTEST_GUILESS_MAIN(TestEndToEndLoad)
#include "tst_e2e_load.moc"
