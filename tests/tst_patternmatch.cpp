// The hand matcher of the common pattern shapes must decide exactly as
// QRegExp::exactMatch does. For every pattern below, thousands of values are
// drawn (values built from the pattern, the same values with one character
// changed, inserted or removed, and random texts over the pattern's
// characters and some others) and both matchers are asked.

#include "validator/lengthrules.h"

#include <QRegExp>
#include <QtTest>

namespace {

// splitmix64, so that every run draws the same values.
class Random {
public:
    // The seed becomes the whole state, so two generators built with the same seed return the same
    // sequence of numbers.
    explicit Random(quint64 seed) : m_state(seed) {}
    quint64 next()
    {
        // The state moves on by a fixed step before it is mixed, so each call mixes a new state
        // even when the outputs repeat.
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives a number from 0 to n-1 by taking the remainder; for example below(3) gives 0, 1 or 2.
    // Zero or a negative n gives 0, so callers can pass the size of an empty list.
    int below(int n) { return n <= 0 ? 0 : int(next() % quint64(n)); }

private:
    quint64 m_state;
};

// Characters worth trying against any pattern.
const QString &extraCharacters()
{
    // 0xD83D followed by 0xDE00 is a UTF-16 high and low surrogate pair, so random values can hold
    // one character stored as two code units.
    static const QString extra = QString::fromUtf8("09aZz-_./|\\ ,+&#ñÁ") + QChar(0xD83D) + QChar(0xDE00)
        + QChar(0x0661) + QChar(0xFF10);
    // The static string is built on the first call, and every later call returns a reference to
    // that same string.
    return extra;
}

// A value the pattern describes, drawn by walking the pattern: one
// alternative, each class or literal repeated a count its quantifier allows.
// Patterns beyond the simple shapes give some text all the same.
QString drawFromPattern(const QString &pattern, Random &random)
{
    // Alternatives: split at each "|" that is not escaped.
    QStringList alternatives{QString()};
    // An escaped character is copied as a pair, so "\\|" stays inside its alternative and does not
    // split it. For example "01|03" splits into "01" and "03", and "[0-9]{2}|" ends with an empty
    // alternative.
    for (int k = 0; k < pattern.size(); ++k) {
        if (pattern.at(k) == QLatin1Char('\\') && k + 1 < pattern.size()) {
            alternatives.last() += pattern.mid(k, 2);
            ++k;
        } else if (pattern.at(k) == QLatin1Char('|')) {
            alternatives.append(QString());
        } else {
            alternatives.last() += pattern.at(k);
        }
    }
    // Every alternative has the same chance of being picked; an empty alternative gives an empty
    // value.
    const QString branch = alternatives.at(random.below(alternatives.size()));
    QString value;
    int i = 0;
    while (i < branch.size()) {
        QString choices;
        const QChar c = branch.at(i);
        if (c == QLatin1Char('[')) {
            int j = i + 1;
            while (j < branch.size() && branch.at(j) != QLatin1Char(']')) {
                // A "-" starts a range only when a character other than "]" follows it. So in
                // "[-0-9]" the leading dash is kept as a literal, and in "[a-z-9]" the dash before
                // "9" is a literal too.
                if (j + 2 < branch.size() && branch.at(j + 1) == QLatin1Char('-') && branch.at(j + 2) != QLatin1Char(']')) {
                    // Adds every code unit of the range, so "[1-5]" adds "12345". A reversed range
                    // adds nothing.
                    for (ushort u = branch.at(j).unicode(); u <= branch.at(j + 2).unicode(); ++u)
                        choices.append(QChar(u));
                    j += 3;
                } else {
                    choices.append(branch.at(j));
                    ++j;
                }
            }
            // Skips the closing "]". In the unbalanced "[0-9", j runs to the end of the branch, so
            // i moves past the end and the walk stops.
            i = j + 1;
        } else if (c == QLatin1Char('\\') && i + 1 < branch.size()) {
            // The escaped character is taken literally, so "\\d" draws a "d".
            choices.append(branch.at(i + 1));
            i += 2;
        } else {
            choices.append(c);
            ++i;
        }
        // A class with no characters would leave nothing to pick from, so "x" is used in its
        // place.
        if (choices.isEmpty())
            choices = QStringLiteral("x");
        // With no quantifier after it, the item appears exactly once.
        int low = 1;
        int high = 1;
        if (i < branch.size()) {
            const QChar q = branch.at(i);
            if (q == QLatin1Char('?')) {
                low = 0;
                ++i;
            } else if (q == QLatin1Char('*')) {
                low = 0;
                // "*" and "+" are capped at 6 repeats so that drawn values stay short.
                high = 6;
                ++i;
            } else if (q == QLatin1Char('+')) {
                high = 6;
                ++i;
            } else if (q == QLatin1Char('{')) {
                // Reads "{m}" or "{m,n}" with the upper bound capped at m+30. "{2,}" reads n as 0,
                // so high ends up below low. The count is then below(-1) plus low, which is
                // exactly 2; "{3,1}" gives 3 the same way. A missing "}" ends the branch.
                const int close = branch.indexOf(QLatin1Char('}'), i);
                const QStringList counts = branch.mid(i + 1, close - i - 1).split(QLatin1Char(','));
                low = counts.value(0).toInt();
                high = counts.size() > 1 ? qMin(counts.value(1).toInt(), low + 30) : low;
                i = close < 0 ? branch.size() : close + 1;
            }
        }
        // The count is uniform over low..high; for "{1,12}" any count from 1 to 12.
        const int count = low + random.below(high - low + 1);
        for (int k = 0; k < count; ++k)
            value.append(choices.at(random.below(choices.size())));
    }
    return value;
}

// One change: a character replaced, inserted or removed.
QString mutate(QString value, const QString &alphabet, Random &random)
{
    // The character is drawn before the case is chosen, so every case uses the same character.
    const QChar c = alphabet.at(random.below(alphabet.size()));
    switch (random.below(3)) {
    case 0:
        // Replacing a character needs one to exist, so an empty value falls through and gets an
        // insertion instead.
        if (!value.isEmpty()) {
            value[random.below(value.size())] = c;
            break;
        }
        Q_FALLTHROUGH();
    case 1:
        // There are size+1 places to insert, so the new character can also go at the end.
        value.insert(random.below(value.size() + 1), c);
        break;
    default:
        // Removing from an empty value changes nothing, so a mutated value can equal its source.
        if (!value.isEmpty())
            value.remove(random.below(value.size()), 1);
    }
    return value;
}

QString randomText(const QString &alphabet, Random &random)
{
    QString value;
    // The length runs from 0 to 23, so the empty text is among the values tried.
    const int length = random.below(24);
    for (int i = 0; i < length; ++i)
        value.append(alphabet.at(random.below(alphabet.size())));
    return value;
}

} // namespace

class TestPatternMatch : public QObject {
    Q_OBJECT
private slots:
    void sameAsQRegExp_data();
    void sameAsQRegExp();
    void longValuesGoToQRegExp();
};

// The second column says whether PatternRule is expected to pick its hand matcher for the pattern.
void TestPatternMatch::sameAsQRegExp_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("simple");

