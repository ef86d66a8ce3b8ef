// The listener, the connection threads and the command dispatch, in process on
// a free loopback port, over real sockets.

#include "service/dispatch.h"
#include "service/identity.h"
#include "service/libroserver.h"
#include "service/librothread.h"
#include "service/threadregistry.h"
#include "support/servicetestutil.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using zeltest::ClientOptions;
using zeltest::Exchange;

namespace {

// One captured Qt message. The file and function are copied into QStrings here, so a test can
// check where a log call came from after the handler has returned.
struct LoggedMessage {
    QtMsgType type;
    QString text;
    QString file;
    int line;
    QString function;
};

// Connection threads can log while the test thread reads or clears the log, so every access to
// g_log goes through this mutex. g_previousHandler keeps the handler that initTestCase replaced,
// so messages still reach it.
QMutex g_logMutex;
QList<LoggedMessage> g_log;
QtMessageHandler g_previousHandler = nullptr;

// The append runs in its own block so the lock is released before the message is forwarded to the
// previous handler, which therefore never runs with the mutex held.
void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    {
        QMutexLocker lock(&g_logMutex);
        g_log.append({type, text, QString::fromUtf8(context.file), context.line,
                      QString::fromUtf8(context.function)});
    }
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

// Returns every captured message whose text matches exactly, in capture order. Because it returns
// all of them, a test can check that a line was logged exactly once, not just at least once.
QList<LoggedMessage> loggedLines(const QString &text)
{
    QMutexLocker lock(&g_logMutex);
    QList<LoggedMessage> found;
    for (const LoggedMessage &message : qAsConst(g_log)) {
        if (message.text == text)
            found.append(message);
    }
    return found;
}

// Called from init, so each test function sees only the messages its own run produced.
void clearLog()
{
    QMutexLocker lock(&g_logMutex);
    g_log.clear();
}

// The log text the tests look for when a connection's read ends without the request terminator.
// framing expects it to be absent; the half-close and silent-wait tests expect exactly one.
const QString kSilentReadLine = QStringLiteral("Ocurrio una excepcion a la regla de lectura de socket");
// SHA-1 of "abc" and of empty input (FIPS 180 examples).
const char kAbcDigest[] = "a9993e364706816aba3e25717850c26c9cd0d89d";
const char kEmptyDigest[] = "da39a3ee5e6b4b0d3255bfef95601890afd80709";
// SHA-1 of one million "a" (FIPS 180 example): many 8192-byte chunks.
const char kMillionADigest[] = "34aa973cd4c4daa4f61eeb2bdbad27316534016f";

// Succeeds only when the file opens and every byte is written. An empty content writes zero bytes,
// which equals its size, so empty.txt still counts as written.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Builds one InterfaceInfo for the identityChoice rows. The addresses keep the order given, which
// matters because those rows expect the chosen interface's first address.
InterfaceInfo iface(bool up, bool loopback, const char *mac, const QStringList &addresses)
{
    InterfaceInfo info;
    info.up = up;
    info.loopback = loopback;
    info.hardwareAddress = QString::fromLatin1(mac);
    info.addresses = addresses;
    return info;
}

} // namespace

// QTest data columns and QFETCH need a declared metatype, so the interface list can be a column in
// identityChoice_data.
Q_DECLARE_METATYPE(QList<InterfaceInfo>)

class TestProtocol : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void framing_data();
    void framing();
    void halfCloseWithoutTerminator();
    void silentWaitsWithoutTerminator();
    void emptyRequestClosedWithoutReply_data();
    void emptyRequestClosedWithoutReply();
    void dispatchReplies_data();
    void dispatchReplies();
    void commandTable();
    void composeReply_data();
    void composeReply();
    void identifyReply();
    void identityChoice_data();
    void identityChoice();
    void replyIsLatin1();
    void parallelConnections();
    void shutDownDropsPendingReads();
    void unadoptableDescriptor();

