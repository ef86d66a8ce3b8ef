#pragma once

#include "service/jobtable.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// A column object of a job description. `longitud` and `patron` are given,
// the flags default to false and the texts to empty; use the setters of
// QJsonObject (insert) for anything else.
QJsonObject jobColumn(const QString &longitud, const QString &patron = QString(),
                      bool obligatorio = false, bool indice = false);

// A job description with the given columns and ledger path: book "050100",
// period "20240100", taxpayer "20100066603", "ncolumnas" and "nextendidas"
// equal to the number of columns.
QJsonObject basicJob(const QString &ledgerPath, const QJsonArray &columns);

// Base64 of the job document's compact JSON, as a host sends it.
QString encodeJob(const QJsonObject &job);

// Writes `content` to `path` as is; false on failure.
bool writeFile(const QString &path, const QByteArray &content);

// The outcome of one job run in process through the job status table.
struct EngineRun {
    bool prepared = false;
    QString code;     // load-time code when not prepared
    QString key;      // the job key
    bool found = false; // whether the job's entry existed after the run
    JobStatus status; // the entry after the run
};

// Creates a job in the process-wide job table, prepares and runs it (unless
// the preparation fails), then reads its entry and removes it.
EngineRun runJob(const QJsonObject &job);
EngineRun runJobText(const QString &jobText);

// "cod@fil:col" of every error entry, joined by ";" ("666@fil:col:des" for
// described errors).
QString errorsText(const JobStatus &status);
// "atrib=valor" of every summary entry, joined by ";".
QString summaryText(const JobStatus &status);
