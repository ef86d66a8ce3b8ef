#pragma once

#include <QString>
#include <QStringList>

class QTcpSocket;

// The job commands of the protocol. Each takes the request fields (the first
// being the command code, the second the value) and returns the reply text;
// they run in connection threads, several at once, and reach jobs only
// through the job status table.

class WorkerPool;

// The pool whose workers check the records of every job the validate command
// starts; null (the default) runs each job in its connection thread alone.
// Set by the owner of the pool before the listener starts; the pool must
// outlive every job.
void setJobWorkerPool(WorkerPool *pool);

// Asks every running job to stop after its current record, including jobs
// whose entry was released; what the listener's owner gives it to call when
// the program ends (LibroServer::setCancelJobs).
void cancelAllJobs();

// "120": sets the cancel flag of the job named by field 2.
QString cancelJobCommand(const QStringList &fields, QTcpSocket *socket);
// "130": starts a job from the Base64 job description in field 2. On success
// the job key is written to `socket` at once, the connection is closed, and
// the job runs in this thread before "NO-RETURN" is returned.
QString validateCommand(const QStringList &fields, QTcpSocket *socket);
// "140": progress report of the job named by field 2.
QString progressCommand(const QStringList &fields, QTcpSocket *socket);
// "150": result report of the job named by field 2.
QString resultCommand(const QStringList &fields, QTcpSocket *socket);
// "160": removes the job named by field 2 from the job status table.
QString releaseJobCommand(const QStringList &fields, QTcpSocket *socket);