private:
    // Starts a listener with the given read wait on a free loopback port.
    quint16 startServer(int readWaitMs);
    // Files live in m_dir, which lasts as long as the test object, so everything written in
    // initTestCase stays available to every test function.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    // Reset in cleanup and in shutDownDropsPendingReads; destroying it is the step that must stop
    // every connection thread.
    std::unique_ptr<LibroServer> m_server;
};

// Runs once before all tests. SIGPIPE is ignored so that writing to a peer that has already closed
// does not end the process. The socket error metatypes are registered so that signals and spies
// can carry them. The fixture files are created here once and shared by every test.
void TestProtocol::initTestCase()
{
    ::signal(SIGPIPE, SIG_IGN);
    qRegisterMetaType<QAbstractSocket::SocketError>();
    qRegisterMetaType<QTcpSocket::SocketError>("QTcpSocket::SocketError");
    g_previousHandler = qInstallMessageHandler(captureMessage);
    QVERIFY(m_dir.isValid());
    QVERIFY(writeFile(path(QStringLiteral("abc.txt")), "abc"));
    QVERIFY(writeFile(path(QStringLiteral("empty.txt")), QByteArray()));
    QVERIFY(writeFile(path(QStringLiteral("million.txt")), QByteArray(1000000, 'a')));
    // Two names that differ only by what follows the terminator.
    QVERIFY(writeFile(path(QStringLiteral("a")), "not this one"));
    QVERIFY(writeFile(path(QStringLiteral("a#CQ#b")), "abc"));
    // A name with non-ASCII letters and a space; the framing row sends it as UTF-8 bytes and
    // expects the digest of abc.
    QVERIFY(writeFile(path(QStringLiteral("líbro ñ.txt")), "abc"));
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("subdir")));
    // A named pipe with no writer. The FIFO row expects a 94 reply to arrive at all, so the digest
    // command must not wait on this file.
    QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo"))).constData(), 0600), 0);
}

void TestProtocol::init()
{
    clearLog();
}

// Resetting the listener first and then checking for zero running threads shows that no connection
// thread outlives the listener's destruction.
void TestProtocol::cleanup()
{
    m_server.reset();
    QCOMPARE(runningConnectionThreads(), 0);
}

// Port 0 lets the system pick a free loopback port. A real listening port is never 0, so returning
// 0 on failure lets each caller check with port != 0.
quint16 TestProtocol::startServer(int readWaitMs)
{
    m_server = std::make_unique<LibroServer>(nullptr, readWaitMs);
    if (!m_server->listen(QHostAddress(QHostAddress::LocalHost), 0))
        return 0;
    return m_server->serverPort();
}

// Every row expects the same abc.txt digest, so only how the request is split, padded or
// terminated changes. Together with framing's 150 ms pauses between segments, this shows the
// server collects bytes across several reads and still finds the four-byte terminator when it
// arrives in pieces.
void TestProtocol::framing_data()
{
    QTest::addColumn<QList<QByteArray>>("segments");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray abc = QFile::encodeName(path(QStringLiteral("abc.txt")));
    const QByteArray digest = QByteArray("00|180|") + kAbcDigest;
    QTest::newRow("one segment") << QList<QByteArray>{"180|" + abc + "|#CQ#"} << digest;
    QTest::newRow("three segments") << QList<QByteArray>{"18", "0|" + abc, "|#CQ#"} << digest;
    QTest::newRow("terminator split") << QList<QByteArray>{"180|" + abc + "|#C", "Q#"} << digest;
    QTest::newRow("one byte at a time")
        << QList<QByteArray>{"1", "8", "0", "|" + abc, "|", "#", "C", "Q", "#"} << digest;
    // The name contains the terminator, and nothing is sent after it. The read ends, yet the field
    // keeps "#CQ#b": if the value were cut at the terminator it would name file "a", whose
    // different content gives a different digest.
    QTest::newRow("bytes after terminator stay in the value")
        << QList<QByteArray>{"180|" + QFile::encodeName(path(QStringLiteral("a#CQ#b")))} << digest;
    QTest::newRow("bytes after terminator in a trailing field")
        << QList<QByteArray>{"180|" + abc + "|#CQ#|more|fields"} << digest;
    // The NUL and what follows it are dropped from the request text, so the field is the bare
    // path. The terminator after the NUL still arrives in the bytes.
    QTest::newRow("request text ends at NUL")
        << QList<QByteArray>{"180|" + abc + QByteArray("\0junk|#CQ#", 10)} << digest;
    QTest::newRow("UTF-8 path")
        << QList<QByteArray>{"180|" + path(QStringLiteral("líbro ñ.txt")).toUtf8() + "|#CQ#"} << digest;
}

