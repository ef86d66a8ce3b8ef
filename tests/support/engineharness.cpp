/*
 * Builds job descriptions and ledgers for tests, runs them in this process through ZelValidator
 * and the process-wide JobTable, and turns the stored status into compact strings to compare.
 * runExample writes a ledger into a temporary directory, fills an example job for it and hands the
 * encoded text to runJobText. runJobText draws a key, prepares the validator, runs it on this
 * thread or through runWatched, reads the entry and removes it. Both the failing and the finished
 * path of runJobText remove the job's table entry.
 */
#include "support/engineharness.h"

#include "service/jobtable.h"
#include "validator/zelvalidator.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <thread>

// Shared by basicJob, filingName and exampleJobText, so generated names and jobs name the same
// taxpayer.
const QString kExampleRuc = QStringLiteral("20100066603");

QJsonObject jobColumn(const QString &longitud, const QString &patron, bool obligatorio, bool indice)
{
    // Every key is written even when it is empty or false, so a column built here is complete and
    // a test overwrites only the fields it cares about.
    QJsonObject c;
    c.insert(QStringLiteral("longitud"), longitud);
    c.insert(QStringLiteral("patron"), patron);
    c.insert(QStringLiteral("obligatorio"), obligatorio);
    c.insert(QStringLiteral("indice"), indice);
    c.insert(QStringLiteral("acumulador"), false);
    c.insert(QStringLiteral("correlativo"), false);
    c.insert(QStringLiteral("cvacio"), QString());
    c.insert(QStringLiteral("parametro"), QString());
    c.insert(QStringLiteral("funcion"), QString());
    c.insert(QStringLiteral("descripcion"), QString());
    return c;
}

QJsonArray threeColumns(const QString &codeLength, const QString &numberLength)
{
    // The amount column passes no flags, so it takes the header's defaults: neither mandatory nor
    // a key.
    return QJsonArray{jobColumn(codeLength, QStringLiteral("[A-Z0-9]+"), true, true),
                      jobColumn(numberLength, QStringLiteral("[0-9]+"), false, true),
                      jobColumn(QStringLiteral("&12.2"), QStringLiteral("-?[0-9]+\\.[0-9]+"))};
}

QJsonObject basicJob(const QString &ledgerPath, const QJsonArray &columns)
{
    QJsonObject job;
    job.insert(QStringLiteral("codigo"), QStringLiteral("050100"));
    job.insert(QStringLiteral("ruc"), kExampleRuc);
    job.insert(QStringLiteral("periodo"), QStringLiteral("20240100"));
    job.insert(QStringLiteral("path"), ledgerPath);
    job.insert(QStringLiteral("ncolumnas"), columns.size());
    job.insert(QStringLiteral("nextendidas"), columns.size());
    job.insert(QStringLiteral("columnas"), columns);
    return job;
}

QJsonObject registerJob(const QString &ledgerPath, const QString &outputRoot, const QJsonArray &columns)
{
    QJsonObject job = basicJob(ledgerPath, columns);
    // insert replaces the codigo that basicJob set, so only the book changes.
    job.insert(QStringLiteral("codigo"), QStringLiteral("080100"));
    job.insert(QStringLiteral("generateDetail"), 1);
    job.insert(QStringLiteral("pathDovraZel"), outputRoot);
    return job;
}

QByteArray bigLedger(int records)
{
    QByteArray content;
    // Twenty bytes per record is only a size hint against repeated growth; the text is built the
    // same way whatever the estimate.
    content.reserve(records * 20);
    for (int i = 0; i < records; ++i)
        content += "K" + QByteArray::number(i / 1000000) + '|' + QByteArray::number(i % 1000000) + "|12.50|\n";
    return content;
}

QJsonArray bigLedgerColumns()
{
    return threeColumns(QStringLiteral("&8"), QStringLiteral("1-7"));
}

QString encodeJob(const QJsonObject &job)
{
    return QString::fromLatin1(QJsonDocument(job).toJson(QJsonDocument::Compact).toBase64());
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(content) == content.size();
}

