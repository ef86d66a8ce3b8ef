#pragma once

#include "validator/jobstatus.h"

#include <QString>

// Where a validation run publishes its job's status record: a table of
// records by job key, guarded by one lock that the run is handed with it
// (ZelValidator::run(QMutex*)). Every function here expects the caller to
// hold that lock. The service's job table implements it; whoever creates a
// run hands it the table.
class JobStatusTable {
public:
    virtual ~JobStatusTable() = default;

    // Copies the record of `key` into *out (when out is given); false when
    // the key is not present.
    virtual bool lookupLocked(const QString &key, JobStatus *out) const = 0;
    // True when the job was asked to stop (its cancel flag, or the program ending).
    virtual bool cancelRequestedLocked(const QString &key) const = 0;
    // Stores `status` under `key`, keeping the cancel flag the table holds.
    virtual void storeLocked(const QString &key, const JobStatus &status) = 0;
    // The same store for a run that stores after every record. The run's
    // error list only grows and its summary entries keep their labels and
    // order (new ones are appended); the entry is written only by that run.
    // `stored` is what this run's last progress store left in the table, so
    // that only what changed since needs copying.
    virtual void storeProgressLocked(const QString &key, const JobStatus &status, StoredProgress *stored) = 0;
    // Removes `key`; false when it was not present.
    virtual bool removeLocked(const QString &key) = 0;
};