// The 10-second read wait is far longer than the pauses between segments, so each reply has to
// come from seeing the terminator, not from a read running out of time. That is also why no
// silent-read line may be logged.
void TestProtocol::framing()
{
    QFETCH(QList<QByteArray>, segments);
    QFETCH(QByteArray, expected);
    const quint16 port = startServer(10000);
    QVERIFY(port != 0);
    ClientOptions options;
    options.pauseMs = 150;
    const Exchange result = zeltest::exchange(port, segments, options);
    QVERIFY(result.connected);
    QVERIFY(result.closed);
    QCOMPARE(result.reply, expected);
    QVERIFY(loggedLines(kSilentReadLine).isEmpty());
}

void TestProtocol::halfCloseWithoutTerminator()
{
    // The waits are long: only the peer's shutdown can end the read.
    const quint16 port = startServer(kReadWaitMs);
    QVERIFY(port != 0);
    ClientOptions options;
    options.halfClose = true;
    const QByteArray request = "180|" + QFile::encodeName(path(QStringLiteral("abc.txt")));
    const Exchange result = zeltest::exchange(port, {request}, options);
    QVERIFY(result.closed);
    QCOMPARE(result.reply, QByteArray("00|180|") + kAbcDigest);

    // The silent read is logged once, with file, line and function.
    const QList<LoggedMessage> lines = loggedLines(kSilentReadLine);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtDebugMsg);
    QVERIFY2(lines.first().file.endsWith(QStringLiteral("librothread.cpp")), qPrintable(lines.first().file));
    QVERIFY(lines.first().line > 0);
    // The function text ties the one logged line to the read loop in LibroThread::run.
    QCOMPARE(lines.first().function, QStringLiteral("virtual void LibroThread::run()"));
}

void TestProtocol::silentWaitsWithoutTerminator()
{
    // The client keeps its side open: two silent waits end the read.
    const quint16 port = startServer(300);
    QVERIFY(port != 0);
    const QByteArray request = "180|" + QFile::encodeName(path(QStringLiteral("abc.txt")));
    const Exchange result = zeltest::exchange(port, {request});
    QVERIFY(result.closed);
    QCOMPARE(result.reply, QByteArray("00|180|") + kAbcDigest);
    // Two waits pass, yet the line appears only once: it is logged per read, not per wait.
    QCOMPARE(loggedLines(kSilentReadLine).size(), 1);
}

// Each row's request text is empty once blanks are stripped or once it is cut at a leading NUL. In
// the last row that NUL hides a 110 command that would otherwise get a reply.
void TestProtocol::emptyRequestClosedWithoutReply_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("halfClose");
    QTest::newRow("nothing, silence") << QByteArray() << false;
    QTest::newRow("nothing, peer shuts down") << QByteArray() << true;
    QTest::newRow("only blanks, silence") << QByteArray(" \t\r\n ") << false;
    QTest::newRow("only blanks, peer shuts down") << QByteArray(" \t\r\n ") << true;
    QTest::newRow("NUL first") << QByteArray("\0" "110|#CQ#", 9) << false;
}

// The expected reply is no bytes followed by a close. This matches dispatchRequest returning
// "NO-RETURN" for empty or blank text, as checked in commandTable.
void TestProtocol::emptyRequestClosedWithoutReply()
{
    QFETCH(QByteArray, request);
    QFETCH(bool, halfClose);
    const quint16 port = startServer(300);
    QVERIFY(port != 0);
    ClientOptions options;
    options.halfClose = halfClose;
    // An empty request sends no segment at all, instead of a zero-length write.
    const Exchange result = zeltest::exchange(port, request.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{request},
                                              options);
    QVERIFY(result.connected);
    QVERIFY(result.closed);
    QCOMPARE(result.reply, QByteArray());
}

