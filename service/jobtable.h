#pragma once

#include "validator/jobstatustable.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <map>

// The process-wide table of job status records, guarded by one lock (the
// table lock). Every public operation takes the lock itself; the *Locked
// variants are for a caller that already holds lock(). Safe from any thread.
class JobTable : public JobStatusTable {
public:
    static JobTable &instance();

    QMutex *lock() { return &m_lock; }

    // Raises the job counter and stores a default record under the new key.
    QString newJob();
    // Copies the record of `key` into *out; false when the key is not present.
    bool lookup(const QString &key, JobStatus *out);
    // Sets the cancel flag of `key`; false when the key is not present.
    bool setCancel(const QString &key);
    // Stores `status` under `key`, keeping the cancel flag the table holds.
    void store(const QString &key, const JobStatus &status);
    // Removes `key`; false when it was not present.
    bool remove(const QString &key);

    bool lookupLocked(const QString &key, JobStatus *out) const override;
    bool cancelRequestedLocked(const QString &key) const override;
    void storeLocked(const QString &key, const JobStatus &status) override;
    // When the entry's lists still have the sizes this run left (`stored`),
    // only new errors are appended and the summary values are copied in
    // place, instead of sharing the run's lists, which would make the run's
    // next change copy them whole. Otherwise the lists are assigned.
    void storeProgressLocked(const QString &key, const JobStatus &status, StoredProgress *stored) override;
    bool removeLocked(const QString &key) override;

    // Asks every running job to stop, including jobs whose entry was released;
    // used when the program ends. Never undone while the process lives.
    void cancelAll();
    bool shuttingDown() const { return m_shuttingDown.load(std::memory_order_relaxed); }

    JobTable() = default;
    JobTable(const JobTable &) = delete;
    JobTable &operator=(const JobTable &) = delete;

private:
    QMutex m_lock;
    std::map<QString, JobStatus> m_entries;
    qint32 m_counter = 0;
    std::atomic<bool> m_shuttingDown{false};
};
