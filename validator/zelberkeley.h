#pragma once

#include "validator/filelock.h"

#include <QByteArray>
#include <QString>

struct __db;

// The duplicate-key store of one job: a temporary Berkeley DB B-tree used as a
// set of record keys. A record key is built from its key parts joined with "-"
// and stored as its UTF-8 bytes plus a terminating NUL, of any length. Used by
// the one thread that runs the job.
//
// The database file is locked (validator/filelock.h) from its creation until
// close(), so that the start-up sweep (validator/keystoresweep.h) of another
// process never takes it for one a killed process left behind.
class ZelBerkeley {
public:
    ZelBerkeley() = default;
    ~ZelBerkeley();
    ZelBerkeley(const ZelBerkeley &) = delete;
    ZelBerkeley &operator=(const ZelBerkeley &) = delete;

    // Creates the database file at `path` and locks it. When a file of that
    // name already exists (left by an earlier process), its content is never
    // reused: the store takes the next free name "<base>_<n>.idx" instead.
    // False when the database cannot be created, opened or locked.
    bool open(const QString &path);
    // The file actually opened (equals the requested path unless it existed).
    QString filePath() const { return m_filePath; }

    // Adds one key part, joined to the previous ones with "-".
    void appendKeyPart(const QString &value);
    // Makes `key` (its parts already joined) the current key.
    void setKey(const QString &key) { m_key.setUnicode(key.constData(), key.size()); }
    // Forgets the current key.
    void clearKey();
    const QString &keyText() const { return m_key; }
    // Stores the current key and forgets it. True when the key was new or
    // empty; false (with a warning) when it was already stored or the write failed.
    bool insert();
    // Closes the database (which releases the lock) and deletes its file.
    void close();

private:
    enum class Created { Yes, NameTaken, Failed };
    Created createLocked(const QString &path);
    void encodeKey();

    __db *m_db = nullptr;
    QString m_data;
    QString m_key;
    QString m_filePath;
    FileIdentity m_fileIdentity;
    QByteArray m_keyBytes;
};
