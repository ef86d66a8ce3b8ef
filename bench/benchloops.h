#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// What one measured pass over a ledger gives: how many records it read, how
// many findings it made (errors, or pattern misses for the plain loops), and
// the wall-clock and CPU seconds it took.
struct PassResult {
    bool ok = false;
    QString failure;
    std::int64_t records = 0;
    std::int64_t errors = 0;
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    std::uint64_t checksum = 0; // keeps the plain loops from being optimised away
};

// Seconds of CPU time used by the calling thread so far.
double processCpuSeconds();
// Seconds of a monotonic clock.
double wallSeconds();

// The floor: plain C++ reads the file in large blocks, cuts it into lines and
// each line into "|"-separated fields.
PassResult rawPass(const QString &path);

// The straightforward Qt loop: QFile::readLine in text mode, QString::fromUtf8,
// simplified(), split("|"), and QRegExp::exactMatch of each column value
// against the column's pattern (one match per field; a miss on an empty value
// is not counted). `patterns` holds one pattern per defined column (empty = none).
PassResult straightforwardPass(const QString &path, const QStringList &patterns);

class WorkerPool;

// ZelValidator prepare and run in this process on the job text (Base64), with
// the process job table; with a pool, through the record pipeline on its workers.
PassResult enginePass(const QString &jobText, WorkerPool *pool = nullptr);
