#pragma once

#include <QDate>
#include <QString>
#include <QVector>

#include <algorithm>
#include <vector>

// Numbers read from the columns of the current record, so that a column that
// several rules read is converted once. The engine owns one and starts it
// anew for every record. Used by one thread at a time.
class RecordNumbers {
public:
    // Forgets the numbers of the previous record; the record has `count` columns.
    void start(int count)
    {
        if (int(m_stamps.size()) < count) {
            m_stamps.resize(size_t(count), 0);
            m_values.resize(size_t(count), 0.0);
        }
        if (++m_current == 0) { // after 2^32 records old stamps could match again
            std::fill(m_stamps.begin(), m_stamps.end(), 0u);
            m_current = 1;
        }
    }
    // Column n's number if it was read for this record.
    bool find(int n, double *value) const
    {
        if (n < 1 || n > int(m_stamps.size()) || m_stamps[size_t(n - 1)] != m_current)
            return false;
        *value = m_values[size_t(n - 1)];
        return true;
    }
    // Keeps column n's number (as readNumber reads its text) for this record.
    void put(int n, double value)
    {
        if (n < 1 || n > int(m_stamps.size()))
            return;
        m_stamps[size_t(n - 1)] = m_current;
        m_values[size_t(n - 1)] = value;
    }

private:
    std::vector<quint32> m_stamps; // per column: the record stamp when its number was read
    std::vector<double> m_values;
    quint32 m_current = 0;
};

// Read-only view of one ledger record as a book function sees it: the trimmed
// field texts of the defined columns, numbered from 1 as in every "col"
// value. Reading a column beyond the record gives the empty text. The view
// does not own the texts; they must outlive it. With `numbers`, each column
// read as a number is converted once for the record.
class Record {
public:
    Record(const QString *values, int count, RecordNumbers *numbers = nullptr)
        : m_values(values), m_count(count), m_numbers(numbers)
    {
    }
    explicit Record(const QVector<QString> &values) : m_values(values.constData()), m_count(values.size()) {}

    int count() const { return m_count; }

    // Text of column n (1-based); empty when n is outside the record.
    const QString &text(int n) const
    {
        if (n < 1 || n > m_count)
            return emptyText();
        return m_values[n - 1];
    }
    // Column n read as a number: "." decimal separator, surrounding blanks
    // ignored, text that is not a number reads as 0.
    double number(int n) const;
    // Column n read as a strict "dd/MM/yyyy" date; an invalid QDate otherwise.
    QDate date(int n) const;
    // Whether column n holds exactly the text s.
    bool is(int n, QLatin1String s) const { return equalsLatin1(text(n), s); }

    // Whether `text` holds exactly the Latin-1 text `s` (QString == QLatin1String, inline).
    static bool equalsLatin1(const QString &text, QLatin1String s)
    {
        if (text.size() != s.size())
            return false;
        const QChar *t = text.constData();
        const char *l = s.data();
        for (int i = 0; i < s.size(); ++i) {
            if (t[i].unicode() != ushort(static_cast<unsigned char>(l[i])))
                return false;
        }
        return true;
    }

private:
    static const QString &emptyText();

    const QString *m_values;
    int m_count;
    RecordNumbers *m_numbers = nullptr;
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
