// The real executable on port 1984 pushed to its limits, as a hostile or
// unlucky local client would: more connections than its open-file limit
// allows, threads that cannot be started, ledgers that are FIFOs or sockets,
// an exit while threads are stuck, a restart after a kill during jobs, and a
// burst of connections at once. The service must answer again afterwards,
// finish the jobs it had, and leave nothing behind.
#include "support/engineharness.h"
#include "support/servicetestutil.h"
#include "validator/zelberkeley.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QtTest>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace zeltest;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// The warnings the service logs once per episode.
const char kCeilingWarning[] = "conexiones simultaneas alcanzado";
const char kThreadStartWarning[] = "No se pudo iniciar un hilo";
const char kExitWithoutThreadsWarning[] = "se sale sin esperarlas";

// One counter of the "TcpExt" lines of /proc/net/netstat (this network
// namespace's), or -1.
qint64 tcpExtCounter(const QByteArray &name)
{
    QFile file(QStringLiteral("/proc/net/netstat"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (int i = 0; i + 1 < lines.size(); ++i) {
        if (!lines.at(i).startsWith("TcpExt:") || !lines.at(i + 1).startsWith("TcpExt:"))
            continue;
        const QList<QByteArray> names = lines.at(i).simplified().split(' ');
        const QList<QByteArray> values = lines.at(i + 1).simplified().split(' ');
        const int index = names.indexOf(name);
        return index > 0 && index < values.size() ? values.at(index).toLongLong() : -1;
    }
    return -1;
}

// A pids cgroup that holds one process to a number of tasks: cgroup v1
// (pids hierarchy) or v2 (pids controller enabled at the root). Invalid where
// neither can be made (no root, no controller).
class PidsCgroup
{
public:
    explicit PidsCgroup(const QString &name)
    {
        const QString v1 = QStringLiteral("/sys/fs/cgroup/pids");
        const QString v2 = QStringLiteral("/sys/fs/cgroup");
        for (const QString &root : {v1, v2}) {
            const QString dir = root + QLatin1Char('/') + name;
            if (!QFileInfo::exists(root + QStringLiteral("/cgroup.procs")) || !QDir().mkdir(dir))
                continue;
            if (QFileInfo::exists(dir + QStringLiteral("/pids.max"))) {
                m_root = root;
                m_dir = dir;
                return;
            }
            QDir().rmdir(dir);
        }
    }
    ~PidsCgroup()
    {
        if (m_dir.isEmpty())
            return;
        write(m_dir + QStringLiteral("/pids.max"), "max");
        for (const QByteArray &pid : read(m_dir + QStringLiteral("/cgroup.procs")).split('\n')) {
            if (!pid.isEmpty())
                write(m_root + QStringLiteral("/cgroup.procs"), pid);
        }
        QDir().rmdir(m_dir);
    }
    bool isValid() const { return !m_dir.isEmpty(); }
    bool hold(qint64 pid, int tasks)
    {
        return write(m_dir + QStringLiteral("/pids.max"), QByteArray::number(tasks))
            && write(m_dir + QStringLiteral("/cgroup.procs"), QByteArray::number(pid));
    }
    void release() { write(m_dir + QStringLiteral("/pids.max"), "max"); }

private:
    static bool write(const QString &path, const QByteArray &value)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(value) == value.size();
    }
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString m_root;
    QString m_dir;
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p / 100.0 * double(values.size())));
    return values[index];
}

} // namespace

class TestEndToEndExhaustion : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void connectionsPastTheOpenFileLimit();
    void threadsThatCannotStart_data();
    void threadsThatCannotStart();
    void ledgersThatAreNoRegularFiles_data();
    void ledgersThatAreNoRegularFiles();
    void exitWhileThreadsAreStuck_data();
    void exitWhileThreadsAreStuck();
    void restartAfterKillDuringJobs();
    void burstOfConnections();
    void deepestJobDescriptions_data();
    void deepestJobDescriptions();

