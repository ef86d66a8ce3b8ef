#include "validator/filehash.h"

#include <QCryptographicHash>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens `path` for reading into *file when it is a regular file; the open
// cannot block (a FIFO without a writer would).
bool openRegularFile(const QString &path, QFile *file)
{
    const QByteArray nativePath = QFile::encodeName(path);
    if (nativePath.isEmpty())
        return false;
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || !file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

} // namespace

bool sha1OfFile(const QString &path, QString *hex, qint64 *size)
{
    hex->clear();
    if (size)
        *size = 0;
    QFile file;
    if (!openRegularFile(path, &file))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    char block[8192];
    qint64 total = 0;
    for (;;) {
        const qint64 got = file.read(block, sizeof block);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        hash.addData(block, int(got));
        total += got;
    }
    *hex = QString::fromLatin1(hash.result().toHex());
    if (size)
        *size = total;
    return true;
}
