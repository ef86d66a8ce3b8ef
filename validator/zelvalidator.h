#pragma once

#include "validator/columnchecker.h"
#include "validator/jobloader.h"
#include "validator/joboutputs.h"
#include "validator/jobstatustable.h"
#include "validator/ledgerreader.h"
#include "validator/linefields.h"
#include "validator/recordpipeline.h"
#include "validator/runstate.h"
#include "validator/zelberkeley.h"

#include <QFile>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>

// One validation job: `prepare` loads the job description and opens the
// job's files; `run` validates the ledger record by record, publishing
// progress to the job status table it was handed. Created, prepared, run and
// destroyed by the one thread that handles the job; the table must outlive it.
//
// Without a worker pool the run checks one record after the other in the
// calling thread. With one, the checks that depend on a record alone run on
// the pool's workers, batch by batch, and the in-order steps run as the
// InOrderStage of a RecordPipeline; both give the same reports and files.
class ZelValidator : public QObject, private InOrderStage {
    Q_OBJECT
public:
    ZelValidator(const QString &jobKey, const QString &jobText, JobStatusTable *table, QObject *parent = nullptr);
    ~ZelValidator() override;

    // Decodes and checks the job description and opens the ledger, the key
    // store and, where asked for, the detail file. False leaves errorCode()
    // set to one of "900".."910" and nothing open.
    bool prepare();
    // Validates the ledger; takes `tableLock` (the job table's lock) only
    // around reads and writes of the job's entry.
    void run(QMutex *tableLock);

    // Spreads the records over the pool's workers; null (the default) keeps
    // the run in the calling thread. The pool must outlive the run.
    void setWorkerPool(WorkerPool *pool) { m_pool = pool; }

    QString errorCode() const { return m_result; }
    const QString &jobKey() const { return m_jobKey; }
    const JobSettings &settings() const { return m_settings; }
    const QString &bookCode() const { return m_settings.bookCode; }
    const QString &period() const { return m_settings.period; }
    const QString &taxpayerId() const { return m_settings.taxpayerId; }
    const QString &ledgerPath() const { return m_settings.ledgerPath; }
    const QString &outputDirectory() const { return m_outputs.directory(); }
    const QString &detailFileName() const { return m_outputs.detailFileName(); }
    const QString &summaryFileName() const { return m_outputs.summaryFileName(); }
    const QString &aggregateFileName() const { return m_outputs.aggregateFileName(); }
    const QString &ledgerHash() const { return m_ledgerHash; }
    const QString &detailHash() const { return m_outputs.detailHash(); }
    QString keyDatabasePath() const { return m_keyDatabasePath; }
    const QVector<ColumnDefinition> &columns() const { return m_settings.columns; }
    const ParameterTables &parameterTables() const { return m_settings.tables; }

private:
    bool fail(const char *code);
    bool openFiles();
    void startRun(QMutex *tableLock);
    void runPdf(QMutex *tableLock);
    bool runRecords(QMutex *tableLock);
    bool runRecordsInParallel(QMutex *tableLock);
    bool applyBatch(RecordBatch *batch) override;
    bool hasErrors() const override { return m_sawErrors.load(); }
    bool applyRecord(const RecordBatch &batch, const RecordSlot &slot, int findingsBegin, int stepsBegin);
    bool publishRecord(QMutex *tableLock, qint64 lineSize, int *skipped);
    void finish(QMutex *tableLock);

    // One record: false at the end of the ledger or when the run must stop.
    bool processRecord(qint64 *lineSize);
    bool checkFieldCount(int fieldCount);
    bool checkColumns();
    void checkExtendedFields(int fieldCount);
    void storeKey(bool keyInvalid);
    void applyBookFunction();
    void finishOutputs();

    QString m_jobKey;
    QString m_jobText;
    JobStatusTable *m_table;
    QString m_result;
    JobSettings m_settings;
    QString m_keyDatabasePath;
    QString m_ledgerHash;

    QFile m_ledger;
    FileByteSource m_ledgerSource{&m_ledger};
    LedgerReader m_reader{&m_ledgerSource};
    ZelBerkeley m_keyStore;
    JobOutputs m_outputs{&m_settings};

    // Per record
    ColumnChecker m_checker{&m_settings};
    QVector<ColumnCache> m_caches;
    QVector<ColumnTally> m_tallies;
    LineFields m_fields;             // the current line's fields
    QVector<QString> m_values;       // current values of the defined columns
    RecordNumbers m_numbers;         // numbers read from them for the current record
    RecordFindings m_findings;       // the current record's errors
    BookArguments m_bookArguments;
    int m_expectedFieldCount = 0;

    RunState m_run;
    qint64 m_totalBytes = 0;

    // The parallel run
    WorkerPool *m_pool = nullptr;
    QMutex *m_tableLock = nullptr;
    int m_skipped = 0;
    bool m_cancelled = false;
    std::atomic<bool> m_sawErrors{false};
};
