#include "validator/databasefilename.h"

#include <QDir>

#include <windows.h>

#include <vector>

namespace {

// The path in the ANSI code page, or an empty array when a character of it
// has no place there.
QByteArray ansiSpelling(const QString &path)
{
    const QByteArray ansi = path.toLocal8Bit();
    return QString::fromLocal8Bit(ansi) == path ? ansi : QByteArray();
}

} // namespace

QByteArray databaseFileName(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    const QByteArray ansi = ansiSpelling(native);
    if (!ansi.isEmpty() || native.isEmpty())
        return ansi;
    // The file does not exist yet: shorten its directory, keep its name.
    const int separator = native.lastIndexOf(QLatin1Char('\\'));
    if (separator <= 0)
        return QByteArray();
    const std::wstring directory = native.left(separator).toStdWString();
    const DWORD needed = ::GetShortPathNameW(directory.c_str(), nullptr, 0);
    if (needed == 0)
        return QByteArray();
    std::vector<wchar_t> buffer(needed);
    const DWORD length = ::GetShortPathNameW(directory.c_str(), buffer.data(), needed);
    if (length == 0 || length >= needed)
        return QByteArray();
    return ansiSpelling(QString::fromWCharArray(buffer.data(), int(length)) + native.mid(separator));
}
