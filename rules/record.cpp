#include "rules/record.h"

#include <cmath>

namespace {
const QString &emptyText()
{
    static const QString empty;
    return empty;
}

inline int digit(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') ? int(u - '0') : -1;
}
} // namespace

const QString &Record::text(int n) const
{
    if (n < 1 || n > m_count)
        return emptyText();
    return m_values[n - 1];
}

double Record::number(int n) const
{
    return readNumber(text(n));
}

QDate Record::date(int n) const
{
    return readDate(text(n));
}

double readNumber(const QString &text)
{
    // "nan" and "inf" convert, but they are no amounts: read them as 0 like
    // any other text that is not a number.
    bool ok = false;
    const double value = text.toDouble(&ok);
    return (ok && std::isfinite(value)) ? value : 0.0;
}

QDate readDate(const QString &text)
{
    if (text.size() != 10 || text.at(2) != QLatin1Char('/') || text.at(5) != QLatin1Char('/'))
        return QDate();
    const int positions[8] = {0, 1, 3, 4, 6, 7, 8, 9};
    int digits[8];
    for (int i = 0; i < 8; ++i) {
        digits[i] = digit(text.at(positions[i]));
        if (digits[i] < 0)
            return QDate();
    }
    const int day = digits[0] * 10 + digits[1];
    const int month = digits[2] * 10 + digits[3];
    const int year = digits[4] * 1000 + digits[5] * 100 + digits[6] * 10 + digits[7];
    if (!QDate::isValid(year, month, day))
        return QDate();
    return QDate(year, month, day);
}
