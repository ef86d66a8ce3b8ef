// Amount texts are read, and summary amounts rounded to their three-decimal
// text, by short paths for the common forms. Both must give exactly (bit for
// bit, the sign of zero included) what the general conversions give: the
// tests compare them with QString::toDouble and QString::number on tables of
// edge cases and on many generated values.

#include "rules/record.h"
#include "rules/ruleresult.h"
#include "service/jobtable.h"

#include <QtTest>

#include <cmath>
#include <cstring>

namespace {

// readNumber as the general conversion defines it.
double referenceNumber(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return (ok && std::isfinite(value)) ? value : 0.0;
}

double referenceRounded(double amount)
{
    return QString::number(amount, 'f', 3).toDouble();
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class Random {
public:
    explicit Random(quint64 seed) : m_state(seed) {}
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return int(next() % quint64(n)); }

private:
    quint64 m_state;
};

QString digits(Random &random, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text.append(QLatin1Char(char('0' + random.below(10))));
    return text;
}

} // namespace

class TestNumberReading : public QObject {
    Q_OBJECT
private slots:
    void readNumberCases_data();
    void readNumberCases();
    void readNumberGenerated();
    void roundingCases_data();
    void roundingCases();
    void roundingGenerated();
    void nearestWholeIsNearbyint();
    void summarySumsAsText();
};

void TestNumberReading::readNumberCases_data()
{
    QTest::addColumn<QString>("text");
    const char *const cases[] = {"0", "0.00", "-0.00", "-0", "1.5", "1234.56", "-1234.56", "007.50", "000",
                                 "999999999999.99", "-999999999999.99", "123456789012345", "1234567890123456",
                                 "0.000000000000001", "0.1", "0.7", "2.675", "1.005", "9007199254740993", "1.",
                                 ".5", "-.5", "+1.5", "1e3", "1E-2", " 12.5", "12.5 ", "1,5", "1.2.3", "--1", "-",
                                 ".", "", "nan", "inf", "-inf", "0x10", "12a", "1 000", "٣"};
    for (const char *text : cases)
        QTest::newRow(text) << QString::fromUtf8(text);
}

void TestNumberReading::readNumberCases()
{
    QFETCH(QString, text);
    const double expected = referenceNumber(text);
    const double actual = readNumber(text);
    QVERIFY2(sameBits(actual, expected),
             qPrintable(QStringLiteral("%1: %2 instead of %3").arg(text).arg(actual, 0, 'g', 17).arg(expected, 0, 'g', 17)));
}

void TestNumberReading::readNumberGenerated()
{
    Random random(20240100);
    for (int i = 0; i < 200000; ++i) {
        QString text;
        if (random.below(3) == 0)
            text.append(QLatin1Char('-'));
        text += digits(random, 1 + random.below(16));
        if (random.below(4) != 0)
            text += QLatin1Char('.') + digits(random, random.below(8));
        const double expected = referenceNumber(text);
        const double actual = readNumber(text);
        if (!sameBits(actual, expected))
            QFAIL(qPrintable(QStringLiteral("%1: %2 instead of %3")
                                 .arg(text)
                                 .arg(actual, 0, 'g', 17)
                                 .arg(expected, 0, 'g', 17)));
    }
}

void TestNumberReading::roundingCases_data()
{
    QTest::addColumn<double>("amount");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative zero") << -0.0;
    QTest::newRow("tiny negative") << -0.0001;
    QTest::newRow("tiny positive") << 0.0004;
    QTest::newRow("tie 0.0625") << 0.0625;
    QTest::newRow("tie -0.0625") << -0.0625;
    QTest::newRow("tie 2.0625") << 2.0625;
    QTest::newRow("one third") << 1.0 / 3.0;
    QTest::newRow("two decimals") << 1234.56;
    QTest::newRow("three decimals") << 2.675;
    QTest::newRow("1e12 minus a cent") << 999999999999.99;
    QTest::newRow("1e12") << 1e12;
    QTest::newRow("1e15") << 1e15;
    QTest::newRow("2^53") << 9007199254740992.0;
    QTest::newRow("1e20") << 1e20;
    QTest::newRow("count") << 1.0;
    QTest::newRow("infinity") << double(INFINITY);
    QTest::newRow("nan") << double(NAN);
}

void TestNumberReading::roundingCases()
{
    QFETCH(double, amount);
    const double expected = referenceRounded(amount);
    const double actual = roundedAsThreeDecimalText(amount);
    QVERIFY2(sameBits(actual, expected) || (std::isnan(actual) && std::isnan(expected)),
             qPrintable(QStringLiteral("%1 instead of %2").arg(actual, 0, 'g', 17).arg(expected, 0, 'g', 17)));
}

