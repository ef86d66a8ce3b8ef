#pragma once

#include "rules/ruleresult.h"
#include "validator/columnchecker.h"
#include "validator/enginecodes.h"
#include "validator/jobstatus.h"

#include <QHash>
#include <QString>
#include <QVector>

// The running account of one validation run: the job's status record as the
// run builds it (error list, summary), the record number, the error and
// state-7 counts, and the progress from the bytes processed. Used by the one
// thread that runs the job.
class RunState {
public:
    // Starts from the job's record as the table holds it; `totalBytes` is the
    // ledger's size, the measure of progress.
    void start(const JobStatus &initial, qint64 totalBytes);

    // Counts one more record and returns its number.
    qint64 beginRecord() { return ++m_recordNumber; }
    // Appends a record's findings to the error list under the current record number.
    void addFindings(const RecordFindings &findings);
    // Appends one error at (record, column).
    void addError(int code, qint64 record, int column);
    // Appends a described error (666) at record 0, column 0.
    void addDescribedError(const QString &message);
    // Adds a book function's summary contributions and state-7 count.
    void mergeBookResult(const RuleResult &result);
    // Appends a summary entry as it is (the accumulator sums and the hashes).
    void appendSummary(const SummaryEntry &entry) { m_status.resumen.append(entry); }

    // True once the error count passed the limit: the run stops.
    bool errorLimitPassed() const { return m_errorCount > kErrorLimit; }
    // Counts `bytes` more as processed (a record's line and one more).
    void addProcessed(quint64 bytes) { m_processedBytes += bytes; }
    // The whole part of processed bytes / ledger size * 98, at most 98.
    int computeProgress() const;
    // Takes computeProgress() as the progress.
    void updateProgress() { m_progress = computeProgress(); }
    // Sets the progress outright (100 for a finished job).
    void setProgress(int progress) { m_progress = progress; }
    void setRecordNumber(qint64 number) { m_recordNumber = number; }

    // Copies the counts and progress into the status record.
    void publishCounts();
    // The status record as it stands; publishCounts() first for fresh counts.
    JobStatus &status() { return m_status; }
    // What the last progress store left in the table.
    StoredProgress *stored() { return &m_stored; }

    qint64 recordNumber() const { return m_recordNumber; }
    int errorCount() const { return m_errorCount; }
    int state7Total() const { return m_state7Total; }
    int progress() const { return m_progress; }

private:
    void mergeIntoSummary(const QVector<AggregateEntry> &entries);

    JobStatus m_status;
    StoredProgress m_stored;
    qint64 m_totalBytes = 0;
    quint64 m_processedBytes = 0;
    int m_progress = 0;
    qint64 m_recordNumber = 0;
    int m_errorCount = 0;
    int m_state7Total = 0;
    QHash<QString, int> m_summaryIndex;
    QVector<int> m_summaryGuess; // summary index of each aggregate position in the last merge
};
