#pragma once

#include <QRegExp>
#include <QString>

// Allowed length of a column value, parsed from a "longitud" expression:
//   0 any length; N exactly N characters; &N at most N; N.M, &N.M, &N.&M, N.&M
//   integer and decimal digit counts (a leading sign is not counted); L-U a
//   length from L to U. A spec that failed to parse (kind -1) rejects every value.
class LengthSpec {
public:
    enum Kind { Unset = -1, Any = 0, Exact = 1, AtMost = 2, DigitsExact = 3, DigitsAtMost = 4,
                DigitsBothAtMost = 5, DecimalsAtMost = 6, Range = 7 };

    // Parses `expression` (trimmed first); false when it is not a length expression.
    bool parse(const QString &expression);
    // Whether `value` satisfies the spec.
    bool check(const QString &value) const;

    QString text;
    int kind = Unset;
    int n = 0; // digits before the point, or the single bound
    int m = 0; // digits after the point
    int lower = 0;
    int upper = 0;
};

// A column's "patron": the value must match the whole pattern (QRegExp,
// default syntax, case-sensitive). An empty pattern accepts everything; an
// invalid pattern matches nothing. Each job holds its own copies, and a
// PatternRule is used by one thread at a time.
class PatternRule {
public:
    PatternRule() = default;
    explicit PatternRule(const QString &pattern);

    bool isEmpty() const { return m_empty; }
    bool matches(const QString &value) const;

private:
    bool m_empty = true;
    bool m_valid = true;
    mutable QRegExp m_regExp;
};

// The fixed rule for fields beyond the defined columns: at most 200 characters,
// none of them "|", "/" or "\".
bool checkExtendedField(const QString &value, int *code);
