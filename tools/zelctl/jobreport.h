#pragma once

#include <QString>
#include <QVector>

// The progress and result reports of a job (JSON texts, as the service gives
// them) read into plain values, and the result written as a table for people.

namespace zelctl {

struct Progress {
    int avance = 0;         // percent; 100 once the job has finished
    qint64 nregistros = 0;  // records read so far
    qint64 nerrores = 0;    // errors found so far
};

struct ReportError {
    QString cod;  // "003", "666", ...
    qint64 fil = 0;
    int col = 0;
    QString des;  // message of a described error
};

struct ReportEntry {
    QString atrib;
    QString valor;
};

struct Result {
    int avance = 0;
    qint64 nregistros = 0;
    qint64 nerrores = 0;
    qint64 nestado7 = 0;
    QString directorio;
    QString archivoDetalle;
    QString archivoResumen;
    QString archivoAgregado;
    QVector<ReportError> errores;
    QVector<ReportEntry> resumen;
};

// Reads a progress report; false when the text is not one.
bool parseProgress(const QString &json, Progress *progress);
// Reads a result report; false when the text is not one.
bool parseResult(const QString &json, Result *result);

// The message shown for an error: the described error's own message, the
// short text of a code of the run, or nothing for a rule code.
QString errorMessage(const ReportError &error);

// The result for people: counts and file names, the error table (record,
// column, code, message) and the summary (label, value).
QString formatResult(const Result &result);

} // namespace zelctl