// These rows show that a command code must be the exact three characters before the first bar. A
// blank on either side, a letter O in place of zero, or a terminator straight after the code each
// give 96. Only blanks around the whole request are dropped, so "  12 \n" is still a two-character
// request.
void TestProtocol::dispatchReplies_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("expected");

    const auto file = [this](const char *name) { return QFile::encodeName(path(QString::fromUtf8(name))); };

    // Short and unknown requests.
    QTest::newRow("one character") << QByteArray("1") << QByteArray("96");
    QTest::newRow("two characters") << QByteArray("12") << QByteArray("96");
    QTest::newRow("two characters in blanks") << QByteArray("  12 \n") << QByteArray("96");
    QTest::newRow("unknown code") << QByteArray("999|#CQ#") << QByteArray("96");
    QTest::newRow("unknown text") << QByteArray("abc|x|#CQ#") << QByteArray("96");
    QTest::newRow("code with leading blank") << QByteArray(" 110|#CQ#") << QByteArray("96");
    QTest::newRow("code with trailing blank") << QByteArray("180 |x|#CQ#") << QByteArray("96");
    QTest::newRow("letter O for zero") << QByteArray("18O|x|#CQ#") << QByteArray("96");
    QTest::newRow("110 followed by terminator") << QByteArray("110#CQ#") << QByteArray("96");
    QTest::newRow("170 followed by terminator") << QByteArray("170#CQ#") << QByteArray("96");
    QTest::newRow("180 followed by terminator") << QByteArray("180#CQ#") << QByteArray("96");
    QTest::newRow("terminator alone") << QByteArray("#CQ#") << QByteArray("96");

    // The file digest.
    QTest::newRow("digest") << "180|" + file("abc.txt") + "|#CQ#" << QByteArray("00|180|") + kAbcDigest;
    QTest::newRow("digest of empty file")
        << "180|" + file("empty.txt") + "|#CQ#" << QByteArray("00|180|") + kEmptyDigest;
    QTest::newRow("digest over many chunks")
        << "180|" + file("million.txt") + "|#CQ#" << QByteArray("00|180|") + kMillionADigest;
    QTest::newRow("digest, extra fields ignored")
        << "180|" + file("abc.txt") + "|x|y|#CQ#" << QByteArray("00|180|") + kAbcDigest;
    // Without a bar there is no second field, so hasValue fails and the reply is 95|180. Every row
    // below has a value field, so a file that cannot be hashed gives 94|180 instead.
    QTest::newRow("missing value") << QByteArray("180") << QByteArray("95|180");
    QTest::newRow("missing file") << "180|" + file("nothing-here") + "|#CQ#" << QByteArray("94|180");
    // The blanks around the path are kept, so the named file does not exist.
    QTest::newRow("path is not trimmed") << "180| " + file("abc.txt") + " |#CQ#" << QByteArray("94|180");
    QTest::newRow("empty path") << QByteArray("180||#CQ#") << QByteArray("94|180");
    QTest::newRow("terminator as the path") << QByteArray("180|#CQ#") << QByteArray("94|180");
    QTest::newRow("directory") << "180|" + file("subdir") + "|#CQ#" << QByteArray("94|180");
    QTest::newRow("FIFO does not block") << "180|" + file("fifo") + "|#CQ#" << QByteArray("94|180");
    // This device never reaches end of file; the row expects 94|180, so the digest stops instead
    // of reading forever.
    QTest::newRow("endless device") << QByteArray("180|/dev/zero|#CQ#") << QByteArray("94|180");
}

