#include "validator/ledgerfile.h"

#include "validator/regularfile.h"

#include <QFile>

bool openLedgerFile(QFile *file, const QString &path)
{
    // On Windows a ledger must be a disk file: a pipe would wait for its
    // writer, and a device (NUL, CON, COM1) is refused with it rather than
    // read as empty.
    file->close();
    return openRegularFile(path, file);
}
