// Concurrency in process, for ThreadSanitizer as much as for the results:
// several jobs at once on one listener, cancel and release racing running
// jobs, many connections polling them, and the exit path stopping jobs. The
// jobs run through the record pipeline on a shared pool of workers, as in
// the service; the reports they are held to come from sequential runs.
#include "service/jobcommands.h"
#include "service/libroserver.h"
#include "service/threadregistry.h"
#include "support/engineharness.h"
#include "support/servicetestutil.h"
#include "validator/workerpool.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>
#include <vector>

using zeltest::Exchange;

namespace {

// Ledger sizes shrink under ThreadSanitizer, which runs the jobs many times
// slower; they stay large enough for the jobs to be running while the
// commands race them.
#if defined(__SANITIZE_THREAD__)
constexpr int kScale = 4;
#else
constexpr int kScale = 1;
#endif

QByteArray request(const QByteArray &code, const QByteArray &value)
{
    return code + '|' + value + "|#CQ#";
}

} // namespace

class TestConcurrency : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void jobsAtOnceMatchTheirLoneRuns();
    void cancelAndReleaseRaceRunningJobs();
    void exitStopsRunningJobs();

private:
    QString ledger(int index, int records, bool withFaults);
    QByteArray ask(const QByteArray &text);

    QTemporaryDir m_dir;
    QTemporaryDir m_tmp;
    std::unique_ptr<WorkerPool> m_pool;
    std::unique_ptr<LibroServer> m_server;
    quint16 m_port = 0;
};

void TestConcurrency::initTestCase()
{
    ::signal(SIGPIPE, SIG_IGN);
    QVERIFY(m_dir.isValid());
    QVERIFY(m_tmp.isValid());
    qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
    m_pool = std::make_unique<WorkerPool>(2);
    setJobWorkerPool(m_pool.get());
    m_server = std::make_unique<LibroServer>(nullptr);
    m_server->setCancelJobs(cancelAllJobs);
    QVERIFY(m_server->listen(QHostAddress(QHostAddress::LocalHost), 0));
    m_port = m_server->serverPort();
}

void TestConcurrency::cleanupTestCase()
{
    m_server.reset();
    QCOMPARE(runningConnectionThreads(), 0);
    setJobWorkerPool(nullptr);
    m_pool.reset();
}

QString TestConcurrency::ledger(int index, int records, bool withFaults)
{
    const QString path = m_dir.filePath(QStringLiteral("ledger-%1.txt").arg(index));
    QByteArray content;
    content.reserve(records * 24); // appending with a builder reserves only what it needs
    for (int r = 0; r < records; ++r) {
        const bool fault = withFaults && r % 997 == 5;
        content += (fault ? "x" : "K") + QByteArray::number(index) + '|' + QByteArray::number(r) + '|'
            + QByteArray::number(r % 500) + ".25|\n";
    }
    writeFile(path, content);
    return path;
}

QByteArray TestConcurrency::ask(const QByteArray &text)
{
    return zeltest::request(m_port, text);
}

void TestConcurrency::jobsAtOnceMatchTheirLoneRuns()
{
    // Six jobs run at once while many connections poll them; each final
    // report equals the report of the same job run alone.
    QList<QByteArray> submits;
    QStringList expected;
    for (int i = 0; i < 6; ++i) {
        QJsonObject job = basicJob(ledger(i, 8000 + 1000 * i, i % 2 == 1), threeColumns());
        expected << resultReport(runJob(job).status).trimmed();
        submits << request("130", encodeJob(job).toLatin1());
    }
    const QList<Exchange> replies = zeltest::exchangeParallel(m_port, submits);
    QList<QByteArray> keys;
    for (const Exchange &e : replies) {
        QVERIFY2(e.reply.startsWith("00|130|"), e.reply.constData());
        keys << e.reply.mid(7);
    }
    // Polls of every kind on every key, in parallel, while the jobs run.
    QList<QByteArray> polls;
    for (int round = 0; round < 20; ++round) {
        for (const QByteArray &key : qAsConst(keys)) {
            polls << request("140", key) << request("150", key);
        }
        polls << request("140", "999999") << QByteArray("110|#CQ#");
    }
    const QList<Exchange> answers = zeltest::exchangeParallel(m_port, polls, 120000);
    for (int i = 0; i < answers.size(); ++i) {
        const QByteArray &reply = answers.at(i).reply;
        const QByteArray code = polls.at(i).left(3);
        if (polls.at(i).startsWith("140|999999"))
            QCOMPARE(reply, QByteArray("98|140"));
        else
            QVERIFY2(reply.startsWith("00|" + code + "|{"), reply.left(80).constData());
    }
    for (int i = 0; i < keys.size(); ++i) {
        QByteArray report;
        QTRY_VERIFY_WITH_TIMEOUT((report = ask(request("150", keys.at(i)))).contains("\"avance\": 100"), 120000);
        QCOMPARE(QString::fromLatin1(report.mid(7)), expected.at(i));
        QCOMPARE(ask(request("160", keys.at(i))), QByteArray("00|160"));
    }
    QTRY_COMPARE(runningConnectionThreads(), 0);
    QVERIFY(QDir(m_tmp.path()).entryList(QDir::Files).isEmpty());
}