void TestProtocol::dispatchReplies()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, expected);
    const quint16 port = startServer(kReadWaitMs);
    QVERIFY(port != 0);
    ClientOptions options;
    options.halfClose = true; // ends requests that carry no terminator
    const Exchange result = zeltest::exchange(port, {request}, options);
    QVERIFY(result.closed);
    QCOMPARE(result.reply, expected);
}

// This test also checks that the codes come out sorted and with no duplicate, so each code reaches
// exactly one handler.
void TestProtocol::commandTable()
{
    // The commands that need no job, in code order; the job commands join
    // them between 110 and 170.
    QStringList codes;
    for (int i = 0; i < commandCount(); ++i) {
        codes.append(QString::fromLatin1(commandAt(i).code));
        QVERIFY(commandAt(i).handler != nullptr);
    }
    for (const char *code : {"110", "170", "180"})
        QVERIFY2(codes.contains(QLatin1String(code)), code);
    QStringList sorted = codes;
    sorted.sort();
    QCOMPARE(codes, sorted);
    QCOMPARE(QSet<QString>(codes.begin(), codes.end()).size(), codes.size());

    // The dispatch itself, without a socket.
    QCOMPARE(dispatchRequest(QString(), nullptr), QStringLiteral("NO-RETURN"));
    QCOMPARE(dispatchRequest(QStringLiteral("   "), nullptr), QStringLiteral("NO-RETURN"));
    QCOMPARE(dispatchRequest(QStringLiteral("180"), nullptr), QStringLiteral("95|180"));
    // hasValue counts fields, not content: {"180", ""} has a value. That is why "180||#CQ#" gets
    // 94 and not 95.
    QVERIFY(!hasValue({QStringLiteral("180")}));
    QVERIFY(hasValue({QStringLiteral("180"), QString()}));
}

// The rows show the rule composeReply follows. A bar and the trimmed part are added when the part
// is non-empty before trimming, so "   " still adds "00|". The value is added only when a command
// is present. For example ("00","130","7") gives "00|130|7", and a trailing line break at the end
// of a report is trimmed away.
void TestProtocol::composeReply_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("expected");
    QTest::newRow("code only") << "00" << QString() << QString() << "00";
    QTest::newRow("code and command") << "98" << "140" << QString() << "98|140";
    QTest::newRow("value") << "00" << "130" << "7" << "00|130|7";
    QTest::newRow("all trimmed") << " 00 " << "\t130 " << "  7\n" << "00|130|7";
    QTest::newRow("value without command is dropped") << "94" << QString() << "x" << "94";
    QTest::newRow("blank command still adds a bar") << "00" << "   " << QString() << "00|";
    QTest::newRow("blank value still adds a bar") << "00" << "140" << " \n" << "00|140|";
    QTest::newRow("report loses its final line break") << "00" << "140" << "{\n    \"avance\": 5\n}\n"
                                                       << "00|140|{\n    \"avance\": 5\n}";
}

void TestProtocol::composeReply()
{
    QFETCH(QString, code);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, expected);
    QCOMPARE(::composeReply(code, a, b), expected);
}

