// The real executable on port 1984: headless start and exit, a second
// instance, and the tray mode on a private X server with and without a tray
// host.

#include "support/servicetestutil.h"
#include "support/xsession.h"

#include <QTcpSocket>
#include <QtTest>

#include <csignal>

using zeltest::ServiceProcess;
using zeltest::XSession;
using zeltest::XWindow;
using zeltest::kServicePort;

namespace {

const QStringList kHeadless = {QStringLiteral("--headless")};
const QString kProgram = QStringLiteral("zelaccelerator");
const QString kTitle = QStringLiteral("ZELAccelerator");

bool answersIdentify()
{
    return zeltest::request(kServicePort, "110|#CQ#").startsWith("00|110|{");
}

// The environment for a headless run: no display at all.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return environment;
}

bool isProgramWindow(const XWindow &window)
{
    return window.instanceName == kProgram;
}

// A window of the program that a person could see on the screen (the tray
// icon is embedded in the tray host, so it is never a top-level window).
bool isVisibleTopLevel(const XWindow &window)
{
    return isProgramWindow(window) && window.topLevel && window.viewable;
}

bool isEmbeddedTrayIcon(const XWindow &window)
{
    return isProgramWindow(window) && !window.topLevel && window.viewable;
}

} // namespace

class TestE2eStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void secondInstanceExitsSilently();
    void endsCleanly_data();
    void endsCleanly();
    void exitWhileConnectionIsReading();
    void trayModeStartsHidden();
    void noTrayHostShowsMessageBox();
};

void TestE2eStartup::initTestCase()
{
    ::signal(SIGPIPE, SIG_IGN);
    QVERIFY2(QFileInfo(zeltest::serviceExecutable()).isExecutable(), qPrintable(zeltest::serviceExecutable()));
    QVERIFY2(zeltest::waitForPortFree(kServicePort, 60000), "port 1984 is held by another process");
}

void TestE2eStartup::init()
{
    // The previous test's service may still be closing its listener.
    QVERIFY2(zeltest::waitForPortFree(kServicePort, 15000), "port 1984 is held by another process");
}

void TestE2eStartup::secondInstanceExitsSilently()
{
    ServiceProcess first;
    QVERIFY(first.startListening(kHeadless, withoutDisplay()));
    QVERIFY(answersIdentify());

    ServiceProcess second;
    QVERIFY(second.start(kHeadless, withoutDisplay()));
    QVERIFY(second.waitForExit());
    QCOMPARE(second.exitCode(), 0);
    QVERIFY2(!second.output().contains("true"), second.output().constData()); // never listened

    QVERIFY(first.isRunning());
    QVERIFY(answersIdentify());
    QCOMPARE(zeltest::request(kServicePort, "170|#CQ#"), QByteArray("00|170"));
    QVERIFY(first.waitForExit());
    QCOMPARE(first.exitCode(), 0);
}

void TestE2eStartup::endsCleanly_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("shut-down command") << QStringLiteral("170");
    QTest::newRow("SIGTERM") << QStringLiteral("SIGTERM");
    QTest::newRow("SIGINT") << QStringLiteral("SIGINT");
}

void TestE2eStartup::endsCleanly()
{
    QFETCH(QString, how);
    ServiceProcess service;
    QVERIFY(service.startListening(kHeadless, withoutDisplay()));
    QVERIFY(answersIdentify());
    QTRY_VERIFY(service.output().contains(" true"));                  // the listener state line
    QVERIFY2(!service.output().contains("Dialog::"), service.output().constData()); // no window

    if (how == QStringLiteral("170"))
        QCOMPARE(zeltest::request(kServicePort, "170|#CQ#"), QByteArray("00|170"));
    else
        service.sendSignal(how == QStringLiteral("SIGTERM") ? SIGTERM : SIGINT);

    QVERIFY(service.waitForExit());
    QVERIFY2(!service.crashed(), service.output().constData());
    QVERIFY2(service.exitCode() == 0, service.output().constData());
    QVERIFY(zeltest::waitForPortFree(kServicePort, 5000));
}

