// Bad input, in process: malformed requests of every shape, invalid UTF-8
// and NUL bytes in requests and ledgers, very long requests and ledger lines,
// JSON nested thousands deep, and the request size cap. The listener runs on
// a free loopback port; ledgers run through the real engine.
#include "service/libroserver.h"
#include "service/librothread.h"
#include "service/threadregistry.h"
#include "support/engineharness.h"
#include "support/servicetestutil.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

using zeltest::ClientOptions;
using zeltest::Exchange;

namespace {

QMutex g_logMutex;
QStringList g_warnings;
QtMessageHandler g_previousHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg) {
        QMutexLocker lock(&g_logMutex);
        g_warnings.append(text);
    }
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

int warningsContaining(const QString &part)
{
    QMutexLocker lock(&g_logMutex);
    int count = 0;
    for (const QString &text : qAsConst(g_warnings))
        count += text.contains(part) ? 1 : 0;
    return count;
}

QByteArray base64(const QByteArray &bytes)
{
    return bytes.toBase64();
}

} // namespace

class TestBadInput : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void malformedRequests_data();
    void malformedRequests();
    void jobKeyReachesHalfClosedPeer();
    void requestsOfTensOfMegabytes();
    void requestOverTheCapIsDroppedUnanswered();
    void badLedgerBytes_data();
    void badLedgerBytes();
    void ledgerLineOfTensOfMegabytes();
    void patternsReferringToMissingGroups_data();
    void patternsReferringToMissingGroups();

private:
    quint16 port();
    Exchange send(const QByteArray &bytes, int timeoutMs = 60000);

    QTemporaryDir m_dir;
    std::unique_ptr<LibroServer> m_server;
};

void TestBadInput::initTestCase()
{
    ::signal(SIGPIPE, SIG_IGN);
    g_previousHandler = qInstallMessageHandler(captureMessage);
    QVERIFY(m_dir.isValid());
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("ledger.txt")), "A1|1|10.00|\n"));
}

// One listener serves the whole test: destroying a listener asks every job
// of the process to stop, as at program exit.
void TestBadInput::cleanupTestCase()
{
    m_server.reset();
    QCOMPARE(runningConnectionThreads(), 0);
}

void TestBadInput::cleanup()
{
    QTRY_COMPARE(runningConnectionThreads(), 0);
}

quint16 TestBadInput::port()
{
    if (!m_server) {
        m_server = std::make_unique<LibroServer>(nullptr);
        if (!m_server->listen(QHostAddress(QHostAddress::LocalHost), 0))
            return 0;
    }
    return m_server->serverPort();
}

// Sends the bytes, shuts down the sending side (so a request without
// terminator is answered at once) and reads until the service closes.
Exchange TestBadInput::send(const QByteArray &bytes, int timeoutMs)
{
    ClientOptions options;
    options.halfClose = true;
    options.timeoutMs = timeoutMs;
    return zeltest::exchange(port(), {bytes}, options);
}

