#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// What a validation job publishes: its status record with the error and
// summary lists, the summary arithmetic, and the report texts made from it.

// One entry of a job's error list: "cod" is the code as three digits with
// leading zeros (or "666" with the message in `des`), "fil" the record number
// and "col" the column (0 for the whole record).
struct ErrorEntry {
    int code = 0;
    qint64 fil = 0;
    int col = 0;
    QString des;

    QString codText() const;
};

// One entry of a job's summary list: label ("atrib") and value text ("valor").
// The value is held as the number its text stands for and turned into text
// when a report or file is written: three decimals, except that a label
// containing "cnt_reg" is written without decimals once two or more
// contributions were summed (a single contribution keeps its own text).
struct SummaryEntry {
    QString atrib;
    QString text;        // the value when it is not a number (hashes, empty values)
    double sum = 0.0;
    bool isText = false;
    bool merged = false; // true once a second contribution was added
    bool count = false;  // the label contains "cnt_reg"

    static SummaryEntry amount(const QString &atrib, double value);
    static SummaryEntry literal(const QString &atrib, const QString &text);
    QString valorText() const;
};

// The value of a summary entry after adding one more contribution: the
// number that the text of sum + amount reads back as, QString::number(sum +
// amount, 'f', count ? 0 : 3).toDouble(). Both arguments must themselves be
// such read-back numbers (every summary value and aggregate amount is). Sums
// below 2e12 in magnitude are formed exactly in thousandths, without text.
double addToSummary(double sum, double amount, bool count);

// The values a host sees of one validation job.
struct JobStatus {
    int avance = 0;
    qint64 nregistros = 0;
    qint64 nerrores = 0;
    qint64 nestado7 = 0;
    QString archivoDetalle;
    QString archivoResumen;
    QString archivoAgregado;
    QString directorio;
    bool cancel = false;
    QVector<ErrorEntry> errores;
    QVector<SummaryEntry> resumen;
    QVector<SummaryEntry> agregado;
};

// Progress report ("avance", "nerrores", "nregistros") in Qt's indented JSON form.
QString progressReport(const JobStatus &status);
// Result report ("control", "errores", "resumen") in Qt's indented JSON form.
QString resultReport(const JobStatus &status);
// {"resumen": [...]} or {"agregado": [...]} document bytes for the output files.
QByteArray summaryListDocument(const char *member, const QVector<SummaryEntry> &list);

// What a validation run's last progress store put into the table: the sizes
// of the error and summary lists it left there (-1 before the first store).
struct StoredProgress {
    int errors = -1;
    int summary = -1;
};
