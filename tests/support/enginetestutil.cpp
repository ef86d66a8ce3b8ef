/*
 * A simpler form of the engine harness. It builds a job description with fixed book, period and
 * taxpayer, and encodes it as a host does. It runs the job on the calling thread through
 * ZelValidator and the process-wide JobTable, then formats the stored errors and summary as
 * strings. It has no example jobs, watched runs or failure text, so a caller reads prepared, code
 * and found itself.
 */
#include "enginetestutil.h"

#include "validator/zelvalidator.h"

#include <QFile>
#include <QJsonDocument>

QJsonObject jobColumn(const QString &longitud, const QString &patron, bool obligatorio, bool indice)
{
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

QJsonObject basicJob(const QString &ledgerPath, const QJsonArray &columns)
{
    QJsonObject job;
    job.insert(QStringLiteral("codigo"), QStringLiteral("050100"));
    job.insert(QStringLiteral("ruc"), QStringLiteral("20100066603"));
    job.insert(QStringLiteral("periodo"), QStringLiteral("20240100"));
    job.insert(QStringLiteral("path"), ledgerPath);
    job.insert(QStringLiteral("ncolumnas"), columns.size());
    job.insert(QStringLiteral("nextendidas"), columns.size());
    job.insert(QStringLiteral("columnas"), columns);
    return job;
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

EngineRun runJobText(const QString &jobText)
{
    EngineRun outcome;
    JobTable &table = JobTable::instance();
    // Drawn before the validator is made, since the validator stores its status under this key.
    outcome.key = table.newJob();
    {
        ZelValidator validator(outcome.key, jobText, &table);
        outcome.prepared = validator.prepare();
        if (!outcome.prepared) {
            outcome.code = validator.errorCode();
            // Removed here as well, so a job that fails preparation leaves no entry.
            table.remove(outcome.key);
            return outcome;
        }
        validator.run(table.lock());
    }
    // The validator's block has ended, so it is destroyed before its entry is read; the entry is
    // then removed, leaving the table as it was.
    outcome.found = table.lookup(outcome.key, &outcome.status);
    table.remove(outcome.key);
    return outcome;
}

EngineRun runJob(const QJsonObject &job)
{
    return runJobText(encodeJob(job));
}

QString errorsText(const JobStatus &status)
{
    QStringList parts;
    for (const ErrorEntry &e : status.errores) {
        QString part = e.codText() + QLatin1Char('@') + QString::number(e.fil) + QLatin1Char(':') + QString::number(e.col);
        // Only code 666 adds its description, and it does so even when des is empty, which leaves
        // a trailing colon.
        if (e.code == 666)
            part += QLatin1Char(':') + e.des;
        parts << part;
    }
    return parts.join(QLatin1Char(';'));
}

QString summaryText(const JobStatus &status)
{
    QStringList parts;
    for (const SummaryEntry &s : status.resumen)
        parts << s.atrib + QLatin1Char('=') + s.valorText();
    return parts.join(QLatin1Char(';'));
}
