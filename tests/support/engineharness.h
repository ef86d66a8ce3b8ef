#pragma once

// The engine harness of the tests: write a ledger, build a job, run it in this
// process through the real engine and the process-wide job table, and read
// the report it leaves.

#include "validator/jobstatus.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// ---- Job descriptions -------------------------------------------------------

// A column object of a job description. `longitud` and `patron` are given,
// the flags default to false and the texts to empty; use the setters of
// QJsonObject (insert) for anything else.
QJsonObject jobColumn(const QString &longitud, const QString &patron = QString(),
                      bool obligatorio = false, bool indice = false);

// Three columns: a mandatory key code of `codeLength` capitals or digits, a
// key number of `numberLength` digits and an amount with two decimals.
QJsonArray threeColumns(const QString &codeLength = QStringLiteral("&4"),
                        const QString &numberLength = QStringLiteral("1-6"));

// A job description with the given columns and ledger path: book "050100",
// period "20240100", taxpayer "20100066603", "ncolumnas" and "nextendidas"
// equal to the number of columns.
QJsonObject basicJob(const QString &ledgerPath, const QJsonArray &columns);

// basicJob() as purchase register 080100 asking for its output files
// (generateDetail 1) under `outputRoot`.
QJsonObject registerJob(const QString &ledgerPath, const QString &outputRoot,
                        const QJsonArray &columns = threeColumns());

// A clean ledger of `records` records for bigLedgerColumns(): key code "K"
// and the million, key number the rest, amount 12.50.
QByteArray bigLedger(int records);
// threeColumns() with room for the keys of bigLedger().
QJsonArray bigLedgerColumns();

// Base64 of the job document's compact JSON, as a host sends it.
QString encodeJob(const QJsonObject &job);

// Writes `content` to `path` as is; false on failure.
bool writeFile(const QString &path, const QByteArray &content);

// Lower-case hex SHA-1 of `bytes`, as the summary's hashes are written.
QString sha1Hex(const QByteArray &bytes);

// ---- Example jobs and ledgers (examples/) -----------------------------------

// The taxpayer the example jobs are filled in with.
extern const QString kExampleRuc;

// Contents of examples/ledgers/<name>; empty when it cannot be read.
QByteArray exampleLedger(const QString &name);

// The ledger text with field `column` of record `line` (both 1-based) replaced
// by `value`; empty when the ledger has no such record or field.
QByteArray withField(const QByteArray &ledger, int line, int column, const QByteArray &value);

// The name a host gives the ledger of `book` for `periodo` of kExampleRuc:
// LE, taxpayer, period, book, occasion, indicators "1111", ".txt".
QString filingName(const QString &book, const QString &periodo, const QString &occasion = QStringLiteral("00"));

// The text of examples/jobs/<book>.json with its placeholders filled in as a
// host fills them: the ledger path, kExampleRuc, the period and the output
// root. Empty when the file cannot be read.
QString exampleJobText(const QString &book, const QString &ledgerPath, const QString &periodo,
                       const QString &outputRoot);
// The same job as a JSON object, for a test that changes a key of it.
QJsonObject exampleJob(const QString &book, const QString &ledgerPath, const QString &periodo,
                       const QString &outputRoot);

// ---- Runs -------------------------------------------------------------------

// What a run option's hook sees of a job that runs on a thread of its own.
struct RunProgress {
    QString key;         // the job key
    QString keyDatabase; // the path of the job's key database
    JobStatus status;    // the first record the run stored with a record read
                         // (nregistros 0 when none came within 30 seconds)
};

// How the harness runs a job. The defaults are the service's own way: the
// engine runs on the calling thread, from preparation to its last store.
struct RunOptions {
    // When set, the engine runs on a thread of its own, and this is called on
    // the calling thread once the run has stored progress (or has ended, or
    // 30 seconds passed); the run goes on meanwhile and is waited for after.
    std::function<void(const RunProgress &)> whileRunning;
};

// The outcome of one job run in process through the job status table.
struct EngineRun {
    bool prepared = false;
    QString code;        // load-time code when not prepared
    QString key;         // the job key
    QString keyDatabase; // the path of the job's key database, once prepared
    bool found = false;  // whether the job's entry existed after the run
    JobStatus status;    // the entry after the run
    // Empty when the job was prepared and left its entry; otherwise what went
    // wrong (an example that could not be set up, a preparation code, no entry).
    QString failure;
    // The directory of an example run (ledger and output root "out"), kept
    // while the outcome lives; null for runJob().
    std::shared_ptr<QTemporaryDir> directory;
};

// Creates a job in the process-wide job table, prepares and runs it (unless
// the preparation fails), then reads its entry and removes it. `jobText` is
// the job as a host sends it (Base64 of the JSON document).
EngineRun runJob(const QJsonObject &job, const RunOptions &options = RunOptions());
EngineRun runJobText(const QString &jobText, const RunOptions &options = RunOptions());

// An example job run on a ledger of the test's own.
struct ExampleJob {
    QString book;                                // examples/jobs/<book>.json
    QByteArray ledger;                           // the ledger's bytes
    QString periodo = QStringLiteral("20240100");
    QString ledgerFileName;                      // empty: filingName(book, periodo)
    QJsonObject changes;                         // keys set in the job once filled in
};

// Writes the ledger to a new temporary directory, fills in the example job
// (output root "out" in that directory, created) and runs it as runJobText()
// does. Without changes the job is sent as the example's own text.
EngineRun runExample(const ExampleJob &example, const RunOptions &options = RunOptions());

// ---- Reading the report -----------------------------------------------------

// "cod@fil:col" of every error entry, joined by ";", with ":des" added for
// described errors.
QString errorsText(const JobStatus &status);
// "atrib=valor" of every summary entry, joined by ";".
QString summaryText(const JobStatus &status);
// The value text of the first summary entry `atrib`, or "<missing>".
QString summaryValue(const JobStatus &status, const QString &atrib);
