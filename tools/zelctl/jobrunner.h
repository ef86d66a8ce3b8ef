#pragma once

#include "jobreport.h"

#include <QString>

#include <memory>

// One validation job followed from submission to result, either on the
// service (over the protocol) or in this process (the same engine, run in a
// worker thread). The validate command drives both the same way.

namespace zelctl {

enum class StartOutcome { Started, Rejected, Unreachable };
enum class PollOutcome { Running, Finished, Gone, Unreachable };

class JobRunner {
public:
    virtual ~JobRunner() = default;

    // Submits the Base64 job description. Rejected: *detail is the code the
    // service gave ("905", or a reply code such as "96"); Unreachable:
    // *detail says why.
    virtual StartOutcome start(const QString &base64, QString *detail) = 0;
    // The job key, once started.
    virtual QString key() const = 0;
    // Reads the job's progress. Finished once "avance" is 100; Gone when the
    // job is no longer known (cancelled or released).
    virtual PollOutcome poll(Progress *progress, QString *detail) = 0;
    // Asks the job to stop; false when it is already gone or the service
    // cannot be reached.
    virtual bool cancel() = 0;
    // The result report as the service gives it (without a final line break).
    virtual PollOutcome fetchResult(QString *report, QString *detail) = 0;
    // Removes the job; false when it was already gone.
    virtual bool release() = 0;
};

// A job on the service at 127.0.0.1:1984.
std::unique_ptr<JobRunner> makeServiceRunner();
// A job run by the engine inside this process.
std::unique_ptr<JobRunner> makeLocalRunner(int workers = 0);

} // namespace zelctl