private:
    bool start(int openFileLimit = 0, const QProcessEnvironment &extra = QProcessEnvironment());
    QByteArray ask(const QByteArray &text, int timeoutMs = 30000) { return request(kServicePort, text, timeoutMs); }
    // Asks again while the connection is closed unanswered (a connection
    // thread that failed to start), at most three times.
    QByteArray askAnswered(const QByteArray &text)
    {
        QByteArray reply;
        for (int attempt = 0; attempt < 3 && reply.isEmpty(); ++attempt)
            reply = ask(text);
        return reply;
    }
    QByteArray submit(const QJsonObject &job) { return ask(commandText("130", encodeJob(job).toLatin1())); }
    QString ledger(int records);
    QStringList keyFiles() const { return QDir(m_tmp.path()).entryList({QStringLiteral("*.idx")}, QDir::Files); }
    qint64 pid() const { return m_service->pid(); }

    QTemporaryDir m_dir;
    QTemporaryDir m_tmp;
    std::unique_ptr<ServiceProcess> m_service;
    int m_files = 0;
};

void TestEndToEndExhaustion::initTestCase()
{
    ::signal(SIGPIPE, SIG_IGN);
    QVERIFY(m_dir.isValid());
    QVERIFY(m_tmp.isValid());
    // The burst holds 2,000 sockets in this process.
    rlimit limit;
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &limit) == 0);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

void TestEndToEndExhaustion::init()
{
    QVERIFY(waitForPortFree(kServicePort, 30000));
}

void TestEndToEndExhaustion::cleanup()
{
    if (m_service && m_service->isRunning()) {
        ask("170|#CQ#");
        m_service->waitForExit(30000);
    }
    m_service.reset();
    for (const QString &name : QDir(m_tmp.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(m_tmp.filePath(name));
}

bool TestEndToEndExhaustion::start(int openFileLimit, const QProcessEnvironment &extra)
{
    m_service = std::make_unique<ServiceProcess>();
    m_service->setOpenFileLimit(openFileLimit);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), m_tmp.path());
    env.insert(extra);
    return m_service->startListening({QStringLiteral("--headless")}, env);
}

QString TestEndToEndExhaustion::ledger(int records)
{
    const QString path = m_dir.filePath(QStringLiteral("ledger-%1.txt").arg(++m_files));
    writeFile(path, bigLedger(records));
    return path;
}

