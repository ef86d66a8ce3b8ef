#pragma once

#include <QString>
#include <QtGlobal>

// Whole-file locks and file identities, for the key databases: a job holds
// an exclusive lock on its key database while it runs, and the start-up sweep
// removes only files that nobody holds.
//
// The lock belongs to the open file (the descriptor and its duplicates), not
// to the process: it is released when that descriptor is closed, also when
// the process dies, and two descriptors of one process exclude each other
// like two processes do. filelock_posix.cpp implements it with flock().

// Where a file lives: equal identities name the same file.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool valid = false;

    bool operator==(const FileIdentity &other) const
    {
        return valid && other.valid && device == other.device && inode == other.inode;
    }
};

enum class LockResult {
    Locked,       // the lock is ours
    HeldElsewhere, // another open file holds a lock on it
    Unsupported,  // the file system or the descriptor takes no lock
};

// Takes an exclusive lock on the open file `fd` without waiting.
LockResult tryLockFile(int fd);

// The file `fd` is open on. Invalid when the descriptor cannot be examined.
FileIdentity identityOf(int fd);

// The regular file at `path` itself (a symbolic link is not followed).
// Invalid when there is none.
FileIdentity identityOfPath(const QString &path);

// Opens `path` for reading without following a symbolic link at its end and
// without blocking in open(); -1 on failure. Closed with closeFile().
int openForLocking(const QString &path);
void closeFile(int fd);

// Removes `path` when it still names the file `identity`; true when it did.
bool removeIfSame(const QString &path, const FileIdentity &identity);
