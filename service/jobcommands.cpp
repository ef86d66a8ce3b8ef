#include "service/jobcommands.h"

#include "service/reply.h"
#include "service/jobtable.h"
#include "service/librothread.h"
#include "service/systemlimits.h"
#include "validator/zelvalidator.h"

#include <QTcpSocket>

#include <atomic>

namespace {

QString missingValue(const QStringList &fields)
{
    return composeReply(QLatin1String(kReplyMissingValue), fields.at(0));
}

QString unknownJob(const QStringList &fields)
{
    return composeReply(QLatin1String(kReplyUnknownJob), fields.at(0));
}

} // namespace

namespace {

std::atomic<WorkerPool *> g_workerPool{nullptr};

} // namespace

void setJobWorkerPool(WorkerPool *pool)
{
    g_workerPool.store(pool);
}

void cancelAllJobs()
{
    JobTable::instance().cancelAll();
}

QString cancelJobCommand(const QStringList &fields, QTcpSocket *)
{
    if (!hasValue(fields))
        return missingValue(fields);
    if (!JobTable::instance().setCancel(fields.at(1)))
        return unknownJob(fields);
    return composeReply(QLatin1String(kReplyDone), fields.at(0));
}

QString validateCommand(const QStringList &fields, QTcpSocket *socket)
{
    if (!hasValue(fields))
        return missingValue(fields);
    {
        JobTable &table = JobTable::instance();
        const QString key = table.newJob();
        ZelValidator validator(key, fields.at(1), &table);
        validator.setWorkerPool(g_workerPool.load());
        if (!validator.prepare()) {
            table.remove(key);
            return composeReply(QLatin1String(kReplyFailed), fields.at(0), validator.errorCode());
        }
        // Written like every other reply: QTcpSocket::waitForBytesWritten()
        // would read first and, seeing a peer that has shut down its sending
        // side, drop the connection with the job key unsent.
        if (socket)
            LibroThread::sendReply(socket, composeReply(QLatin1String(kReplyDone), fields.at(0), key));
        validator.run(table.lock());
    }
    // A job's buffers were freed with the validator; hand the free pages of
    // every allocator arena back to the system, so that a service that ran
    // big jobs does not keep their memory while it waits for the next one.
    releaseFreeMemory();
    return QLatin1String(kNoReturn);
}

QString progressCommand(const QStringList &fields, QTcpSocket *)
{
    if (!hasValue(fields))
        return missingValue(fields);
    JobStatus status;
    if (!JobTable::instance().lookup(fields.at(1), &status))
        return unknownJob(fields);
    return composeReply(QLatin1String(kReplyDone), fields.at(0), progressReport(status));
}

QString resultCommand(const QStringList &fields, QTcpSocket *)
{
    if (!hasValue(fields))
        return missingValue(fields);
    JobStatus status;
    if (!JobTable::instance().lookup(fields.at(1), &status))
        return unknownJob(fields);
    return composeReply(QLatin1String(kReplyDone), fields.at(0), resultReport(status));
}

QString releaseJobCommand(const QStringList &fields, QTcpSocket *)
{
    if (!hasValue(fields))
        return missingValue(fields);
    if (!JobTable::instance().remove(fields.at(1)))
        return unknownJob(fields);
    return composeReply(QLatin1String(kReplyDone), fields.at(0));
}
