/*
 * Measures a service process from outside over its local port 1984. BenchService starts the
 * executable with --headless, waits until the port accepts connections, and at the end asks it to
 * quit, killing it if it does not. Each request opens a connection, writes once and reads until
 * the service closes the connection or goes quiet. A pass submits job texts, polls each job until
 * its progress reads 100, adds the counts from its report and then releases the jobs. Service CPU
 * time and peak memory are read from /proc for the child's pid.
 */
#include "bench/benchservice.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QThread>

#include <cstdio>

#include <unistd.h>

namespace {

constexpr quint16 kPort = 1984;
constexpr int kPollMs = 20;

bool portAcceptsConnections()
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), kPort);
    const bool connected = socket.waitForConnected(1000);
    socket.abort();
    return connected;
}

// The value of a reply "00|<code>|<value>" (the text after the second "|"),
// or an empty text when the reply code is not "00".
QByteArray replyValue(const QByteArray &reply)
{
    if (!reply.startsWith("00|"))
        return QByteArray();
    // The search starts at index 3, past the leading 00|, so for 00|05|abc second is 5 and the
    // value is abc.
    const int second = reply.indexOf('|', 3);
    return second < 0 ? QByteArray() : reply.mid(second + 1);
}

// Replies are Latin-1 text; the JSON reader wants UTF-8.
QJsonObject replyObject(const QByteArray &reply)
{
    // An empty or non-JSON value gives an empty object, whose lookups then read as 0.
    return QJsonDocument::fromJson(QString::fromLatin1(replyValue(reply)).toUtf8()).object();
}