// Both requests must give the same shape of reply, so fields after 110 are ignored. mid(7) drops
// the 7 bytes of "00|110|". The JSON is then 5 lines: the two braces and three members, with no
// empty last line because the final break is trimmed. The MAC and IP depend on the host, so the
// test accepts either the not-found pair or a real non-loopback address.
void TestProtocol::identifyReply()
{
    const quint16 port = startServer(kReadWaitMs);
    QVERIFY(port != 0);
    for (const QByteArray &request : {QByteArray("110|#CQ#"), QByteArray("110|ignored|#CQ#")}) {
        const QByteArray reply = zeltest::request(port, request);
        QVERIFY2(reply.startsWith("00|110|{\n"), reply.constData());
        QVERIFY2(reply.endsWith("\n}"), reply.constData()); // the final line break is trimmed

        const QByteArray json = reply.mid(7);
        const QList<QByteArray> lines = json.split('\n');
        QCOMPARE(lines.size(), 5);
        QVERIFY(lines.at(1).startsWith("    \"ipAddress\": \""));
        QVERIFY(lines.at(2).startsWith("    \"macAddress\": \""));
        QCOMPARE(lines.at(3), QByteArray("    \"version\": \"Win-4.0.0\""));

        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(json, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(object.size(), 3);
        const QString mac = object.value(QStringLiteral("macAddress")).toString();
        const QString ip = object.value(QStringLiteral("ipAddress")).toString();
        if (mac == QStringLiteral("MAC-NOTFOUND")) {
            QCOMPARE(ip, QStringLiteral("0.0.0.0"));
        } else {
            QVERIFY2(QRegularExpression(QStringLiteral("^([0-9A-F]{2}:){5}[0-9A-F]{2}$")).match(mac).hasMatch(),
                     qPrintable(mac));
            QVERIFY2(!QHostAddress(ip).isNull(), qPrintable(ip));
            QVERIFY(!QHostAddress(ip).isLoopback());
        }
    }
}

// The expected choice across these rows is the first interface, in list order, that is up, is not
// loopback and has at least one address. Its first address is taken whatever its family. When no
// interface qualifies, the result is MAC-NOTFOUND with 0.0.0.0.
void TestProtocol::identityChoice_data()
{
    QTest::addColumn<QList<InterfaceInfo>>("interfaces");
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("ip");

    const InterfaceInfo loopback = iface(true, true, "00:00:00:00:00:00", {"127.0.0.1", "::1"});
    const InterfaceInfo down = iface(false, false, "02:00:00:00:00:01", {"10.0.0.1"});
    const InterfaceInfo noAddress = iface(true, false, "02:00:00:00:00:02", {});
    const InterfaceInfo eth0 = iface(true, false, "02:00:00:00:00:03", {"192.0.2.7", "fe80::3"});
    const InterfaceInfo eth1 = iface(true, false, "02:00:00:00:00:04", {"198.51.100.9"});
    const InterfaceInfo v6first = iface(true, false, "02:00:00:00:00:05", {"2001:db8::5", "203.0.113.5"});

    QTest::newRow("no interface") << QList<InterfaceInfo>{} << "MAC-NOTFOUND" << "0.0.0.0";
    QTest::newRow("only loopback") << QList<InterfaceInfo>{loopback} << "MAC-NOTFOUND" << "0.0.0.0";
    QTest::newRow("loopback and down") << QList<InterfaceInfo>{loopback, down} << "MAC-NOTFOUND" << "0.0.0.0";
    QTest::newRow("up without address") << QList<InterfaceInfo>{noAddress} << "MAC-NOTFOUND" << "0.0.0.0";
    QTest::newRow("skips to the first that qualifies")
        << QList<InterfaceInfo>{loopback, down, noAddress, eth0, eth1} << "02:00:00:00:00:03" << "192.0.2.7";
    QTest::newRow("platform order, not address order")
        << QList<InterfaceInfo>{eth1, eth0} << "02:00:00:00:00:04" << "198.51.100.9";
    QTest::newRow("first entry may be IPv6") << QList<InterfaceInfo>{v6first} << "02:00:00:00:00:05"
                                             << "2001:db8::5";
}

void TestProtocol::identityChoice()
{
    QFETCH(QList<InterfaceInfo>, interfaces);
    QFETCH(QString, mac);
    QFETCH(QString, ip);
    // The report itself ends with a line break; only the socket reply loses it, when composeReply
    // trims the value.
    const QByteArray expected = "{\n    \"ipAddress\": \"" + ip.toLatin1() + "\",\n    \"macAddress\": \""
                                + mac.toLatin1() + "\",\n    \"version\": \"Win-4.0.0\"\n}\n";
    QCOMPARE(identityReport(interfaces), expected);
}

// Uses a plain QTcpServer, not LibroServer, so only sendReply's encoding and closing are
// exercised.
void TestProtocol::replyIsLatin1()
{
    // A reply with characters inside and outside Latin-1, written to a real
    // connection the way every reply is written.
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress(QHostAddress::LocalHost), 0));
    QTcpSocket client;
    client.connectToHost(QHostAddress(QHostAddress::LocalHost), listener.serverPort());
    QVERIFY(listener.waitForNewConnection(10000));
    std::unique_ptr<QTcpSocket> serverSide(listener.nextPendingConnection());
    QVERIFY(serverSide);
    QTRY_COMPARE(client.state(), QAbstractSocket::ConnectedState);

    LibroThread::sendReply(serverSide.get(), QString::fromUtf8("00|150|año ñandú € ✓"));
    // sendReply leaves the server side unconnected as soon as it returns, so the reply is written
    // and the socket closed in one call.
    QCOMPARE(serverSide->state(), QAbstractSocket::UnconnectedState);
    QTRY_COMPARE(client.state(), QAbstractSocket::UnconnectedState);
    // Letters inside Latin-1 become single bytes, for example ñ becomes 0xF1. The euro sign and
    // the check mark, which have no Latin-1 byte, each arrive as "?".
    QCOMPARE(client.readAll(), QByteArray("00|150|a\xF1" "o \xF1" "and\xFA ? ?"));
}

