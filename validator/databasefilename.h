#pragma once

#include <QByteArray>
#include <QString>

// The file name to hand Berkeley DB's open for `path`, or an empty array when
// there is none. On Linux the file name bytes. On Windows Berkeley DB opens
// files through the system's ANSI calls, which know only the ANSI code page:
// a path outside it goes by the short (8.3) name of its directory, so that a
// temporary directory under a user name in any script still works. One
// implementation per platform (databasefilename_posix.cpp, _win.cpp).
QByteArray databaseFileName(const QString &path);
