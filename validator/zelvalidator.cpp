#include "validator/zelvalidator.h"

#include "validator/filehash.h"
#include "validator/ledgerfile.h"

#include <QDebug>
#include <QDir>
#include <QTime>

ZelValidator::ZelValidator(const QString &jobKey, const QString &jobText, JobStatusTable *table, QObject *parent)
    : QObject(parent), m_jobKey(jobKey), m_jobText(jobText), m_table(table)
{
}

ZelValidator::~ZelValidator()
{
    m_ledger.close();
    m_outputs.closeDetailFile();
    m_keyStore.close();
}

bool ZelValidator::fail(const char *code)
{
    m_result = QLatin1String(code);
    return false;
}

bool ZelValidator::prepare()
{
    if (const char *code = loadJobDescription(m_jobText, &m_settings))
        return fail(code);
    m_keyDatabasePath = QDir::tempPath() + QDir::separator()
        + QTime::currentTime().toString(QStringLiteral("HHmmss")) + m_jobKey + QLatin1String(".idx");
    return openFiles();
}

// The ledger, the key store and, for the registers with detail, the output
// directory and the (empty) detail file.
bool ZelValidator::openFiles()
{
    if (!openLedgerFile(&m_ledger, m_settings.ledgerPath))
        return fail(m_settings.ledgerPath.size() >= 251 ? LoadCode::kLedgerPathTooLong : LoadCode::kLedgerNotOpened);
    if (m_ledger.size() == 0) {
        m_ledger.close();
        return fail(LoadCode::kLedgerEmpty);
    }
    // A temporary directory that does not exist gives an empty temporary
    // path, which would put the key database at the file system's root.
    if (QDir::tempPath().isEmpty() || !m_keyStore.open(m_keyDatabasePath)) {
        m_ledger.close();
        m_keyStore.close();
        return fail(LoadCode::kKeyStoreFailed);
    }
    m_keyDatabasePath = m_keyStore.filePath();
    if (m_settings.isRegisterWithDetail())
        m_outputs.prepareDetailFile();
    return true;
}

void ZelValidator::run(QMutex *tableLock)
{
    startRun(tableLock);
    const bool cancelled = m_settings.pdf != 0 ? (runPdf(tableLock), false) : runRecords(tableLock);

    m_ledger.close();
    m_keyStore.close();
    m_outputs.closeDetailFile();

    if (cancelled) {
        qDebug() << "Se cancelo el proceso";
        QMutexLocker locker(tableLock);
        m_table->removeLocked(m_jobKey);
        return;
    }
    finish(tableLock);
}

void ZelValidator::startRun(QMutex *tableLock)
{
    JobStatus initial;
    {
        QMutexLocker locker(tableLock);
        m_table->lookupLocked(m_jobKey, &initial);
    }
    const int columnCount = m_settings.columnCount;
    m_values = QVector<QString>(columnCount);
    m_caches = QVector<ColumnCache>(columnCount);
    m_tallies = QVector<ColumnTally>(columnCount);
    m_bookArguments = BookArguments{m_settings.period, m_settings.ledgerPath, m_settings.taxpayerId,
                                    m_settings.generateDetail};
    m_totalBytes = m_ledger.size();
    m_run.start(initial, m_totalBytes);
    m_run.addProcessed(1);
    m_run.updateProgress();
}

// A PDF job reads no record: one store of the progress, then the end.
void ZelValidator::runPdf(QMutex *tableLock)
{
    m_run.addProcessed(2);
    m_run.updateProgress();
    m_run.setRecordNumber(1);
    m_run.publishCounts();
    {
        QMutexLocker locker(tableLock);
        m_table->storeLocked(m_jobKey, m_run.status());
    }
    m_run.setProgress(100);
}

// Every record, each followed by the cancel poll and the progress store.
// True when the job was cancelled.
bool ZelValidator::runRecords(QMutex *tableLock)
{
    if (m_pool)
        return runRecordsInParallel(tableLock);
    int skipped = 0;
    qint64 lineSize = 0;
    while (processRecord(&lineSize)) {
        if (publishRecord(tableLock, lineSize, &skipped))
            return true;
    }
    m_run.updateProgress(); // the last records may have gone unstored
    return false;
}

// The records through a pipeline over the worker pool; this object is its
// in-order stage. True when the job was cancelled.
bool ZelValidator::runRecordsInParallel(QMutex *tableLock)
{
    m_tableLock = tableLock;
    m_skipped = 0;
    m_cancelled = false;
    {
        RecordPipeline pipeline(m_pool, &m_settings, &m_bookArguments, this);
        pipeline.run(&m_reader);
    }
    if (m_cancelled)
        return true;
    m_run.updateProgress(); // the last records may have gone unstored
    return false;
}