void TestEndToEndExhaustion::connectionsPastTheOpenFileLimit()
{
    // 256 descriptors: room for 24 connection threads. Twelve times as many
    // idle connections are held while three jobs run; the service takes what
    // fits, lets the rest wait, and answers them all once the first close.
    constexpr int kLimit = 256;
    constexpr int kHeld = 300;
    QVERIFY(start(kLimit));
    QVERIFY(ask("110|#CQ#").startsWith("00|110|{"));
    const qint64 service = pid();
    const int threadsAtRest = settledCount([service] { return processThreads(service); });
    const int descriptorsAtRest = settledCount([service] { return processDescriptors(service); });

    const QString jobLedger = ledger(400000);
    const QJsonObject job = basicJob(jobLedger, bigLedgerColumns());
    const EngineRun alone = runJob(job);
    QVERIFY(alone.prepared);
    const QString expected = resultReport(alone.status).trimmed();
    QList<QByteArray> keys;
    for (int i = 0; i < 3; ++i) {
        const QByteArray reply = submit(job);
        QVERIFY2(reply.startsWith("00|130|"), reply.constData());
        keys << reply.mid(7);
    }

    std::vector<int> held;
    for (int i = 0; i < kHeld; ++i) {
        const int fd = connectRaw("127.0.0.1", kServicePort);
        QVERIFY(fd >= 0);
        held.push_back(fd);
    }
    // Every held connection beyond the ceiling waits in the backlog: the
    // service holds no more threads than the ceiling allows and lives on.
    QTest::qWait(1000);
    const int peakThreads = processThreads(service);
    const int peakDescriptors = processDescriptors(service);
    QVERIFY(m_service->isRunning());
    QVERIFY2(peakDescriptors < kLimit, qPrintable(QString::number(peakDescriptors)));
    QVERIFY2(peakThreads <= threadsAtRest + (kLimit - 64) / 8 + 1, qPrintable(QString::number(peakThreads)));
    QVERIFY(peakThreads > threadsAtRest + 10);
    for (int fd : held)
        ::close(fd);

    // Answers again, and the jobs started before ran to the same end as alone.
    QVERIFY(ask("110|#CQ#", 60000).startsWith("00|110|{"));
    for (const QByteArray &key : qAsConst(keys)) {
        QTRY_VERIFY_WITH_TIMEOUT(ask(commandText("140", key)).contains("\"avance\": 100"), 300000);
        QCOMPARE(QString::fromLatin1(ask(commandText("150", key)).mid(7)), expected);
        QCOMPARE(ask(commandText("160", key)), QByteArray("00|160"));
    }
    QTRY_COMPARE_WITH_TIMEOUT(processThreads(service), threadsAtRest, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(processDescriptors(service), descriptorsAtRest, 30000);
    QVERIFY(keyFiles().isEmpty());
    const QByteArray log = m_service->output();
    QCOMPARE(log.count(kCeilingWarning), 1);
    QVERIFY(!log.contains("GLib-ERROR"));
    qInfo("open-file limit %d: %d connections held, threads %d at rest and %d at the peak, descriptors %d and %d",
          kLimit, kHeld, threadsAtRest, peakThreads, descriptorsAtRest, peakDescriptors);
}

void TestEndToEndExhaustion::threadsThatCannotStart_data()
{
    QTest::addColumn<bool>("cgroup");
    QTest::newRow("pids cgroup") << true;
    QTest::newRow("test seam") << false;
}

void TestEndToEndExhaustion::threadsThatCannotStart()
{
    // Sixty requests at once while threads cannot be had: every connection
    // is answered or closed at once, none hangs and no descriptor stays.
    QFETCH(bool, cgroup);
    QProcessEnvironment extra;
    if (!cgroup)
        extra.insert(QStringLiteral("ZEL_TEST_FAILING_THREAD_STARTS"), QStringLiteral("3"));
    QVERIFY(start(0, extra));
    QVERIFY(askAnswered("110|#CQ#").startsWith("00|110|{"));
    const qint64 service = pid();
    const int threadsAtRest = settledCount([service] { return processThreads(service); });
    const int descriptorsAtRest = settledCount([service] { return processDescriptors(service); });

    std::unique_ptr<PidsCgroup> group;
    if (cgroup) {
        group = std::make_unique<PidsCgroup>(QStringLiteral("zeltest-%1").arg(QCoreApplication::applicationPid()));
        if (!group->isValid())
            QSKIP("no pids cgroup can be made here");
        QVERIFY(group->hold(service, threadsAtRest + 2));
    }
    QList<QByteArray> requests;
    for (int i = 0; i < 60; ++i)
        requests << "110|#CQ#";
    const QList<Exchange> replies = exchangeParallel(kServicePort, requests, 20000);
    if (group)
        group->release();
    int answered = 0;
    int closedUnanswered = 0;
    for (const Exchange &e : replies) {
        QVERIFY(e.connected);
        QVERIFY2(e.closed, "a connection was left open without a reply");
        if (e.reply.isEmpty())
            ++closedUnanswered;
        else if (e.reply.startsWith("00|110|{"))
            ++answered;
    }
    QCOMPARE(answered + closedUnanswered, 60);
    QVERIFY(closedUnanswered > 0);
    QVERIFY(answered > 0);
    QVERIFY(m_service->output().contains(kThreadStartWarning));
    QTRY_COMPARE_WITH_TIMEOUT(processDescriptors(service), descriptorsAtRest, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(processThreads(service), threadsAtRest, 30000);

    // Jobs go on: one submitted now runs to its end.
    const QByteArray reply = askAnswered(commandText("130", encodeJob(basicJob(ledger(1000), bigLedgerColumns())).toLatin1()));
    QVERIFY2(reply.startsWith("00|130|"), reply.constData());
    QTRY_VERIFY(askAnswered(commandText("140", reply.mid(7))).contains("\"avance\": 100"));
    qInfo("%d of 60 answered, %d closed without a reply", answered, closedUnanswered);
}

void TestEndToEndExhaustion::ledgersThatAreNoRegularFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("FIFO without a writer") << "fifo" << QByteArray("94|130|906");
    QTest::newRow("socket") << "socket" << QByteArray("94|130|906");
    QTest::newRow("directory") << "directory" << QByteArray("94|130|906");
    QTest::newRow("character device") << "/dev/zero" << QByteArray("94|130|907");
    QTest::newRow("empty file") << "empty" << QByteArray("94|130|907");
    QTest::newRow("regular file") << "regular" << QByteArray("00|130|1");
}

void TestEndToEndExhaustion::ledgersThatAreNoRegularFiles()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, reply);
    // A device is used where it is; every other kind is made in the test's
    // own directory.
    const bool device = kind.startsWith(QLatin1Char('/'));
    const QString path = device ? kind : m_dir.filePath(QStringLiteral("special-") + kind);
    const QByteArray native = QFile::encodeName(path);
    int listener = -1;
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    } else if (kind == QLatin1String("socket")) {
        listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(native.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        QCOMPARE(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        QCOMPARE(::listen(listener, 5), 0);
    } else if (kind == QLatin1String("directory")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("empty")) {
        QVERIFY(writeFile(path, QByteArray()));
    } else if (kind == QLatin1String("regular")) {
        QVERIFY(writeFile(path, "A1|1|10.00|\n"));
    } else {
        QVERIFY(device);
        QVERIFY(QFileInfo::exists(path));
    }
    QVERIFY(start());
    // Answered at once: the service never waits for a writer.
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(submit(basicJob(path, bigLedgerColumns())), reply);
    if (reply.startsWith("00|")) {
        QTRY_VERIFY(ask("140|1|#CQ#").contains("\"avance\": 100"));
        QCOMPARE(ask("160|1|#CQ#"), QByteArray("00|160"));
    }
    QCOMPARE(ask("140|2|#CQ#"), QByteArray("98|140"));
    QVERIFY(keyFiles().isEmpty());
    // And "170" ends it as always.
    QCOMPARE(ask("170|#CQ#"), QByteArray("00|170"));
    QVERIFY(m_service->waitForExit(10000));
    QCOMPARE(m_service->exitCode(), 0);
    if (listener >= 0)
        ::close(listener);
    if (!device) {
        QFile::remove(path);
        QDir().rmdir(path);
    }
}

void TestEndToEndExhaustion::exitWhileThreadsAreStuck_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("170") << "170";
    QTest::newRow("SIGTERM") << "SIGTERM";
    QTest::newRow("SIGINT") << "SIGINT";
}

