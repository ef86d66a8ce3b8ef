#pragma once

#include "service/jobtable.h"

#include <QByteArray>
#include <QString>

// Runs the example job examples/jobs/<code>.json through the real engine: the
// ledger text is written to a temporary directory under `ledgerFileName`, the
// placeholders "${PATH}", "${RUC}" (20100066603), "${PERIODO}" and "${OUT}" are
// replaced, and the job is prepared and run with the process job table. Returns
// false with `failure` set when the job cannot be read, written or prepared;
// otherwise fills `status` with the job's final record. Call from one thread.
bool runExampleJob(const QString &code, const QString &ledgerFileName, const QByteArray &ledgerText,
                   const QString &periodo, JobStatus *status, QString *failure);

// Text of a job's error list: "cod@fil:col" (plus ":des" for 666) joined by ";".
QString jobErrorsText(const JobStatus &status);

// Value text of the job summary entry `atrib`, or "<missing>".
QString jobSummaryValue(const JobStatus &status, const QString &atrib);

// Contents of examples/ledgers/<name>; empty when it cannot be read.
QByteArray exampleLedger(const QString &name);

// The ledger text with field `column` of record `line` (both 1-based) replaced
// by `value`; empty when the ledger has no such record or field.
QByteArray withField(const QByteArray &ledger, int line, int column, const QByteArray &value);
