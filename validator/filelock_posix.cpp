// POSIX side of validator/filelock.h.
#include "validator/filelock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only a regular file gets a valid identity, so a directory, a device or a link seen through lstat
// stays invalid.
FileIdentity identityFromStat(const struct stat &info)
{
    FileIdentity identity;
    if (!S_ISREG(info.st_mode))
        return identity;
    identity.device = quint64(info.st_dev);
    identity.inode = quint64(info.st_ino);
    identity.valid = true;
    return identity;
}

} // namespace

LockResult tryLockFile(int fd)
{
    if (fd < 0)
        return LockResult::Unsupported;
    // A signal interrupting flock gives EINTR and the call is retried, EWOULDBLOCK means another
    // open file holds the lock, and any other error counts as unsupported.
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return LockResult::Locked;
        if (errno == EWOULDBLOCK)
            return LockResult::HeldElsewhere;
        if (errno != EINTR)
            return LockResult::Unsupported;
    }
}

FileIdentity identityOf(int fd)
{
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return FileIdentity();
    return identityFromStat(info);
}

FileIdentity identityOfPath(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    if (native.isEmpty() || ::lstat(native.constData(), &info) != 0)
        return FileIdentity();
    return identityFromStat(info);
}

int openForLocking(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return -1;
    // O_NOFOLLOW refuses a link at the path's end, O_NONBLOCK keeps a FIFO from blocking the open,
    // and O_CLOEXEC keeps child processes from inheriting the descriptor and with it the lock.
    return ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
}

void closeFile(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

bool removeIfSame(const QString &path, const FileIdentity &identity)
{
    // The path is examined again just before unlink, so a file that no longer has this identity is
    // left in place, and an invalid identity removes nothing.
    if (!identity.valid || !(identityOfPath(path) == identity))
        return false;
    return ::unlink(QFile::encodeName(path).constData()) == 0;
}
