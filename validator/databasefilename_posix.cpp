/*
 * On POSIX the file name is simply the path's bytes from QFile::encodeName.
 */
#include "validator/databasefilename.h"

#include <QFile>

QByteArray databaseFileName(const QString &path)
{
    return QFile::encodeName(path);
}
