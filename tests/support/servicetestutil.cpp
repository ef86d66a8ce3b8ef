/*
 * Client and process helpers for tests against the service. Every Qt socket client runs through
 * runInClientThread, which makes the blocking socket calls on a new thread while the calling
 * thread processes events, so a server living on the calling thread can still answer. Replies are
 * gathered by readUntilClosed until the peer disconnects or a deadline passes. The /proc readers
 * and settledCount observe a running service, connectRaw and sendAll work on plain descriptors,
 * and ServiceProcess wraps a ChildProcess that the kernel kills when the test process dies.
 */
#include "support/servicetestutil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <memory>
#include <netinet/in.h>
#include <unistd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>

namespace zeltest {

namespace {

const QHostAddress kLoopback(QHostAddress::LocalHost);

// Runs `work` in a new thread and keeps this thread's event loop turning
// until it has finished.
template <typename Work>
void runInClientThread(Work work)
{
    // The unique_ptr deletes the thread only after the wait loop below has seen it finish.
    std::unique_ptr<QThread> thread(QThread::create(std::move(work)));
    thread->start();
    // Between 5 ms waits the caller's events are processed, so a server on this thread keeps
    // accepting and replying.
    while (!thread->wait(5))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Reads until the peer closes or the deadline passes.
void readUntilClosed(QTcpSocket &socket, Exchange *result, const QDeadlineTimer &deadline)
{
    for (;;) {
        // Bytes are collected before the state check, so data that arrives together with the close
        // is not lost.
        result->reply += socket.readAll();
        if (socket.state() == QAbstractSocket::UnconnectedState) {
            result->closed = true;
            break;
        }
        if (deadline.hasExpired())
            break;
        // Clamping to at least 1 ms keeps an almost expired deadline from giving 0 or -1, since -1
        // would make waitForReadyRead wait without limit.
        if (!socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            result->reply += socket.readAll();
            // A remote close error counts as closed even before the state has moved to
            // unconnected; otherwise the loop goes on until the deadline.
            if (socket.state() == QAbstractSocket::UnconnectedState
                || socket.error() == QAbstractSocket::RemoteHostClosedError) {
                result->closed = true;
                break;
            }
        }
    }
}

} // namespace

QByteArray commandText(const QByteArray &code, const QByteArray &value)
{
    // commandText("01", "x") gives "01|x|#CQ#".
    return code + '|' + value + "|#CQ#";
}

Exchange exchange(quint16 port, const QList<QByteArray> &segments, const ClientOptions &options)
{
    Exchange result;
    runInClientThread([&] {
        // The deadline starts before connecting, so connecting and writing use up part of the time
        // left for the reply.
        const QDeadlineTimer deadline(options.timeoutMs);
        QTcpSocket socket;
        socket.connectToHost(kLoopback, port);
        // On a failed connect the result stays unconnected with an empty reply.
        if (!socket.waitForConnected(options.timeoutMs))
            return;
        result.connected = true;
        for (int i = 0; i < segments.size(); ++i) {
            // The pause comes only between segments, never before the first one.
            if (i > 0 && options.pauseMs > 0)
                QThread::msleep(ulong(options.pauseMs));
            socket.write(segments.at(i));
            // Flushes each segment; a write timeout or error ends the loop without being reported.
            while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(options.timeoutMs)) {
            }
        }
        if (options.halfClose)
            ::shutdown(int(socket.socketDescriptor()), SHUT_WR);
        readUntilClosed(socket, &result, deadline);
    });
    return result;
}

QByteArray request(quint16 port, const QByteArray &requestText, int timeoutMs)
{
    ClientOptions options;
    options.timeoutMs = timeoutMs;
    // A failed connection and an empty reply both give empty bytes here.
    return exchange(port, {requestText}, options).reply;
}

QList<Exchange> exchangeParallel(quint16 port, const QList<QByteArray> &requests, int timeoutMs)
{
    QList<Exchange> results;
    // Results are created up front so each request's index matches its result.
    for (int i = 0; i < requests.size(); ++i)
        results.append(Exchange());
    runInClientThread([&] {
        const QDeadlineTimer deadline(timeoutMs);
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < requests.size(); ++i) {
            sockets.push_back(std::make_unique<QTcpSocket>());
            // Every connect is started before any is awaited, so all connections are pending at
            // the same time.
            sockets.back()->connectToHost(kLoopback, port);
        }
        for (int i = 0; i < requests.size(); ++i) {
            QTcpSocket &socket = *sockets[size_t(i)];
            if (!socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime()))))
                continue;
            results[i].connected = true;
            socket.write(requests.at(i));
            while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(timeoutMs)) {
            }
        }
        for (int i = 0; i < requests.size(); ++i) {
            // Replies are read in request order under one shared deadline, so a slow early reply
            // leaves less time for later ones; later sockets buffer meanwhile.
            if (results[i].connected)
                readUntilClosed(*sockets[size_t(i)], &results[i], deadline);
        }
    });
    return results;
}

