#pragma once

#include "validator/filelock.h"

#include <QString>

// Key databases left behind, and the ones this process holds.
//
// A job's key database is "<HHmmss><job key>.idx" (or "..._<n>.idx" when that
// name was taken) in the temporary directory, locked by the job for as long
// as it is open (ZelBerkeley). A process that is killed leaves its files
// there, unlocked: the service sweeps them at start. A file some live process
// holds is never touched.

// True for a file name of the key database naming above.
bool isKeyDatabaseName(const QString &fileName);

// Removes from `directory` every key database that no open file holds a lock
// on. Returns how many were removed.
int sweepAbandonedKeyDatabases(const QString &directory);

// The key databases this process has open, so that an exit that cannot wait
// for every job can still remove them. ZelBerkeley records each one while it
// is open. Safe to call from any thread.
void recordOpenKeyDatabase(const QString &path, const FileIdentity &identity);
void forgetOpenKeyDatabase(const QString &path);
// Removes the file of every key database still recorded; returns how many.
int removeOpenKeyDatabases();
