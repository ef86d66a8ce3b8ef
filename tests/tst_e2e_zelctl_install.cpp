// `cmake --install` of the build: the programs, the desktop and autostart
// entries, the icon, the examples and the systemd user unit land in their
// places, name the installed program, pass the desktop and systemd
// validators, and the installed programs work from there.

#include "support/servicetestutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace zeltest;

namespace {

// The outcome of one child process. `exitCode` stays -1 when the program does not start, does not
// finish in time or crashes, so every check of `exitCode == 0` also fails in those cases.
struct Run {
    int exitCode = -1;
    QString output; // standard output and error
};

// Waits up to 10 s for the program to start and up to 5 min for it to finish. A program that
// overruns is killed and given 5 s to go, and the result keeps -1 and an empty output.
Run runProgram(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run run;
    if (!process.waitForStarted(10000))
        return run;
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    // A crash counts as an abnormal exit whose exit code means nothing, so it is reported as -1
    // like a timeout.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // The output is read once, after the process has ended. Because the channels are merged, it
    // holds standard error as well, which the failure messages print.
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

// An unreadable or missing file gives an empty string. The key lookups on it then return empty,
// and the comparisons fail instead of the test stopping.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The value of `key` in an INI-style file ("Exec=..."), first occurrence.
QString keyValue(const QString &text, const QString &key)
{
    // Requiring `key` followed by '=' keeps "ExecStart=/x" from matching key "Exec", because
    // "ExecS" differs from "Exec=". Lines are split on '\n' only and are not trimmed, and group
    // headers are not looked at, so a key in any group matches.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    // An absent key gives an empty string, which no expected path equals.
    return QString();
}

} // namespace

// Every test but the last reads the single install that `initTestCase` makes under `m_prefix`.
// `systemPrefixWithDestdir` stages its own install in a second temporary directory.
class TestE2eZelctlInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void layout_data();
    void layout();
    void entriesNameTheInstalledProgram();
    void desktopEntriesAreValid();
    void unitFileIsValid();
    void installedProgramsWork();
    void systemPrefixWithDestdir();

private:
    // The temporary install prefix, removed with the test object. It is shared by all the tests
    // after `initTestCase`.
    QTemporaryDir m_prefix;
};

void TestE2eZelctlInstall::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    // Installs the already built tree into the temporary prefix. The CMake program and the build
    // directory come from the macros `ZEL_CMAKE_COMMAND` and `ZEL_BINARY_DIR`. A failure here
    // stops the whole run, since QtTest skips the tests once `initTestCase` fails.
    const Run install = runProgram(QStringLiteral(ZEL_CMAKE_COMMAND),
                                   {QStringLiteral("--install"), QStringLiteral(ZEL_BINARY_DIR),
                                    QStringLiteral("--prefix"), m_prefix.path()});
    QVERIFY2(install.exitCode == 0, qPrintable(install.output));
}

void TestE2eZelctlInstall::layout_data()
{
    // Each row gives a path relative to the prefix and whether it must carry the executable bit.
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");
    QTest::newRow("service") << "bin/zelaccelerator" << true;
    QTest::newRow("client") << "bin/zelctl" << true;
    QTest::newRow("desktop entry") << "share/applications/zelaccelerator.desktop" << false;
    QTest::newRow("autostart entry") << "etc/xdg/autostart/zelaccelerator.desktop" << false;
    QTest::newRow("icon") << "share/icons/hicolor/16x16/apps/zelaccelerator.png" << false;
    QTest::newRow("user unit") << "lib/systemd/user/zelaccelerator.service" << false;
    QTest::newRow("example job") << "share/zelaccelerator/examples/jobs/050100.json" << false;
    QTest::newRow("example ledger") << "share/zelaccelerator/examples/ledgers/050100-small.txt" << false;
}

void TestE2eZelctlInstall::layout()
{
    QFETCH(QString, path);
    QFETCH(bool, executable);
    const QFileInfo info(QDir(m_prefix.path()).filePath(path));
    QVERIFY2(info.isFile(), qPrintable(info.filePath()));
    // A size above zero rules out an empty file left where the real one belongs.
    QVERIFY(info.size() > 0);
    // The check works both ways: the data files must not be executable, and the programs must be.
    QCOMPARE(info.isExecutable(), executable);
}