    // Every pattern of the example jobs.
    QTest::newRow("period") << "[0-9]{6}00" << true;
    QTest::newRow("operation code") << "[A-Za-z0-9_-]+" << true;
    QTest::newRow("entry number") << "[A-Za-z0-9]+" << true;
    QTest::newRow("date") << "[0-9]{2}/[0-9]{2}/[0-9]{4}" << true;
    QTest::newRow("two digits") << "[0-9]{2}" << true;
    QTest::newRow("series") << "[A-Za-z0-9-]+" << true;
    QTest::newRow("four digits") << "[0-9]{4}" << true;
    QTest::newRow("signed integer") << "-?[0-9]+" << true;
    QTest::newRow("document type") << "[0-9A-Z-]" << true;
    QTest::newRow("amount") << "-?[0-9]{1,12}\\.[0-9]{2}" << true;
    QTest::newRow("currency") << "[A-Z]{3}" << true;
    QTest::newRow("rate") << "-?[0-9]{1,4}\\.[0-9]{3}" << true;
    QTest::newRow("type or dash") << "[0-9]{2}|-" << true;
    QTest::newRow("code or dash") << "[0-9]{3}|-" << true;
    // The bound 24 stays below the cap of low+30, so drawn values can reach the full 24 digits.
    QTest::newRow("long integer or zero") << "-?[0-9]{1,24}|0" << true;
    QTest::newRow("digit") << "[0-9]" << true;
    QTest::newRow("state digit") << "[1-5]" << true;
    QTest::newRow("optional code") << "[A-Za-z0-9-]*" << true;
    // Other shapes of the subset.
    QTest::newRow("literal word") << "RER" << true;
    QTest::newRow("fixed alternation") << "01|03|07|08" << true;
    QTest::newRow("overlapping repeats") << "[0-9]*[0-9]{2}" << true;
    QTest::newRow("optional then same class") << "[a-c]?[a-c]{2,3}" << true;
    QTest::newRow("escaped punctuation") << "\\-\\/\\|\\\\\\_" << true;
    QTest::newRow("dash first in class") << "[-0-9]+" << true;
    QTest::newRow("blank and comma") << "[A-Z ,]{1,10}" << true;
    QTest::newRow("plus sign in class") << "[+-]?[0-9]+" << true;
    QTest::newRow("dot in class") << "[0-9.]+" << true;
    // The range from "!" to "/" is expanded code unit by code unit, like any other range.
    QTest::newRow("range with punctuation") << "[!-/]+" << true;
    // Shapes the hand matcher leaves to QRegExp.
    QTest::newRow("negated class") << "[^|/]*" << false;
    QTest::newRow("group") << "(F|B)[0-9]{3}" << false;
    QTest::newRow("any character") << ".{1,5}" << false;
    QTest::newRow("class escape") << "\\d+" << false;
    QTest::newRow("code point escape") << "[^\\x007C\\x002F\\x005C]*" << false;
    QTest::newRow("anchors") << "^[0-9]+$" << false;
    QTest::newRow("reversed bounds") << "[0-9]{3,1}" << false;
    QTest::newRow("open bound") << "[0-9]{2,}" << false;
    QTest::newRow("lazy-looking") << "[0-9]+?" << false;
    QTest::newRow("empty alternative") << "[0-9]{2}|" << false;
    QTest::newRow("dash inside class") << "[a-z-9]" << false;
    QTest::newRow("posix class") << "[[:digit:]]+" << false;
    QTest::newRow("non-ASCII literal") << QString::fromUtf8("ñ+") << false;
    // QRegExp finds this pattern invalid, so every value is expected to be refused.
    QTest::newRow("unbalanced") << "[0-9" << false;
}