QString sha1Hex(const QByteArray &bytes)
{
    // toHex writes lower-case digits.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

namespace {

QByteArray sourceFile(const QString &relativePath)
{
    QFile file(QStringLiteral(ZEL_SOURCE_DIR "/") + relativePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the prepared `validator` on a thread of its own and calls the hook
// once the run has stored a record read, has ended, or 30 seconds passed.
void runWatched(ZelValidator &validator, JobTable &table, const EngineRun &outcome,
                const std::function<void(const RunProgress &)> &whileRunning)
{
    // Set by the runner thread as its last step and polled here, so the wait ends as soon as run
    // returns.
    std::atomic<bool> ended{false};
    // The lambda captures by reference; the join at the end keeps validator, table and ended alive
    // while the thread uses them.
    std::thread runner([&] {
        validator.run(table.lock());
        ended.store(true);
    });
    RunProgress progress;
    progress.key = outcome.key;
    progress.keyDatabase = outcome.keyDatabase;
    QElapsedTimer timer;
    timer.start();
    // Polls every 200 microseconds for a stored entry with at least one record read; if the run
    // ends or 30000 ms pass first, progress.status stays default-constructed.
    while (!ended.load() && timer.elapsed() < 30000) {
        JobStatus seen;
        if (table.lookup(outcome.key, &seen) && seen.nregistros > 0) {
            progress.status = seen;
            break;
        }
        QThread::usleep(200);
    }
    // The hook runs while the engine may still be working, before the join.
    whileRunning(progress);
    runner.join();
}

} // namespace

QByteArray exampleLedger(const QString &name)
{
    return sourceFile(QStringLiteral("examples/ledgers/") + name);
}

QByteArray withField(const QByteArray &ledger, int line, int column, const QByteArray &value)
{
    QList<QByteArray> lines = ledger.split('\n');
    if (line < 1 || lines.size() <= line)
        return QByteArray();
    QList<QByteArray> values = lines[line - 1].split('|');
    // The same holds for fields: "c|d|" gives c, d and an empty tail, so columns 1 and 2 pass and
    // column 3 fails.
    if (column < 1 || values.size() <= column)
        return QByteArray();
    values[column - 1] = value;
    lines[line - 1] = values.join('|');
    return lines.join('\n');
}

QString filingName(const QString &book, const QString &periodo, const QString &occasion)
{
    // filingName("080100", "20240100") gives LE2010006660320240100080100001111.txt.
    return QStringLiteral("LE") + kExampleRuc + periodo + book + occasion + QStringLiteral("1111.txt");
}

QString exampleJobText(const QString &book, const QString &ledgerPath, const QString &periodo,
                       const QString &outputRoot)
{
    QString text = QString::fromUtf8(sourceFile(QStringLiteral("examples/jobs/") + book + QStringLiteral(".json")));
    // Replacing in an empty text changes nothing, so an unreadable example yields an empty string,
    // which runExample checks.
    text.replace(QLatin1String("${PATH}"), ledgerPath)
        .replace(QLatin1String("${RUC}"), kExampleRuc)
        .replace(QLatin1String("${PERIODO}"), periodo)
        .replace(QLatin1String("${OUT}"), outputRoot);
    return text;
}

QJsonObject exampleJob(const QString &book, const QString &ledgerPath, const QString &periodo,
                       const QString &outputRoot)
{
    // Text that does not parse as JSON gives an empty object.
    return QJsonDocument::fromJson(exampleJobText(book, ledgerPath, periodo, outputRoot).toUtf8()).object();
}

EngineRun runJobText(const QString &jobText, const RunOptions &options)
{
    EngineRun outcome;
    JobTable &table = JobTable::instance();
    // Drawn before the validator exists, because the validator stores its status under this key.
    outcome.key = table.newJob();
    {
        // The block ends before lookup, so the validator is destroyed before its entry is read.
        ZelValidator validator(outcome.key, jobText, &table);
        outcome.prepared = validator.prepare();
        if (!outcome.prepared) {
            outcome.code = validator.errorCode();
            outcome.failure = QStringLiteral("the preparation failed with code ") + outcome.code;
            // The entry is removed on this path too, so a failed preparation leaves nothing in the
            // table.
            table.remove(outcome.key);
            return outcome;
        }
        // Read while the validator still exists, because the hook's progress and the outcome both
        // carry it.
        outcome.keyDatabase = validator.keyDatabasePath();
        if (options.whileRunning)
            runWatched(validator, table, outcome, options.whileRunning);
        else
            validator.run(table.lock());
    }
    outcome.found = table.lookup(outcome.key, &outcome.status);
    if (!outcome.found)
        outcome.failure = QStringLiteral("the job left no entry in the job table");
    // Removed only after the entry was copied into outcome.status, so the returned status stays
    // readable once the table no longer holds it.
    table.remove(outcome.key);
    return outcome;
}

EngineRun runJob(const QJsonObject &job, const RunOptions &options)
{
    return runJobText(encodeJob(job), options);
}

EngineRun runExample(const ExampleJob &example, const RunOptions &options)
{
    // Shared with the outcome, so the ledger and output files stay on disk as long as the caller
    // keeps the result; QTemporaryDir deletes them when the last copy goes.
    auto directory = std::make_shared<QTemporaryDir>();
    const QString fileName =
        example.ledgerFileName.isEmpty() ? filingName(example.book, example.periodo) : example.ledgerFileName;
    const QString ledgerPath = directory->filePath(fileName);
    const QString outputRoot = directory->filePath(QStringLiteral("out"));
    QString jobText = exampleJobText(example.book, ledgerPath, example.periodo, outputRoot);

    EngineRun outcome;
    outcome.directory = directory;
    // The first failing setup step sets the failure, and the later checks are skipped.
    if (!directory->isValid() || !QDir().mkpath(outputRoot))
        outcome.failure = QStringLiteral("no temporary directory");
    else if (!writeFile(ledgerPath, example.ledger))
        outcome.failure = QStringLiteral("cannot write the ledger ") + ledgerPath;
    else if (jobText.isEmpty())
        outcome.failure = QStringLiteral("cannot read the example job of ") + example.book;
    if (!outcome.failure.isEmpty())
        return outcome;

    if (example.changes.isEmpty()) {
        // Without changes the filled text is sent byte for byte, keeping its own layout; with
        // changes it is parsed, the given keys are replaced, and it is re-encoded compactly.
        jobText = QString::fromLatin1(jobText.toUtf8().toBase64());
    } else {
        QJsonObject job = QJsonDocument::fromJson(jobText.toUtf8()).object();
        for (auto change = example.changes.begin(); change != example.changes.end(); ++change)
            job.insert(change.key(), change.value());
        jobText = encodeJob(job);
    }
    // runJobText builds a fresh outcome, so the directory is attached again afterwards.
    outcome = runJobText(jobText, options);
    outcome.directory = directory;
    return outcome;
}

QString errorsText(const JobStatus &status)
{
    QStringList parts;
    for (const ErrorEntry &error : status.errores) {
        QString part = error.codText() + QLatin1Char('@') + QString::number(error.fil) + QLatin1Char(':')
            + QString::number(error.col);
        // Only a non-empty description is added, so an entry without one reads cod@fil:col.
        if (!error.des.isEmpty())
            part += QLatin1Char(':') + error.des;
        parts.append(part);
    }
    return parts.join(QLatin1Char(';'));
}

QString summaryText(const JobStatus &status)
{
    QStringList parts;
    for (const SummaryEntry &entry : status.resumen)
        parts.append(entry.atrib + QLatin1Char('=') + entry.valorText());
    return parts.join(QLatin1Char(';'));
}

QString summaryValue(const JobStatus &status, const QString &atrib)
{
    for (const SummaryEntry &entry : status.resumen) {
        // Returns the first match; later entries with the same attribute are never reached.
        if (entry.atrib == atrib)
            return entry.valorText();
    }
    return QStringLiteral("<missing>");
}
