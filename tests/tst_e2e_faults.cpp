// Faults around the real executable on port 1984: a temporary directory where
// no key database can be made, peers that close before their reply or never
// read it, SIGTERM while jobs run, and a listener that takes connections on
// 127.0.0.1 only.
#include "support/engineharness.h"
#include "support/servicetestutil.h"

#include <QDir>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QtTest>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

using namespace zeltest;

namespace {

int countEntries(const QString &directory)
{
    return QDir(directory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size();
}

} // namespace

class TestEndToEndFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void temporaryDirectoryUnusable_data();
    void temporaryDirectoryUnusable();
    void peersThatCloseBeforeTheReply();
    void peerThatNeverReads();
    void sigtermWhileJobsRun();
    void listensOnLoopbackOnly();

private:
    bool start(const QString &tmpdir = QString());
    QByteArray ask(const QByteArray &text) { return request(kServicePort, text); }
    QString bigLedgerFile(int records);
    QStringList keyFiles() const { return QDir(m_tmp.path()).entryList({QStringLiteral("*.idx")}, QDir::Files); }

    QTemporaryDir m_dir;
    QTemporaryDir m_tmp;
    std::unique_ptr<ServiceProcess> m_service;
    int m_files = 0;
};

void TestEndToEndFaults::initTestCase()
{
    ::signal(SIGPIPE, SIG_IGN);
    QVERIFY(m_dir.isValid());
    QVERIFY(m_tmp.isValid());
}

void TestEndToEndFaults::init()
{
    QVERIFY(waitForPortFree(kServicePort, 30000));
}

void TestEndToEndFaults::cleanup()
{
    if (m_service && m_service->isRunning()) {
        ask("170|#CQ#");
        m_service->waitForExit(60000);
    }
    m_service.reset();
}

bool TestEndToEndFaults::start(const QString &tmpdir)
{
    m_service = std::make_unique<ServiceProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tmpdir.isEmpty() ? m_tmp.path() : tmpdir);
    return m_service->startListening({QStringLiteral("--headless")}, env);
}

QString TestEndToEndFaults::bigLedgerFile(int records)
{
    const QString path = m_dir.filePath(QStringLiteral("big-%1.txt").arg(++m_files));
    writeFile(path, bigLedger(records));
    return path;
}

void TestEndToEndFaults::temporaryDirectoryUnusable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a plain file") << "file";
    QTest::newRow("missing") << "missing";
}

void TestEndToEndFaults::temporaryDirectoryUnusable()
{
    // We run as root, so a directory without write permission would still be
    // written: the temporary directory is a plain file, or does not exist.
    QFETCH(QString, kind);
    const QString tmp = m_dir.filePath(QStringLiteral("tmpdir-") + kind);
    if (kind == QLatin1String("file"))
        QVERIFY(writeFile(tmp, "not a directory"));
    QVERIFY(start(tmp));
    const QString root = m_dir.filePath(QStringLiteral("out-908-") + kind);
    QVERIFY(QDir().mkpath(root));
    const QString ledger = m_dir.filePath(QStringLiteral("LE20100066603202401000801000011111.txt"));
    QVERIFY(writeFile(ledger, "A1|1|10.00|\n"));
    const QJsonObject job = registerJob(ledger, root, bigLedgerColumns());
    QCOMPARE(ask(commandText("130", encodeJob(job).toLatin1())), QByteArray("94|130|908"));
    // The key was discarded, nothing was created, and the service goes on.
    QCOMPARE(ask("140|1|#CQ#"), QByteArray("98|140"));
    QCOMPARE(countEntries(root), 0);
    QVERIFY(QDir(QStringLiteral("/")).entryList({QStringLiteral("*.idx")}, QDir::Files).isEmpty());
    QVERIFY(ask("110|#CQ#").startsWith("00|110|{"));
}