void TestBadInput::malformedRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply"); // "<none>": closed without a reply

    const QByteArray none = "<none>";
    QTest::newRow("nothing") << QByteArray() << none;
    QTest::newRow("white space only") << QByteArray(" \t\r\n  ") << none;
    QTest::newRow("NUL first") << QByteArray("\0" "110|#CQ#", 9) << none;
    QTest::newRow("terminator only") << QByteArray("#CQ#") << QByteArray("96");
    QTest::newRow("one character") << QByteArray("1") << QByteArray("96");
    QTest::newRow("two characters in blanks") << QByteArray("  11  ") << QByteArray("96");
    QTest::newRow("separator and terminator") << QByteArray("|#CQ#") << QByteArray("96");
    QTest::newRow("separators only") << QByteArray(20000, '|') << QByteArray("96");
    QTest::newRow("code glued to terminator") << QByteArray("140#CQ#") << QByteArray("96");
    QTest::newRow("code with a blank") << QByteArray("110 |#CQ#") << QByteArray("96");
    QTest::newRow("unknown code") << QByteArray("999|x|#CQ#") << QByteArray("96");
    QTest::newRow("invalid UTF-8 code") << QByteArray("\xff\xfe\xfd|#CQ#") << QByteArray("96");
    QTest::newRow("code without value") << QByteArray("150") << QByteArray("95|150");
    QTest::newRow("empty key") << QByteArray("140||#CQ#") << QByteArray("98|140");
    QTest::newRow("key with letters") << QByteArray("150|abc|#CQ#") << QByteArray("98|150");
    QTest::newRow("invalid UTF-8 key") << QByteArray("120|\xff\xfe|#CQ#") << QByteArray("98|120");
    QTest::newRow("huge key") << QByteArray("160|99999999999999999999999|#CQ#") << QByteArray("98|160");
    QTest::newRow("negative key") << QByteArray("140|-1|#CQ#") << QByteArray("98|140");
    QTest::newRow("NUL ends the request")
        << QByteArray("140|999999\0|#CQ#garbage", 23) << QByteArray("98|140");
    QTest::newRow("digest of invalid UTF-8 path") << QByteArray("180|/\xff\xfe/x|#CQ#") << QByteArray("94|180");
    QTest::newRow("digest of a directory") << QByteArray("180|/|#CQ#") << QByteArray("94|180");
    QTest::newRow("job: terminator as value") << QByteArray("130|#CQ#") << QByteArray("94|130|900");
    QTest::newRow("job: empty value") << QByteArray("130||#CQ#") << QByteArray("94|130|900");
    QTest::newRow("job: not Base64") << QByteArray("130|@@@@!!!!|#CQ#") << QByteArray("94|130|900");
    QTest::newRow("job: invalid UTF-8 value") << QByteArray("130|\xff\xfe\xfd\xfc|#CQ#") << QByteArray("94|130|900");
    QTest::newRow("job: Base64 of invalid UTF-8")
        << QByteArray("130|" + base64("{\"codigo\":\"\xff\xfe\"}") + "|#CQ#") << QByteArray("94|130|902");
    QTest::newRow("job: NUL inside the JSON")
        << QByteArray("130|" + base64(QByteArray("{\"codigo\":\"0\0\"}", 15)) + "|#CQ#") << QByteArray("94|130|900");
    QTest::newRow("job: empty object") << QByteArray("130|" + base64("{}") + "|#CQ#") << QByteArray("94|130|901");
    QTest::newRow("job: array") << QByteArray("130|" + base64("[1,2]") + "|#CQ#") << QByteArray("94|130|901");
    QTest::newRow("job: a number") << QByteArray("130|" + base64("42") + "|#CQ#") << QByteArray("94|130|900");
    QTest::newRow("job: arrays nested 5000 deep")
        << QByteArray("130|" + base64(QByteArray(5000, '[') + QByteArray(5000, ']')) + "|#CQ#") << QByteArray("94|130|900");
    QTest::newRow("job: objects nested 3000 deep")
        << QByteArray("130|" + base64(QByteArray("{\"a\":").repeated(3000) + "1" + QByteArray(3000, '}')) + "|#CQ#")
        << QByteArray("94|130|900");

    // A job document that holds a member nested 1000 deep is still read (the
    // parser's limit is above that); its ledger is missing, so it gives "906".
    QJsonObject job = basicJob(QStringLiteral("/no/such/ledger.txt"), threeColumns());
    QByteArray nested = QJsonDocument(job).toJson(QJsonDocument::Compact);
    nested.chop(1);
    nested += ",\"extra\":" + QByteArray(1000, '[') + QByteArray(1000, ']') + "}";
    QTest::newRow("job: member nested 1000 deep") << QByteArray("130|" + base64(nested) + "|#CQ#")
                                                  << QByteArray("94|130|906");

    // Wrong types and huge numbers: "ncolumnas" 2000000000 with two columns.
    QJsonObject huge = basicJob(QStringLiteral("/no/such/ledger.txt"), threeColumns());
    huge.insert(QStringLiteral("ncolumnas"), 2000000000);
    QTest::newRow("job: ncolumnas 2000000000") << QByteArray("130|" + base64(QJsonDocument(huge).toJson()) + "|#CQ#")
                                               << QByteArray("94|130|905");
    huge.insert(QStringLiteral("ncolumnas"), 1e300);
    QTest::newRow("job: ncolumnas 1e300") << QByteArray("130|" + base64(QJsonDocument(huge).toJson()) + "|#CQ#")
                                          << QByteArray("94|130|904");
    QJsonObject types = basicJob(QStringLiteral("/no/such/ledger.txt"), threeColumns());
    types.insert(QStringLiteral("columnas"), QStringLiteral("not an array"));
    QTest::newRow("job: columnas not an array") << QByteArray("130|" + base64(QJsonDocument(types).toJson()) + "|#CQ#")
                                                << QByteArray("94|130|905");
    types = basicJob(QStringLiteral("/no/such/ledger.txt"), QJsonArray{1, QStringLiteral("x"), QJsonArray()});
    QTest::newRow("job: columns that are not objects")
        << QByteArray("130|" + base64(QJsonDocument(types).toJson()) + "|#CQ#") << QByteArray("94|130|909");
    types = basicJob(QStringLiteral("/no/such/ledger.txt"), threeColumns());
    types.insert(QStringLiteral("path"), QJsonArray{1});
    QTest::newRow("job: path an array") << QByteArray("130|" + base64(QJsonDocument(types).toJson()) + "|#CQ#")
                                        << QByteArray("94|130|903");
}

