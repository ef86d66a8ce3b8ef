// Length expressions ("longitud"), column patterns ("patron") and the fixed
// rule of extended fields.
#include "validator/lengthrules.h"

#include <QtTest>

// Table-driven tests of LengthSpec parsing and checking, of PatternRule matching and of
// checkExtendedField; each test slot takes its rows from the _data slot of the same name.
class TestLengthSpec : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void check_data();
    void check();
    void pattern_data();
    void pattern();
    void extendedField_data();
    void extendedField();
};

// The rows pair each form with a kind: "0" gives 0, a plain number 1, "&n" 2, "n.m" 3, "&n.m" 4,
// "&n.&m" 5, "n.&m" 6 and "a-b" 7 (n and m left 0); every rejected expression leaves kind -1.
void TestLengthSpec::parse_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<bool>("parses");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("m");

    QTest::newRow("zero is any length") << "0" << true << 0 << 0 << 0;
    // "00" is not the any-length form: it parses as an exact length of zero, so only an empty
    // value passes.
    QTest::newRow("double zero is exact 0") << "00" << true << 1 << 0 << 0;
    QTest::newRow("exact") << "11" << true << 1 << 11 << 0;
    QTest::newRow("blanks around") << " 11 " << true << 1 << 11 << 0;
    QTest::newRow("at most") << "&200" << true << 2 << 200 << 0;
    QTest::newRow("digits exact") << "12.2" << true << 3 << 12 << 2;
    QTest::newRow("digits at most") << "&12.2" << true << 4 << 12 << 2;
    QTest::newRow("both at most") << "&12.&2" << true << 5 << 12 << 2;
    QTest::newRow("decimals at most") << "12.&2" << true << 6 << 12 << 2;
    QTest::newRow("range") << "3-9" << true << 7 << 0 << 0;
    QTest::newRow("empty") << "" << false << -1 << 0 << 0;
    QTest::newRow("blank") << "   " << false << -1 << 0 << 0;
    // A range needs its low bound strictly below the high one, so equal and reversed bounds are
    // rejected.
    QTest::newRow("equal range bounds") << "5-5" << false << -1 << 0 << 0;
    QTest::newRow("reversed range") << "9-3" << false << -1 << 0 << 0;
    // Only digits may stand where a number is expected; a letter O in place of a zero fails the
    // whole parse.
    QTest::newRow("letter O after ampersand") << "&O" << false << -1 << 0 << 0;
    QTest::newRow("letter O in decimals") << "&12.O2" << false << -1 << 0 << 0;
    QTest::newRow("two points") << "1.2.3" << false << -1 << 0 << 0;
    QTest::newRow("leading point") << ".2" << false << -1 << 0 << 0;
    QTest::newRow("trailing point") << "12." << false << -1 << 0 << 0;
    QTest::newRow("ampersand range") << "&3-9" << false << -1 << 0 << 0;
    QTest::newRow("negative") << "-3" << false << -1 << 0 << 0;
    QTest::newRow("text") << "abc" << false << -1 << 0 << 0;
    QTest::newRow("non-ASCII digits") << QString::fromUtf8("\u0661\u0662") << false << -1 << 0 << 0;
}

void TestLengthSpec::parse()
{
    QFETCH(QString, expression);
    QFETCH(bool, parses);
    QFETCH(int, kind);
    QFETCH(int, n);
    QFETCH(int, m);
    LengthSpec spec;
    QCOMPARE(spec.parse(expression), parses);
    QCOMPARE(spec.kind, kind);
    // n, m and text are compared only on success, since a failed parse makes no promise about
    // them.
    if (parses) {
        QCOMPARE(spec.n, n);
        QCOMPARE(spec.m, m);
        QCOMPARE(spec.text, expression.trimmed());
    }
}

