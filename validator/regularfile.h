#pragma once

class QFile;
class QString;

// Opens `path` read-only (binary) into `file` when it names a regular file.
// A FIFO, a device, a directory or a missing file gives false without
// blocking, and `file` stays closed. One implementation per platform
// (regularfile_posix.cpp, regularfile_win.cpp). May be called from any
// thread.
bool openRegularFile(const QString &path, QFile *file);