void TestBadInput::malformedRequests()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    const Exchange result = send(request);
    QVERIFY(result.connected);
    QVERIFY(result.closed);
    QCOMPARE(result.reply, reply == "<none>" ? QByteArray() : reply);
}

void TestBadInput::jobKeyReachesHalfClosedPeer()
{
    // A host that shuts down its sending side after the request still gets
    // its job key, as it gets every other reply.
    const QJsonObject job = basicJob(m_dir.filePath(QStringLiteral("ledger.txt")), threeColumns());
    const Exchange result = send("130|" + QJsonDocument(job).toJson(QJsonDocument::Compact).toBase64() + "|#CQ#");
    QVERIFY(result.closed);
    QVERIFY2(result.reply.startsWith("00|130|"), result.reply.constData());
    const QByteArray key = result.reply.mid(7);
    QTRY_VERIFY(send("140|" + key + "|#CQ#").reply.contains("\"avance\": 100"));
    QCOMPARE(send("160|" + key + "|#CQ#").reply, QByteArray("00|160"));
}

void TestBadInput::requestsOfTensOfMegabytes()
{
    // A single request line of 40 MB without any separator: unknown command.
    Exchange result = send(QByteArray(40 * 1024 * 1024, 'A') + "|#CQ#");
    QVERIFY(result.closed);
    QCOMPARE(result.reply, QByteArray("96"));

    // A job description of 30 MB (a book description that long) is accepted
    // and the job runs like any other.
    QJsonObject job = basicJob(m_dir.filePath(QStringLiteral("ledger.txt")), threeColumns());
    job.insert(QStringLiteral("descripcion"), QString(30 * 1024 * 1024, QLatin1Char('d')));
    const QByteArray request = "130|" + QJsonDocument(job).toJson(QJsonDocument::Compact).toBase64() + "|#CQ#";
    QVERIFY(request.size() > 40 * 1000 * 1000);
    result = send(request);
    QVERIFY(result.closed);
    QVERIFY2(result.reply.startsWith("00|130|"), QByteArray(result.reply.left(100) + " closed " + QByteArray::number(result.closed)).constData());
    const QByteArray key = result.reply.mid(7);
    QByteArray report;
    QTRY_VERIFY_WITH_TIMEOUT((report = send("150|" + key + "|#CQ#").reply).contains("\"avance\": 100"), 30000);
    QVERIFY(report.contains("\"nerrores\": 0"));
    QCOMPARE(send("160|" + key + "|#CQ#").reply, QByteArray("00|160"));
}

