#pragma once

#include "bench/benchloops.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// The real service executable, started headless on 127.0.0.1:1984 for the
// benchmark, and a client that drives jobs through it the way a host does.
class BenchService {
public:
    BenchService() = default;
    ~BenchService();
    BenchService(const BenchService &) = delete;
    BenchService &operator=(const BenchService &) = delete;

    // Waits until nothing else listens on the port (other test runs may hold
    // it for a while), starts the executable and waits until it accepts
    // connections; its output goes to `logFile`. False with `failure` set when
    // it cannot be started.
    bool start(const QString &executable, const QString &logFile, QString *failure);
    // Asks the service to end ("170") and waits for it; kills it if it does not.
    void stop();

    qint64 pid() const { return m_process.processId(); }
    // Peak resident set size of the service process so far, in kB (VmHWM).
    qint64 peakRssKb() const;
    // CPU seconds the service process has used so far (user + system).
    double cpuSeconds() const;

private:
    QProcess m_process;
};

// Sends one request and returns the whole reply (Latin-1 bytes); empty when
// the connection failed or nothing came back.
QByteArray serviceRequest(const QByteArray &request, int timeoutMs = 30000);

// Submits a job ("130"); returns the job key or an empty text with `failure` set.
QString submitJob(const QString &jobText, QString *failure);

// Polls a job ("140") until its "avance" is 100, then reads its result
// ("150") and fills records and errors. `pollMs` is the pause between polls.
bool waitForJob(const QString &key, int pollMs, PassResult *result);

// Releases a finished job ("160").
void releaseJob(const QString &key);

// One job through the service, timed from the "130" request to the last "150"
// reply; cpuSeconds is the service's CPU time over that span.
PassResult servicePass(BenchService &service, const QString &jobText);

// Several jobs submitted one right after the other, timed from the first
// "130" to the last job's "150". Records and errors are summed.
PassResult serviceTogetherPass(BenchService &service, const QStringList &jobTexts);

// The same jobs one after the other: each submitted when the previous one has
// given its final "150".
PassResult serviceInSequencePass(BenchService &service, const QStringList &jobTexts);