void TestPatternMatch::sameAsQRegExp()
{
    QFETCH(QString, pattern);
    QFETCH(bool, simple);
    // The rule is built once per row, and all 6000 values below go to that same rule.
    const PatternRule rule(pattern);
    QCOMPARE(rule.usesSimpleMatcher(), simple);

    QRegExp regExp(pattern);
    // The pattern's own characters, metacharacters included, are added to the alphabet so that
    // mutations and random texts come close to matching values.
    QString alphabet = extraCharacters();
    for (const QChar c : pattern)
        alphabet.append(c);
    // Seeding from the pattern's hash gives each row its own fixed sequence of values.
    Random random(qHash(pattern));
    int matched = 0;
    int refused = 0;
    // The three kinds of value take turns, so each kind is tried 2000 times.
    for (int i = 0; i < 6000; ++i) {
        QString value;
        switch (i % 3) {
        case 0:
            value = drawFromPattern(pattern, random);
            break;
        case 1:
            value = mutate(drawFromPattern(pattern, random), alphabet, random);
            break;
        default:
            value = randomText(alphabet, random);
        }
        // An invalid QRegExp counts as no match, so PatternRule must refuse every value of such a
        // pattern.
        const bool expected = regExp.isValid() && regExp.exactMatch(value);
        const bool actual = rule.matches(value);
        if (actual != expected)
            QFAIL(qPrintable(QStringLiteral("pattern %1, value \"%2\": QRegExp %3, PatternRule %4")
                                 .arg(pattern, value)
                                 .arg(expected)
                                 .arg(actual)));
        (expected ? matched : refused) += 1;
    }
    // Both outcomes were exercised on the hand matcher.
    if (simple)
        QVERIFY2(matched > 100, qPrintable(QString::number(matched)));
    // Refusals are required on every row. Matches are required only on the simple rows, because a
    // pattern like the unbalanced one never matches anything.
    QVERIFY(refused > 100);
}

// A value of 63 code units or more is decided by QRegExp; the results stay the same.
void TestPatternMatch::longValuesGoToQRegExp()
{
    // Lengths 60 to 66 fall on both sides of the 63 code unit limit. The bad value has "/", which
    // is outside the class, at index length/2, for example index 30 when the length is 60.
    const PatternRule rule(QStringLiteral("[A-Za-z0-9-]+"));
    QVERIFY(rule.usesSimpleMatcher());
    for (int length = 60; length <= 66; ++length) {
        const QString good(length, QLatin1Char('a'));
        QString bad = good;
        bad[length / 2] = QLatin1Char('/');
        QVERIFY(rule.matches(good));
        QVERIFY(!rule.matches(bad));
    }
}

QTEST_GUILESS_MAIN(TestPatternMatch)
#include "tst_patternmatch.moc"
