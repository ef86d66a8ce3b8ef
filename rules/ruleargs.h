#pragma once

#include <QString>

// Arguments of a field function: the column's current value, trimmed.
struct FieldArguments {
    QString data;
};

// Arguments of a book function, taken from the job description.
struct BookArguments {
    QString periodo;         // job period, eight digits (yyyyMMdd, day 00 for monthly books)
    QString path;            // ledger file path
    QString ruc;             // taxpayer number of the job
    int generateDetail = 0;  // detail flag of the job
};