// Each connection hashes a file with different content, so a reply sent to the wrong connection
// fails its digest comparison. The thread count is polled because a thread can still be finishing
// after its client has seen the close.
void TestProtocol::parallelConnections()
{
    const int count = 200;
    QList<QByteArray> requests;
    QList<QByteArray> expected;
    for (int i = 0; i < count; ++i) {
        const QString name = path(QStringLiteral("parallel-%1.txt").arg(i));
        const QByteArray content = "connection " + QByteArray::number(i);
        QVERIFY(writeFile(name, content));
        requests.append("180|" + QFile::encodeName(name) + "|#CQ#");
        expected.append("00|180|" + QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex());
    }
    const quint16 port = startServer(kReadWaitMs);
    QVERIFY(port != 0);
    const QList<Exchange> results = zeltest::exchangeParallel(port, requests);
    QCOMPARE(results.size(), count);
    for (int i = 0; i < count; ++i) {
        QVERIFY2(results.at(i).closed, qPrintable(QString::number(i)));
        QCOMPARE(results.at(i).reply, expected.at(i));
    }
    QTRY_COMPARE(runningConnectionThreads(), 0);
}

void TestProtocol::shutDownDropsPendingReads()
{
    // A connection in the middle of a long read must not hold the listener's
    // destruction: its request is dropped and the connection closed.
    std::atomic<int> cancelCalls{0};
    // The ten-minute read wait means only the listener's destruction can end this read.
    const quint16 port = startServer(10 * 60 * 1000);
    QVERIFY(port != 0);
    m_server->setCancelJobs([&cancelCalls] { ++cancelCalls; });

    QTcpSocket client;
    client.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    QTRY_COMPARE(client.state(), QAbstractSocket::ConnectedState);
    // The request has no terminator and the client keeps its write side open, so the connection
    // thread is left reading.
    client.write("180|" + QFile::encodeName(path(QStringLiteral("abc.txt"))));
    QTRY_COMPARE(client.bytesToWrite(), qint64(0));
    // Waits until the connection thread is really running before destroying the listener;
    // otherwise the test would not cover a pending read.
    QTRY_COMPARE(runningConnectionThreads(), 1);

    // Destroying the listener calls the cancel-jobs callback once, and returns only after the
    // reading thread has ended. The client then sees a close with no reply bytes.
    m_server.reset();
    QCOMPARE(runningConnectionThreads(), 0);
    QCOMPARE(cancelCalls.load(), 1);
    QTRY_COMPARE(client.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(client.readAll(), QByteArray());
}

void TestProtocol::unadoptableDescriptor()
{
    // A descriptor the socket cannot adopt: the thread reports the error and
    // ends without writing anything.
    LibroThread thread(-1, nullptr);
    QSignalSpy spy(&thread, &LibroThread::error);
    QVERIFY(spy.isValid());
    thread.start();
    QVERIFY(thread.wait(30000));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(runningConnectionThreads(), 0);
}

QTEST_GUILESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
