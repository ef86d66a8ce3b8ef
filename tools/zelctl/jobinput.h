#pragma once

#include <QString>
#include <QStringList>

// Where a job description comes from: a file of plain JSON or of Base64
// text, standard input, or one of the example job descriptions of the books
// with their placeholders filled in.

namespace zelctl {

// Reads the job description at `path` ("-" for standard input) and returns
// it as the Base64 text that the service takes. Plain JSON (the first
// non-blank character is "{") is encoded; other text is taken as Base64 with
// its white space removed. False with *error set when nothing can be read.
bool readJobFile(const QString &path, QString *base64, QString *error);

// What a job built from an example description needs.
struct BookJob {
    QString code;        // book code, "050100"
    QString period;      // "periodo"
    QString ruc;         // taxpayer number
    QString ledgerPath;  // the ledger; made absolute
    QString outputRoot;  // "pathDovraZel"; made absolute
    bool detail = false; // "generateDetail" 1
    QString jobsDirectory; // where to read <code>.json; empty = the built-in examples
};

// The book codes that have an example job description (built in, or in `directory`).
QStringList exampleBooks(const QString &directory = QString());

// Builds the job of `job` from the example description of its book: the
// placeholders "${PATH}", "${RUC}", "${PERIODO}" and "${OUT}" in its text
// values are replaced and "generateDetail" is set from `detail`. Returns the
// Base64 text; false with *error set when the book has no example or the
// example cannot be read.
bool buildBookJob(const BookJob &job, QString *base64, QString *error);

} // namespace zelctl
