/*
 * Turns a length expression into a LengthSpec kind and bounds, then checks value lengths against
 * it; it also matches a value against a whole QRegExp pattern and checks fields beyond the defined
 * columns. Call parse() before check(). A failed parse leaves the kind Unset, and check() then
 * rejects every value.
 */
#include "validator/lengthspec.h"

namespace {

bool allDigits(const QStringRef &s)
{
    // An empty run is rejected, so "&" on its own, or an empty side of "." or "-", fails.
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    }
    return true;
}

// Reads a run of ASCII digits in base 10; false on overflow of int.
bool readBound(const QStringRef &s, int *out)
{
    bool ok = false;
    // Only digits get here, so ok is false only on overflow (for example "99999999999").
    const int v = s.toInt(&ok, 10);
    if (!ok)
        return false;
    *out = v;
    return true;
}

// Splits "[&]digits" into its number and whether "&" stood before it.
bool boundPart(const QStringRef &part, bool *ampersand, int *value)
{
    QStringRef digits = part;
    *ampersand = false;
    if (digits.startsWith(QLatin1Char('&'))) {
        *ampersand = true;
        digits = digits.mid(1);
    }
    return allDigits(digits) && readBound(digits, value);
}

} // namespace

// Every field is reset first, so after a failed parse nothing from an earlier expression is left
// behind.
bool LengthSpec::parse(const QString &expression)
{
    text = expression.trimmed();
    kind = Unset;
    n = m = lower = upper = 0;
    if (text.isEmpty())
        return false;
    // Only the exact text "0" means Any; "00" falls through to Exact with n 0.
    if (text == QLatin1String("0")) {
        kind = Any;
        return true;
    }
    const QStringRef whole(&text);
    bool amp = false;
    int value = 0;
    // [0-9]+ and [&][0-9]+
    if (boundPart(whole, &amp, &value)) {
        kind = amp ? AtMost : Exact;
        n = value;
        return true;
    }
    const int point = text.indexOf(QLatin1Char('.'));
    // The point must have something before it. For example "&5.&2" splits into "&5" and "&2" and
    // becomes DigitsBothAtMost with n 5 and m 2; only an "&" on the right gives DecimalsAtMost.
    if (point > 0) {
        bool ampN = false, ampM = false;
        int vn = 0, vm = 0;
        if (boundPart(whole.left(point), &ampN, &vn) && boundPart(whole.mid(point + 1), &ampM, &vm)) {
            n = vn;
            m = vm;
            if (!ampN && !ampM)
                kind = DigitsExact;
            else if (ampN && !ampM)
                kind = DigitsAtMost;
            else if (ampN && ampM)
                kind = DigitsBothAtMost;
            else
                kind = DecimalsAtMost;
            return true;
        }
        // Once a point is present, the text is never tried as a range, so "1.5-3" is rejected.
        return false;
    }
    const int dash = text.indexOf(QLatin1Char('-'));
    if (dash > 0) {
        const QStringRef left = whole.left(dash);
        const QStringRef right = whole.mid(dash + 1);
        int l = 0, u = 0;
        // The lower bound must be strictly below the upper, so "5-5" and "6-2" are rejected.
        if (allDigits(left) && allDigits(right) && readBound(left, &l) && readBound(right, &u) && l < u) {
            kind = Range;
            lower = l;
            upper = u;
            return true;
        }
    }
    return false;
}

bool LengthSpec::check(const QString &value) const
{
    const int len = value.size();
    switch (kind) {
    case Any:
        return true;
    case Exact:
        return len == n;
    case AtMost:
        return len <= n;
    case Range:
        return lower <= len && len <= upper;
    case DigitsExact:
    case DigitsAtMost:
    case DigitsBothAtMost:
    case DecimalsAtMost: {
        const int p = value.indexOf(QLatin1Char('.'));
        int integerDigits = 0;
        int decimalDigits = 0;
        // A value that starts with "." or ends with "." fails every digit kind.
        if (p == 0)
            return false;
        if (p > 0) {
            integerDigits = p;
            decimalDigits = len - p - 1;
            if (decimalDigits == 0)
                return false;
        } else {
            integerDigits = len;
        }
        // For example, "-123.45" gives p 4, so integerDigits is 4, minus the sign 3, and
        // decimalDigits is 2.
        if (len > 0 && (value.at(0) == QLatin1Char('+') || value.at(0) == QLatin1Char('-')))
            --integerDigits;
        switch (kind) {
        case DigitsExact:
            return integerDigits == n && decimalDigits == m;
        case DigitsAtMost:
            return integerDigits <= n && decimalDigits == m;
        case DigitsBothAtMost:
            return integerDigits <= n && decimalDigits <= m;
        default:
            return integerDigits == n && decimalDigits <= m;
        }
    }
    default:
        return false;
    }
}

PatternRule::PatternRule(const QString &pattern)
    : m_empty(pattern.isEmpty()), m_regExp(pattern)
{
    m_valid = m_regExp.isValid();
}

bool PatternRule::matches(const QString &value) const
{
    if (m_empty)
        return true;
    if (!m_valid)
        return false;
    return m_regExp.exactMatch(value);
}

bool checkExtendedField(const QString &value, int *code)
{
    // Separators are checked before length, so an over-long value with "|" gets code 3. On
    // success, *code is left as it was.
    for (QChar c : value) {
        const ushort u = c.unicode();
        if (u == '|' || u == '/' || u == '\\') {
            *code = 3;
            return false;
        }
    }
    if (value.size() > 200) {
        *code = 4;
        return false;
    }
    return true;
}