void TestBadInput::requestOverTheCapIsDroppedUnanswered()
{
    const int before = warningsContaining(QStringLiteral("Solicitud descartada"));
    // One byte over the cap, terminator and all: closed without a reply.
    QByteArray request = "180|" + QFile::encodeName(m_dir.filePath(QStringLiteral("ledger.txt"))) + "|";
    request += QByteArray(kMaxRequestBytes + 1 - request.size() - 4, 'x') + "#CQ#";
    QCOMPARE(request.size(), kMaxRequestBytes + 1);
    Exchange result = send(request, 120000);
    QVERIFY(result.connected);
    QVERIFY(result.closed);
    QCOMPARE(result.reply, QByteArray());
    QTRY_COMPARE(warningsContaining(QStringLiteral("Solicitud descartada")), before + 1);

    // A peer that keeps sending without end is cut off at the cap as well.
    ClientOptions options;
    options.pauseMs = 0;
    options.timeoutMs = 120000;
    QList<QByteArray> segments;
    for (int i = 0; i < 80; ++i)
        segments.append(QByteArray(1024 * 1024, 'y'));
    result = zeltest::exchange(port(), segments, options);
    QVERIFY(result.closed);
    QCOMPARE(result.reply, QByteArray());
    QTRY_COMPARE(warningsContaining(QStringLiteral("Solicitud descartada")), before + 2);

    // Exactly at the cap the request is still served.
    request.chop(5);
    request += "#CQ#";
    QCOMPARE(request.size(), kMaxRequestBytes);
    result = send(request, 120000);
    QVERIFY(result.closed);
    const QByteArray digest = sha1Hex("A1|1|10.00|\n").toLatin1();
    QCOMPARE(result.reply, "00|180|" + digest);
    QCOMPARE(warningsContaining(QStringLiteral("Solicitud descartada")), before + 2);
}

void TestBadInput::badLedgerBytes_data()
{
    QTest::addColumn<QByteArray>("ledger");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<int>("records");

    QTest::newRow("clean") << QByteArray("A1|1|10.00|\nB2|2|3.50|\n") << QString() << 2;
    QTest::newRow("CR LF line ends") << QByteArray("A1|1|10.00|\r\nB2|2|3.50|\r\n") << QString() << 2;
    QTest::newRow("invalid UTF-8 in a key column")
        << QByteArray("A1|1|10.00|\nA\xff|2|3.50|\n") << QStringLiteral("003@2:1;032@2:0") << 2;
    QTest::newRow("cut UTF-8 sequence at the end")
        << QByteArray("A1|1|10.00|\nB2|2|3.50\xe2\x82|\n") << QStringLiteral("003@2:3") << 2;
    QTest::newRow("NUL ends the record text")
        << QByteArray("A1|1|10.00|\0junk|more|\nB2|2|3.50|\n", 34) << QString() << 2;
    QTest::newRow("NUL inside a value")
        << QByteArray("A1|1|10.00|\nB2\0|2|3.50|\n", 24) << QStringLiteral("040@2:0") << 2;
    QTest::newRow("NUL bytes only") << QByteArray(64, '\0') << QStringLiteral("001@1:0") << 1;
    QTest::newRow("CR alone joins two records")
        << QByteArray("A1|1|10.00|\rB2|2|3.50|\n") << QStringLiteral("001@1:0") << 1;
    QTest::newRow("CR alone as a line")
        << QByteArray("A1|1|10.00|\n\r\nB2|2|3.50|\n") << QStringLiteral("040@2:0") << 3;
    // Records without a separator never fix the expected field count.
    QTest::newRow("blank lines") << QByteArray("\n\n\n") << QStringLiteral("001@1:0;001@2:0;001@3:0") << 3;
    QTest::newRow("no final line end") << QByteArray("A1|1|10.00|\nB2|2|3.50|") << QString() << 2;
}