bool portAcceptsConnections(quint16 port)
{
    bool accepted = false;
    runInClientThread([&] {
        QTcpSocket socket;
        socket.connectToHost(kLoopback, port);
        // Each probe is a real connection that the service sees and closes.
        accepted = socket.waitForConnected(2000);
        socket.abort();
    });
    return accepted;
}

bool waitForPortFree(quint16 port, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (portAcceptsConnections(port)) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Probes are spaced about 100 ms apart while events keep being processed.
        spinEventLoop(100);
    }
    return true;
}

void spinEventLoop(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Sleeping between passes keeps the loop from spinning when no events are pending.
        QThread::msleep(5);
    }
}

namespace {

int countEntries(const QString &directory)
{
    const QDir dir(directory);
    if (!dir.exists())
        return -1;
    // -1 when the directory is missing, for example when the process has ended.
    return dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size();
}

} // namespace

int processThreads(qint64 pid)
{
    return countEntries(QStringLiteral("/proc/%1/task").arg(pid));
}

int processDescriptors(qint64 pid)
{
    return countEntries(QStringLiteral("/proc/%1/fd").arg(pid));
}

qint64 processResidentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).simplified().split(' ').first().toLongLong();
    }
    return -1;
}

int settledCount(const std::function<int()> &count)
{
    QElapsedTimer total;
    total.start();
    int value = count();
    QElapsedTimer stable;
    stable.start();
    // Each change restarts the one-second window; if the count changes at 300 ms and then holds,
    // the value returns after about 1.3 s, and never later than about 10 s.
    while (stable.elapsed() < 1000 && total.elapsed() < 10000) {
        QThread::msleep(50);
        const int now = count();
        if (now != value) {
            value = now;
            stable.restart();
        }
    }
    return value;
}

int connectRaw(const char *address, quint16 port, int receiveBuffer)
{
    // SOCK_CLOEXEC keeps the descriptor out of child processes started later.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // The receive buffer is set before connect so it applies from the handshake.
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &peer.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&peer), sizeof peer) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const QByteArray &bytes)
{
    qint64 sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        // Partial sends loop for the rest; any error or zero-byte send ends with false.
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

QString serviceExecutable()
{
    return QStringLiteral(ZEL_EXECUTABLE);
}

void ChildProcess::setupChildProcess()
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (m_openFileLimit > 0) {
        // Soft and hard limits are equal, so the child cannot raise its own limit.
        const rlimit limit{rlim_t(m_openFileLimit), rlim_t(m_openFileLimit)};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

ServiceProcess::~ServiceProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

bool ServiceProcess::start(const QStringList &arguments, const QProcessEnvironment &environment)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setProcessEnvironment(environment);
    m_process.start(serviceExecutable(), arguments);
    // This only confirms the launch, not that the service listens.
    return m_process.waitForStarted(10000);
}

bool ServiceProcess::startListening(const QStringList &arguments, const QProcessEnvironment &environment,
                                    int timeoutMs)
{
    if (!start(arguments, environment))
        return false;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        // The process ended before listening.
        if (!isRunning())
            return false;
        // Checking again catches a process that exited right after the probe connected, for
        // example when another listener holds port 1984.
        if (portAcceptsConnections(kServicePort))
            return isRunning();
        spinEventLoop(50);
    }
    return false;
}

bool ServiceProcess::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

bool ServiceProcess::waitForExit(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (isRunning()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Polls in 20 ms steps while processing events, so servers on this thread keep running.
        m_process.waitForFinished(20);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

int ServiceProcess::exitCode() const
{
    // -1 also covers a crash, so it never reads an exit code left over from a crash.
    if (isRunning() || m_process.exitStatus() != QProcess::NormalExit)
        return -1;
    return m_process.exitCode();
}

bool ServiceProcess::crashed() const
{
    return !isRunning() && m_process.exitStatus() == QProcess::CrashExit;
}

void ServiceProcess::sendSignal(int signalNumber)
{
    // A process that has ended is not signalled, so its pid is never reused as a target.
    if (isRunning())
        ::kill(pid_t(m_process.processId()), signalNumber);
}

qint64 ServiceProcess::pid() const
{
    return m_process.processId();
}

QByteArray ServiceProcess::output()
{
    // readAll consumes QProcess's buffer, so output is accumulated in m_output to return
    // everything seen so far.
    m_output += m_process.readAll();
    return m_output;
}

} // namespace zeltest
