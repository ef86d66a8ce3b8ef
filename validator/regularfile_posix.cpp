/*
 * Opens a path into a QFile only when fstat on the opened descriptor shows a regular file.
 */
#include "validator/regularfile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool openRegularFile(const QString &path, QFile *file)
{
    // O_NONBLOCK: the open of a FIFO without a writer would block.
    const QByteArray nativePath = QFile::encodeName(path);
    if (nativePath.isEmpty())
        return false;
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info;
    // The descriptor, not the path, is tested, so the file checked is the one opened.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || !file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}
