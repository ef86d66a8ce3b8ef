#pragma once

#include <QRegExp>
#include <QString>
#include <QVector>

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
    // Whether `value` satisfies the length rule.
    bool check(const QString &value) const;

    QString text;
    int kind = Unset;
    int n = 0; // digits before the point, or the single bound
    int m = 0; // digits after the point
    int lower = 0;
    int upper = 0;
};

// A hand matcher for the pattern shapes hosts write most: alternatives
// ("|", top level only) of sequences of ASCII literals (an escaped punctuation
// character included) and ASCII character classes without negation, each
// with an optional "?", "*", "+", "{n}" or "{n,m}". compile() refuses any
// other pattern, and then QRegExp stays the matcher. For these shapes
// QRegExp::exactMatch says whether the whole value belongs to the pattern's
// language, and that is what matches() computes, on UTF-16 code units like
// QRegExp. Values of kMaxLength code units or more are left to QRegExp.
class SimplePattern {
public:
    static constexpr int kMaxLength = 63;

    // False when the pattern is not of the shapes above.
    bool compile(const QString &pattern);
    // Whether the `length` code units at `text` (length < kMaxLength) are in
    // the pattern's language.
    bool matches(const QChar *text, int length) const;

private:
    struct Atom {
        quint64 set[2] = {0, 0}; // ASCII code units the atom accepts
        int min = 1;
        int max = 1;             // kUnbounded for "*" and "+"
    };
    static constexpr int kUnbounded = 1 << 20;
    bool matchesBranch(int first, int last, const QChar *text, int length) const;
    bool matchesGreedy(int first, int last, const QChar *text, int length) const;

    QVector<Atom> m_atoms;    // the atoms of all alternatives, one after the other
    QVector<int> m_branchEnds; // end (exclusive) of each alternative in m_atoms
    QVector<bool> m_greedy;    // per alternative: whether the one-pass match decides it
};

// A column's "patron": the value must match the whole pattern (QRegExp,
// default syntax, case-sensitive). An empty pattern accepts everything; an
// invalid pattern matches nothing. Patterns of the common shapes are matched
// by a SimplePattern, the others by QRegExp. Each job holds its own copies,
// and a PatternRule is used by one thread at a time.
class PatternRule {
public:
    PatternRule() = default;
    explicit PatternRule(const QString &pattern);

    bool isEmpty() const { return m_empty; }
    // Whether the hand matcher serves this pattern (values shorter than
    // SimplePattern::kMaxLength); QRegExp otherwise.
    bool usesSimpleMatcher() const { return m_simple; }
    bool matches(const QString &value) const
    {
        if (m_empty)
            return true;
        if (!m_valid)
            return false;
        if (m_simple && value.size() < SimplePattern::kMaxLength)
            return m_simplePattern.matches(value.constData(), value.size());
        return m_regExp.exactMatch(value);
    }

private:
    bool m_empty = true;
    bool m_valid = true;
    bool m_simple = false;
    SimplePattern m_simplePattern;
    mutable QRegExp m_regExp;
};

// The fixed rule for fields beyond the defined columns: at most 200 characters,
// none of them "|", "/" or "\".
bool checkExtendedField(const QString &value, int *code);
