/*
 * Provides two JobRunner implementations that drive one validation job through the same steps:
 * start, poll, cancel, fetch the result and release. One sends requests to the service. The other
 * runs the validator on a thread in this process against the shared JobTable. The service runner
 * keeps only the key the service returned. The local runner owns the worker pool, validator and
 * thread and reads progress from the table. start must succeed before any other call, since later
 * calls use the stored key and, locally, the thread.
 */
#include "jobrunner.h"

#include "serviceclient.h"

#include "service/jobtable.h"
#include "validator/workerpool.h"
#include "validator/zelvalidator.h"

#include <QLoggingCategory>
#include <QThread>

namespace zelctl {

namespace {

// ---------------------------------------------------------------------------
// On the service

class ServiceRunner : public JobRunner {
public:
    StartOutcome start(const QString &base64, QString *detail) override
    {
        const Reply reply = sendRequest(QStringLiteral("130"), base64);
        if (!reply.reached) {
            *detail = unreachableMessage(reply);
            return StartOutcome::Unreachable;
        }
        if (!reply.ok()) {
            // "94" carries the job description's load-time code.
            *detail = reply.code == QLatin1String(kReplyFailed) && !reply.value.isEmpty() ? reply.value : reply.code;
            return StartOutcome::Rejected;
        }
        // Surrounding white space is trimmed from the key before it is stored for every later
        // request.
        m_key = reply.value.trimmed();
        return StartOutcome::Started;
    }

    QString key() const override { return m_key; }

    PollOutcome poll(Progress *progress, QString *detail) override
    {
        const Reply reply = sendRequest(QStringLiteral("140"), m_key);
        const PollOutcome outcome = outcomeOf(reply, detail);
        if (outcome != PollOutcome::Running)
            return outcome;
        if (!parseProgress(reply.value, progress)) {
            *detail = QStringLiteral("unexpected progress report: ") + reply.value;
            return PollOutcome::Unreachable;
        }
        // A report below 100 percent keeps the caller polling.
        return progress->avance >= 100 ? PollOutcome::Finished : PollOutcome::Running;
    }

    bool cancel() override { return sendRequest(QStringLiteral("120"), m_key).ok(); }

    PollOutcome fetchResult(QString *report, QString *detail) override
    {
        const Reply reply = sendRequest(QStringLiteral("150"), m_key);
        const PollOutcome outcome = outcomeOf(reply, detail);
        // A "00" reply is the one that carries the report; it is passed on as Finished.
        if (outcome == PollOutcome::Running) {
            *report = reply.value;
            return PollOutcome::Finished;
        }
        return outcome;
    }

    bool release() override { return sendRequest(QStringLiteral("160"), m_key).ok(); }

private:
    // Running stands for a "00" reply here.
    static PollOutcome outcomeOf(const Reply &reply, QString *detail)
    {
        if (!reply.reached) {
            *detail = unreachableMessage(reply);
            return PollOutcome::Unreachable;
        }
        // The unknown-job reply becomes Gone, with detail left untouched.
        if (reply.code == QLatin1String(kReplyUnknownJob))
            return PollOutcome::Gone;
        // Any other refusal is returned as Unreachable, with the reply code as detail.
        if (!reply.ok()) {
            *detail = QStringLiteral("the service answered ") + reply.code;
            return PollOutcome::Unreachable;
        }
        return PollOutcome::Running;
    }

    QString m_key;
};

// ---------------------------------------------------------------------------
// In this process

class LocalRunner : public JobRunner {
public:
    explicit LocalRunner(int workers) : m_pool(workers) {}
    // A thread still running is cancelled through the job table and then joined. Only then are the
    // validator and the pool it uses destroyed.
    ~LocalRunner() override
    {
        if (m_thread) {
            if (m_thread->isRunning())
                JobTable::instance().setCancel(m_key);
            m_thread->wait();
        }
        // The thread goes before the validator that its lambda points to.
        m_thread.reset();
        m_validator.reset();
    }

    StartOutcome start(const QString &base64, QString *detail) override
    {
        // The engine's debug lines (duplicate keys, cancelled runs) are for the
        // service's log, not for this output.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        JobTable &table = JobTable::instance();
        m_key = table.newJob();
        m_validator = std::make_unique<ZelValidator>(m_key, base64, &JobTable::instance());
        m_validator->setWorkerPool(&m_pool);
        // On a failed prepare the table entry is removed and the validator's code becomes the
        // detail, so nothing is left to release.
        if (!m_validator->prepare()) {
            *detail = m_validator->errorCode();
            table.remove(m_key);
            m_validator.reset();
            return StartOutcome::Rejected;
        }
        ZelValidator *validator = m_validator.get();
        // The lambda holds a raw pointer, so m_validator must outlive the thread; the destructor
        // waits for the thread before resetting it.
        m_thread.reset(QThread::create([validator] { validator->run(JobTable::instance().lock()); }));
        m_thread->start();
        return StartOutcome::Started;
    }

    QString key() const override { return m_key; }

    PollOutcome poll(Progress *progress, QString *) override
    {
        // Taken before the look-up: a run that has ended has stored its last record.
        const bool ended = m_thread->isFinished();
        JobStatus status;
        if (!JobTable::instance().lookup(m_key, &status))
            return ended ? PollOutcome::Gone : PollOutcome::Running;
        progress->avance = status.avance;
        progress->nregistros = status.nregistros;
        progress->nerrores = status.nerrores;
        // Finished needs both 100 percent and an ended thread; a run at 100 whose thread is still
        // alive is reported as Running.
        return status.avance >= 100 && ended ? PollOutcome::Finished : PollOutcome::Running;
    }

    bool cancel() override { return JobTable::instance().setCancel(m_key); }

    PollOutcome fetchResult(QString *report, QString *) override
    {
        // Blocks until the run ends, so the report holds every record; called early, this waits
        // for the whole job.
        m_thread->wait();
        JobStatus status;
        if (!JobTable::instance().lookup(m_key, &status))
            return PollOutcome::Gone;
        // The service trims the report before sending it; so does this.
        *report = resultReport(status).trimmed();
        return PollOutcome::Finished;
    }

    // Removes only the table entry; the thread and validator stay until the runner is destroyed.
    bool release() override { return JobTable::instance().remove(m_key); }

private:
    WorkerPool m_pool; // the same record pipeline as the service's; outlives the run
    QString m_key;
    std::unique_ptr<ZelValidator> m_validator;
    std::unique_ptr<QThread> m_thread;
};

} // namespace

std::unique_ptr<JobRunner> makeServiceRunner()
{
    return std::make_unique<ServiceRunner>();
}

std::unique_ptr<JobRunner> makeLocalRunner(int workers)
{
    return std::make_unique<LocalRunner>(workers);
}

} // namespace zelctl
