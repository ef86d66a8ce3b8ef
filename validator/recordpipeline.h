#pragma once

#include "rules/record.h"
#include "rules/ruleargs.h"
#include "rules/ruleresult.h"
#include "validator/columnchecker.h"
#include "validator/jobloader.h"
#include "validator/ledgerreader.h"
#include "validator/linefields.h"
#include "validator/workerpool.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// One column's in-order step of a record: what the running sum and the
// correlative comparison need of a value that passed its form checks.
struct OrderedStep {
    int column = 0;
    int findingsAt = 0;   // the record's findings before the correlative error would go
    double number = 0.0;  // an accumulator's number
    int text = -1;        // a correlative value (index into RecordBatch::texts), else -1
    bool accumulator = false;
    bool keyPart = false;
};

// What the checks that depend on a record alone found: its findings so far,
// its in-order steps, its key and, for a record without findings, its book
// function's result (run on speculation: the in-order steps may still give
// the record an error, and then the result is dropped).
struct RecordSlot {
    int lineSize = 0;
    int fieldCheck = 0;     // kFieldCountChanged or kFieldCountOutOfRange, else 0
    bool keyInvalid = false;
    int findingsEnd = 0;    // the record's findings end here in RecordBatch::findings
    int stepsEnd = 0;       // its steps end here in RecordBatch::steps
    int key = -1;           // its key (index into RecordBatch::texts); -1 when empty
    int book = -1;          // its book function result (index into RecordBatch::books)
};

// A run of whole ledger lines, and what the record-alone checks made of them.
// Filled by the job's reader, checked by one worker, applied in order.
struct RecordBatch {
    qint64 sequence = 0;
    int expectedFieldCount = 0;
    QByteArray bytes;              // the lines one after the other
    std::vector<int> lineStarts;
    std::vector<int> lineSizes;    // after the "\r\n" translation
    bool done = false;

    std::vector<RecordSlot> records;
    std::vector<RuleError> findings;
    std::vector<OrderedStep> steps;
    std::vector<QString> texts;    // deep copies, reused between uses of the batch
    int textCount = 0;
    std::vector<RuleResult> books;
    int bookCount = 0;

    int size() const { return int(lineStarts.size()); }
    void clear();
    int keepText(const QString &value);
    int keepBook(RuleResult &&result);
};

// The record-alone checks of one job as one worker does them: its own copy
// of the column definitions (a pattern's matcher is not shared between
// threads) and its own caches, line and values. Used by one thread at a time.
class RecordWorker {
public:
    RecordWorker(const JobSettings *settings, const BookArguments *bookArguments);
    void check(RecordBatch *batch);

private:
    void checkRecord(RecordBatch *batch, int line);
    bool checkColumns(RecordBatch *batch);

    const JobSettings *m_settings;
    const BookArguments *m_bookArguments;
    QVector<ColumnDefinition> m_columns;
    ColumnChecker m_checker;
    QVector<ColumnCache> m_caches;
    QVector<QString> m_values;
    LineFields m_fields;
    RecordNumbers m_numbers;
    RecordFindings m_findings;
    QString m_key;
};

// What runs the records of a batch in ledger order: the steps that depend on
// the records before (correlative, key store, sums, summary, errors, error
// limit, progress, cancel). False when the run must stop.
class InOrderStage {
public:
    virtual ~InOrderStage() = default;
    virtual bool applyBatch(RecordBatch *batch) = 0;
    // Whether the run has found an error (the ledger hash is then of no use).
    virtual bool hasErrors() const = 0;
};

// Spreads one ledger over the workers of a pool: the calling thread reads
// whole lines into batches (at most kBatchRecords records or about
// kBatchBytes bytes, at most 2 per worker plus 2 in flight); a worker checks
// a batch; whichever worker finishes the batch next in ledger order applies it
// (and every finished batch after it) through the in-order stage, one
// thread at a time. run() returns once every batch read is applied, or the
// stage stopped the run and every batch in flight is done.
class RecordPipeline {
public:
    static constexpr int kBatchRecords = 512;
    static constexpr int kBatchBytes = 128 * 1024;

    RecordPipeline(WorkerPool *pool, const JobSettings *settings, const BookArguments *bookArguments,
                   InOrderStage *stage);
    ~RecordPipeline();
    RecordPipeline(const RecordPipeline &) = delete;
    RecordPipeline &operator=(const RecordPipeline &) = delete;

    void run(LedgerReader *reader);

private:
    bool fill(RecordBatch *batch, LedgerReader *reader);
    void work(int worker, RecordBatch *batch);
    int lineFieldCount(const char *data, int size);

    WorkerPool *m_pool;
    const JobSettings *m_settings;
    const BookArguments *m_bookArguments;
    InOrderStage *m_stage;
    std::vector<std::unique_ptr<RecordWorker>> m_workers; // slot w only touched by worker w
    std::vector<std::unique_ptr<RecordBatch>> m_batches;  // every batch this run made
    std::vector<RecordBatch *> m_free;
    int m_maxInFlight;
    int m_expectedFieldCount = 0;
    LineFields m_countFields;  // counts fields while the expected count is not known
    qint64 m_nextSequence = 0;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<RecordBatch *> m_inFlight; // in ledger order
    bool m_applying = false;
    std::atomic<bool> m_stopped{false};
};