void TestConcurrency::cancelAndReleaseRaceRunningJobs()
{
    // Jobs that are cancelled or released while they run, by several
    // connections at once. Whatever the order turns out to be, each job ends
    // in one of the states the commands allow: gone ("98": cancelled, or
    // released after its last store) or finished with every record read.
    QList<QByteArray> keys;
    for (int i = 0; i < 4; ++i) {
        const QByteArray reply = ask(request("130", encodeJob(basicJob(ledger(10 + i, 1000000 / kScale, false), threeColumns())).toLatin1()));
        QVERIFY2(reply.startsWith("00|130|"), reply.constData());
        keys << reply.mid(7);
    }
    for (const QByteArray &key : qAsConst(keys))
        QTRY_VERIFY(!ask(request("140", key)).contains("\"nregistros\": 0"));

    // Jobs 0 and 1: cancelled and released at the same time from many
    // connections. Jobs 2 and 3: released several times and polled.
    QList<QByteArray> storm;
    for (int round = 0; round < 10; ++round) {
        storm << request("120", keys.at(0)) << request("160", keys.at(0)) << request("120", keys.at(1))
              << request("140", keys.at(1)) << request("160", keys.at(2)) << request("150", keys.at(3))
              << request("160", keys.at(3)) << request("140", keys.at(2));
    }
    const QList<Exchange> answers = zeltest::exchangeParallel(m_port, storm, 120000);
    for (int i = 0; i < answers.size(); ++i) {
        const QByteArray &reply = answers.at(i).reply;
        const QByteArray code = storm.at(i).left(3);
        QVERIFY2(reply.startsWith("00|" + code) || reply == "98|" + code, reply.left(80).constData());
    }
    // The listener's threads all end: the jobs stopped or finished.
    QTRY_COMPARE_WITH_TIMEOUT(runningConnectionThreads(), 0, 300000);
    for (int i = 0; i < keys.size(); ++i) {
        const QByteArray report = ask(request("150", keys.at(i)));
        if (report == "98|150")
            continue;
        QVERIFY2(report.contains("\"avance\": 100") && report.contains("\"nregistros\": " + QByteArray::number(1000000 / kScale))
                     && report.contains("\"nerrores\": 0"),
                 report.left(300).constData());
        QCOMPARE(ask(request("160", keys.at(i))), QByteArray("00|160"));
    }
    // A cancel asked while the job ran is never lost: job 1 is gone. (Job 0
    // may run to its end: a cancel that lands while a release has taken its
    // entry out finds no entry to mark.)
    QCOMPARE(ask(request("140", keys.at(1))), QByteArray("98|140"));
    QVERIFY(QDir(m_tmp.path()).entryList(QDir::Files).isEmpty());
}

void TestConcurrency::exitStopsRunningJobs()
{
    // The exit path: the listener is destroyed while jobs run; every job
    // stops after its current record, every thread ends, and the key
    // databases are gone. Runs last: the stop is never undone.
    // The ledgers are written first: a job can end while the next ledger is
    // still being written, and then its key database would be gone already.
    QStringList ledgers;
    for (int i = 0; i < 3; ++i)
        ledgers << ledger(20 + i, 2000000 / kScale, false);
    for (int i = 0; i < 3; ++i) {
        const QByteArray reply = ask(request("130", encodeJob(basicJob(ledgers.at(i), threeColumns())).toLatin1()));
        QVERIFY2(reply.startsWith("00|130|"), reply.constData());
    }
    QTRY_COMPARE(QDir(m_tmp.path()).entryList(QDir::Files).size(), 3);
    m_server.reset();
    QCOMPARE(runningConnectionThreads(), 0);
    QVERIFY(QDir(m_tmp.path()).entryList(QDir::Files).isEmpty());
}

QTEST_GUILESS_MAIN(TestConcurrency)
#include "tst_concurrency.moc"
