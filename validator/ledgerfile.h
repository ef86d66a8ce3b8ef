#pragma once

#include <QString>

class QFile;

// Opens the ledger at `path` into `file` for reading. The open itself never
// waits: a FIFO without a writer or a socket would hold the job (and the
// service's exit) in open() for as long as nobody else opens it, so both are
// refused like a ledger that cannot be opened, and so is a directory.
// Regular files and devices are opened as before (a device reads as empty).
// False leaves `file` closed.
bool openLedgerFile(QFile *file, const QString &path);
