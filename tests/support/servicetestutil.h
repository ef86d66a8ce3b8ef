#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// Helpers for tests that talk to the service over real sockets: a client that
// sends a request and reads the reply, and a handle on the real executable.
//
// The client runs in a thread of its own while the calling thread keeps its
// event loop turning, so the same helpers serve a LibroServer living in the
// test process and the executable started by ServiceProcess.
namespace zeltest {

// The fixed port of the executable.
inline constexpr quint16 kServicePort = 1984;

struct ClientOptions {
    int pauseMs = 100;      // pause between two segments
    bool halfClose = false; // shut down the sending side after the last segment
    int timeoutMs = 30000;  // limit for connecting and for the reply
};

struct Exchange {
    bool connected = false; // the connection was made
    bool closed = false;    // the service closed the connection within the limit
    QByteArray reply;       // every byte received before the close (Latin-1)
};

// A request of one command and its value: "<code>|<value>|#CQ#".
QByteArray commandText(const QByteArray &code, const QByteArray &value);

// Connects to 127.0.0.1:port, writes the segments one by one, optionally
// shuts down its sending side, then reads until the service closes.
Exchange exchange(quint16 port, const QList<QByteArray> &segments, const ClientOptions &options = {});

// Sends one request in one piece and returns the reply bytes (empty when the
// connection failed or nothing came back).
QByteArray request(quint16 port, const QByteArray &request, int timeoutMs = 30000);

// Opens one connection per request, all of them at once, writes every request,
// and only then collects the replies. Results come in request order.
QList<Exchange> exchangeParallel(quint16 port, const QList<QByteArray> &requests, int timeoutMs = 60000);

// True when 127.0.0.1:port accepts a connection (the probe connection is
// closed at once without sending anything).
bool portAcceptsConnections(quint16 port);

// Waits until nothing listens on 127.0.0.1:port any more.
bool waitForPortFree(quint16 port, int timeoutMs);

// Turns the calling thread's event loop for `ms` milliseconds.
void spinEventLoop(int ms);

// What /proc tells of a process: its threads, its open descriptors and its
// resident memory (VmRSS, KiB); -1 when it cannot be read.
int processThreads(qint64 pid);
int processDescriptors(qint64 pid);
qint64 processResidentKiB(qint64 pid);

// The value of `count()` once it has stayed the same for a second (longer
// than a connection thread takes to close after its reply), or after ten
// seconds.
int settledCount(const std::function<int()> &count);

// A blocking TCP socket connected to `address`:port (an IPv4 loopback
// address), or -1. A receive buffer size above 0 is set before connecting.
int connectRaw(const char *address, quint16 port, int receiveBuffer = 0);

// Sends every byte on a raw socket; false when the connection failed.
bool sendAll(int fd, const QByteArray &bytes);

// The built zelaccelerator executable.
QString serviceExecutable();

// A child process that the kernel kills when the test process ends, even by
// a crash or an abort, so that no service or X server outlives its test.
class ChildProcess : public QProcess
{
public:
    using QProcess::QProcess;

    // The open-file limit (soft and hard) the child starts with; 0 keeps the
    // test process's own.
    void setOpenFileLimit(int files) { m_openFileLimit = files; }

protected:
    void setupChildProcess() override;

private:
    int m_openFileLimit = 0;
};

// The real executable as a child process, stdout and stderr merged. The
// destructor kills it if it still runs.
class ServiceProcess
{
public:
    ServiceProcess() = default;
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess &) = delete;
    ServiceProcess &operator=(const ServiceProcess &) = delete;

    // The open-file limit of the process the next start makes (0: the test
    // process's own).
    void setOpenFileLimit(int files) { m_process.setOpenFileLimit(files); }

    // Starts the executable with `arguments`; false if it did not start.
    bool start(const QStringList &arguments,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

    // Starts it and waits until port 1984 accepts connections; false when the
    // process did not start, ended, or did not listen within timeoutMs.
    bool startListening(const QStringList &arguments,
                        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                        int timeoutMs = 30000);

    bool isRunning() const;
    // Waits for the process to end; false on timeout.
    bool waitForExit(int timeoutMs = 30000);
    // The exit code of an ended process, or -1 when it crashed or still runs.
    int exitCode() const;
    bool crashed() const;
    // Sends a signal (SIGTERM, SIGINT, ...).
    void sendSignal(int signalNumber);
    qint64 pid() const;
    // Everything the process wrote so far.
    QByteArray output();

private:
    ChildProcess m_process;
    QByteArray m_output;
};

} // namespace zeltest
