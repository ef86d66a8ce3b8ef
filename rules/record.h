#pragma once

#include <QDate>
#include <QString>
#include <QVector>

// Read-only view of one ledger record as a book function sees it: the trimmed
// field texts of the defined columns, numbered from 1 as in every "col"
// value. Reading a column beyond the record gives the empty text. The view
// does not own the texts; they must outlive it.
class Record {
public:
    Record(const QString *values, int count) : m_values(values), m_count(count) {}
    explicit Record(const QVector<QString> &values) : m_values(values.constData()), m_count(values.size()) {}

    int count() const { return m_count; }

    // Text of column n (1-based); empty when n is outside the record.
    const QString &text(int n) const;
    // Column n read as a number: "." decimal separator, surrounding blanks
    // ignored, text that is not a number reads as 0.
    double number(int n) const;
    // Column n read as a strict "dd/MM/yyyy" date; an invalid QDate otherwise.
    QDate date(int n) const;
    // Whether column n holds exactly the text s.
    bool is(int n, QLatin1String s) const { return text(n) == s; }

private:
    const QString *m_values;
    int m_count;
};

// Locale-independent text-to-double conversion ("." decimal separator, surrounding
// blanks ignored); text that is not a finite number ("abc", "1,5", "nan", "inf") reads as 0.
double readNumber(const QString &text);
// Strict "dd/MM/yyyy" date: two-digit day and month, four-digit year, "/" separators,
// nothing before or after. An invalid QDate when the text is not such a date.
QDate readDate(const QString &text);
// The year, month and day of the same strict date without making a QDate;
// false (parts unspecified) when readDate would give an invalid date.
bool readDateParts(const QString &text, int *year, int *month, int *day);
