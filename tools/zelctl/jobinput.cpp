/*
 * Turns a job description into the Base64 text the service takes. The source is either a file or
 * standard input holding JSON or Base64, or an example description for a six-digit book code.
 * Examples are read from a given directory or from the built-in Qt resources, and their text
 * placeholders are filled from a BookJob. Filling walks the JSON tree recursively. exampleBooks
 * lists the codes whose files exist, so an unknown code's error can name the valid ones.
 */
#include "jobinput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cstdio>

namespace zelctl {

namespace {

// The example job descriptions compiled into the program.
const char kBuiltInJobs[] = ":/zelctl/jobs";

// An empty directory selects the built-in resource path, so callers pass BookJob::jobsDirectory
// through unchanged.
QString jobsDirectoryOf(const QString &directory)
{
    return directory.isEmpty() ? QString::fromLatin1(kBuiltInJobs) : directory;
}

// Replaces the placeholders in every text value of `value`, at any depth.
QJsonValue fillPlaceholders(const QJsonValue &value, const BookJob &job)
{
    if (value.isString()) {
        QString text = value.toString();
        // Each replacement works on the result of the one before. A value inserted earlier that
        // holds a later placeholder is therefore filled too.
        text.replace(QLatin1String("${PATH}"), job.ledgerPath);
        text.replace(QLatin1String("${RUC}"), job.ruc);
        text.replace(QLatin1String("${PERIODO}"), job.period);
        text.replace(QLatin1String("${OUT}"), job.outputRoot);
        return text;
    }
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue &element : value.toArray())
            array.append(fillPlaceholders(element, job));
        return array;
    }
    if (value.isObject()) {
        // Members are replaced in a copy of the object; keys are left as they are and only values
        // are filled.
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = fillPlaceholders(it.value(), job);
        return object;
    }
    // Numbers, booleans and null pass through unchanged.
    return value;
}

} // namespace

bool readJobFile(const QString &path, QString *base64, QString *error)
{
    QFile file;
    bool opened = false;
    // "-" reads standard input through a QFile wrapping the stdin handle.
    if (path == QLatin1String("-"))
        opened = file.open(stdin, QIODevice::ReadOnly);
    else {
        file.setFileName(path);
        opened = file.open(QIODevice::ReadOnly);
    }
    if (!opened) {
        *error = QStringLiteral("cannot read the job description ") + path + QStringLiteral(": ")
            + file.errorString();
        return false;
    }
    QByteArray bytes = file.readAll();
    // A UTF-8 byte order mark is dropped first so that it does not hide a leading "{".
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Only leading and trailing white space is ignored for the empty and JSON tests, so a file of
    // blanks counts as empty.
    const QByteArray trimmed = bytes.trimmed();
    if (trimmed.isEmpty()) {
        *error = QStringLiteral("the job description ") + path + QStringLiteral(" is empty");
        return false;
    }
    // Text starting with "{" is taken as JSON and encoded as given, without checking that it
    // parses.
    if (trimmed.startsWith('{')) {
        *base64 = QString::fromLatin1(trimmed.toBase64());
        return true;
    }
    QByteArray compact;
    compact.reserve(trimmed.size());
    // Other text is taken as Base64 that may be wrapped over lines, for example "AB CD\nEF"
    // becomes "ABCDEF". Its characters are not checked.
    for (const char c : trimmed) {
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
            compact += c;
    }
    *base64 = QString::fromLatin1(compact);
    return true;
}

QStringList exampleBooks(const QString &directory)
{
    // Only names of exactly six digits plus ".json" count; other JSON files are skipped. The list
    // follows QDir::Name order.
    static const QRegularExpression bookFile(QStringLiteral("^([0-9]{6})\\.json$"));
    QStringList codes;
    const QStringList files = QDir(jobsDirectoryOf(directory)).entryList({QStringLiteral("*.json")}, QDir::Files,
                                                                         QDir::Name);
    for (const QString &name : files) {
        const QRegularExpressionMatch match = bookFile.match(name);
        if (match.hasMatch())
            codes.append(match.captured(1));
    }
    return codes;
}

bool buildBookJob(const BookJob &job, QString *base64, QString *error)
{
    static const QRegularExpression bookCode(QStringLiteral("^[0-9]{6}$"));
    // The code is checked before it becomes part of a file name, so only a six-digit file in the
    // jobs directory is opened.
    if (!bookCode.match(job.code).hasMatch()) {
        *error = QStringLiteral("the book code must be six digits, not \"") + job.code + QStringLiteral("\"");
        return false;
    }
    QFile file(QDir(jobsDirectoryOf(job.jobsDirectory)).filePath(job.code + QStringLiteral(".json")));
    // When the book has no file, the error lists every book that has one.
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("no example job description for book ") + job.code
            + QStringLiteral("; books with one: ") + exampleBooks(job.jobsDirectory).join(QLatin1Char(' '));
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // A file that parses to an array or a scalar is refused as well as one with a syntax error.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        *error = QStringLiteral("the example job description ") + file.fileName() + QStringLiteral(" is not valid: ")
            + parseError.errorString();
        return false;
    }

    BookJob filled = job;
    // Paths are made absolute because the service resolves relative paths from its own working
    // directory. An empty output root means the current directory.
    filled.ledgerPath = QFileInfo(job.ledgerPath).absoluteFilePath();
    filled.outputRoot = QDir(job.outputRoot.isEmpty() ? QDir::currentPath() : job.outputRoot).absolutePath();
    QJsonObject object = fillPlaceholders(document.object(), filled).toObject();
    // Set after filling, so it overrides any value the example holds; it is written as 1 or 0, not
    // as a JSON boolean.
    object.insert(QStringLiteral("generateDetail"), job.detail ? 1 : 0);
    *base64 = QString::fromLatin1(QJsonDocument(object).toJson(QJsonDocument::Compact).toBase64());
    return true;
}

} // namespace zelctl
