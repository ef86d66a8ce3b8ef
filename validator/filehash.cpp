/*
 * Hashes a file with SHA-1 in 8192-byte blocks once openRegularFile accepts it, counting the bytes
 * as it goes.
 */
#include "validator/filehash.h"

#include "validator/regularfile.h"

#include <QCryptographicHash>
#include <QFile>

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
        // A read error returns with *hex and *size still cleared, so a partial hash never reaches
        // the caller.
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