QByteArray procFile(qint64 pid, const char *name)
{
    // An unreadable file gives an empty text, which peakRssKb turns into -1 and cpuSeconds into 0.
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace

BenchService::~BenchService()
{
    stop();
}

bool BenchService::start(const QString &executable, const QString &logFile, QString *failure)
{
    // At most 24 attempts: each waits 5 seconds while another process holds the port, or 2 seconds
    // after a start that never got to listen.
    for (int attempt = 0; attempt < 24; ++attempt) {
        // Another run (an end-to-end test) may hold the port: wait for it.
        if (portAcceptsConnections()) {
            std::fprintf(stderr, "port %u is busy, waiting...\n", unsigned(kPort));
            QThread::sleep(5);
            continue;
        }
        m_process.setProgram(executable);
        m_process.setArguments({QStringLiteral("--headless")});
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // Output and error text are appended to logFile, so successive runs share one log.
        m_process.setStandardOutputFile(logFile, QIODevice::Append);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(environment);
        m_process.start();
        if (!m_process.waitForStarted(10000)) {
            *failure = QStringLiteral("cannot start ") + executable;
            return false;
        }
        // Probes for at most 200 rounds of a probe plus 25 ms, and stops early if the process
        // ends, as runHeadless does with status 0 when the port is taken.
        for (int i = 0; i < 200 && m_process.state() == QProcess::Running; ++i) {
            if (portAcceptsConnections())
                return true;
            QThread::msleep(25);
        }
        // It ended (the port was taken meanwhile) or never listened: retry.
        if (m_process.state() == QProcess::Running) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
        QThread::sleep(2);
    }
    *failure = QStringLiteral("the service could not listen on port 1984");
    return false;
}

void BenchService::stop()
{
    // Does nothing when the process never started or has already ended, which makes the call from
    // the destructor harmless.
    if (m_process.state() == QProcess::NotRunning)
        return;
    // runHeadless ends on 170 and then waits for its connection threads before exiting; 15 seconds
    // are allowed for that before the kill.
    serviceRequest("170|#CQ#", 5000);
    if (!m_process.waitForFinished(15000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

qint64 BenchService::peakRssKb() const
{
    const QList<QByteArray> lines = procFile(pid(), "status").split('\n');
    for (const QByteArray &line : lines) {
        // VmHWM is the peak resident size in kB: VmHWM:   20480 kB gives 20480; -1 when no such
        // line exists.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

double BenchService::cpuSeconds() const
{
    // Fields after the parenthesised command name: state is field 3, utime 14, stime 15.
    const QByteArray stat = procFile(pid(), "stat");
    // Splitting after the last ) keeps spaces inside the command name out of the count; index 0 is
    // then field 3, so fields 14 and 15 are at 11 and 12.
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return 0.0;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 13)
        return 0.0;
    // utime and stime are counted in clock ticks; sysconf gives the number of ticks per second.
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / ticks;
}

QByteArray serviceRequest(const QByteArray &request, int timeoutMs)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), kPort);
    if (!socket.waitForConnected(timeoutMs))
        return QByteArray();
    socket.write(request);
    socket.waitForBytesWritten(timeoutMs);
    QByteArray reply;
    // Reading stops when the service drops the connection or sends nothing within timeoutMs; the
    // last readAll takes bytes that arrived along with the disconnect.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(timeoutMs))
        reply += socket.readAll();
    reply += socket.readAll();
    return reply;
}

QString submitJob(const QString &jobText, QString *failure)
{
    // The job text is sent as Latin-1; any reply not starting with 00| gives an empty key and
    // counts as a refusal.
    const QByteArray reply = serviceRequest("130|" + jobText.toLatin1() + "|#CQ#");
    const QByteArray key = replyValue(reply).trimmed();
    if (key.isEmpty()) {
        *failure = QStringLiteral("the service refused the job: ") + QString::fromLatin1(reply.left(200));
        return QString();
    }
    return QString::fromLatin1(key);
}

bool waitForJob(const QString &key, int pollMs, PassResult *result)
{
    const QByteArray progress = "140|" + key.toLatin1() + "|#CQ#";
    for (;;) {
        const QByteArray reply = serviceRequest(progress);
        // Any reply not starting with 00|, including the empty one from a failed connection, ends
        // the wait as a failure.
        if (!reply.startsWith("00|")) {
            result->failure = QStringLiteral("progress of job %1 failed: %2").arg(key, QString::fromLatin1(reply));
            return false;
        }
        if (replyObject(reply).value(QStringLiteral("avance")).toInt() == 100)
            break;
        QThread::msleep(unsigned(pollMs));
    }
    const QJsonObject report = replyObject(serviceRequest("150|" + key.toLatin1() + "|#CQ#"));
    const QJsonObject control = report.value(QStringLiteral("control")).toObject();
    if (control.value(QStringLiteral("avance")).toInt() != 100) {
        result->failure = QStringLiteral("no result report for job ") + key;
        return false;
    }
    // Counts are added rather than assigned, so one PassResult sums every job of a pass; JSON
    // numbers are read as doubles.
    result->records += qint64(control.value(QStringLiteral("nregistros")).toDouble());
    result->errors += qint64(control.value(QStringLiteral("nerrores")).toDouble());
    return true;
}

void releaseJob(const QString &key)
{
    serviceRequest("160|" + key.toLatin1() + "|#CQ#");
}

PassResult servicePass(BenchService &service, const QString &jobText)
{
    // A single job is run as a sequence of one.
    return serviceInSequencePass(service, QStringList{jobText});
}

PassResult serviceTogetherPass(BenchService &service, const QStringList &jobTexts)
{
    PassResult result;
    // Submits every job before waiting on any, so the service runs them side by side; the clocks
    // cover submission through the last report.
    const double cpu = service.cpuSeconds();
    const double start = wallSeconds();
    QStringList keys;
    for (const QString &jobText : jobTexts) {
        const QString key = submitJob(jobText, &result.failure);
        if (key.isEmpty())
            return result;
        keys.append(key);
    }
    for (const QString &key : keys) {
        if (!waitForJob(key, kPollMs, &result))
            return result;
    }
    result.seconds = wallSeconds() - start;
    // The CPU seconds are the service process's own, read from /proc before and after, not the
    // benchmark's.
    result.cpuSeconds = service.cpuSeconds() - cpu;
    // Jobs are released after the clocks stop, so the release time is not measured.
    for (const QString &key : keys)
        releaseJob(key);
    result.ok = true;
    return result;
}

PassResult serviceInSequencePass(BenchService &service, const QStringList &jobTexts)
{
    PassResult result;
    const double cpu = service.cpuSeconds();
    const double start = wallSeconds();
    QStringList keys;
    for (const QString &jobText : jobTexts) {
        const QString key = submitJob(jobText, &result.failure);
        // Each job is submitted only after the previous one has finished, so the service handles
        // one job at a time.
        if (key.isEmpty() || !waitForJob(key, kPollMs, &result))
            return result;
        keys.append(key);
    }
    result.seconds = wallSeconds() - start;
    result.cpuSeconds = service.cpuSeconds() - cpu;
    for (const QString &key : keys)
        releaseJob(key);
    result.ok = true;
    return result;
}
