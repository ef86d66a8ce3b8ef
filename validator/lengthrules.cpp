/*
 * Checks field values against two kinds of rule text. LengthSpec::parse turns a length expression
 * such as "0", "12", "&12", "3-10" or "12.&2" into a kind with its bounds, and check measures a
 * value against it, counting integer and decimal digits for the dotted kinds.
 * SimplePattern::compile turns a small regular-expression subset into atoms grouped by branch and
 * marks the branches that can be matched in one greedy pass; matches tests a whole text against
 * them. PatternRule validates a pattern with QRegExp and also compiles it as a SimplePattern when
 * that subset covers it.
 */
#include "validator/lengthrules.h"

#include "validator/enginecodes.h"

namespace {

bool allDigits(const QStringRef &s)
{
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
    // Only runs that allDigits accepted reach here, so the base-10 read sees plain digits; a run
    // too large for int, such as "99999999999", fails instead of wrapping.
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

bool LengthSpec::parse(const QString &expression)
{
    // Every field is reset before parsing, so a failed parse leaves kind Unset and zero bounds,
    // whatever an earlier call left.
    text = expression.trimmed();
    kind = Unset;
    n = m = lower = upper = 0;
    if (text.isEmpty())
        return false;
    if (text == QLatin1String("0")) {
        kind = Any;
        return true;
    }
    const QStringRef whole(&text);
    bool amp = false;
    int value = 0;
    // [0-9]+ and [&][0-9]+
    if (boundPart(whole, &amp, &value)) {
        // For example "12" gives Exact 12 and "&12" gives AtMost 12.
        kind = amp ? AtMost : Exact;
        n = value;
        return true;
    }
    const int point = text.indexOf(QLatin1Char('.'));
    if (point > 0) {
        bool ampN = false, ampM = false;
        int vn = 0, vm = 0;
        if (boundPart(whole.left(point), &ampN, &vn) && boundPart(whole.mid(point + 1), &ampM, &vm)) {
            n = vn;
            m = vm;
            // An "&" means "at most" on its side: "12.2" needs exactly 12 integer and 2 decimal
            // digits, "&12.2" up to 12 and exactly 2, "&12.&2" up to both, "12.&2" exactly 12 and
            // up to 2.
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
        // A dotted expression whose sides are not bounds fails here without being tried as a
        // range.
        return false;
    }
    const int dash = text.indexOf(QLatin1Char('-'));
    if (dash > 0) {
        const QStringRef left = whole.left(dash);
        const QStringRef right = whole.mid(dash + 1);
        int l = 0, u = 0;
        // Both sides must be digit runs and the lower strictly below the upper, so "5-5" and
        // "10-3" are refused.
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
        // A value starting with "." has no integer digits and never matches a dotted kind.
        if (p == 0)
            return false;
        if (p > 0) {
            integerDigits = p;
            decimalDigits = len - p - 1;
            // A trailing point, as in "12.", gives no decimals and is refused.
            if (decimalDigits == 0)
                return false;
        } else {
            integerDigits = len;
        }
        // A leading sign is not an integer digit: "-12.34" has length 6 and its point at 3, giving
        // 3 - 1 = 2 integer and 2 decimal digits.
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
    // Unset, from a failed or missing parse, rejects every value.
    default:
        return false;
    }
}

namespace {

bool isAsciiAlnum(ushort u)
{
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// Characters a class item may be: printable ASCII without the ones whose
// meaning inside a class this matcher does not take on.
bool isPlainClassChar(ushort u)
{
    return u >= ' ' && u < 127 && u != '\\' && u != '[' && u != ']' && u != '^' && u != '$' && u != '-';
}

void addToSet(quint64 *set, ushort u)
{
    // Sets are two 64-bit words for codes 0 to 127; compile only adds codes below 127, so the word
    // index is 0 or 1.
    set[u / 64] |= quint64(1) << (u % 64);
}

bool inSet(const quint64 *set, ushort u)
{
    return u < 128 && ((set[u / 64] >> (u % 64)) & 1u) != 0;
}

// Reads the digits at `*i`; false when there are none or the number is above 1000.
bool readCount(const QString &pattern, int *i, int *value)
{
    int v = 0;
    const int start = *i;
    while (*i < pattern.size() && pattern.at(*i).unicode() >= '0' && pattern.at(*i).unicode() <= '9') {
        v = v * 10 + (pattern.at(*i).unicode() - '0');
        // Stopping once the count passes 1000 also keeps v from overflowing on a long digit run.
        if (v > 1000)
            return false;
        ++*i;
    }
    *value = v;
    return *i > start;
}

} // namespace

bool SimplePattern::compile(const QString &pattern)
{
    m_atoms.clear();
    m_branchEnds.clear();
    const int n = pattern.size();
    if (n == 0)
        return false;
    int i = 0;
    int branchStart = 0;
    while (i < n) {
        const ushort c = pattern.at(i).unicode();
        // Only printable ASCII may appear anywhere in the pattern, so every atom's codes fit the
        // 128-bit set.
        if (c >= 127 || c < ' ')
            return false;
        if (c == '|') {
            if (m_atoms.size() == branchStart || i + 1 == n)
                return false; // empty alternative
            // m_branchEnds holds, for each branch, the atom index just past its last atom: "ab|c"
            // gives 2 and 3.
            m_branchEnds.append(m_atoms.size());
            branchStart = m_atoms.size();
            ++i;
            continue;
        }
        Atom atom;
        if (c == '[') {
            ++i;
            bool any = false;
            // A "-" is literal only as the first or the last item.
            if (i < n && pattern.at(i) == QLatin1Char('-')) {
                addToSet(atom.set, '-');
                any = true;
                ++i;
            }
            for (;;) {
                if (i >= n)
                    return false;
                const ushort u = pattern.at(i).unicode();
                if (u == ']')
                    break;
                if (u == '-' && i + 1 < n && pattern.at(i + 1) == QLatin1Char(']')) {
                    addToSet(atom.set, '-');
                    any = true;
                    ++i;
                    continue;
                }
                // Characters such as "^" are refused inside a class, so "[^...]" negation is not
                // taken on and the whole pattern fails to compile.
                if (!isPlainClassChar(u))
                    return false;
                // A range needs a following item other than "]", so "[a-]" reads as "a" and a
                // literal "-".
                if (i + 2 < n && pattern.at(i + 1) == QLatin1Char('-') && pattern.at(i + 2) != QLatin1Char(']')) {
                    const ushort high = pattern.at(i + 2).unicode();
                    if (!isPlainClassChar(high) || high < u)
                        return false;
                    for (ushort x = u; x <= high; ++x)
                        addToSet(atom.set, x);
                    i += 3;
                } else {
                    addToSet(atom.set, u);
                    ++i;
                }
                any = true;
            }
            ++i; // the "]"
            if (!any)
                return false;
        } else if (c == '\\') {
            if (i + 1 >= n)
                return false;
            const ushort e = pattern.at(i + 1).unicode();
            // Only punctuation may be escaped; "\d" or "\w" would stand for a class in a regular
            // expression and is refused.
            if (e <= ' ' || e >= 127 || isAsciiAlnum(e))
                return false;
            addToSet(atom.set, e);
            i += 2;
        } else if (c == '.' || c == '^' || c == '$' || c == '(' || c == ')' || c == '*' || c == '+' || c == '?'
                   || c == '{' || c == '}' || c == ']') {
            // Metacharacters this matcher does not take on make the whole pattern fail, as does a
            // "]" with no open class.
            return false;
        } else {
            addToSet(atom.set, c);
            ++i;
        }
        // Quantifier.
        if (i < n) {
            const ushort q = pattern.at(i).unicode();
            if (q == '?') {
                atom.min = 0;
                atom.max = 1;
                ++i;
            } else if (q == '*') {
                atom.min = 0;
                atom.max = kUnbounded;
                ++i;
            } else if (q == '+') {
                atom.min = 1;
                atom.max = kUnbounded;
                ++i;
            } else if (q == '{') {
                ++i;
                int low = 0;
                int high = 0;
                if (!readCount(pattern, &i, &low))
                    return false;
                if (i < n && pattern.at(i) == QLatin1Char('}')) {
                    high = low;
                } else if (i < n && pattern.at(i) == QLatin1Char(',')) {
                    ++i;
                    if (!readCount(pattern, &i, &high) || i >= n || pattern.at(i) != QLatin1Char('}'))
                        return false;
                } else {
                    return false;
                }
                ++i; // the "}"
                // "{0}" and "{3,2}" are refused; "{,3}" already failed in readCount for want of
                // digits.
                if (high < low || high < 1)
                    return false;
                atom.min = low;
                atom.max = high;
            }
            if (i < n) {
                const ushort next = pattern.at(i).unicode();
                // A second quantifier, as in "a*?" or "a+{2}", is refused rather than read as lazy
                // or stacked.
                if (next == '?' || next == '*' || next == '+' || next == '{')
                    return false;
            }
        }
        m_atoms.append(atom);
    }
    if (m_atoms.size() == branchStart)
        return false;
    m_branchEnds.append(m_atoms.size());

    // A branch is greedy when no atom of variable count accepts a character
    // that could begin the rest of the branch: then taking as many characters
    // as the atom allows is the only way the rest can match.
    m_greedy.clear();
    int first = 0;
    for (const int end : m_branchEnds) {
        bool greedy = true;
        for (int a = first; a < end && greedy; ++a) {
            const Atom &atom = m_atoms.at(a);
            if (atom.min == atom.max)
                continue;
            // Later atoms are compared up to the first one that must take a character, since
            // nothing past it can begin where the variable atom stops: "[0-9]+[A-Z]" stays greedy,
            // "[0-9]*[0-9]" does not.
            for (int b = a + 1; b < end; ++b) {
                const Atom &next = m_atoms.at(b);
                if ((atom.set[0] & next.set[0]) != 0 || (atom.set[1] & next.set[1]) != 0) {
                    greedy = false;
                    break;
                }
                if (next.min > 0)
                    break;
            }
        }
        m_greedy.append(greedy);
        first = end;
    }
    return true;
}

bool SimplePattern::matchesBranch(int first, int last, const QChar *text, int length) const
{
    // Bit p of `reach` says that the atoms so far can consume exactly the
    // first p code units.
    quint64 reach = 1;
    for (int a = first; a < last && reach != 0; ++a) {
        const Atom &atom = m_atoms.at(a);
        quint64 next = 0;
        // Each set bit p of reach is visited in turn, lowest first, by clearing the lowest bit
        // each round.
        for (quint64 m = reach; m != 0; m &= m - 1) {
            const int p = __builtin_ctzll(m);
            int k = 0;
            while (k < atom.min && p + k < length && inSet(atom.set, text[p + k].unicode()))
                ++k;
            if (k < atom.min)
                continue;
            // Every count from min up to as many as match and max allows is a possible end. With
            // "[0-9]{1,2}[0-9]" and "123", the first atom gives ends 1 and 2, the second gives 2
            // and 3, and bit 3 makes the match.
            next |= quint64(1) << (p + k);
            while (k < atom.max && p + k < length && inSet(atom.set, text[p + k].unicode())) {
                ++k;
                next |= quint64(1) << (p + k);
            }
        }
        reach = next;
    }
    return (reach >> length) & 1u;
}

bool SimplePattern::matchesGreedy(int first, int last, const QChar *text, int length) const
{
    int p = 0;
    for (int a = first; a < last; ++a) {
        const Atom &atom = m_atoms.at(a);
        int k = 0;
        // On a branch marked greedy, taking up to max matching characters cannot leave a later
        // atom short, so one pass decides.
        while (k < atom.max && p < length && inSet(atom.set, text[p].unicode())) {
            ++k;
            ++p;
        }
        if (k < atom.min)
            return false;
    }
    return p == length;
}

bool SimplePattern::matches(const QChar *text, int length) const
{
    int first = 0;
    for (int b = 0; b < m_branchEnds.size(); ++b) {
        const int end = m_branchEnds.at(b);
        // Branches are tried in order and the first one that uses the whole text wins; a match of
        // part of the text does not count.
        if (m_greedy.at(b) ? matchesGreedy(first, end, text, length) : matchesBranch(first, end, text, length))
            return true;
        first = end;
    }
    return false;
}

namespace {

// True when the pattern refers back to a group it does not have ("\1" with
// no group, or a number too large for any group): QRegExp reads outside its
// captures for such a pattern, and may crash, so the pattern counts as
// invalid. Escapes inside a character class are not back references.
bool hasDanglingBackReference(const QString &pattern, int groups)
{
    bool inClass = false;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            const ushort d = pattern.at(i + 1).unicode();
            if (!inClass && d >= '1' && d <= '9') {
                // Digits are read only while the number is not yet above the group count, so a
                // long run like "\99999999999" cannot overflow.
                qint64 number = 0;
                int j = i + 1;
                while (j < pattern.size() && pattern.at(j).unicode() >= '0' && pattern.at(j).unicode() <= '9'
                       && number <= groups) {
                    number = number * 10 + (pattern.at(j).unicode() - '0');
                    ++j;
                }
                if (number > groups)
                    return true;
            }
            ++i;
            continue;
        }
        if (!inClass && c == QLatin1Char('[')) {
            inClass = true;
            if (i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char('^'))
                ++i;
            if (i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char(']'))
                ++i; // a "]" right after "[" or "[^" is a literal
        } else if (inClass && c == QLatin1Char(']')) {
            inClass = false;
        }
    }
    return false;
}

} // namespace

PatternRule::PatternRule(const QString &pattern)
    : m_empty(pattern.isEmpty()), m_regExp(pattern)
{
    // A pattern is valid only when QRegExp accepts it and it has no back reference past its
    // groups, such as "(a)\2" with one group.
    m_valid = m_regExp.isValid() && !hasDanglingBackReference(pattern, m_regExp.captureCount());
    // The simple matcher is compiled only for a valid, non-empty pattern; a pattern outside its
    // subset leaves m_simple false.
    m_simple = m_valid && !m_empty && m_simplePattern.compile(pattern);
}

bool checkExtendedField(const QString &value, int *code)
{
    for (QChar c : value) {
        const ushort u = c.unicode();
        // These three characters give the pattern code before the length is looked at, so a
        // 300-character value holding "/" reports kPatternMismatch.
        if (u == '|' || u == '/' || u == '\\') {
            *code = kPatternMismatch;
            return false;
        }
    }
    if (value.size() > 200) {
        *code = kLengthMismatch;
        return false;
    }
    return true;
}