// In the n.m forms n bounds the digits before the point and m those after it; a leading sign is
// not counted, so "+123456789012.45" has 12 integer digits and passes "&12.2".
void TestLengthSpec::check_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("passes");

    QTest::newRow("0 any") << "0" << "whatever length" << true;
    QTest::newRow("0 empty") << "0" << "" << true;
    QTest::newRow("00 empty") << "00" << "" << true;
    QTest::newRow("00 one char") << "00" << "a" << false;
    QTest::newRow("11 exact") << "11" << "20100066603" << true;
    QTest::newRow("11 short") << "11" << "2010006660" << false;
    QTest::newRow("&3 within") << "&3" << "abc" << true;
    QTest::newRow("&3 over") << "&3" << "abcd" << false;
    QTest::newRow("&12.2 three and two") << "&12.2" << "123.45" << true;
    QTest::newRow("&12.2 negative sign not counted") << "&12.2" << "-123.45" << true;
    QTest::newRow("&12.2 plus sign not counted") << "&12.2" << "+123456789012.45" << true;
    // Without "&" before the decimals their count is exact: "123.4" has one decimal where "&12.2"
    // asks for two.
    QTest::newRow("&12.2 one decimal") << "&12.2" << "123.4" << false;
    // A point needs digits on both sides: "123." and ".45" fail even where the digit counts would
    // fit.
    QTest::newRow("&12.2 bare point") << "&12.2" << "123." << false;
    QTest::newRow("&12.2 leading point") << "&12.2" << ".45" << false;
    QTest::newRow("&12.2 no decimals") << "&12.2" << "123" << false;
    QTest::newRow("&12.2 thirteen digits") << "&12.2" << "1234567890123.45" << false;
    QTest::newRow("&12.&2 no decimals") << "&12.&2" << "123" << true;
    QTest::newRow("&12.&2 thirteen digits") << "&12.&2" << "1234567890123.4" << false;
    QTest::newRow("&12.&2 three decimals") << "&12.&2" << "1.234" << false;
    // Without "&" before the integer part its count is exact too: twelve digits pass "12.&2",
    // eleven fail.
    QTest::newRow("12.&2 twelve digits") << "12.&2" << "123456789012" << true;
    QTest::newRow("12.&2 eleven digits") << "12.&2" << "12345678901" << false;
    QTest::newRow("12.2 exact") << "12.2" << "123456789012.00" << true;
    QTest::newRow("12.2 short") << "12.2" << "12345678901.00" << false;
    QTest::newRow("3-9 low") << "3-9" << "abc" << true;
    QTest::newRow("3-9 high") << "3-9" << "abcdefghi" << true;
    QTest::newRow("3-9 below") << "3-9" << "ab" << false;
    QTest::newRow("3-9 above") << "3-9" << "abcdefghij" << false;
    // A spec whose parse failed rejects every value, even one whose length the text seems to
    // allow.
    QTest::newRow("unparsed rejects") << "5-5" << "abcde" << false;
}

void TestLengthSpec::check()
{
    QFETCH(QString, expression);
    QFETCH(QString, value);
    QFETCH(bool, passes);
    LengthSpec spec;
    // The parse result is ignored so that the unparsed row still reaches check.
    spec.parse(expression);
    QCOMPARE(spec.check(value), passes);
}

void TestLengthSpec::pattern_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("matches");

    QTest::newRow("empty pattern accepts") << "" << "anything" << true;
    // A pattern must cover the whole value: "[0-9]{2}" finds "12" inside "123" yet rejects it.
    QTest::newRow("whole value only") << "[0-9]{2}" << "123" << false;
    QTest::newRow("whole value match") << "[0-9]{2}" << "12" << true;
    QTest::newRow("alternation covers whole") << "01|02" << "02" << true;
    // The anchoring wraps the whole alternation, so "012" fails although "01" matches its start.
    QTest::newRow("alternation no partial") << "01|02" << "012" << false;
    QTest::newRow("case-sensitive") << "[A-Z]+" << "abc" << false;
    // A pattern that does not compile matches no value, not even the empty one, instead of
    // accepting all.
    QTest::newRow("invalid pattern matches nothing") << "([0-9]" << "1" << false;
    QTest::newRow("invalid pattern and empty value") << "(" << "" << false;
    QTest::newRow("dot matches any") << "..." << "a|b" << true;
    QTest::newRow("escaped code point") << "[^\\x007C]*" << "a|b" << false;
}

void TestLengthSpec::pattern()
{
    QFETCH(QString, pattern);
    QFETCH(QString, value);
    QFETCH(bool, matches);
    const PatternRule rule(pattern);
    QCOMPARE(rule.matches(value), matches);
    QCOMPARE(rule.matches(value), matches); // a second match on the same rule agrees
}

// Code 0 means accepted, 3 that the value holds "/", "\" or "|", and 4 that it runs past 200
// characters; the character test wins, so 201 characters ending in "/" give 3.
void TestLengthSpec::extendedField_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("code");

    QTest::newRow("plain") << "free text 123" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("slash") << "a/b" << 3;
    QTest::newRow("backslash") << "a\\b" << 3;
    QTest::newRow("pipe") << "a|b" << 3;
    QTest::newRow("200 characters") << QString(200, QLatin1Char('x')) << 0;
    QTest::newRow("201 characters") << QString(201, QLatin1Char('x')) << 4;
    QTest::newRow("201 with slash is a pattern error") << (QString(200, QLatin1Char('x')) + QLatin1Char('/')) << 3;
}

void TestLengthSpec::extendedField()
{
    QFETCH(QString, value);
    QFETCH(int, code);
    int got = 0;
    // The return is true exactly when the code stays 0, and the code is compared on every row.
    QCOMPARE(checkExtendedField(value, &got), code == 0);
    QCOMPARE(got, code);
}

// No application object is made, since none of these checks needs one.
QTEST_APPLESS_MAIN(TestLengthSpec)
#include "tst_lengthrules.moc"
