// The ledger reader over scripted byte sources: how lines come out of the
// blocks a source gives, and how short, failed and grown reads are told
// apart from a ledger read as it was sized.
#include "validator/ledgerreader.h"

#include <QCryptographicHash>
#include <QtTest>

#include <cstring>

namespace {

// Gives its chunks one read at a time (a chunk larger than the block comes
// in pieces), then 0, or -1 where the script says the read fails.
class ScriptedSource : public ByteSource {
public:
    ScriptedSource(const QList<QByteArray> &chunks, bool failAtEnd) : m_chunks(chunks), m_failAtEnd(failAtEnd) {}

    qint64 read(char *data, qint64 max) override
    {
        if (m_chunks.isEmpty())
            return m_failAtEnd ? -1 : 0;
        QByteArray &chunk = m_chunks.first();
        const qint64 n = qMin(max, qint64(chunk.size()));
        std::memcpy(data, chunk.constData(), size_t(n));
        chunk.remove(0, int(n));
        if (chunk.isEmpty())
            m_chunks.removeFirst();
        return n;
    }

private:
    QList<QByteArray> m_chunks;
    bool m_failAtEnd;
};

QStringList readAll(LedgerReader *reader)
{
    QStringList lines;
    const char *data = nullptr;
    int size = 0;
    while (reader->readLine(&data, &size))
        lines.append(QString::fromLatin1(data, size));
    return lines;
}

} // namespace

class TestLedgerReader : public QObject {
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void hashStopsWhenAsked();
};

void TestLedgerReader::reads_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<bool>("failAtEnd");
    QTest::addColumn<qint64>("sizeAtStart");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("readAsSized");

    const QByteArray twoLines = "a|b|\nc|d|\n";
    QTest::newRow("whole") << QList<QByteArray>{twoLines} << false << qint64(twoLines.size())
                           << QStringList{"a|b|\n", "c|d|\n"} << true;
    QTest::newRow("line split over reads") << QList<QByteArray>{"a|", "b|\nc", "|d|\n"} << false
                                           << qint64(twoLines.size()) << QStringList{"a|b|\n", "c|d|\n"} << true;
    // The line end "\r\n" counts as one byte, as a text-mode read gives it:
    // the line handed on is one byte shorter (its "\r" reaches no field).
    QTest::newRow("crlf counts as one byte") << QList<QByteArray>{"a|\r\n", "b|\r", "\n"} << false << qint64(8)
                                             << QStringList{"a|\r", "b|\r"} << true;
    QTest::newRow("lone cr stays") << QList<QByteArray>{"a\r|\n"} << false << qint64(4) << QStringList{"a\r|\n"}
                                   << true;
    QTest::newRow("last line without end") << QList<QByteArray>{"a|\nb|"} << false << qint64(5)
                                           << QStringList{"a|\n", "b|"} << true;
    QTest::newRow("shrank under the run") << QList<QByteArray>{"a|\n"} << false << qint64(10)
                                          << QStringList{"a|\n"} << false;
    QTest::newRow("grew under the run") << QList<QByteArray>{"a|\nb|\n"} << false << qint64(3)
                                        << QStringList{"a|\n", "b|\n"} << false;
    QTest::newRow("read fails midway") << QList<QByteArray>{"a|\nb"} << true << qint64(4) << QStringList{"a|\n", "b"}
                                       << false;
    QTest::newRow("read fails at once") << QList<QByteArray>{} << true << qint64(0) << QStringList{} << false;
    QTest::newRow("empty") << QList<QByteArray>{} << false << qint64(0) << QStringList{} << true;
    const QByteArray longLine = QByteArray(3 * int(LedgerReader::kReadBlock) / 2, 'x') + "|\n";
    QTest::newRow("line longer than a block") << QList<QByteArray>{longLine + "y|\n"} << false
                                              << qint64(longLine.size() + 3)
                                              << QStringList{QString::fromLatin1(longLine), "y|\n"} << true;
}

void TestLedgerReader::reads()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(bool, failAtEnd);
    QFETCH(qint64, sizeAtStart);
    QFETCH(QStringList, lines);
    QFETCH(bool, readAsSized);

    ScriptedSource source(chunks, failAtEnd);
    LedgerReader reader(&source);
    QCOMPARE(readAll(&reader), lines);
    QCOMPARE(reader.readFailed(), failAtEnd);
    QCOMPARE(reader.readAsSized(sizeAtStart), readAsSized);
    const QByteArray all = chunks.isEmpty() ? QByteArray() : [&chunks] {
        QByteArray joined;
        for (const QByteArray &c : chunks)
            joined += c;
        return joined;
    }();
    QCOMPARE(reader.bytesRead(), qint64(all.size()));
    QCOMPARE(reader.sha1Hex(), QString::fromLatin1(QCryptographicHash::hash(all, QCryptographicHash::Sha1).toHex()));
}

void TestLedgerReader::hashStopsWhenAsked()
{
    // The hash serves a run without errors only: once stopped, later blocks
    // are not hashed, and the reader goes on reading lines all the same.
    const QByteArray first = QByteArray(int(LedgerReader::kReadBlock) - 2, 'a') + "|\n"; // one whole block
    ScriptedSource source({first, "b|\n"}, false);
    LedgerReader reader(&source);
    const char *data = nullptr;
    int size = 0;
    QVERIFY(reader.readLine(&data, &size));
    QCOMPARE(size, first.size());
    reader.stopHashing();
    QVERIFY(reader.readLine(&data, &size));
    QCOMPARE(QByteArray(data, size), QByteArray("b|\n"));
    QVERIFY(!reader.readLine(&data, &size));
    QVERIFY(reader.readAsSized(first.size() + 3));
    QCOMPARE(reader.sha1Hex(),
             QString::fromLatin1(QCryptographicHash::hash(first, QCryptographicHash::Sha1).toHex()));
}

QTEST_GUILESS_MAIN(TestLedgerReader)
#include "tst_ledgerreader.moc"
