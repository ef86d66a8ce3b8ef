#include "validator/keystoresweep.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>

bool isKeyDatabaseName(const QString &fileName)
{
    // Six digits of the time, the job key (digits), an optional "_<n>".
    static const QRegularExpression naming(QStringLiteral("\\A[0-9]{7,}(_[0-9]+)?\\.idx\\z"));
    return naming.match(fileName).hasMatch();
}

int sweepAbandonedKeyDatabases(const QString &directory)
{
    if (directory.isEmpty())
        return 0;
    const QDir dir(directory);
    const QStringList names = dir.entryList({QStringLiteral("*.idx")}, QDir::Files | QDir::Hidden | QDir::System);
    int removed = 0;
    for (const QString &name : names) {
        if (!isKeyDatabaseName(name))
            continue;
        const QString path = dir.filePath(name);
        const int fd = openForLocking(path);
        if (fd < 0)
            continue;
        // Locked: a live job uses it. Unlocked: its job's process is gone.
        // The lock is held while the name is checked and removed, so a job
        // that creates its file meanwhile finds it gone and takes another.
        // Where no lock can be taken nothing tells the two apart: kept.
        if (tryLockFile(fd) == LockResult::Locked && removeIfSame(path, identityOf(fd)))
            ++removed;
        closeFile(fd);
    }
    return removed;
}

namespace {

struct OpenKeyDatabases {
    QMutex mutex;
    QHash<QString, FileIdentity> files;
};

OpenKeyDatabases &openKeyDatabases()
{
    static OpenKeyDatabases instance;
    return instance;
}

} // namespace

void recordOpenKeyDatabase(const QString &path, const FileIdentity &identity)
{
    OpenKeyDatabases &open = openKeyDatabases();
    QMutexLocker locker(&open.mutex);
    open.files.insert(path, identity);
}

void forgetOpenKeyDatabase(const QString &path)
{
    OpenKeyDatabases &open = openKeyDatabases();
    QMutexLocker locker(&open.mutex);
    open.files.remove(path);
}

int removeOpenKeyDatabases()
{
    OpenKeyDatabases &open = openKeyDatabases();
    QMutexLocker locker(&open.mutex);
    int removed = 0;
    for (auto it = open.files.constBegin(); it != open.files.constEnd(); ++it) {
        if (removeIfSame(it.key(), it.value()))
            ++removed;
    }
    open.files.clear();
    return removed;
}
