/*
 * Keeps fuzz inputs on a private sandbox instead of the real file system. initialise makes one
 * directory per process, copies two example ledgers and an empty file into it, and points TMPDIR
 * inside it. confinedPath and confinedJobText then rewrite any path an input names to one of those
 * sandbox files. The other helpers rebuild what the service would see (decoded job JSON, request
 * text up to a NUL), fill example jobs, and use probe keys from the process-wide job table to drop
 * entries an input left behind. initialise must run first, because every path here is built on
 * g_sandbox.
 */
#include "fuzzsupport.h"

#include "service/jobtable.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QVector>
#include <QStringList>
#include <QVariant>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace zelfuzz {

namespace {

// Empty until initialise succeeds; a non-empty value is what marks the sandbox as made, and what
// removeSandbox checks before deleting anything.
QString g_sandbox;

void removeSandbox()
{
    if (!g_sandbox.isEmpty())
        QDir(g_sandbox).removeRecursively();
}

QByteArray readSource(const QString &relative)
{
    QFile file(QStringLiteral(ZEL_SOURCE_DIR "/") + relative);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeSandboxFile(const QString &name, const QByteArray &content)
{
    QFile file(g_sandbox + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        std::abort(); // the harness itself is broken: stop at once
}

} // namespace

void initialise()
{
    if (!g_sandbox.isEmpty())
        return;
    const char *base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; mkdtemp replaces the six X in place, which is
    // why pattern is a writable byte array.
    QByteArray pattern = QByteArray(base && *base ? base : "/tmp") + "/zelfuzz-sandbox-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        std::abort();
    g_sandbox = QString::fromLocal8Bit(pattern);
    // Registered only after g_sandbox holds the path, so the exit hook removes exactly this
    // directory.
    std::atexit(removeSandbox);
    // The tmp subdirectory is made before TMPDIR is pointed at it, so later temporary files have
    // somewhere to go.
    QDir().mkpath(g_sandbox + QStringLiteral("/tmp"));
    QDir().mkpath(g_sandbox + QStringLiteral("/out"));
    ::setenv("TMPDIR", QFile::encodeName(g_sandbox + QStringLiteral("/tmp")).constData(), 1);
    // Names whose six characters at eleven from the end give "001111".
    writeSandboxFile(QStringLiteral("LE2010006660320240100080100001111.txt"),
                     readSource(QStringLiteral("examples/ledgers/080100-small.txt")));
    writeSandboxFile(QStringLiteral("LE2010006660320240100140100001111.txt"),
                     readSource(QStringLiteral("examples/ledgers/140100-faulty.txt")));
    // Only these three files are written; any other name confinedPath returns, such as
    // missing.txt, stays absent.
    writeSandboxFile(QStringLiteral("empty.txt"), QByteArray());
}

QString sandbox()
{
    return g_sandbox;
}

QString outputRoot()
{
    return g_sandbox + QStringLiteral("/out");
}

QString confinedPath(const QString &path)
{
    if (path.size() >= 251) {
        // Keeps the length: with a 30-character sandbox, a 260-character path gives a fill of 229,
        // and 30 + 1 + 229 = 260 characters; qMax keeps at least one character when the sandbox is
        // longer than the path.
        const int fill = qMax(1, path.size() - g_sandbox.size() - 1);
        return g_sandbox + QLatin1Char('/') + QString(fill, QLatin1Char('m'));
    }
    // qHash with its default seed, so a given path maps to the same file on every call.
    switch (qHash(path) % 4) {
    case 0:
        return g_sandbox + QStringLiteral("/LE2010006660320240100080100001111.txt");
    case 1:
        return g_sandbox + QStringLiteral("/LE2010006660320240100140100001111.txt");
    case 2:
        return g_sandbox + QStringLiteral("/empty.txt");
    default:
        return g_sandbox + QStringLiteral("/missing.txt");
    }
}

bool jsonMayRepeatKey(const QByteArray &json)
{
    struct Level {
        bool object;
        QSet<QByteArray> keys;
    };
    // One level per open brace or bracket. Only object levels collect keys, and each object has
    // its own set, so {"a":{"a":1}} is no repeat while {"a":1,"a":2} is.
    QVector<Level> stack;
    // The last non-blank character outside strings; a string counts as a key only right after { or
    // , inside an object.
    char previous = 0;
    const int n = json.size();
    for (int i = 0; i < n; ++i) {
        const char c = json.at(i);
        if (c == '"') {
            bool escaped = false;
            int j = i + 1;
            for (; j < n; ++j) {
                // A backslash skips the next character, so an escaped quote does not end the
                // string. escaped then marks the whole string, and any key holding an escape is
                // reported, since its raw text cannot be compared with other keys.
                if (json.at(j) == '\\') {
                    escaped = true;
                    ++j;
                } else if (json.at(j) == '"') {
                    break;
                }
            }
            if (!stack.isEmpty() && stack.last().object && (previous == '{' || previous == ',')) {
                const QByteArray key = json.mid(i + 1, j - i - 1);
                if (escaped || stack.last().keys.contains(key))
                    return true;
                stack.last().keys.insert(key);
            }
            // An unterminated string runs j to the end, which ends the outer loop too.
            i = j;
            previous = '"';
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        if (c == '{' || c == '[')
            stack.append(Level{c == '{', {}});
        else if ((c == '}' || c == ']') && !stack.isEmpty())
            stack.removeLast();
        previous = c;
    }
    return false;
}

QByteArray jobJsonBytes(const QString &jobText)
{
    // The same decoding steps as ZelValidator::prepare.
    const QByteArray decoded = QByteArray::fromBase64(jobText.toUtf8());
    // Cutting at the first NUL and passing through QString turns invalid UTF-8 into replacement
    // characters, matching the bytes the parser receives.
    const int nul = decoded.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? decoded : decoded.left(nul)).toUtf8();
}

QString confinedJobText(const QString &jobText)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(jobJsonBytes(jobText), &error);
    if (error.error != QJsonParseError::NoError)
        return jobText;
    QJsonObject job = document.object();
    // toVariant().toString() also turns a numeric path into text, so it is confined too; an absent
    // or empty path is left as it is.
    const QString path = job.value(QStringLiteral("path")).toVariant().toString();
    if (!path.isEmpty())
        job.insert(QStringLiteral("path"), confinedPath(path));
    // Set only when the job already has the key, so a job without an output root stays without
    // one.
    if (job.contains(QStringLiteral("pathDovraZel")))
        job.insert(QStringLiteral("pathDovraZel"), outputRoot());
    return QString::fromLatin1(QJsonDocument(job).toJson(QJsonDocument::Compact).toBase64());
}

QByteArray exampleJobJson(const QString &book, const QString &ledgerPath, const QString &periodo)
{
    QString text = QString::fromUtf8(readSource(QStringLiteral("examples/jobs/") + book + QStringLiteral(".json")));
    // An unreadable or empty example means the harness is broken, so the run stops rather than
    // fuzzing an empty job.
    if (text.isEmpty())
        std::abort();
    text.replace(QStringLiteral("${PATH}"), ledgerPath);
    text.replace(QStringLiteral("${RUC}"), QStringLiteral("20100066603"));
    text.replace(QStringLiteral("${PERIODO}"), periodo);
    text.replace(QStringLiteral("${OUT}"), outputRoot());
    return text.toUtf8();
}

QString drawProbeKey()
{
    JobTable &table = JobTable::instance();
    // Drawing a job and removing it at once yields the table's next key without leaving an entry
    // behind.
    const QString key = table.newJob();
    table.remove(key);
    return key;
}

void releaseKeysSince(const QString &firstKey)
{
    JobTable &table = JobTable::instance();
    const int last = drawProbeKey().toInt();
    // Keys are taken as decimal numbers: with firstKey 5 and a new probe 9, keys 6, 7 and 8 are
    // removed; both probes were already removed when they were drawn.
    for (int key = firstKey.toInt() + 1; key < last; ++key)
        table.remove(QString::number(key));
}

QString requestText(const uint8_t *data, size_t size)
{
    if (size == 0)
        return QString();
    const char *bytes = reinterpret_cast<const char *>(data);
    const void *nul = std::memchr(bytes, 0, size);
    // The length runs up to the first NUL, or over the whole buffer when there is none.
    const size_t length = nul ? size_t(static_cast<const char *>(nul) - bytes) : size;
    return QString::fromUtf8(bytes, int(length));
}

} // namespace zelfuzz