void TestEndToEndFaults::peersThatCloseBeforeTheReply()
{
    QVERIFY(start());
    QVERIFY(ask("110|#CQ#").startsWith("00|110|"));
    const qint64 pid = m_service->pid();
    const int threadsBefore = settledCount([pid] { return processThreads(pid); });
    const int descriptorsBefore = settledCount([pid] { return processDescriptors(pid); });
    QVERIFY(threadsBefore > 0);

    // Fifty peers send a request and close at once without reading: five
    // submit jobs and close normally, the others leave with a reset.
    const QString ledger = bigLedgerFile(20000);
    const QByteArray job = commandText("130", encodeJob(basicJob(ledger, bigLedgerColumns())).toLatin1());
    for (int i = 0; i < 50; ++i) {
        const int fd = connectRaw("127.0.0.1", kServicePort);
        QVERIFY(fd >= 0);
        QVERIFY(sendAll(fd, i % 10 == 0 ? job : (i % 2 ? QByteArray("110|#CQ#") : QByteArray("150|1|#CQ#"))));
        if (i % 10 != 0) {
            linger hard{1, 0}; // the others leave with a reset
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        }
        ::close(fd);
    }
    // The service is still there, and every thread and descriptor it took
    // for them is given back; the jobs whose peers left still ran to their
    // end (their entries hold the final report).
    QVERIFY(ask("110|#CQ#").startsWith("00|110|{"));
    QTRY_COMPARE_WITH_TIMEOUT(processThreads(pid), threadsBefore, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(processDescriptors(pid), descriptorsBefore, 30000);
    int finished = 0;
    for (int key = 1; key <= 5; ++key) {
        const QByteArray report = ask(commandText("150", QByteArray::number(key)));
        if (report.contains("\"avance\": 100") && report.contains("\"nregistros\": 20000"))
            ++finished;
    }
    QCOMPARE(finished, 5);
    QVERIFY(keyFiles().isEmpty());
    QVERIFY(m_service->isRunning());
}

void TestEndToEndFaults::peerThatNeverReads()
{
    // A result report of some 40 MB (a job whose accumulator column is
    // described by 40 MB of text) asked by a peer that never reads it: the
    // service gives up writing after its write wait (20 s), and serves others
    // meanwhile.
    QVERIFY(start());
    const qint64 pid = m_service->pid();
    QVERIFY(ask("110|#CQ#").startsWith("00|110|"));
    const int threadsBefore = settledCount([pid] { return processThreads(pid); });
    const int descriptorsBefore = settledCount([pid] { return processDescriptors(pid); });

    const QString ledger = m_dir.filePath(QStringLiteral("never-read.txt"));
    QVERIFY(writeFile(ledger, "A1|1|10.00|\n"));
    QJsonArray columns = bigLedgerColumns();
    QJsonObject amount = columns.at(2).toObject();
    amount.insert(QStringLiteral("acumulador"), true);
    amount.insert(QStringLiteral("descripcion"), QString(40 * 1000 * 1000, QLatin1Char('m')));
    columns.replace(2, amount);
    const QByteArray submitted = ask(commandText("130", encodeJob(basicJob(ledger, columns)).toLatin1()));
    QVERIFY2(submitted.startsWith("00|130|"), submitted.constData());
    const QByteArray key = submitted.mid(7);
    QTRY_VERIFY(ask(commandText("140", key)).contains("\"avance\": 100"));

    const int fd = connectRaw("127.0.0.1", kServicePort, 4096);
    QVERIFY(fd >= 0);
    QVERIFY(sendAll(fd, commandText("150", key)));
    QElapsedTimer timer;
    timer.start();
    QTRY_VERIFY(processThreads(pid) > threadsBefore); // the thread stuck on its reply
    // While that reply is stuck, other requests are answered.
    for (int i = 0; i < 5; ++i)
        QVERIFY(ask("110|#CQ#").startsWith("00|110|{"));
    QCOMPARE(ask(commandText("140", key)).left(7), QByteArray("00|140|"));
    // The stuck connection's thread gives up after its write wait.
    QTRY_COMPARE_WITH_TIMEOUT(processThreads(pid), threadsBefore, 60000);
    QVERIFY(timer.elapsed() >= 15000);
    ::close(fd);
    QTRY_COMPARE_WITH_TIMEOUT(processDescriptors(pid), descriptorsBefore, 30000);
    QCOMPARE(ask(commandText("160", key)), QByteArray("00|160"));
    QVERIFY(m_service->isRunning());
}

void TestEndToEndFaults::sigtermWhileJobsRun()
{
    QVERIFY(start());
    for (int i = 0; i < 3; ++i) {
        const QByteArray reply = ask(commandText("130", encodeJob(basicJob(bigLedgerFile(1500000), bigLedgerColumns())).toLatin1()));
        QVERIFY2(reply.startsWith("00|130|"), reply.constData());
    }
    QTRY_COMPARE(keyFiles().size(), 3);
    m_service->sendSignal(SIGTERM);
    QVERIFY(m_service->waitForExit(60000));
    QVERIFY(!m_service->crashed());
    QCOMPARE(m_service->exitCode(), 0);
    QVERIFY2(keyFiles().isEmpty(), qPrintable(keyFiles().join(QLatin1Char(' '))));
}

void TestEndToEndFaults::listensOnLoopbackOnly()
{
    QVERIFY(start());
    // Every listening socket on port 1984 (state 0A) is bound to 127.0.0.1.
    int listening = 0;
    for (const QString &table : {QStringLiteral("/proc/net/tcp"), QStringLiteral("/proc/net/tcp6")}) {
        QFile file(table);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray &line : lines) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 4 || fields.at(3) != "0A" || !fields.at(1).endsWith(":07C0"))
                continue;
            ++listening;
            QCOMPARE(fields.at(1), QByteArray("0100007F:07C0"));
        }
    }
    QVERIFY(listening >= 1);
    // Another loopback address of this machine finds nobody listening.
    const int fd = connectRaw("127.0.0.2", kServicePort);
    if (fd >= 0)
        ::close(fd);
    QVERIFY(fd < 0);
    QVERIFY(ask("110|#CQ#").startsWith("00|110|"));
}

QTEST_GUILESS_MAIN(TestEndToEndFaults)
#include "tst_e2e_faults.moc"