void TestBadInput::badLedgerBytes()
{
    QFETCH(QByteArray, ledger);
    QFETCH(QString, errors);
    QFETCH(int, records);
    static int n = 0;
    const QString path = m_dir.filePath(QStringLiteral("bad-%1.txt").arg(++n));
    QVERIFY(writeFile(path, ledger));
    const EngineRun run = runJob(basicJob(path, threeColumns()));
    QVERIFY(run.prepared);
    QVERIFY(run.found);
    QCOMPARE(run.status.avance, 100);
    QCOMPARE(run.status.nregistros, qint64(records));
    QCOMPARE(errorsText(run.status), errors);
    // A clean ledger's hash is that of its bytes, whatever they hold.
    if (errors.isEmpty()) {
        QCOMPARE(summaryText(run.status),
                 QStringLiteral("cod_hash=") + sha1Hex(ledger));
    }
}

void TestBadInput::ledgerLineOfTensOfMegabytes()
{
    // One record of 40 MB between two good ones: it is one record with the
    // wrong field count, and the records around it are checked as usual.
    QByteArray ledger = "A1|1|10.00|\n";
    ledger += QByteArray(40 * 1024 * 1024, 'x') + "|\n";
    ledger += "B2|2|3.50|\n";
    const QString path = m_dir.filePath(QStringLiteral("long-line.txt"));
    QVERIFY(writeFile(path, ledger));
    ledger.clear();
    const EngineRun run = runJob(basicJob(path, threeColumns()));
    QVERIFY(run.prepared);
    QCOMPARE(run.status.avance, 100);
    QCOMPARE(run.status.nregistros, qint64(3));
    QCOMPARE(errorsText(run.status), QStringLiteral("040@2:0"));

    // The same line as the only record of a job with a 40 MB value: the
    // length rule rejects it.
    QByteArray single = QByteArray(40 * 1024 * 1024, 'Z') + "|1|1.00|\n";
    QVERIFY(writeFile(path, single));
    single.clear();
    const EngineRun alone = runJob(basicJob(path, threeColumns()));
    QCOMPARE(errorsText(alone.status), QStringLiteral("004@1:1;032@1:0"));
}

void TestBadInput::patternsReferringToMissingGroups_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("errors");
    // A back reference to a group the pattern lacks made the pattern engine
    // read outside its captures (and crash on some values): such a pattern
    // matches nothing. References to groups that exist still work.
    QTest::newRow("\\1 without groups") << QStringLiteral("\\1") << QStringLiteral("003@1:2;003@2:2");
    QTest::newRow("overflowing number") << QStringLiteral("\\2147483648") << QStringLiteral("003@1:2;003@2:2");
    QTest::newRow("\\2 with one group") << QStringLiteral("([0-9])\\2") << QStringLiteral("003@1:2;003@2:2");
    QTest::newRow("\\1 with one group") << QStringLiteral("([0-9])\\1") << QStringLiteral("003@2:2");
    QTest::newRow("escapes in a class") << QStringLiteral("[\\.\\-0-9]+") << QStringLiteral("003@2:2");
}

void TestBadInput::patternsReferringToMissingGroups()
{
    QFETCH(QString, pattern);
    QFETCH(QString, errors);
    const QString path = m_dir.filePath(QStringLiteral("backref.txt"));
    QVERIFY(writeFile(path, "A1|11|1.00|\nA2|\xef\xbf\xbd\xef\xbf\xbd|1.00|\n"));
    QJsonArray columns = threeColumns();
    columns.replace(1, jobColumn(QStringLiteral("0"), pattern));
    const EngineRun run = runJob(basicJob(path, columns));
    QVERIFY(run.found);
    QCOMPARE(errorsText(run.status), errors);
}

QTEST_GUILESS_MAIN(TestBadInput)
#include "tst_badinput.moc"
