#pragma once

#include <QString>

// SHA-1 of a regular file's content, read in blocks of 8192 bytes, as 40
// lower-case hexadecimal digits. Returns false (and leaves *hex empty and
// *size 0) when the path is not a regular file, cannot be opened, or a read
// fails: a failed read gives no hash rather than a wrong one. The file is
// opened without blocking and checked before it is read, so a FIFO or a
// device such as /dev/zero is refused at once. *size receives the number of
// bytes hashed when given.
bool sha1OfFile(const QString &path, QString *hex, qint64 *size = nullptr);