void TestNumberReading::roundingGenerated()
{
    Random random(140100);
    for (int i = 0; i < 200000; ++i) {
        double amount;
        switch (i % 4) {
        case 0: // an amount read from a text of two or three decimals
            amount = readNumber(QString::number(qint64(random.next() % 100000000000000ull)) + QLatin1Char('.')
                                + digits(random, 2 + random.below(2)));
            break;
        case 1: // any fraction
            amount = double(qint64(random.next() % 2000000000ull) - 1000000000) / double(1 + random.below(100000));
            break;
        case 2: // sums of amounts, as the summary forms them
            amount = readNumber(QStringLiteral("%1.%2").arg(random.below(100000)).arg(digits(random, 2)))
                + readNumber(QStringLiteral("%1.%2").arg(random.below(100000)).arg(digits(random, 2)));
            break;
        default: // large magnitudes around the limit of the short path
            amount = double(random.next() % 4000000000000000ull) / 1000.0 * (random.below(2) ? 1 : -1);
        }
        const double expected = referenceRounded(amount);
        const double actual = roundedAsThreeDecimalText(amount);
        if (!sameBits(actual, expected))
            QFAIL(qPrintable(QStringLiteral("%1: %2 instead of %3")
                                 .arg(amount, 0, 'g', 17)
                                 .arg(actual, 0, 'g', 17)
                                 .arg(expected, 0, 'g', 17)));
    }
}

// The whole-number rounding used by the summary sums: bit for bit
// std::nearbyint below 2^51 (ties to even, signed zeros), and far from the
// callers' bounds above it.
void TestNumberReading::nearestWholeIsNearbyint()
{
    const double cases[] = {0.0, -0.0, 0.3, -0.3, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 1e14 + 0.5, -1e14 - 0.5,
                            2251799813685247.5, -2251799813685247.5, 123456.4999999, 7.0, -7.0};
    for (const double x : cases)
        QVERIFY2(sameBits(nearestWhole(x), std::nearbyint(x)), qPrintable(QString::number(x, 'g', 17)));
    Random random(51);
    for (int i = 0; i < 200000; ++i) {
        const double scale = std::ldexp(1.0, random.below(52));
        const double x = (double(qint64(random.next() >> 11)) / 9007199254740992.0 - 0.5) * 2.0 * scale;
        if (!sameBits(nearestWhole(x), std::nearbyint(x)))
            QFAIL(qPrintable(QString::number(x, 'g', 17)));
    }
    for (const double x : {3e15, -3e15, 1e300, double(INFINITY), -double(INFINITY)})
        QVERIFY(std::fabs(nearestWhole(x)) > 2e15);
    QVERIFY(std::isnan(nearestWhole(double(NAN))));
}

// Summary sums: the number that the text of the sum reads back as, for
// amounts and counts of every magnitude, around the limit of the exact path
// (2e12) and beyond it.
void TestNumberReading::summarySumsAsText()
{
    Random random(2012);
    const auto readBack = [](qint64 milli) { return QString::number(double(milli) / 1000.0, 'f', 3).toDouble(); };
    for (int i = 0; i < 300000; ++i) {
        const int digits = 1 + random.below(17);
        qint64 limit = 1;
        for (int k = 0; k < digits; ++k)
            limit *= 10;
        const qint64 mA = qint64(random.next() % quint64(limit)) * (random.below(4) == 0 ? -1 : 1);
        const qint64 mB = qint64(random.next() % quint64(qMin<qint64>(limit, 100000000000000LL)))
            * (random.below(4) == 0 ? -1 : 1);
        const bool count = random.below(3) == 0;
        // Counts are whole numbers, as the state counters are; some are not.
        const qint64 a = count && random.below(10) ? mA / 1000 * 1000 : mA;
        // A quarter of the contributions are zeros, as most of a record's are.
        const qint64 b = random.below(4) == 0 ? 0 : count && random.below(10) ? mB / 1000 * 1000 : mB;
        const double sum = readBack(a);
        const double amount = readBack(b);
        const double expected = QString::number(sum + amount, 'f', count ? 0 : 3).toDouble();
        const double actual = addToSummary(sum, amount, count);
        if (!sameBits(actual, expected))
            QFAIL(qPrintable(QStringLiteral("%1 + %2 (count %3): %4 instead of %5")
                                 .arg(sum, 0, 'f', 3)
                                 .arg(amount, 0, 'f', 3)
                                 .arg(count)
                                 .arg(actual, 0, 'f', 3)
                                 .arg(expected, 0, 'f', 3)));
    }
    // Signed zeros keep the sign their text gives.
    for (const double a : {0.0, -0.0})
        for (const double b : {0.0, -0.0})
            QVERIFY(sameBits(addToSummary(a, b, false), QString::number(a + b, 'f', 3).toDouble()));
}

QTEST_GUILESS_MAIN(TestNumberReading)
#include "tst_numberreading.moc"