void TestE2eZelctlInstall::entriesNameTheInstalledProgram()
{
    // This is the absolute path inside the temporary prefix, so the entries must name the install
    // location, not the build directory.
    const QString program = QDir(m_prefix.path()).filePath(QStringLiteral("bin/zelaccelerator"));
    const QString desktop = readText(QDir(m_prefix.path()).filePath(QStringLiteral("share/applications/zelaccelerator.desktop")));
    const QString autostart = readText(QDir(m_prefix.path()).filePath(QStringLiteral("etc/xdg/autostart/zelaccelerator.desktop")));
    const QString unit = readText(QDir(m_prefix.path()).filePath(QStringLiteral("lib/systemd/user/zelaccelerator.service")));
    // The tray program on the desktop, the headless mode under systemd.
    QCOMPARE(keyValue(desktop, QStringLiteral("Exec")), program);
    QCOMPARE(keyValue(autostart, QStringLiteral("Exec")), program);
    // With prefix P, the unit must read "ExecStart=P/bin/zelaccelerator --headless".
    QCOMPARE(keyValue(unit, QStringLiteral("ExecStart")), program + QStringLiteral(" --headless"));
    QCOMPARE(keyValue(unit, QStringLiteral("WantedBy")), QStringLiteral("default.target"));
    // The icon is given by its theme name, which resolves to the hicolor PNG checked in `layout`.
    QCOMPARE(keyValue(desktop, QStringLiteral("Icon")), QStringLiteral("zelaccelerator"));
    // The install must carry exactly 48 example jobs as `.json` files.
    QCOMPARE(QDir(QDir(m_prefix.path()).filePath(QStringLiteral("share/zelaccelerator/examples/jobs")))
                 .entryList({QStringLiteral("*.json")}, QDir::Files)
                 .size(),
             48);
}

void TestE2eZelctlInstall::desktopEntriesAreValid()
{
    // Looks the validator up on PATH. An empty result means it was not found.
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // A missing validator fails this test, while a missing `systemd-analyze` below only skips its
    // test.
    QVERIFY2(!validator.isEmpty(), "desktop-file-validate (package desktop-file-utils) is not installed");
    for (const QString &entry : {QStringLiteral("share/applications/zelaccelerator.desktop"),
                                 QStringLiteral("etc/xdg/autostart/zelaccelerator.desktop")}) {
        const Run run = runProgram(validator, {QDir(m_prefix.path()).filePath(entry)});
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        // Exit code 0 is not enough on its own: any occurrence of "error" in the validator's
        // output also fails.
        QVERIFY2(!run.output.contains(QStringLiteral("error")), qPrintable(run.output));
    }
}

void TestE2eZelctlInstall::unitFileIsValid()
{
    const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    // Skipping leaves this test neither passed nor failed.
    if (analyze.isEmpty())
        QSKIP("systemd-analyze is not available");
    const Run run = runProgram(analyze, {QStringLiteral("verify"),
                                         QDir(m_prefix.path()).filePath(QStringLiteral("lib/systemd/user/zelaccelerator.service"))});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    // Any message that names the unit counts as a finding about it. Output about other units is
    // tolerated.
    QVERIFY2(!run.output.contains(QStringLiteral("zelaccelerator.service")), qPrintable(run.output));
}