void TestE2eStartup::exitWhileConnectionIsReading()
{
    // A host that sent half a request and went quiet does not keep the
    // process alive for the length of its read waits.
    ServiceProcess service;
    QVERIFY(service.startListening(kHeadless, withoutDisplay()));

    QTcpSocket quiet;
    quiet.connectToHost(QHostAddress(QHostAddress::LocalHost), kServicePort);
    QVERIFY(quiet.waitForConnected(10000));
    quiet.write("180|/etc/hostname");
    QVERIFY(quiet.waitForBytesWritten(10000));
    // A later connection answered means the quiet one was accepted before it.
    QVERIFY(answersIdentify());

    service.sendSignal(SIGTERM);
    QVERIFY(service.waitForExit(60000));
    QVERIFY2(service.exitCode() == 0, service.output().constData());
    if (quiet.state() != QAbstractSocket::UnconnectedState)
        quiet.waitForDisconnected(10000);
    QCOMPARE(quiet.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(quiet.readAll(), QByteArray());
}

void TestE2eStartup::trayModeStartsHidden()
{
    QString missing;
    if (!XSession::toolsAvailable(&missing))
        QSKIP(qPrintable(missing + QStringLiteral(" is not installed")));
    XSession x;
    QVERIFY(x.start());
    QVERIFY(x.startTrayHost());

    ServiceProcess service;
    QVERIFY(service.startListening({}, x.environment()));
    const XWindow icon = x.waitForWindow(isEmbeddedTrayIcon);
    QVERIFY2(icon.id != 0, service.output().constData());
    QVERIFY(icon.geometry.width() > 0 && icon.geometry.height() > 0);
    QCOMPARE(x.waitForWindow(isVisibleTopLevel, 0).id, 0ul); // the window stays hidden
    QVERIFY(answersIdentify());

    // A second instance ends silently before showing a tray icon of its own.
    ServiceProcess second;
    QVERIFY(second.start({}, x.environment()));
    QVERIFY(second.waitForExit());
    QCOMPARE(second.exitCode(), 0);
    int icons = 0;
    for (const XWindow &window : x.windows())
        icons += isEmbeddedTrayIcon(window) ? 1 : 0;
    QCOMPARE(icons, 1);
    QVERIFY(answersIdentify());

    // Clicking the icon does nothing.
    const QString x0 = QString::number(icon.rootPosition.x() + icon.geometry.width() / 2);
    const QString y0 = QString::number(icon.rootPosition.y() + icon.geometry.height() / 2);
    QVERIFY(x.runTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), x0, y0,
                                                  QStringLiteral("click"), QStringLiteral("1")}));
    QVERIFY(x.runTool(QStringLiteral("xdotool"),
                      {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")}));
    zeltest::spinEventLoop(300);
    QCOMPARE(x.waitForWindow(isVisibleTopLevel, 0).id, 0ul);

    // The context menu opens; its hide and restore entries do nothing.
    QVERIFY(x.runTool(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("3")}));
    const XWindow menu = x.waitForWindow(isVisibleTopLevel);
    QVERIFY(menu.id != 0);
    QVERIFY(menu.name != kTitle);
    for (const QString &key : {QStringLiteral("o"), QStringLiteral("m")}) {
        QVERIFY(x.runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), key}));
        zeltest::spinEventLoop(200);
        QVERIFY(service.isRunning());
        QCOMPARE(x.waitForWindow([](const XWindow &w) { return isVisibleTopLevel(w) && w.name == kTitle; }, 0).id,
                 0ul);
    }
    QVERIFY(answersIdentify());

    // "&Salir" ends the program.
    QVERIFY(x.runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("s")}));
    QVERIFY(service.waitForExit());
    QVERIFY2(service.exitCode() == 0, service.output().constData());
}

void TestE2eStartup::noTrayHostShowsMessageBox()
{
    QString missing;
    if (!XSession::toolsAvailable(&missing))
        QSKIP(qPrintable(missing + QStringLiteral(" is not installed")));
    XSession x;
    QVERIFY(x.start());
    QVERIFY(!x.traySelectionOwned());

    ServiceProcess service;
    QVERIFY(service.start({}, x.environment()));
    const XWindow box = x.waitForWindow([](const XWindow &w) { return isVisibleTopLevel(w) && w.name == kTitle; },
                                        20000);
    QVERIFY2(box.id != 0, service.output().constData());
    QVERIFY(service.isRunning());
    QVERIFY(!zeltest::portAcceptsConnections(kServicePort)); // the listener is never started

    const QString id = QString::number(box.id);
    QVERIFY(x.runTool(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), id}));
    QVERIFY(x.runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}));
    QVERIFY(service.waitForExit());
    QVERIFY2(service.exitCode() == 0, service.output().constData());
}

QTEST_GUILESS_MAIN(TestE2eStartup)
#include "tst_e2e_startup.moc"
