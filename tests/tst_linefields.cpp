// The fields of a ledger line as LineFields cuts them must be exactly those
// of the straightforward reading: decode as UTF-8 up to the first NUL,
// QString::simplified(), split on "|" keeping empty parts, trim each part.
// Tables of awkward lines and many generated ones are compared.

#include "validator/linefields.h"

#include <QtTest>

namespace {

struct Reference {
    int count = 0;
    QStringList fields;
};

// The straightforward reading of the line as the text-mode read gives it.
Reference reference(const QByteArray &line)
{
    const int nul = line.indexOf('\0');
    const QString raw = QString::fromUtf8(line.constData(), nul < 0 ? line.size() : nul);
    const QString simplified = raw.simplified();
    const QVector<QStringRef> parts = simplified.splitRef(QLatin1Char('|'));
    Reference r;
    r.count = parts.size() - 1;
    for (int i = 0; i < r.count; ++i)
        r.fields.append(parts.at(i).trimmed().toString());
    return r;
}

// What the engine hands to LineFields for a line read from a file: the bytes
// with their line end, "\r\n" counted as one byte less.
void setLikeTheEngine(LineFields &fields, const QByteArray &fileLine)
{
    int size = fileLine.size();
    if (fileLine.endsWith("\r\n"))
        --size;
    fields.set(fileLine.constData(), size);
}

// The text-mode form of a file line: "\r\n" at the end becomes "\n".
QByteArray textMode(QByteArray fileLine)
{
    if (fileLine.endsWith("\r\n"))
        fileLine.remove(fileLine.size() - 2, 1);
    return fileLine;
}

QString compare(const LineFields &fields, const QByteArray &fileLine)
{
    const Reference expected = reference(textMode(fileLine));
    if (fields.fieldCount() != expected.count)
        return QStringLiteral("field count %1 instead of %2").arg(fields.fieldCount()).arg(expected.count);
    QString value = QStringLiteral("stale text of an earlier field");
    for (int i = 1; i <= expected.count; ++i) {
        fields.field(i, &value);
        if (value != expected.fields.at(i - 1))
            return QStringLiteral("field %1 is [%2] instead of [%3]").arg(i).arg(value, expected.fields.at(i - 1));
    }
    return QString();
}

} // namespace

class TestLineFields : public QObject {
    Q_OBJECT
private slots:
    void awkwardLines_data();
    void awkwardLines();
    void generatedLines();
};

void TestLineFields::awkwardLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("plain") << QByteArray("20240100|C0001|M1|\n");
    QTest::newRow("crlf") << QByteArray("a|b|c|\r\n");
    QTest::newRow("no line end") << QByteArray("a|b|c|");
    QTest::newRow("no final bar") << QByteArray("a|b|c\n");
    QTest::newRow("blank line") << QByteArray("\n");
    QTest::newRow("blanks only") << QByteArray(" \t \r\n");
    QTest::newRow("empty fields") << QByteArray("||||\n");
    QTest::newRow("blanks around fields") << QByteArray("  a |\tb\t| c  c |  |\n");
    QTest::newRow("inner runs") << QByteArray("JUAN   PEREZ\t\tSAC|x  y|\n");
    QTest::newRow("vertical tab and form feed") << QByteArray("a\vb|c\fd|\n");
    QTest::newRow("no-break space") << QByteArray("a\xc2\xa0" "b|\xc2\xa0" "c|\n");
    QTest::newRow("ideographic space") << QByteArray("a\xe3\x80\x80" "b|c|\n");
    QTest::newRow("next line control") << QByteArray("a\xc2\x85" "b|c|\n");
    QTest::newRow("accents") << QByteArray("CONSTRUCCI\xc3\x93N PI\xc3\x91" "A|x|\n");
    QTest::newRow("invalid UTF-8") << QByteArray("a\xff" "b|\xc3|\xe2\x80|x\n");
    QTest::newRow("truncated sequence at end") << QByteArray("a|b\xe2\x80\n");
    QTest::newRow("NUL in a field") << QByteArray("a|b\0c|d|\n", 9);
    QTest::newRow("NUL first") << QByteArray("\0a|b|\n", 6);
    QTest::newRow("carriage return inside") << QByteArray("a\rb|c\r|\r\n");
    QTest::newRow("four-byte character") << QByteArray("\xf0\x9f\x98\x80|a|\n");
}

void TestLineFields::awkwardLines()
{
    QFETCH(QByteArray, line);
    LineFields fields;
    setLikeTheEngine(fields, QByteArray("warm|up|the|buffers|\n"));
    setLikeTheEngine(fields, line);
    const QString difference = compare(fields, line);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestLineFields::generatedLines()
{
    // Pieces lines are made of, blanks and separators weighted up.
    const QList<QByteArray> pieces = {"a", "Z", "0", "9", "-", ".", "/", "|", "|", "|", " ", " ", "  ", "\t",
                                      "\r", "\v", "\xc2\xa0", "\xe3\x80\x80", "\xc3\xb1", "\xc3", "\xff",
                                      QByteArray("\0", 1), "\xf0\x9f\x98\x80", "RUC", "01/01/2024", "12.50"};
    quint64 state = 8;
    const auto next = [&state]() {
        quint64 z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    LineFields fields;
    for (int i = 0; i < 50000; ++i) {
        QByteArray line;
        const int count = int(next() % 30);
        for (int k = 0; k < count; ++k)
            line += pieces.at(int(next() % quint64(pieces.size())));
        switch (next() % 3) {
        case 0:
            line += "\n";
            break;
        case 1:
            line += "\r\n";
            break;
        default:
            break;
        }
        setLikeTheEngine(fields, line);
        const QString difference = compare(fields, line);
        if (!difference.isEmpty())
            QFAIL(qPrintable(QString::fromLatin1(line.toPercentEncoding()) + QStringLiteral(": ") + difference));
    }
}

QTEST_GUILESS_MAIN(TestLineFields)
#include "tst_linefields.moc"
