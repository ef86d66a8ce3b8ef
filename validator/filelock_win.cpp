// Windows side of validator/filelock.h. Windows has no advisory whole-file
// locks: byte-range locks there are mandatory and would fail Berkeley DB's
// own reads through another handle. A key database in use is kept by the
// system instead (it cannot be deleted while Berkeley DB has it open), so a
// lock is reported as unsupported and the start-up sweep leaves every file
// alone; identities (volume and file index) work as on Linux.
#include "validator/filelock.h"

#include <QDir>

#include <windows.h>

#include <fcntl.h>
#include <io.h>

namespace {

FileIdentity identityOfHandle(HANDLE handle)
{
    FileIdentity identity;
    BY_HANDLE_FILE_INFORMATION info;
    if (handle == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(handle, &info)
        || (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
        return identity;
    identity.device = info.dwVolumeSerialNumber;
    identity.inode = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    identity.valid = true;
    return identity;
}

// The file itself (a link at its end is not followed), shared every way.
HANDLE openPath(const QString &path, DWORD access)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return INVALID_HANDLE_VALUE;
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    return ::CreateFileW(native.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

} // namespace

LockResult tryLockFile(int)
{
    return LockResult::Unsupported;
}

FileIdentity identityOf(int fd)
{
    if (fd < 0)
        return FileIdentity();
    return identityOfHandle(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)));
}

FileIdentity identityOfPath(const QString &path)
{
    const HANDLE handle = openPath(path, FILE_READ_ATTRIBUTES);
    const FileIdentity identity = identityOfHandle(handle);
    if (handle != INVALID_HANDLE_VALUE)
        ::CloseHandle(handle);
    return identity;
}

int openForLocking(const QString &path)
{
    const HANDLE handle = openPath(path, GENERIC_READ);
    if (handle == INVALID_HANDLE_VALUE)
        return -1;
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0)
        ::CloseHandle(handle);
    return fd;
}

void closeFile(int fd)
{
    if (fd >= 0)
        ::_close(fd);
}

bool removeIfSame(const QString &path, const FileIdentity &identity)
{
    if (!identity.valid || !(identityOfPath(path) == identity))
        return false;
    return ::DeleteFileW(QDir::toNativeSeparators(path).toStdWString().c_str()) != 0;
}
