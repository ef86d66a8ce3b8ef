#include "validator/zelberkeley.h"

#include "validator/databasefilename.h"
#include "validator/keystoresweep.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <db.h>

ZelBerkeley::~ZelBerkeley()
{
    close();
}

namespace {

// The B-tree's own order (bytes as unsigned, a prefix first) with memcmp:
// record keys share long prefixes, which memcmp passes over faster.
int compareKeys(DB *, const DBT *a, const DBT *b)
{
    const u_int32_t common = a->size < b->size ? a->size : b->size;
    const int order = common == 0 ? 0 : std::memcmp(a->data, b->data, common);
    if (order != 0)
        return order;
    return a->size < b->size ? -1 : a->size > b->size ? 1 : 0;
}

} // namespace

// Creates and opens the database at `path` (never an existing file) and
// locks it. Between the creation and the lock another process's start-up
// sweep may find the file unlocked and remove it; the lock is therefore
// taken first and the name checked after: a file that is gone counts as a
// name taken, and the next name is tried.
ZelBerkeley::Created ZelBerkeley::createLocked(const QString &path)
{
    DB *db = nullptr;
    if (db_create(&db, nullptr, 0) != 0)
        return Created::Failed;
    // Record keys mostly grow with the ledger (entry numbers rise), so
    // inserts touch the right edge of the tree and a small cache serves as
    // well as a large one; 4 MiB keeps a job's memory the same from a
    // hundred thousand records to millions, and several jobs side by side.
    db->set_cachesize(db, 0, 4 * 1024 * 1024, 1);
    db->set_bt_compare(db, compareKeys);
    db->set_pagesize(db, 16384);
    const QByteArray file = databaseFileName(path);
    if (file.isEmpty()
        || db->open(db, nullptr, file.constData(), nullptr, DB_BTREE, DB_CREATE | DB_EXCL, 0664) != 0) {
        db->close(db, 0);
        return QFileInfo::exists(path) ? Created::NameTaken : Created::Failed;
    }
    // The lock goes on the database's own descriptor: it lasts until the
    // database is closed, and costs no descriptor of its own. On a file
    // system that takes no locks the job runs unlocked, as it always did.
    // Berkeley DB on Windows keeps a system handle and gives no descriptor
    // of the C library: there the job runs unlocked (no sweep removes a file
    // in use there) and its file is known by its path.
    int fd = -1;
    if (db->fd(db, &fd) != 0)
        fd = -1;
    const LockResult lock = tryLockFile(fd);
    FileIdentity identity = identityOf(fd);
    const bool descriptorKnown = identity.valid;
    if (!descriptorKnown)
        identity = identityOfPath(path);
    if (lock == LockResult::HeldElsewhere || (descriptorKnown && !(identityOfPath(path) == identity))) {
        // Another process's sweep holds it, or has removed it already.
        db->close(db, DB_NOSYNC);
        return Created::NameTaken;
    }
    m_db = db;
    m_fileIdentity = identity;
    return Created::Yes;
}

bool ZelBerkeley::open(const QString &path)
{
    close();
    // Never reuse a file left behind by an earlier process: its keys would
    // show up as false duplicates. Take the next free name instead.
    QString candidate = path;
    const QString base = path.endsWith(QLatin1String(".idx")) ? path.left(path.size() - 4) : path;
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const Created created = QFileInfo::exists(candidate) ? Created::NameTaken : createLocked(candidate);
        if (created == Created::Yes) {
            m_filePath = candidate;
            recordOpenKeyDatabase(m_filePath, m_fileIdentity);
            m_key.clear();
            m_data.clear();
            return true;
        }
        if (created == Created::Failed)
            break; // not a name clash: the directory is not usable
        candidate = base + QLatin1Char('_') + QString::number(attempt) + QLatin1String(".idx");
    }
    m_filePath = QString();
    return false;
}

void ZelBerkeley::appendKeyPart(const QString &value)
{
    if (!m_key.isEmpty())
        m_key += QLatin1Char('-');
    m_key += value;
}

// The key text is emptied with truncate, which keeps its buffer for the next
// record (clear would free it and the next key would allocate again).
void ZelBerkeley::clearKey()
{
    m_key.truncate(0);
    m_data.clear();
}

// UTF-8 of the key text plus a NUL, into m_keyBytes; an ASCII key is narrowed
// in place, which gives the same bytes without a temporary array.
void ZelBerkeley::encodeKey()
{
    const int size = m_key.size();
    const QChar *text = m_key.constData();
    bool ascii = true;
    for (int i = 0; i < size; ++i) {
        if (text[i].unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (!ascii) {
        m_keyBytes = m_key.toUtf8();
        m_keyBytes.append('\0');
        return;
    }
    if (m_keyBytes.capacity() < size + 1)
        m_keyBytes.reserve(qMax(size + 1, 256));
    m_keyBytes.resize(size + 1);
    char *out = m_keyBytes.data();
    for (int i = 0; i < size; ++i)
        out[i] = char(text[i].unicode());
    out[size] = '\0';
}

bool ZelBerkeley::insert()
{
    if (m_key.isEmpty())
        return true;
    bool result = false;
    if (m_db) {
        encodeKey();
        // The data text is always empty: its bytes are a single NUL.
        char emptyData[1] = {'\0'};
        QByteArray dataBytes;
        if (!m_data.isEmpty()) {
            dataBytes = m_data.toUtf8();
            dataBytes.append('\0');
        }
        DBT key;
        DBT data;
        std::memset(&key, 0, sizeof key);
        std::memset(&data, 0, sizeof data);
        key.data = m_keyBytes.data();
        key.size = u_int32_t(m_keyBytes.size());
        data.data = dataBytes.isEmpty() ? emptyData : dataBytes.data();
        data.size = dataBytes.isEmpty() ? 1u : u_int32_t(dataBytes.size());
        const int rc = m_db->put(m_db, nullptr, &key, &data, DB_NOOVERWRITE);
        if (rc == 0) {
            result = true;
        } else if (rc == DB_KEYEXIST) {
            qWarning() << "Llave ya existe";
        } else {
            qWarning() << "Error al insertar la data";
        }
    } else {
        qWarning() << "Error al insertar la data";
    }
    m_key.truncate(0);
    m_data.clear();
    return result;
}

void ZelBerkeley::close()
{
    if (m_db) {
        // The file is deleted next: writing the cached pages out first would be wasted.
        m_db->close(m_db, DB_NOSYNC);
        m_db = nullptr;
    }
    // Closing released the lock; the file is removed only if the name still
    // leads to it (another process's sweep may have removed it meanwhile).
    if (!m_filePath.isEmpty()) {
        removeIfSame(m_filePath, m_fileIdentity);
        forgetOpenKeyDatabase(m_filePath);
        m_filePath.clear();
        m_fileIdentity = FileIdentity();
    }
}
