/*
 * Runs three passes over a pipe-separated ledger so their costs can be compared: a block-reading
 * C++ floor, a line-by-line Qt loop that matches a regular expression per column, and the
 * validator engine working on the process job table. Each pass times itself with a Timer and fills
 * a PassResult. In the two plain loops the timer starts after the file is opened and the patterns
 * are compiled, while the engine pass also times job creation and prepare. The plain loops add
 * field counts and lengths into checksum so that their work has a visible result.
 */
#include "bench/benchloops.h"

#include "service/jobtable.h"
#include "validator/zelvalidator.h"

#include <QFile>
#include <QRegExp>
#include <QVector>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

// CLOCK_PROCESS_CPUTIME_ID counts every thread of the process, so the pool workers used by
// enginePass are included.
double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double wallSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

namespace {

// Starts both clocks when constructed; stop writes the elapsed wall and CPU seconds into a result.
struct Timer {
    double wall = wallSeconds();
    double cpu = processCpuSeconds();
    void stop(PassResult *result) const
    {
        result->seconds = wallSeconds() - wall;
        result->cpuSeconds = processCpuSeconds() - cpu;
    }
};

// Splits one line (without its line end) on "|" into field pointers.
void splitLine(const char *begin, const char *end, std::vector<std::pair<const char *, size_t>> *fields)
{
    // Always yields at least one field: an empty line gives one empty field, and a||b gives three,
    // the middle one empty.
    fields->clear();
    const char *p = begin;
    for (;;) {
        const void *bar = std::memchr(p, '|', size_t(end - p));
        if (!bar) {
            fields->emplace_back(p, size_t(end - p));
            return;
        }
        const char *q = static_cast<const char *>(bar);
        fields->emplace_back(p, size_t(q - p));
        p = q + 1;
    }
}

} // namespace

PassResult rawPass(const QString &path)
{
    PassResult result;
    std::FILE *file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file) {
        result.failure = QStringLiteral("cannot open ") + path;
        return result;
    }
    const Timer timer;
    constexpr size_t kBlock = 1 << 20;
    std::vector<char> buffer(kBlock);
    std::vector<char> carry; // the start of a line cut by the block end
    std::vector<std::pair<const char *, size_t>> fields;
    fields.reserve(64);
    auto handleLine = [&](const char *begin, const char *end) {
        // Dropping one trailing CR makes CRLF files give the same fields as LF files.
        if (end > begin && end[-1] == '\r')
            --end;
        splitLine(begin, end, &fields);
        ++result.records;
        // Example: the line ab|c adds 2 for its fields plus the lengths 2 and 1, so 5 in all.
        result.checksum += fields.size();
        for (const auto &field : fields)
            result.checksum += field.second;
    };
    for (;;) {
        const size_t got = std::fread(buffer.data(), 1, kBlock, file);
        if (got == 0)
            break;
        const char *p = buffer.data();
        const char *end = p + got;
        while (p < end) {
            const void *nl = std::memchr(p, '\n', size_t(end - p));
            if (!nl) {
                // No newline remains in this block, so its tail waits in carry to be joined with
                // the start of the next block.
                carry.insert(carry.end(), p, end);
                break;
            }
            const char *q = static_cast<const char *>(nl);
            if (!carry.empty()) {
                carry.insert(carry.end(), p, q);
                handleLine(carry.data(), carry.data() + carry.size());
                carry.clear();
            } else {
                handleLine(p, q);
            }
            p = q + 1;
        }
    }
    // A last line without a final newline still counts as a record.
    if (!carry.empty())
        handleLine(carry.data(), carry.data() + carry.size());
    timer.stop(&result);
    std::fclose(file);
    result.ok = true;
    return result;
}

PassResult straightforwardPass(const QString &path, const QStringList &patterns)
{
    PassResult result;
    QFile file(path);
    // Text mode turns CRLF into LF before readLine returns a line.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        result.failure = QStringLiteral("cannot open ") + path;
        return result;
    }
    QVector<QRegExp> expressions;
    for (const QString &pattern : patterns)
        expressions.append(QRegExp(pattern));
    const Timer timer;
    while (!file.atEnd()) {
        const QByteArray bytes = file.readLine();
        if (bytes.isEmpty())
            break;
        ++result.records;
        // simplified() also drops the line end and collapses runs of inner whitespace, so field
        // lengths can differ from those rawPass sums.
        const QString line = QString::fromUtf8(bytes).simplified();
        const QStringList parts = line.split(QLatin1Char('|'));
        // Only fields that have a pattern entry are checked; extra fields or extra patterns are
        // ignored.
        const int columns = qMin(expressions.size(), parts.size());
        for (int j = 0; j < columns; ++j) {
            const QString value = parts.at(j).trimmed();
            result.checksum += uint(value.size());
            if (patterns.at(j).isEmpty())
                continue;
            // An empty value never counts as an error, even when its pattern rejects it.
            if (!expressions[j].exactMatch(value) && !value.isEmpty())
                ++result.errors;
        }
    }
    timer.stop(&result);
    result.ok = true;
    return result;
}

PassResult enginePass(const QString &jobText, WorkerPool *pool)
{
    PassResult result;
    JobTable &table = JobTable::instance();
    const Timer timer;
    const QString key = table.newJob();
    ZelValidator validator(key, jobText, &table);
    validator.setWorkerPool(pool);
    if (!validator.prepare()) {
        result.failure = QStringLiteral("prepare failed with ") + validator.errorCode();
        table.remove(key);
        return result;
    }
    validator.run(table.lock());
    timer.stop(&result);
    JobStatus status;
    if (!table.lookup(key, &status)) {
        result.failure = QStringLiteral("the job left no entry");
        return result;
    }
    table.remove(key);
    result.records = status.nregistros;
    result.errors = status.nerrores;
    // Success means the job's progress reached 100; the record and error counts are copied from
    // its status in either case.
    result.ok = status.avance == 100;
    if (!result.ok)
        result.failure = QStringLiteral("the job did not finish");
    return result;
}
