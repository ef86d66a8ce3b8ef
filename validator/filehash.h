#pragma once

#include <QString>

// SHA-1 of a file's content, read in blocks of 8192 bytes, as 40 lower-case
// hexadecimal digits. Returns false (and leaves *hex empty) when the file
// cannot be opened; *size receives the number of bytes hashed when given.
bool sha1OfFile(const QString &path, QString *hex, qint64 *size = nullptr);