void TestE2eZelctlInstall::installedProgramsWork()
{
    const QDir prefix(m_prefix.path());
    const QString ctl = prefix.filePath(QStringLiteral("bin/zelctl"));
    const QString ledger = prefix.filePath(QStringLiteral("share/zelaccelerator/examples/ledgers/050100-small.txt"));
    // The same validation arguments serve the in-process run and the run through the service. Only
    // "--local" tells them apart.
    const QStringList validate = {QStringLiteral("validate"), QStringLiteral("--book"), QStringLiteral("050100"),
                                  QStringLiteral("--period"), QStringLiteral("20240100"), QStringLiteral("--ruc"),
                                  QStringLiteral("20100066603"), ledger};

    // The client carries its example jobs: it runs in process without the source tree.
    const Run local = runProgram(ctl, QStringList(validate) << QStringLiteral("--local"));
    QVERIFY2(local.exitCode == 0, qPrintable(local.output));
    // For the small journal the report must hold exactly "Records: 6", a newline, and "Errors:  0"
    // with two spaces.
    QVERIFY(local.output.contains(QStringLiteral("Records: 6\nErrors:  0\n")));

    // The installed service, headless, serves the installed client.
    QVERIFY2(waitForPortFree(kServicePort, 30000), "port 1984 is held by another process");
    // If a check below fails, the test returns early and this `QProcess` object is destroyed,
    // which kills the service and frees the port.
    QProcess service;
    service.setProcessChannelMode(QProcess::MergedChannels);
    service.start(prefix.filePath(QStringLiteral("bin/zelaccelerator")), {QStringLiteral("--headless")});
    QVERIFY(service.waitForStarted(10000));
    // Polls every 50 ms for up to 30 s and stops early if the service exits before it listens.
    QDeadlineTimer listening(30000);
    while (!portAcceptsConnections(kServicePort) && !listening.hasExpired() && service.state() == QProcess::Running)
        spinEventLoop(50);
    // Checks again after the loop, so a timeout or an early exit both fail, with the service's
    // output as the message.
    QVERIFY2(portAcceptsConnections(kServicePort), service.readAll().constData());
    // Without "--local" the client must reach the service on `kServicePort` and succeed.
    const Run remote = runProgram(ctl, validate);
    QCOMPARE(remote.exitCode, 0);
    // Asks the service to quit through the client. The service must then end by itself within 30
    // s, with a normal exit and code 0.
    QCOMPARE(runProgram(ctl, {QStringLiteral("shutdown")}).exitCode, 0);
    QVERIFY(service.waitForFinished(30000));
    QCOMPARE(service.exitStatus(), QProcess::NormalExit);
    QCOMPARE(service.exitCode(), 0);
}

void TestE2eZelctlInstall::systemPrefixWithDestdir()
{
    // A /usr install staged under DESTDIR, as a package build does it: the
    // autostart entry goes to /etc/xdg/autostart and every entry names
    // /usr/bin/zelaccelerator.
    QTemporaryDir stage;
    QVERIFY(stage.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // CMake puts `DESTDIR` in front of every install path, so a "/usr" prefix lands under
    // `stage/usr` while the entries still name "/usr/...".
    environment.insert(QStringLiteral("DESTDIR"), stage.path());
    const Run install = runProgram(QStringLiteral(ZEL_CMAKE_COMMAND),
                                   {QStringLiteral("--install"), QStringLiteral(ZEL_BINARY_DIR),
                                    QStringLiteral("--prefix"), QStringLiteral("/usr")},
                                   environment);
    QVERIFY2(install.exitCode == 0, qPrintable(install.output));
    const QDir root(stage.path());
    QVERIFY(QFileInfo(root.filePath(QStringLiteral("usr/bin/zelctl"))).isExecutable());
    QVERIFY(QFileInfo(root.filePath(QStringLiteral("usr/bin/zelaccelerator"))).isExecutable());
    // The autostart entry is expected at `stage/etc/xdg/autostart`, outside `usr`, even though the
    // prefix is "/usr".
    const QString autostart = readText(root.filePath(QStringLiteral("etc/xdg/autostart/zelaccelerator.desktop")));
    QCOMPARE(keyValue(autostart, QStringLiteral("Exec")), QStringLiteral("/usr/bin/zelaccelerator"));
    const QString unit = readText(root.filePath(QStringLiteral("usr/lib/systemd/user/zelaccelerator.service")));
    QCOMPARE(keyValue(unit, QStringLiteral("ExecStart")), QStringLiteral("/usr/bin/zelaccelerator --headless"));
    const QString desktop = readText(root.filePath(QStringLiteral("usr/share/applications/zelaccelerator.desktop")));
    QCOMPARE(keyValue(desktop, QStringLiteral("Exec")), QStringLiteral("/usr/bin/zelaccelerator"));
    // Nothing may be installed under `usr/etc`, which would be the place of an autostart entry put
    // under the prefix.
    QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("usr/etc"))));
}

QTEST_GUILESS_MAIN(TestE2eZelctlInstall)
#include "tst_e2e_zelctl_install.moc"
