#include "validator/recordpipeline.h"

#include "validator/enginecodes.h"

void RecordBatch::clear()
{
    if (bytes.capacity() < RecordPipeline::kBatchBytes)
        bytes.reserve(RecordPipeline::kBatchBytes + 4096); // a reserved array keeps its buffer at size 0
    bytes.resize(0);
    lineStarts.clear();
    lineSizes.clear();
    done = false;
    records.clear();
    findings.clear();
    steps.clear();
    textCount = 0;
    bookCount = 0;
}

int RecordBatch::keepText(const QString &value)
{
    if (textCount < int(texts.size()))
        texts[size_t(textCount)].setUnicode(value.constData(), value.size()); // reuses its buffer
    else
        texts.emplace_back(value.constData(), value.size());
    return textCount++;
}

int RecordBatch::keepBook(RuleResult &&result)
{
    if (bookCount < int(books.size()))
        books[size_t(bookCount)] = std::move(result);
    else
        books.push_back(std::move(result));
    return bookCount++;
}

RecordWorker::RecordWorker(const JobSettings *settings, const BookArguments *bookArguments)
    : m_settings(settings)
    , m_bookArguments(bookArguments)
    , m_columns(settings->columns)
    , m_checker(settings)
    , m_caches(settings->columnCount)
    , m_values(settings->columnCount)
{
    m_columns.detach(); // each worker matches with patterns of its own
}

void RecordWorker::check(RecordBatch *batch)
{
    for (int line = 0; line < batch->size(); ++line)
        checkRecord(batch, line);
}

// The checks of one line that depend on it alone, in the order of the
// sequential run; the in-order steps are left in the batch for the stage.
void RecordWorker::checkRecord(RecordBatch *batch, int line)
{
    RecordSlot slot;
    slot.lineSize = batch->lineSizes[size_t(line)];
    m_fields.set(batch->bytes.constData() + batch->lineStarts[size_t(line)], slot.lineSize);
    m_numbers.start(m_settings->columnCount);
    m_findings.clear();

    const int fieldCount = m_fields.fieldCount();
    if (fieldCount != batch->expectedFieldCount) {
        slot.fieldCheck = kFieldCountChanged;
    } else if (fieldCount < m_settings->columnCount || fieldCount > m_settings->maxFieldCount) {
        slot.fieldCheck = kFieldCountOutOfRange;
    } else {
        slot.keyInvalid = checkColumns(batch);
        QString extended;
        for (int j = m_settings->columnCount + 1; j <= fieldCount; ++j) {
            m_fields.field(j, &extended);
            int code = 0;
            if (!checkExtendedField(extended, &code))
                m_findings.add(code, j);
        }
        if (!slot.keyInvalid && !m_key.isEmpty())
            slot.key = batch->keepText(m_key);
        for (int i = 0; i < m_findings.size(); ++i)
            batch->findings.push_back(m_findings.at(i));
        // On speculation: the in-order steps may still give the record an error.
        if (m_findings.isEmpty() && !slot.keyInvalid && m_settings->bookFunction)
            slot.book = batch->keepBook(m_settings->bookFunction(
                Record(m_values.constData(), m_settings->columnCount, &m_numbers), *m_bookArguments));
    }
    slot.findingsEnd = int(batch->findings.size());
    slot.stepsEnd = int(batch->steps.size());
    batch->records.push_back(slot);
}

// Each column's checks that depend on the value alone, building the record
// key in m_key and leaving a step for each accumulator and correlative value.
// True when the key is invalid.
bool RecordWorker::checkColumns(RecordBatch *batch)
{
    bool keyInvalid = false;
    m_key.truncate(0);
    QString *values = m_values.data();
    ColumnCache *caches = m_caches.data();
    const ColumnDefinition *columns = m_columns.constData();
    const int columnCount = m_settings->columnCount;
    for (int j = 1; j <= columnCount; ++j) {
        const ColumnDefinition &column = columns[j - 1];
        QString &value = values[j - 1];
        m_fields.field(j, &value);
        if (!m_checker.check(j, column, value, values, caches[j - 1], m_numbers, m_findings, &keyInvalid))
            continue;
        if (column.accumulator || column.correlative) {
            OrderedStep step;
            step.column = j;
            step.findingsAt = m_findings.size();
            step.accumulator = column.accumulator;
            step.keyPart = column.keyPart;
            if (column.accumulator)
                m_numbers.find(j, &step.number);
            if (column.correlative)
                step.text = batch->keepText(value);
            batch->steps.push_back(step);
        }
        if (column.keyPart) {
            // The key as the key store joins its parts.
            if (!m_key.isEmpty())
                m_key += QLatin1Char('-');
            m_key += value;
        }
    }
    return keyInvalid;
}