// The records of a batch in ledger order, each followed by the cancel poll
// and the progress store as in the sequential run. Runs on a pool worker,
// never on two at once. False when the run must stop.
bool ZelValidator::applyBatch(RecordBatch *batch)
{
    int findingsBegin = 0;
    int stepsBegin = 0;
    for (const RecordSlot &slot : batch->records) {
        if (!applyRecord(*batch, slot, findingsBegin, stepsBegin))
            return false;
        findingsBegin = slot.findingsEnd;
        stepsBegin = slot.stepsEnd;
        if (publishRecord(m_tableLock, slot.lineSize, &m_skipped)) {
            m_cancelled = true;
            return false;
        }
    }
    return true;
}

// The in-order part of processRecord for one checked record: its findings
// with the correlative errors in their column's place, the running sums, the
// key, the book function's result when the record has no error, and the
// error limit. False after the record that took the errors past the limit.
bool ZelValidator::applyRecord(const RecordBatch &batch, const RecordSlot &slot, int findingsBegin, int stepsBegin)
{
    m_run.beginRecord();
    m_findings.clear();
    if (slot.fieldCheck != 0) {
        m_findings.add(slot.fieldCheck, 0);
    } else {
        bool keyInvalid = slot.keyInvalid;
        int next = findingsBegin;
        for (int s = stepsBegin; s < slot.stepsEnd; ++s) {
            const OrderedStep &step = batch.steps[size_t(s)];
            for (; next < findingsBegin + step.findingsAt; ++next)
                m_findings.add(batch.findings[size_t(next)]);
            ColumnTally &tally = m_tallies[step.column - 1];
            if (step.accumulator)
                tally.runningSum += std::fabs(step.number);
            if (step.text >= 0 && !m_checker.checkCorrelative(step.column, batch.texts[size_t(step.text)], tally, m_findings))
                keyInvalid = keyInvalid || step.keyPart;
        }
        for (; next < slot.findingsEnd; ++next)
            m_findings.add(batch.findings[size_t(next)]);
        if (keyInvalid) {
            m_findings.add(kKeyNotStored, 0);
        } else if (slot.key >= 0) {
            m_keyStore.setKey(batch.texts[size_t(slot.key)]);
            if (!m_keyStore.insert())
                m_findings.add(kDuplicateKey, 0);
        }
    }
    if (m_findings.isEmpty() && slot.book >= 0) {
        const RuleResult &result = batch.books[size_t(slot.book)];
        if (result.hasErrors())
            m_findings.addRuleErrors(result, 0);
        m_run.mergeBookResult(result);
    }
    if (!m_findings.isEmpty()) {
        m_run.addFindings(m_findings);
        m_sawErrors.store(true);
    }
    if (m_run.errorLimitPassed()) {
        m_run.addError(kErrorLimitReached, m_run.recordNumber(), 0);
        return false;
    }
    return true;
}

// After each record: poll the cancel flag and store the progress, in one
// hold of the lock. When the lock is busy (another job's store or a report
// being read), waiting for it would stall both jobs at every record; the poll
// and store then go with the next record, a few microseconds later, which
// nobody can tell from a run one record behind. After kMaxSkipped busy
// records in a row the run waits. True when the job was cancelled.
bool ZelValidator::publishRecord(QMutex *tableLock, qint64 lineSize, int *skipped)
{
    constexpr int kMaxSkipped = 64;
    if (*skipped < kMaxSkipped && !tableLock->tryLock()) {
        ++*skipped;
        m_run.addProcessed(quint64(lineSize) + 1);
        return false;
    }
    if (*skipped >= kMaxSkipped)
        tableLock->lock();
    *skipped = 0;
    const bool cancelled = m_table->cancelRequestedLocked(m_jobKey);
    if (!cancelled) {
        m_run.addProcessed(quint64(lineSize) + 1);
        m_run.updateProgress();
        m_run.publishCounts();
        m_table->storeProgressLocked(m_jobKey, m_run.status(), m_run.stored());
    }
    tableLock->unlock();
    return cancelled;
}

// Error 44 when the run ended early, also when the ledger changed under it:
// fewer or more bytes than its size at the start, or a failed read (the
// progress alone misses a ledger cut short by less than one byte per record
// read). Then the outputs, and the final store.
void ZelValidator::finish(QMutex *tableLock)
{
    const bool readAsSized = m_settings.pdf != 0 || m_reader.readAsSized(m_totalBytes);
    if (m_run.progress() <= 97 || (!m_run.errorLimitPassed() && !readAsSized))
        m_run.addError(kLedgerNotReadToEnd, 0, 0);

    finishOutputs();

    m_run.setProgress(100);
    m_run.publishCounts();
    JobStatus &status = m_run.status();
    status.archivoDetalle = m_outputs.detailFileName();
    status.archivoResumen = m_outputs.summaryFileName();
    status.archivoAgregado = m_outputs.aggregateFileName();
    status.directorio = m_outputs.directory();
    QMutexLocker locker(tableLock);
    m_table->storeLocked(m_jobKey, status);
}

