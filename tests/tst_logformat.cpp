// Log lines name the function they come from by its full signature, as the
// compiler gives it, whichever part of the service writes them.
#include "support/engineharness.h"

#include "service/jobtable.h"
#include "service/logformat.h"
#include "validator/zelberkeley.h"
#include "validator/zelvalidator.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Lines formatted while captureLine is installed; a global because a Qt message handler is a plain
// function and carries no state of its own.
QStringList g_lines;

void captureLine(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_lines.append(formatLogLine(type, context, message));
}

// The lines `action` logs, in the service's format.
QStringList linesOf(const std::function<void()> &action)
{
    g_lines.clear();
    // The previous handler is put back after the action, so only the action's messages are
    // captured and later output goes where it went before.
    const QtMessageHandler previous = qInstallMessageHandler(captureLine);
    action();
    qInstallMessageHandler(previous);
    return g_lines;
}

} // namespace

class TestLogFormat : public QObject {
    Q_OBJECT

private slots:
    void lineCarriesTheFullSignature_data();
    void lineCarriesTheFullSignature();
    void lineLayout();

private:
    // One temporary directory serves every row, holding the key store file and the ledger.
    QTemporaryDir m_dir;
};

void TestLogFormat::lineCarriesTheFullSignature_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("expected");
    // The expected tail is a space, the full signature, a colon and the message; the time and
    // place before it vary from run to run.
    QTest::newRow("duplicate key") << "duplicate" << " bool ZelBerkeley::insert(): Llave ya existe";
    QTest::newRow("cancelled job") << "cancel" << " void ZelValidator::run(QMutex*): Se cancelo el proceso";
}

void TestLogFormat::lineCarriesTheFullSignature()
{
    QFETCH(QString, what);
    QFETCH(QString, expected);
    QVERIFY(m_dir.isValid());
    QStringList lines;
    if (what == QLatin1String("duplicate")) {
        ZelBerkeley store;
        QVERIFY(store.open(m_dir.filePath(QStringLiteral("keys.idx"))));
        // The same key goes in twice and exactly one line is expected, so only the second insert
        // logs.
        lines = linesOf([&store] {
            for (int i = 0; i < 2; ++i) {
                store.appendKeyPart(QStringLiteral("A1"));
                store.insert();
            }
        });
        store.close();
    } else {
        const QString ledger = m_dir.filePath(QStringLiteral("ledger.txt"));
        QVERIFY(writeFile(ledger, "a|\nb|\n"));
        JobTable &table = JobTable::instance();
        const QString key = table.newJob();
        ZelValidator validator(key, encodeJob(basicJob(ledger, QJsonArray{jobColumn(QStringLiteral("0"))})), &table);
        QVERIFY(validator.prepare());
        // Cancelling before run makes run stop with a single log line and drop the job, so the
        // lookup afterwards fails.
        QVERIFY(table.setCancel(key));
        lines = linesOf([&] { validator.run(table.lock()); });
        QVERIFY(!table.lookup(key, nullptr));
    }
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().endsWith(expected), qPrintable(lines.first()));
}

void TestLogFormat::lineLayout()
{
    const QMessageLogContext context("validator/zelberkeley.cpp", 143, "bool ZelBerkeley::insert()", "default");
    const QString line = formatLogLine(QtWarningMsg, context, QStringLiteral("Llave ya existe"));
    // Date, time with milliseconds, message type word, file:line, full signature, then the
    // message.
    const QRegularExpression layout(QStringLiteral(
        "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} warning validator/zelberkeley.cpp:143 "
        "bool ZelBerkeley::insert\\(\\): Llave ya existe$"));
    QVERIFY2(layout.match(line).hasMatch(), qPrintable(line));
    // A default context has no file or function; the formatter writes "unknown" for both and 0 for
    // the line.
    const QMessageLogContext none;
    QVERIFY(formatLogLine(QtDebugMsg, none, QStringLiteral("x")).endsWith(QLatin1String(" debug unknown:0 unknown: x")));
}

QTEST_GUILESS_MAIN(TestLogFormat)
#include "tst_logformat.moc"