void TestEndToEndExhaustion::exitWhileThreadsAreStuck()
{
    // A thread stuck writing a 12 MB report to a peer that never reads (it
    // would give up only after its 20 s write wait), a job on a FIFO and a
    // job running: the process still ends within a few seconds, status 0,
    // and leaves no key database.
    QFETCH(QString, how);
    QVERIFY(start());
    const qint64 service = pid();
    QVERIFY(ask("110|#CQ#").startsWith("00|110|"));
    const int threadsAtRest = settledCount([service] { return processThreads(service); });

    const QString small = m_dir.filePath(QStringLiteral("one-record.txt"));
    QVERIFY(writeFile(small, "A1|1|10.00|\n"));
    QJsonArray columns = bigLedgerColumns();
    QJsonObject amount = columns.at(2).toObject();
    amount.insert(QStringLiteral("acumulador"), true);
    amount.insert(QStringLiteral("descripcion"), QString(12 * 1000 * 1000, QLatin1Char('m')));
    columns.replace(2, amount);
    const QByteArray submitted = submit(basicJob(small, columns));
    QVERIFY2(submitted.startsWith("00|130|"), submitted.constData());
    QTRY_VERIFY(ask(commandText("140", submitted.mid(7))).contains("\"avance\": 100"));
    const int stuck = connectRaw("127.0.0.1", kServicePort, 4096);
    QVERIFY(stuck >= 0);
    QVERIFY(sendAll(stuck, commandText("150", submitted.mid(7))));
    QTRY_VERIFY(processThreads(service) > threadsAtRest);

    const QString fifo = m_dir.filePath(QStringLiteral("exit-fifo"));
    QFile::remove(fifo);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QCOMPARE(submit(basicJob(fifo, bigLedgerColumns())), QByteArray("94|130|906"));
    const QByteArray running = submit(basicJob(ledger(1500000), bigLedgerColumns()));
    QVERIFY2(running.startsWith("00|130|"), running.constData());
    QTRY_VERIFY(!keyFiles().isEmpty());

    QElapsedTimer timer;
    timer.start();
    if (how == QLatin1String("170"))
        QCOMPARE(ask("170|#CQ#"), QByteArray("00|170"));
    else
        m_service->sendSignal(how == QLatin1String("SIGTERM") ? SIGTERM : SIGINT);
    QVERIFY(m_service->waitForExit(15000));
    const qint64 exitMs = timer.elapsed();
    ::close(stuck);
    QVERIFY(!m_service->crashed());
    QCOMPARE(m_service->exitCode(), 0);
    QVERIFY2(keyFiles().isEmpty(), qPrintable(keyFiles().join(QLatin1Char(' '))));
    QVERIFY(m_service->output().contains(kExitWithoutThreadsWarning));
    qInfo("%s: ended %lld ms after the request", qPrintable(how), exitMs);
    QFile::remove(fifo);
}

