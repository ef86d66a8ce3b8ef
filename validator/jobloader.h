#pragma once

#include "rules/registry.h"
#include "validator/lengthrules.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

// One column of a book as the job description defines it. Never changes
// while a job runs; what a run learns about a column is kept apart
// (ColumnCache, ColumnTally in validator/columnchecker.h).
struct ColumnDefinition {
    LengthSpec length;             // "longitud"
    QString tableName;             // "parametro"; empty = no lookup
    const QSet<QString> *table = nullptr; // the job's table of that name; null when it has none
    bool lookup034 = false;        // the table is "034", looked up with the previous column
    FieldFunction function = nullptr; // "funcion" via the field-function registry
    PatternRule pattern;           // "patron"
    bool mandatory = false;        // "obligatorio"
    bool keyPart = false;          // "indice"
    bool accumulator = false;      // "acumulador"
    bool correlative = false;      // "correlativo"
    QString description;           // "descripcion"
    QString emptyMarker;           // "cvacio"
};

// The lookup tables of a job ("parametros"): table code -> its values.
using ParameterTables = QHash<QString, QSet<QString>>;

// What a job description says: the book, the paths and the column rules.
struct JobSettings {
    QString bookCode;          // "codigo"
    QString taxpayerId;        // "ruc"
    QString period;            // "periodo"
    QString ledgerPath;        // "path"
    QString namingPath;        // the path output file names are made from ("path" too)
    QString outputRoot;        // "pathDovraZel"
    QString bookDescription;   // "descripcion"
    BookFunction bookFunction = nullptr; // "funcion" via the book-function registry
    int columnCount = 0;       // "ncolumnas"
    int maxFieldCount = 0;     // "nextendidas"
    int generateDetail = 0;    // "generateDetail"
    int pdf = 0;               // "isFilePDF"
    int keyFlag = 0;           // "withKeyZel"
    QVector<ColumnDefinition> columns;
    ParameterTables tables;

    // The purchase and sales registers with "generateDetail" 1 write a detail file.
    bool isRegisterWithDetail() const;
    // The purchase ("080100") or sales ("140100") register.
    bool isRegister() const;
};

// Reads a job description: Base64 of UTF-8 JSON, the decoded text ending at
// its first NUL. Fills *settings and returns nullptr, or returns the load code
// (LoadCode in validator/enginecodes.h, "900" to "905" or "909") of the first
// fault, *settings then partly filled. Opens no file. The settings' column
// definitions point into settings->tables: move or copy the settings only as
// a whole, and re-resolve with resolveTables() after a copy.
const char *loadJobDescription(const QString &jobText, JobSettings *settings);

// Points every column's `table` at the settings' own table of its name.
void resolveTables(JobSettings *settings);
