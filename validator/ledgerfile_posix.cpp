/*
 * Opens without blocking so that a FIFO with no writer cannot hold open(), uses fstat to refuse
 * FIFOs, sockets and directories, then clears O_NONBLOCK before handing the descriptor to the
 * QFile, which closes it with itself.
 */
#include "validator/ledgerfile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool openLedgerFile(QFile *file, const QString &path)
{
    file->close();
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return false;
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info;
    const bool readable = ::fstat(fd, &info) == 0 && !S_ISFIFO(info.st_mode) && !S_ISSOCK(info.st_mode)
        && !S_ISDIR(info.st_mode);
    // Reads block again as they always did.
    const int flags = readable ? ::fcntl(fd, F_GETFL) : -1;
    // Every failure from here closes the descriptor, so a false return leaves nothing open.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0
        || !file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}