// The accumulator sums; then, for a run without errors, the ledger hash and
// the files of the registers.
void ZelValidator::finishOutputs()
{
    for (int j = 0; j < m_settings.columns.size(); ++j) {
        const ColumnDefinition &column = m_settings.columns.at(j);
        if (column.accumulator)
            m_run.appendSummary(SummaryEntry::literal(column.description,
                                                      QString::number(m_tallies.at(j).runningSum, 'f', 3)));
    }
    if (m_run.errorCount() != 0)
        return;
    // The hash of the bytes the run validated; a PDF job reads no record, so
    // its file is hashed here.
    if (m_settings.pdf != 0)
        sha1OfFile(m_settings.ledgerPath, &m_ledgerHash);
    else
        m_ledgerHash = m_reader.sha1Hex();
    m_run.appendSummary(SummaryEntry::literal(QStringLiteral("cod_hash"), m_ledgerHash));
    if (m_settings.isRegister())
        m_outputs.finishRegister(&m_run);
}

// One record: read its line, check the field count, the columns, the
// extended fields and the key, and run the book function on a record without
// errors; then its errors join the job's list. False at the end of the
// ledger, or after the record that took the errors past the limit.
bool ZelValidator::processRecord(qint64 *lineSize)
{
    const char *line = nullptr;
    int size = 0;
    if (!m_reader.readLine(&line, &size))
        return false;
    *lineSize = size;
    m_fields.set(line, size);
    m_numbers.start(m_settings.columnCount);
    m_run.beginRecord();
    m_findings.clear();

    const int fieldCount = m_fields.fieldCount();
    if (checkFieldCount(fieldCount)) {
        const bool keyInvalid = checkColumns();
        checkExtendedFields(fieldCount);
        storeKey(keyInvalid);
    }
    if (m_findings.isEmpty())
        applyBookFunction();
    if (!m_findings.isEmpty()) {
        m_run.addFindings(m_findings);
        m_reader.stopHashing();
    }
    if (m_run.errorLimitPassed()) {
        m_run.addError(kErrorLimitReached, m_run.recordNumber(), 0);
        return false;
    }
    return true;
}

// The first record fixes the expected field count; a record with another
// count, or with fewer fields than columns or more than "nextendidas", has
// no field checked.
bool ZelValidator::checkFieldCount(int fieldCount)
{
    if (m_expectedFieldCount == 0)
        m_expectedFieldCount = fieldCount;
    if (fieldCount != m_expectedFieldCount) {
        m_findings.add(kFieldCountChanged, 0);
        return false;
    }
    if (fieldCount < m_settings.columnCount || fieldCount > m_settings.maxFieldCount) {
        m_findings.add(kFieldCountOutOfRange, 0);
        return false;
    }
    return true;
}

// Each defined column's checks in column order, building the record key.
// True when the key is invalid.
bool ZelValidator::checkColumns()
{
    bool keyInvalid = false;
    m_keyStore.clearKey();
    QString *values = m_values.data(); // unshared: no copy, one check per record
    ColumnCache *caches = m_caches.data();
    ColumnTally *tallies = m_tallies.data();
    const ColumnDefinition *columns = m_settings.columns.constData();
    const int columnCount = m_settings.columnCount;
    for (int j = 1; j <= columnCount; ++j) {
        const ColumnDefinition &column = columns[j - 1];
        QString &value = values[j - 1];
        m_fields.field(j, &value);
        if (!m_checker.check(j, column, value, values, caches[j - 1], m_numbers, m_findings, &keyInvalid))
            continue;
        m_checker.checkInOrder(j, column, value, m_numbers, tallies[j - 1], m_findings, &keyInvalid);
        if (column.keyPart)
            m_keyStore.appendKeyPart(value);
    }
    return keyInvalid;
}

void ZelValidator::checkExtendedFields(int fieldCount)
{
    QString extended;
    for (int j = m_settings.columnCount + 1; j <= fieldCount; ++j) {
        m_fields.field(j, &extended);
        int code = 0;
        if (!checkExtendedField(extended, &code))
            m_findings.add(code, j);
    }
}

// An invalid key is not stored; a valid one that is already there is a duplicate.
void ZelValidator::storeKey(bool keyInvalid)
{
    if (keyInvalid) {
        m_keyStore.clearKey();
        m_findings.add(kKeyNotStored, 0);
    } else if (!m_keyStore.insert()) {
        m_findings.add(kDuplicateKey, 0);
    }
}

void ZelValidator::applyBookFunction()
{
    if (!m_settings.bookFunction)
        return;
    const RuleResult result = m_settings.bookFunction(
        Record(m_values.constData(), m_settings.columnCount, &m_numbers), m_bookArguments);
    if (result.hasErrors())
        m_findings.addRuleErrors(result, 0);
    m_run.mergeBookResult(result);
}
