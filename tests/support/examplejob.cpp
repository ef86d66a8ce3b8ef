/*
 * Runs example jobs end to end for tests and turns what they leave into comparable text.
 * runExampleJob writes the ledger into a temporary directory, fills the placeholders of a job
 * template, base64-encodes it for ZelValidator, runs it with the job table's lock, and reads back
 * and removes the job's record. QTemporaryDir deletes the directory and the ledger when the
 * function returns. The other helpers format a JobStatus and load or edit ledger files line by
 * line.
 */
#include "examplejob.h"

#include "validator/zelvalidator.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

bool runExampleJob(const QString &code, const QString &ledgerFileName, const QByteArray &ledgerText,
                   const QString &periodo, JobStatus *status, QString *failure)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        *failure = QStringLiteral("no temporary directory");
        return false;
    }
    const QString ledgerPath = dir.filePath(ledgerFileName);
    QFile ledger(ledgerPath);
    // A short write counts as failure, so the engine never reads a truncated ledger.
    if (!ledger.open(QIODevice::WriteOnly) || ledger.write(ledgerText) != ledgerText.size()) {
        *failure = QStringLiteral("cannot write the ledger ") + ledgerPath;
        return false;
    }
    // Closing flushes the buffered bytes to disk before the engine opens the same path.
    ledger.close();

    QFile jobFile(QStringLiteral(ZEL_SOURCE_DIR "/examples/jobs/") + code + QStringLiteral(".json"));
    if (!jobFile.open(QIODevice::ReadOnly)) {
        *failure = QStringLiteral("cannot read the example job ") + jobFile.fileName();
        return false;
    }
    QString job = QString::fromUtf8(jobFile.readAll());
    // QString::replace substitutes every occurrence, so a placeholder may appear several times in
    // the template.
    job.replace(QStringLiteral("${PATH}"), ledgerPath);
    job.replace(QStringLiteral("${RUC}"), QStringLiteral("20100066603"));
    job.replace(QStringLiteral("${PERIODO}"), periodo);
    job.replace(QStringLiteral("${OUT}"), dir.filePath(QStringLiteral("out")));

    JobTable &table = JobTable::instance();
    const QString key = table.newJob();
    // The validator receives the filled job as base64 of its UTF-8 text.
    ZelValidator validator(key, QString::fromLatin1(job.toUtf8().toBase64()), &table);
    if (!validator.prepare()) {
        *failure = QStringLiteral("prepare failed: ") + validator.errorCode();
        // The key is removed on every exit path, so the process-wide table keeps no entries from
        // one test to the next.
        table.remove(key);
        return false;
    }
    validator.run(table.lock());
    const bool found = table.lookup(key, status);
    table.remove(key);
    if (!found)
        *failure = QStringLiteral("the job left no final record");
    return found;
}

QString jobErrorsText(const JobStatus &status)
{
    QStringList parts;
    for (const ErrorEntry &error : status.errores) {
        // For example, code text "12" at record 3, column 5 gives "12@3:5"; ":des" is added
        // whenever the description is non-empty.
        QString part = error.codText() + QLatin1Char('@') + QString::number(error.fil) + QLatin1Char(':')
            + QString::number(error.col);
        if (!error.des.isEmpty())
            part += QLatin1Char(':') + error.des;
        parts.append(part);
    }
    return parts.join(QLatin1Char(';'));
}

QString jobSummaryValue(const JobStatus &status, const QString &atrib)
{
    for (const SummaryEntry &entry : status.resumen) {
        if (entry.atrib == atrib)
            return entry.valorText();
    }
    // The first entry with that attribute wins; the sentinel makes a missing entry fail a text
    // comparison visibly.
    return QStringLiteral("<missing>");
}

QByteArray exampleLedger(const QString &name)
{
    QFile file(QStringLiteral(ZEL_SOURCE_DIR "/examples/ledgers/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QByteArray withField(const QByteArray &ledger, int line, int column, const QByteArray &value)
{
    QList<QByteArray> lines = ledger.split('\n');
    if (line < 1 || lines.size() <= line)
        return QByteArray();
    QList<QByteArray> values = lines[line - 1].split('|');
    // The same holds for fields: "a|b|" splits into ["a", "b", ""], so columns 1 and 2 are
    // editable and column 3 is rejected.
    if (column < 1 || values.size() <= column)
        return QByteArray();
    values[column - 1] = value;
    lines[line - 1] = values.join('|');
    // Rejoining keeps the separators and every other line unchanged, including a trailing newline.
    return lines.join('\n');
}