RecordPipeline::RecordPipeline(WorkerPool *pool, const JobSettings *settings, const BookArguments *bookArguments,
                               InOrderStage *stage)
    : m_pool(pool)
    , m_settings(settings)
    , m_bookArguments(bookArguments)
    , m_stage(stage)
    , m_workers(size_t(pool->size()))
    , m_maxInFlight(2 * pool->size() + 2)
{
}

RecordPipeline::~RecordPipeline()
{
    // run() leaves no batch in flight; this is for a pipeline that never ran.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_inFlight.empty(); });
}

void RecordPipeline::run(LedgerReader *reader)
{
    for (;;) {
        RecordBatch *batch = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] {
                return m_stopped.load() || !m_free.empty() || int(m_batches.size()) < m_maxInFlight;
            });
            if (m_stopped.load())
                break;
            if (!m_free.empty()) {
                batch = m_free.back();
                m_free.pop_back();
            }
        }
        if (!batch) {
            m_batches.push_back(std::make_unique<RecordBatch>());
            batch = m_batches.back().get();
        }
        if (m_stage->hasErrors())
            reader->stopHashing();
        if (!fill(batch, reader)) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_free.push_back(batch);
            break;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_inFlight.push_back(batch);
        }
        m_pool->submit([this, batch](int worker) { work(worker, batch); });
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_inFlight.empty(); });
}

// The number of fields of a line, for the records read while the expected
// count is not known (normally the first one only).
int RecordPipeline::lineFieldCount(const char *data, int size)
{
    m_countFields.set(data, size);
    return m_countFields.fieldCount();
}

// Whole lines into the batch; false when there was none left. The first
// record with fields fixes the expected field count; until then a batch takes
// one record, so that every record of a batch expects the same count.
bool RecordPipeline::fill(RecordBatch *batch, LedgerReader *reader)
{
    batch->clear();
    batch->sequence = m_nextSequence++;
    const char *data = nullptr;
    int size = 0;
    while (batch->size() < kBatchRecords && batch->bytes.size() < kBatchBytes) {
        if (m_expectedFieldCount == 0 && batch->size() > 0)
            break;
        if (!reader->readLine(&data, &size))
            break;
        if (m_expectedFieldCount == 0)
            m_expectedFieldCount = lineFieldCount(data, size);
        batch->lineStarts.push_back(batch->bytes.size());
        batch->lineSizes.push_back(size);
        batch->bytes.append(data, size);
    }
    batch->expectedFieldCount = m_expectedFieldCount;
    return batch->size() > 0;
}

// A worker checks the batch; then, unless another thread is at it, applies
// every finished batch at the front of the ledger order, one after the other.
void RecordPipeline::work(int worker, RecordBatch *batch)
{
    if (!m_stopped.load()) {
        std::unique_ptr<RecordWorker> &own = m_workers[size_t(worker)];
        if (!own)
            own = std::make_unique<RecordWorker>(m_settings, m_bookArguments);
        own->check(batch);
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    batch->done = true;
    if (m_applying)
        return; // the applying thread takes this batch when its turn comes
    m_applying = true;
    while (!m_inFlight.empty() && m_inFlight.front()->done) {
        RecordBatch *front = m_inFlight.front();
        lock.unlock();
        const bool go = !m_stopped.load() && m_stage->applyBatch(front);
        lock.lock();
        if (!go)
            m_stopped.store(true);
        m_inFlight.pop_front();
        m_free.push_back(front);
        m_changed.notify_all();
    }
    m_applying = false;
}
