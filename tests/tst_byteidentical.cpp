// The engine's result on two seeded 20,000-record ledgers (purchase and sales
// register, about 1 % faulty records) must stay byte for byte what it was
// when the fixtures were recorded: the whole result report, errors and
// summary included. Speed work on the engine must never change a result.
//
// The ledgers come from tools/ledgergen.h; their SHA-1 is pinned as well, so
// a change of the generator is told apart from a change of the engine.
// To record the fixtures again (only after a deliberate change of behaviour),
// run this test with ZEL_UPDATE_FIXTURES=1 in the environment.

#include "support/engineharness.h"
#include "tools/ledgergen.h"

#include <QFile>
#include <QtTest>

namespace {

const QString kPeriod = QStringLiteral("20240100");
constexpr std::int64_t kRecords = 20000;

QString fixturePath(const QString &name)
{
    return QStringLiteral(ZEL_SOURCE_DIR "/tests/fixtures/") + name;
}

ledgergen::Options options(const QString &book, std::uint64_t seed, std::uint32_t faultsPerMillion)
{
    ledgergen::Options o;
    o.book = book.toStdString();
    o.period = kPeriod.toStdString();
    o.seed = seed;
    o.faultsPerMillion = faultsPerMillion;
    return o;
}

QByteArray ledger(const ledgergen::Options &o, std::int64_t records)
{
    const std::string text = ledgergen::ledgerText(o, records);
    return QByteArray(text.data(), int(text.size()));
}

// Line number and both texts of the first line where two texts differ.
QString firstDifference(const QString &expected, const QString &actual)
{
    const QStringList a = expected.split(QLatin1Char('\n'));
    const QStringList b = actual.split(QLatin1Char('\n'));
    for (int i = 0; i < qMax(a.size(), b.size()); ++i) {
        const QString x = i < a.size() ? a.at(i) : QStringLiteral("<end>");
        const QString y = i < b.size() ? b.at(i) : QStringLiteral("<end>");
        if (x != y)
            return QStringLiteral("line %1: expected [%2] got [%3]").arg(i + 1).arg(x, y);
    }
    return QString();
}

bool updating()
{
    return qEnvironmentVariableIntValue("ZEL_UPDATE_FIXTURES") == 1;
}

} // namespace

class TestByteIdentical : public QObject {
    Q_OBJECT

private slots:
    void generatorIsDeterministic_data();
    void generatorIsDeterministic();
    void cleanLedgersPass_data();
    void cleanLedgersPass();
    void resultReportMatchesFixture_data();
    void resultReportMatchesFixture();
};

void TestByteIdentical::generatorIsDeterministic_data()
{
    QTest::addColumn<QString>("book");
    QTest::newRow("080100") << "080100";
    QTest::newRow("140100") << "140100";
}

// Two generators with the same options give the same bytes; another seed
// gives other bytes; every line has the book's field count (or one less for
// the field-count fault) and ends in "|\r\n".
void TestByteIdentical::generatorIsDeterministic()
{
    QFETCH(QString, book);
    const QByteArray first = ledger(options(book, 7, 10000), 3000);
    QCOMPARE(ledger(options(book, 7, 10000), 3000), first);
    QVERIFY(ledger(options(book, 8, 10000), 3000) != first);

    const int fields = book == QLatin1String("080100") ? 41 : 34;
    const QList<QByteArray> lines = first.split('\n');
    QCOMPARE(lines.size(), 3001);
    QVERIFY(lines.last().isEmpty());
    int short_ = 0;
    for (int i = 0; i < 3000; ++i) {
        const QByteArray &line = lines.at(i);
        QVERIFY2(line.endsWith("|\r"), line.constData());
        const int count = line.count('|');
        QVERIFY2(count == fields || count == fields - 1, line.constData());
        short_ += count == fields - 1 ? 1 : 0;
    }
    QVERIFY(short_ < 30);
}

void TestByteIdentical::cleanLedgersPass_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("stateKey");
    QTest::newRow("080100") << "080100" << "cnt_reg_e1";
    QTest::newRow("140100") << "140100" << "cnt_reg_e1";
}

// Without faults the generator writes ledgers the engine accepts whole.
void TestByteIdentical::cleanLedgersPass()
{
    QFETCH(QString, book);
    QFETCH(QString, stateKey);
    const EngineRun run = runExample({book, ledger(options(book, 11, 0), 3000), kPeriod, QString(), {}});
    QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
    QCOMPARE(errorsText(run.status), QString());
    QCOMPARE(run.status.nregistros, qint64(3000));
    QCOMPARE(run.status.avance, 100);
    const int stateOne = summaryValue(run.status, stateKey).toInt();
    QVERIFY2(stateOne > 2500 && stateOne < 3000, qPrintable(summaryValue(run.status, stateKey)));
    QCOMPARE(summaryValue(run.status, QStringLiteral("cod_hash")).size(), 40);
}

void TestByteIdentical::resultReportMatchesFixture_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<quint64>("seed");
    QTest::newRow("080100") << "080100" << quint64(80100);
    QTest::newRow("140100") << "140100" << quint64(140100);
}

void TestByteIdentical::resultReportMatchesFixture()
{
    QFETCH(QString, book);
    QFETCH(quint64, seed);
    const QByteArray text = ledger(options(book, seed, 10000), kRecords);
    const QByteArray ledgerHash = sha1Hex(text).toLatin1();

    const EngineRun run = runExample({book, text, kPeriod, QString(), {}});
    QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
    const JobStatus &status = run.status;
    const QString report = resultReport(status);
    // A fast wrong run must not pass: the whole ledger was read, and some
    // records (but not most) were faulty.
    QCOMPARE(status.nregistros, qint64(kRecords));
    QVERIFY(status.nerrores > 100 && status.nerrores < 1000);

    const QString reportFile = fixturePath(QStringLiteral("byteidentical_") + book + QStringLiteral(".json"));
    const QString hashFile = fixturePath(QStringLiteral("byteidentical_") + book + QStringLiteral(".sha1"));
    if (updating()) {
        QFile out(reportFile);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(out.write(report.toUtf8()) > 0);
        QFile hashOut(hashFile);
        QVERIFY(hashOut.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(hashOut.write(ledgerHash + '\n') > 0);
        qWarning("fixtures written: %s", qPrintable(reportFile));
        return;
    }

    QFile hashIn(hashFile);
    QVERIFY2(hashIn.open(QIODevice::ReadOnly), qPrintable(hashFile));
    QCOMPARE(ledgerHash, hashIn.readAll().trimmed());

    QFile in(reportFile);
    QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(reportFile));
    const QString expected = QString::fromUtf8(in.readAll());
    QVERIFY2(report == expected, qPrintable(firstDifference(expected, report)));
}

QTEST_GUILESS_MAIN(TestByteIdentical)
#include "tst_byteidentical.moc"
