#include "rules/record.h"

#include <cmath>

namespace {

inline int digit(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') ? int(u - '0') : -1;
}
} // namespace

const QString &Record::emptyText()
{
    static const QString empty;
    return empty;
}

double Record::number(int n) const
{
    double value;
    if (m_numbers && m_numbers->find(n, &value))
        return value;
    value = readNumber(text(n));
    if (m_numbers)
        m_numbers->put(n, value);
    return value;
}

QDate Record::date(int n) const
{
    return readDate(text(n));
}

// The common written form of an amount, "-?[0-9]+(\.[0-9]+)?" with at most 15
// digits, read exactly as the general conversion reads it: the digits form an
// integer below 2^53 and the power of ten is exact, so the one division is
// correctly rounded, like the conversion of the decimal text. False for any
// other text, which the general conversion then reads.
static bool readPlainDecimal(const QString &text, double *value)
{
    static const double powers[16] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const int size = text.size();
    if (size > 17) // sign, 15 digits and the point at most
        return false;
    const QChar *p = text.constData();
    const QChar *end = p + size;
    const bool negative = p < end && p->unicode() == '-';
    if (negative)
        ++p;
    // Whole part, then the decimals after a point.
    qint64 mantissa = 0;
    const QChar *wholeStart = p;
    for (; p < end && p->unicode() >= '0' && p->unicode() <= '9'; ++p)
        mantissa = mantissa * 10 + (p->unicode() - '0');
    const int wholeDigits = int(p - wholeStart);
    if (wholeDigits == 0)
        return false;
    int decimals = 0;
    if (p < end) {
        if (p->unicode() != '.')
            return false;
        ++p;
        const QChar *decimalStart = p;
        for (; p < end && p->unicode() >= '0' && p->unicode() <= '9'; ++p)
            mantissa = mantissa * 10 + (p->unicode() - '0');
        decimals = int(p - decimalStart);
        if (p < end || decimals == 0)
            return false;
    }
    if (wholeDigits + decimals > 15)
        return false;
    const double magnitude = decimals > 0 ? double(mantissa) / powers[decimals] : double(mantissa);
    *value = negative ? -magnitude : magnitude;
    return true;
}

double readNumber(const QString &text)
{
    if (text.isEmpty())
        return 0.0; // no number, like any text that does not convert
    double plain;
    if (readPlainDecimal(text, &plain))
        return plain;
    // "nan" and "inf" convert, but they are no amounts: read them as 0 like
    // any other text that is not a number.
    bool ok = false;
    const double value = text.toDouble(&ok);
    return (ok && std::isfinite(value)) ? value : 0.0;
}

bool readDateParts(const QString &text, int *year, int *month, int *day)
{
    if (text.size() != 10 || text.at(2) != QLatin1Char('/') || text.at(5) != QLatin1Char('/'))
        return false;
    const int positions[8] = {0, 1, 3, 4, 6, 7, 8, 9};
    int digits[8];
    for (int i = 0; i < 8; ++i) {
        digits[i] = digit(text.at(positions[i]));
        if (digits[i] < 0)
            return false;
    }
    *day = digits[0] * 10 + digits[1];
    *month = digits[2] * 10 + digits[3];
    *year = digits[4] * 1000 + digits[5] * 100 + digits[6] * 10 + digits[7];
    return QDate::isValid(*year, *month, *day);
}

QDate readDate(const QString &text)
{
    int year = 0;
    int month = 0;
    int day = 0;
    if (!readDateParts(text, &year, &month, &day))
        return QDate();
    return QDate(year, month, day);
}