void TestEndToEndExhaustion::restartAfterKillDuringJobs()
{
    // Another live process's key database (this test process holds one
    // through the same store the service uses) and files of other naming
    // share the temporary directory with the service.
    ZelBerkeley live;
    QVERIFY(live.open(m_tmp.filePath(QStringLiteral("0600009999.idx"))));
    const QStringList foreign = {QStringLiteral("notes.idx"), QStringLiteral("123456.idx"),
                                 QStringLiteral("0600001.txt"), QStringLiteral("0600001.idx.bak")};
    for (const QString &name : foreign)
        QVERIFY(writeFile(m_tmp.filePath(name), "not a key database"));

    QVERIFY(start());
    const QString jobLedger = ledger(1500000);
    for (int i = 0; i < 3; ++i) {
        const QByteArray reply = submit(basicJob(jobLedger, bigLedgerColumns()));
        QVERIFY2(reply.startsWith("00|130|"), reply.constData());
    }
    const auto jobFiles = [this, &foreign] {
        QStringList files = keyFiles();
        files.removeOne(QStringLiteral("0600009999.idx"));
        for (const QString &name : foreign)
            files.removeOne(name);
        return files;
    };
    QTRY_COMPARE(jobFiles().size(), 3);
    m_service->sendSignal(SIGKILL);
    QVERIFY(m_service->waitForExit(10000));
    QCOMPARE(jobFiles().size(), 3); // killed: nobody removed them

    QVERIFY(waitForPortFree(kServicePort, 30000));
    QVERIFY(start());
    QVERIFY2(jobFiles().isEmpty(), qPrintable(jobFiles().join(QLatin1Char(' '))));
    QVERIFY(QFileInfo::exists(m_tmp.filePath(QStringLiteral("0600009999.idx"))));
    for (const QString &name : foreign)
        QVERIFY2(QFileInfo::exists(m_tmp.filePath(name)), qPrintable(name));
    // The live store still works, and its file is its own.
    live.appendKeyPart(QStringLiteral("A1"));
    QVERIFY(live.insert());
    live.close();
    QVERIFY(!QFileInfo::exists(m_tmp.filePath(QStringLiteral("0600009999.idx"))));
    // A job of the new instance runs as usual.
    const QByteArray reply = submit(basicJob(ledger(100), bigLedgerColumns()));
    QVERIFY2(reply.startsWith("00|130|"), reply.constData());
    QTRY_VERIFY(ask(commandText("140", reply.mid(7))).contains("\"avance\": 100"));
    QVERIFY(jobFiles().isEmpty());
}

