#pragma once

#include "rules/registry.h"
#include "service/jobtable.h"
#include "validator/lengthrules.h"
#include "validator/linefields.h"
#include "validator/zelberkeley.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVector>

#include <memory>

// One column of a book as the job description defines it.
struct ColumnDefinition {
    LengthSpec length;             // "longitud"
    QString previousValue;         // last value seen by the correlative check
    QString lastWellFormed;        // last value that passed pattern, length and field function
    bool lastFoundKnown = false;   // lastFound holds the table lookup of lastWellFormed
    bool lastFound = false;
    double runningSum = 0.0;       // sum of absolute values ("acumulador")
    QString tableName;             // "parametro"; empty = no lookup
    const QSet<QString> *table = nullptr; // the job's table of that name; null when it has none
    bool lookup034 = false;        // the table is "034", looked up with the previous column
    FieldFunction function = nullptr; // "funcion" via the field-function registry
    PatternRule pattern;           // "patron"
    bool mandatory = false;        // "obligatorio"
    bool keyPart = false;          // "indice"
    bool accumulator = false;      // "acumulador"
    bool correlative = false;      // "correlativo"
    QString description;           // "descripcion"
    QString emptyMarker;           // "cvacio"
};

using ParameterTables = QHash<QString, QSet<QString>>;

// One validation job: `prepare` loads the job description and opens the
// job's files; `run` validates the ledger record by record, publishing
// progress in the job status table. Created, prepared, run and destroyed by
// the one thread that handles the job.
class ZelValidator : public QObject {
    Q_OBJECT
public:
    ZelValidator(const QString &jobKey, const QString &jobText, QObject *parent = nullptr);
    ~ZelValidator() override;

    // Decodes and checks the job description and opens the ledger, the key
    // store and, where asked for, the detail file. False leaves errorCode()
    // set to one of "900".."910" and nothing open.
    bool prepare();
    // Validates the ledger; takes `tableLock` (the job table's lock) only
    // around reads and writes of the job's entry.
    void run(QMutex *tableLock);

    QString errorCode() const { return m_result; }
    const QString &jobKey() const { return m_jobKey; }
    const QString &bookCode() const { return m_bookCode; }
    const QString &period() const { return m_period; }
    const QString &taxpayerId() const { return m_taxpayerId; }
    const QString &ledgerPath() const { return m_ledgerPath; }
    const QString &outputDirectory() const { return m_outputDirectory; }
    const QString &detailFileName() const { return m_detailFileName; }
    const QString &summaryFileName() const { return m_summaryFileName; }
    const QString &aggregateFileName() const { return m_aggregateFileName; }
    const QString &ledgerHash() const { return m_ledgerHash; }
    const QString &detailHash() const { return m_detailHash; }
    QString keyDatabasePath() const { return m_keyDatabasePath; }
    const QVector<ColumnDefinition> &columns() const { return m_columns; }
    const ParameterTables &parameterTables() const { return m_tables; }

private:
    bool fail(const char *code);
    bool isRegisterWithDetail() const;
    qint64 processRecord();
    bool readLine();
    void addError(int code, qint64 record, int column);
    void mergeRuleResult(const RuleResult &result, int defaultColumn);
    void mergeIntoSummary(const QVector<AggregateEntry> &entries);
    int computeProgress() const;
    bool inTable(const QString &table, const QString &value) const;

    // Output files
    QString makeOutputDirectory() const;
    void prepareBookFiles();
    void finishOutputs();
    bool writeListFile(const QString &fileName, const char *member, const QVector<SummaryEntry> &list);
    void addOutputFailure(const QString &fileName);

    QString m_jobKey;
    QString m_jobText;
    QString m_result;

    QString m_bookCode;
    QString m_taxpayerId;
    QString m_period;
    QString m_ledgerPath;
    QString m_namingPath;
    QString m_outputRoot;
    QString m_keyDatabasePath;
    BookFunction m_bookFunction = nullptr;
    int m_columnCount = 0;
    int m_maxFieldCount = 0;
    QString m_bookDescription;
    int m_generateDetail = 0;
    int m_pdf = 0;
    int m_keyFlag = 0;
    QVector<ColumnDefinition> m_columns;
    ParameterTables m_tables;

    QFile m_ledger;
    QFile m_detailFile;
    ZelBerkeley m_keyStore;

    QString m_outputDirectory;
    QString m_detailFileName;
    QString m_summaryFileName;
    QString m_aggregateFileName;
    QString m_ledgerHash;
    QString m_detailHash;
    qint64 m_detailSize = 0;
    qint64 m_detailRecords = 0;

    // Run state
    JobStatus m_status;
    qint64 m_totalBytes = 0;
    quint64 m_processedBytes = 0;
    int m_progress = 0;
    qint64 m_recordNumber = 0;
    int m_expectedFieldCount = 0;
    int m_errorCount = 0;
    int m_state7Total = 0;
    QHash<QString, int> m_summaryIndex;
    QVector<int> m_summaryGuess;     // summary index of each aggregate position in the last merge
    StoredProgress m_stored;         // what the last progress store left in the job table
    QVector<QString> m_values;       // current values of the defined columns
    RecordNumbers m_numbers;         // numbers read from them for the current record
    BookArguments m_bookArguments;

    // Ledger reading
    QByteArray m_buffer;
    qint64 m_bufferStart = 0;
    qint64 m_bufferEnd = 0;
    bool m_eof = false;
    QByteArray m_line;                // a line that crosses the end of the read block
    const char *m_lineData = nullptr; // the current line with its line end
    int m_lineSize = 0;
    LineFields m_fields;              // the current line's fields
    // What was actually read: the byte count, whether a read failed, and the
    // SHA-1 of the bytes, which is the ledger hash of a clean run. A ledger
    // that shrank, grew or failed while the job ran is not taken as read.
    qint64 m_bytesRead = 0;
    bool m_readFailed = false;
    QCryptographicHash m_ledgerSha1{QCryptographicHash::Sha1};
};