void TestEndToEndExhaustion::burstOfConnections()
{
    // 2,000 connections opened as fast as this process can, each asking for
    // the identity: all are answered, none overflowed the listen queue, and
    // threads, descriptors and memory come back to rest.
    constexpr int kConnections = 2000;
    QVERIFY(start());
    const qint64 service = pid();
    const QByteArray identity = ask("110|#CQ#");
    QVERIFY(identity.startsWith("00|110|{"));
    const int threadsAtRest = settledCount([service] { return processThreads(service); });
    const int descriptorsAtRest = settledCount([service] { return processDescriptors(service); });
    const qint64 restKiB = processResidentKiB(service);
    const qint64 overflowsBefore = tcpExtCounter("ListenOverflows");
    QVERIFY(overflowsBefore >= 0);

    struct Connection {
        int fd = -1;
        bool connected = false;
        bool sent = false;
        bool closed = false;
        QByteArray reply;
        double connectMs = 0;
        double replyMs = 0;
    };
    std::vector<Connection> connections(kConnections);
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> startedNs(kConnections);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(kServicePort);
    ::inet_pton(AF_INET, "127.0.0.1", &peer.sin_addr);
    for (int i = 0; i < kConnections; ++i) {
        Connection &c = connections[size_t(i)];
        c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        QVERIFY(c.fd >= 0);
        startedNs[size_t(i)] = clock.nsecsElapsed();
        const int rc = ::connect(c.fd, reinterpret_cast<sockaddr *>(&peer), sizeof peer);
        QVERIFY(rc == 0 || errno == EINPROGRESS);
    }
    const QByteArray request = "110|#CQ#";
    int open = kConnections;
    int peakThreads = 0;
    qint64 peakKiB = 0;
    std::vector<pollfd> fds(kConnections);
    QDeadlineTimer deadline(120000);
    while (open > 0 && !deadline.hasExpired()) {
        for (int i = 0; i < kConnections; ++i) {
            const Connection &c = connections[size_t(i)];
            fds[size_t(i)] = {c.closed ? -1 : c.fd, short(c.sent ? POLLIN : POLLOUT), 0};
        }
        const int ready = ::poll(fds.data(), nfds_t(fds.size()), 100);
        peakThreads = qMax(peakThreads, processThreads(service));
        peakKiB = qMax(peakKiB, processResidentKiB(service));
        if (ready <= 0)
            continue;
        const double nowMs = double(clock.nsecsElapsed()) / 1e6;
        for (int i = 0; i < kConnections; ++i) {
            Connection &c = connections[size_t(i)];
            const short events = fds[size_t(i)].revents;
            if (events == 0)
                continue;
            if (!c.sent) {
                int error = 0;
                socklen_t length = sizeof error;
                ::getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &error, &length);
                QVERIFY2(error == 0, qPrintable(QString::number(error)));
                c.connected = true;
                c.connectMs = nowMs - double(startedNs[size_t(i)]) / 1e6;
                QCOMPARE(::send(c.fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL),
                         ssize_t(request.size()));
                c.sent = true;
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                c.reply.append(buffer, int(n));
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            c.closed = true;
            c.replyMs = nowMs - double(startedNs[size_t(i)]) / 1e6;
            ::close(c.fd);
            --open;
        }
    }
    std::vector<double> connectMs;
    std::vector<double> replyMs;
    int answered = 0;
    for (Connection &c : connections) {
        if (!c.closed)
            ::close(c.fd);
        answered += c.closed && c.reply == identity ? 1 : 0;
        connectMs.push_back(c.connectMs);
        replyMs.push_back(c.replyMs);
    }
    const qint64 overflows = tcpExtCounter("ListenOverflows") - overflowsBefore;
    QCOMPARE(answered, kConnections);
    QCOMPARE(overflows, qint64(0));

    QTRY_COMPARE_WITH_TIMEOUT(processThreads(service), threadsAtRest, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(processDescriptors(service), descriptorsAtRest, 30000);
    QTest::qWait(1000); // the service hands memory back once it has been idle a moment
    const qint64 afterKiB = processResidentKiB(service);
    qInfo("burst of %d connections: connect ms p50 %.2f p90 %.2f p99 %.2f max %.2f; reply ms p50 %.1f p90 %.1f "
          "p99 %.1f max %.1f; threads %d at rest, %d at the peak; VmRSS %lld KiB at rest, peak %lld KiB, "
          "%lld KiB after",
          kConnections, percentile(connectMs, 50), percentile(connectMs, 90), percentile(connectMs, 99),
          percentile(connectMs, 100), percentile(replyMs, 50), percentile(replyMs, 90), percentile(replyMs, 99),
          percentile(replyMs, 100), threadsAtRest, peakThreads, restKiB, peakKiB, afterKiB);
    // Memory back near its rest (some 3 MiB above it were measured; with
    // GLib's event loop in the threads, whose slab caches keep what ended
    // threads used, it was 10 to 12 MiB). The address sanitizer keeps freed
    // memory in quarantine on purpose, so there only the counts apply.
    if (!kAddressSanitizer)
        QVERIFY2(afterKiB <= restKiB + 8 * 1024,
                 qPrintable(QStringLiteral("VmRSS %1 KiB after, %2 KiB at rest").arg(afterKiB).arg(restKiB)));
}

void TestEndToEndExhaustion::deepestJobDescriptions_data()
{
    // The connection threads' stacks are smaller than the system's default:
    // a job description nested as deep as the JSON reader takes (1024 levels
    // with the document's own object) is read and converted recursively on
    // them, and one level more is refused by the reader.
    QTest::addColumn<QByteArray>("open");
    QTest::addColumn<QByteArray>("innermost");
    QTest::addColumn<QByteArray>("close");
    QTest::addColumn<int>("levels");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("arrays, deepest read") << QByteArray("[") << QByteArray() << QByteArray("]") << 1023
                                          << QByteArray("94|130|909");
    QTest::newRow("objects, deepest read") << QByteArray("{\"a\":") << QByteArray("1") << QByteArray("}") << 1023
                                           << QByteArray("94|130|905");
    QTest::newRow("arrays, one level more") << QByteArray("[") << QByteArray() << QByteArray("]") << 1024
                                            << QByteArray("94|130|900");
}

void TestEndToEndExhaustion::deepestJobDescriptions()
{
    QFETCH(QByteArray, open);
    QFETCH(QByteArray, innermost);
    QFETCH(QByteArray, close);
    QFETCH(int, levels);
    QFETCH(QByteArray, reply);
    const QByteArray job = "{\"codigo\":\"050100\",\"ruc\":\"20100066603\",\"periodo\":\"20240100\",\"path\":\"/none\","
                           "\"ncolumnas\":1,\"nextendidas\":1,\"columnas\":"
        + open.repeated(levels) + innermost + close.repeated(levels) + "}";
    QVERIFY(start());
    QCOMPARE(ask(commandText("130", job.toBase64())), reply);
    QVERIFY(ask("110|#CQ#").startsWith("00|110|{"));
}

QTEST_GUILESS_MAIN(TestEndToEndExhaustion)
#include "tst_e2e_exhaustion.moc"
