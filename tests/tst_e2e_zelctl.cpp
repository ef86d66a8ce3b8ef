// zelctl against the real service executable (zelaccelerator --headless on
// port 1984): exit statuses, the error table and summary, --json, the job
// commands, --local against the service, every example book, and Ctrl-C.

#include "support/engineharness.h"
#include "support/servicetestutil.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace zeltest;

namespace {

// Runs the zelctl executable as a child process against one headless service on the test port and
// checks its exit statuses, its standard output and error text, and the JSON reports it prints.
// runCtl starts one run and returns its exit status and both streams, and reportErrors and
// reportControl reduce a report to its error list and its control object so that runs can be
// compared. initTestCase writes a clean and a faulty ledger that most slots read from the shared
// temporary directory. QtTest runs the private slots in declaration order, so noServiceExit3 sees
// no service, each later slot starts the service only if it is not already running, and
// shutdownCommand ends it last.
struct CtlRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs zelctl with `arguments` (and `input` on standard input) to its end.
CtlRun runCtl(const QStringList &arguments, const QByteArray &input = QByteArray())
{
    QProcess process;
    process.start(QStringLiteral(ZEL_CTL_EXECUTABLE), arguments);
    CtlRun run;
    // When zelctl does not start, the run keeps exit status -1 and empty streams, so any expected
    // status fails instead of the test hanging.
    if (!process.waitForStarted(10000))
        return run;
    if (!input.isEmpty())
        process.write(input);
    // Closing the write channel gives zelctl end of file on standard input even when nothing was
    // written, so a run that reads its job from "-" ends instead of waiting.
    process.closeWriteChannel();
    // A run longer than two minutes is killed and returned with status -1.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    // A crash or a kill counts as -1, which never equals an expected status such as 0, 1, 2, 3, 64
    // or 130.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Both streams are read only after the process ends, so each is taken whole.
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The key zelctl announced on standard error ("zelctl: job 7 started").
QString announcedKey(const QString &err)
{
    // The pattern is compiled once and accepts both "started" and "running"; with no match,
    // captured(1) is an empty string, which callers reject with isEmpty.
    static const QRegularExpression started(QStringLiteral("zelctl: job ([0-9]+) (started|running)"));
    return started.match(err).captured(1);
}

// "cod@fil:col" (plus ":des" for 666) of every entry of a result report.
QStringList reportErrors(const QString &json)
{
    // Entries keep the order of the report's "errores" array, so comparing against faultyErrors
    // checks order as well as content. Input that is not JSON gives an empty object and so an
    // empty list.
    QStringList errors;
    const QJsonObject report = QJsonDocument::fromJson(json.toUtf8()).object();
    for (const QJsonValue &value : report.value(QLatin1String("errores")).toArray()) {
        const QJsonObject error = value.toObject();
        // Example: {"cod": "006", "fil": 2, "col": 7} becomes "006@2:7"; a missing "fil" or "col"
        // reads as 0.
        QString text = error.value(QLatin1String("cod")).toString() + QLatin1Char('@')
            + QString::number(error.value(QLatin1String("fil")).toInt()) + QLatin1Char(':')
            + QString::number(error.value(QLatin1String("col")).toInt());
        if (error.contains(QLatin1String("des")))
            text += QLatin1Char(':') + error.value(QLatin1String("des")).toString();
        errors.append(text);
    }
    return errors;
}

QJsonObject reportControl(const QString &json)
{
    // Unparseable text gives an empty object, whose values then read as 0 through toInt.
    return QJsonDocument::fromJson(json.toUtf8()).object().value(QLatin1String("control")).toObject();
}

// The journal's clean ledger with three faults, run as book 060100: an unknown
// currency in record 2 (run code 6 at column 7), and in record 3 a date one
// month after the period (two described errors at column 15).
QByteArray faultyLedger()
{
    // After splitting on line feeds, lines[1] is record 2 and lines[2] is record 3.
    QList<QByteArray> lines = exampleLedger(QStringLiteral("050100-small.txt")).split('\n');
    lines[1].replace("|PEN|", "|XXX|");
    lines[2].replace("|20/01/2024|Compra de mercaderia|", "|20/02/2024|Compra de mercaderia|");
    return lines.join('\n');
}

const QStringList &faultyErrors()
{
    // Built once; the order is the order the report must list the errors in.
    static const QStringList errors = {
        QStringLiteral("006@2:7"),
        QStringLiteral("666@3:15:La fecha debe ser menor o igual al periodo informado"),
        QString::fromUtf8("666@3:15:La fecha debe ser menor o igual al periodo señalado en el campo 1"),
    };
    return errors;
}

} // namespace

class TestE2eZelctl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // Before the service starts.
    void noServiceExit3();

    void validateClean();
    void validateFaulty_data();
    void validateFaulty();
    void validateRejected_data();
    void validateRejected();
    void localMatchesService_data();
    void localMatchesService();
    void exampleBooks_data();
    void exampleBooks();
    void jobCommands();
    void digestAndIdentify();
    void helpForEveryCommand();
    void cancelWithSigint();

    // Last: ends the service.
    void shutdownCommand();

private:
    // Starts the headless service only when it is not already running, so every slot after
    // noServiceExit3 can be run in any order and still finds it.
    void startService();

    // Holds clean.txt and faulty.txt for the whole run, plus the files each slot writes for
    // itself.
    QTemporaryDir m_dir;
    // The one service shared by all slots from validateClean to shutdownCommand.
    ServiceProcess m_service;
};

void TestE2eZelctl::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFileInfo(QStringLiteral(ZEL_CTL_EXECUTABLE)).isExecutable(), ZEL_CTL_EXECUTABLE);
    // The port must be free here, or noServiceExit3 would reach some other listener.
    QVERIFY2(waitForPortFree(kServicePort, 30000), "port 1984 is held by another process");
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("clean.txt")), exampleLedger(QStringLiteral("050100-small.txt"))));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("faulty.txt")), faultyLedger()));
}

void TestE2eZelctl::cleanupTestCase()
{
    // Only reached with a running service when a slot failed before shutdownCommand ended it; the
    // exit is waited for but not checked.
    if (m_service.isRunning()) {
        request(kServicePort, "170|#CQ#");
        m_service.waitForExit(30000);
    }
}

void TestE2eZelctl::startService()
{
    if (!m_service.isRunning())
        QVERIFY2(m_service.startListening({QStringLiteral("--headless")}), m_service.output().constData());
}

void TestE2eZelctl::noServiceExit3()
{
    // Holds only because no slot before this one starts the service.
    QVERIFY(!portAcceptsConnections(kServicePort));
    const QString ledger = m_dir.filePath(QStringLiteral("clean.txt"));
    const QList<QStringList> commands = {
        {QStringLiteral("validate"), QStringLiteral("--book"), QStringLiteral("050100"), QStringLiteral("--period"),
         QStringLiteral("20240100"), QStringLiteral("--ruc"), kExampleRuc, ledger},
        {QStringLiteral("status"), QStringLiteral("1")},
        {QStringLiteral("result"), QStringLiteral("1")},
        {QStringLiteral("cancel"), QStringLiteral("1")},
        {QStringLiteral("release"), QStringLiteral("1")},
        {QStringLiteral("digest"), ledger},
        {QStringLiteral("identify")},
        {QStringLiteral("shutdown")},
    };
    // Every command that needs the service, validate included, must end with status 3, name the
    // unreachable address and print nothing on standard output.
    for (const QStringList &command : commands) {
        const CtlRun run = runCtl(command);
        QVERIFY2(run.exitCode == 3, qPrintable(command.join(QLatin1Char(' ')) + QStringLiteral(": ") + run.err));
        QVERIFY2(run.err.contains(QStringLiteral("127.0.0.1:1984 is not reachable")), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
    }
    // --local needs no service.
    const CtlRun local = runCtl({QStringLiteral("validate"), QStringLiteral("--local"), QStringLiteral("--book"),
                                 QStringLiteral("050100"), QStringLiteral("--period"), QStringLiteral("20240100"),
                                 QStringLiteral("--ruc"), kExampleRuc, ledger});
    QCOMPARE(local.exitCode, 0);
    // The clean ledger has six records.
    QVERIFY2(local.out.startsWith(QStringLiteral("Records: 6\nErrors:  0\n")), qPrintable(local.out));
}

void TestE2eZelctl::validateClean()
{
    startService();
    const QStringList book = {QStringLiteral("validate"), QStringLiteral("--book"), QStringLiteral("050100"),
                              QStringLiteral("--period"), QStringLiteral("20240100"), QStringLiteral("--ruc"),
                              kExampleRuc, m_dir.filePath(QStringLiteral("clean.txt"))};
    const CtlRun table = runCtl(book);
    QCOMPARE(table.exitCode, 0);
    QVERIFY2(table.out.startsWith(QStringLiteral("Records: 6\nErrors:  0\n\nSummary")), qPrintable(table.out));
    QVERIFY(!table.out.contains(QStringLiteral("Record  Column")));
    // The summary counts, 5 plus 1 plus 0, add up to the six records.
    QVERIFY(table.out.contains(QRegularExpression(QStringLiteral("\ncnt_reg_e1 +5\ncnt_reg_e8 +1\ncnt_reg_e9 +0\n"))));
    QVERIFY(table.out.contains(QRegularExpression(QStringLiteral("\nMovimientos del Debe +1770\\.000\n"))));
    // Not a terminal: plain progress lines, the last one at 100%.
    QVERIFY2(table.err.contains(QStringLiteral("progress: 100%  6 records  0 errors")), qPrintable(table.err));
    // The job was released once its result had been read.
    const QString key = announcedKey(table.err);
    QVERIFY(!key.isEmpty());
    QCOMPARE(request(kServicePort, "140|" + key.toLatin1() + "|#CQ#"), QByteArray("98|140"));

    // QStringList(book) copies the list, so book keeps its arguments for later use.
    const CtlRun json = runCtl(QStringList(book) << QStringLiteral("--json"));
    QCOMPARE(json.exitCode, 0);
    const QJsonObject control = reportControl(json.out);
    QCOMPARE(control.value(QLatin1String("avance")).toInt(), 100);
    QCOMPARE(control.value(QLatin1String("nregistros")).toInt(), 6);
    QCOMPARE(control.value(QLatin1String("nerrores")).toInt(), 0);
    QVERIFY(reportErrors(json.out).isEmpty());
    // The report exactly as the service gives it: Qt's indented form.
    QVERIFY(json.out.startsWith(QStringLiteral("{\n    \"control\": {\n        \"archivoAgregado\": \"\",\n")));
}

void TestE2eZelctl::validateFaulty_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("plain JSON file") << QStringLiteral("json");
    QTest::newRow("Base64 file") << QStringLiteral("base64");
    QTest::newRow("standard input") << QStringLiteral("stdin");
    QTest::newRow("book") << QStringLiteral("book");
}

void TestE2eZelctl::validateFaulty()
{
    QFETCH(QString, form);
    startService();
    const QString ledger = m_dir.filePath(QStringLiteral("faulty.txt"));
    const QByteArray job = exampleJobText(QStringLiteral("060100"), ledger, QStringLiteral("20240100"), m_dir.path()).toUtf8();
    QStringList arguments = {QStringLiteral("validate")};
    QByteArray input;
    if (form == QLatin1String("json")) {
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("job.json")), job));
        arguments << m_dir.filePath(QStringLiteral("job.json"));
    } else if (form == QLatin1String("base64")) {
        // Base64 broken into lines, as tools write it.
        QByteArray base64 = job.toBase64();
        // After an insert at 76 every further break is 77 bytes on, which is 76 characters plus
        // the inserted line feed; for 200 bytes, breaks go at 76 and 153, giving lines of 76, 76
        // and 48 characters.
        for (int i = 76; i < base64.size(); i += 77)
            base64.insert(i, '\n');
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("job.b64")), base64 + '\n'));
        arguments << m_dir.filePath(QStringLiteral("job.b64"));
    } else if (form == QLatin1String("stdin")) {
        // "-" makes zelctl read the job from standard input, which runCtl feeds from input.
        arguments << QStringLiteral("-");
        input = job;
    } else {
        arguments << QStringLiteral("--book") << QStringLiteral("060100") << QStringLiteral("--period")
                  << QStringLiteral("20240100") << QStringLiteral("--ruc") << kExampleRuc << ledger;
    }

    const CtlRun table = runCtl(arguments, input);
    // Status 1 means the job ran and its report holds errors.
    QCOMPARE(table.exitCode, 1);
    const QString expectedTable = QString::fromUtf8(
        "Records: 6\n"
        "Errors:  3\n"
        "\n"
        "Record  Column  Code  Message\n"
        "     2       7  006   value not in the column's lookup table\n"
        "     3      15  666   La fecha debe ser menor o igual al periodo informado\n"
        "     3      15  666   La fecha debe ser menor o igual al periodo señalado en el campo 1\n"
        "\n"
        "Summary ");
    // Only the start is compared, because the summary lines follow it.
    QVERIFY2(table.out.startsWith(expectedTable), qPrintable(table.out));
    QVERIFY(table.out.contains(QRegularExpression(QStringLiteral("\ncnt_reg_e1 +4\n"))));

    // The same job in each form must yield the same three entries in the same order.
    const CtlRun json = runCtl(QStringList(arguments) << QStringLiteral("--json"), input);
    QCOMPARE(json.exitCode, 1);
    QCOMPARE(reportErrors(json.out), faultyErrors());
    QCOMPARE(reportControl(json.out).value(QLatin1String("nerrores")).toInt(), 3);
}

void TestE2eZelctl::validateRejected_data()
{
    QTest::addColumn<QByteArray>("job");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");

    const QString ledger = m_dir.filePath(QStringLiteral("clean.txt"));
    QJsonObject base = exampleJob(QStringLiteral("050100"), ledger, QStringLiteral("20240100"), m_dir.path());
    // Each variant copies base and changes one field, so each row triggers a single rejection
    // code.
    QJsonObject columnsMismatch = base;
    columnsMismatch.insert(QStringLiteral("ncolumnas"), 22);
    QJsonObject noPeriod = base;
    noPeriod.remove(QStringLiteral("periodo"));
    QJsonObject emptyLedger = base;
    emptyLedger.insert(QStringLiteral("path"), m_dir.filePath(QStringLiteral("empty.txt")));
    QJsonObject missingLedger = base;
    missingLedger.insert(QStringLiteral("path"), m_dir.filePath(QStringLiteral("missing.txt")));

    QTest::newRow("not JSON") << QByteArray("this is not a job") << "900"
                              << "the job description is not valid JSON";
    // No "periodo" key is expected to give code 902 with the key named in the message.
    QTest::newRow("no period") << QJsonDocument(noPeriod).toJson() << "902" << "\"periodo\"";
    QTest::newRow("column count") << QJsonDocument(columnsMismatch).toJson() << "905"
                                  << "the number of \"columnas\" differs from \"ncolumnas\"";
    QTest::newRow("missing ledger") << QJsonDocument(missingLedger).toJson() << "906"
                                    << "the ledger file cannot be opened";
    QTest::newRow("empty ledger") << QJsonDocument(emptyLedger).toJson() << "907" << "the ledger file is empty";
}

void TestE2eZelctl::validateRejected()
{
    QFETCH(QByteArray, job);
    QFETCH(QString, code);
    QFETCH(QString, text);
    startService();
    // Written before each row, so the empty-ledger row always finds an empty file and the
    // missing-ledger row never finds one.
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("empty.txt")), QByteArray()));
    const QString path = m_dir.filePath(QStringLiteral("rejected.json"));
    // Text that is not JSON goes as Base64 text, the rest as plain JSON.
    QVERIFY(writeFile(path, job.startsWith('{') ? job : job.toBase64()));
    // Each rejected job goes once through the service and once with --local; both must exit with 2
    // and name the same code.
    for (const QString &mode : {QString(), QStringLiteral("--local")}) {
        QStringList arguments = {QStringLiteral("validate"), path};
        if (!mode.isEmpty())
            arguments << mode;
        const CtlRun run = runCtl(arguments);
        QCOMPARE(run.exitCode, 2);
        // The space after the code keeps "900" from matching a longer code that starts with it.
        QVERIFY2(run.err.contains(QStringLiteral("job rejected: ") + code + QLatin1Char(' ')), qPrintable(run.err));
        QVERIFY2(run.err.contains(text), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
    }
}

void TestE2eZelctl::localMatchesService_data()
{
    QTest::addColumn<QString>("ledger");
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("clean, json") << "clean.txt" << "050100" << "--json" << 0;
    QTest::newRow("clean, table") << "clean.txt" << "050100" << "" << 0;
    QTest::newRow("faulty, json") << "faulty.txt" << "060100" << "--json" << 1;
    QTest::newRow("faulty, table") << "faulty.txt" << "060100" << "" << 1;
}

void TestE2eZelctl::localMatchesService()
{
    QFETCH(QString, ledger);
    QFETCH(QString, book);
    QFETCH(QString, format);
    QFETCH(int, exitCode);
    startService();
    QStringList arguments = {QStringLiteral("validate"), QStringLiteral("--book"), book, QStringLiteral("--period"),
                             QStringLiteral("20240100"), QStringLiteral("--ruc"), kExampleRuc,
                             m_dir.filePath(ledger)};
    if (!format.isEmpty())
        arguments << format;
    const CtlRun service = runCtl(arguments);
    // The same arguments with --local appended, run after the service run.
    const CtlRun local = runCtl(QStringList(arguments) << QStringLiteral("--local"));
    QCOMPARE(service.exitCode, exitCode);
    QCOMPARE(local.exitCode, exitCode);
    QVERIFY(!service.out.isEmpty());
    // Standard output must match byte for byte; only standard error differs, saying the job runs
    // in this process.
    QCOMPARE(local.out, service.out);
    QVERIFY2(local.err.contains(QStringLiteral("running in this process")), qPrintable(local.err));
}

void TestE2eZelctl::exampleBooks_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("periodo");
    QTest::addColumn<QString>("ledger");
    QTest::addColumn<QString>("periodError");

    // Sorted by name; the count of 48 is pinned, so adding or removing a job file fails here until
    // the count is changed.
    const QStringList books = QDir(QStringLiteral(ZEL_SOURCE_DIR "/examples/jobs"))
                                  .entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    QCOMPARE(books.size(), 48);
    for (const QString &file : books) {
        // The first six characters of each file name are the book code, which also names its small
        // ledger.
        const QString code = file.left(6);
        // The job period of each small ledger: a closing date for the
        // inventory and balance sub-books, a year for the annual books.
        QString periodo = QStringLiteral("20240100");
        // Example: book 030100 gets the closing date 20231231, book 070100 the year 20230000, and
        // 100200 gets 20231200.
        if (code.startsWith(QLatin1String("03")))
            periodo = QStringLiteral("20231231");
        else if (code.startsWith(QLatin1String("07")) || code == QLatin1String("100100")
                 || code == QLatin1String("100300") || code == QLatin1String("100400"))
            periodo = QStringLiteral("20230000");
        else if (code == QLatin1String("100200"))
            periodo = QStringLiteral("20231200");
        // The code a record period of 2019 gets against that job period.
        const QString periodError = code == QLatin1String("080200") ? QStringLiteral("055") : QStringLiteral("016");
        // Each row is named after its book code.
        QTest::newRow(qPrintable(code)) << code << periodo << code + QStringLiteral("-small.txt") << periodError;
    }
}

void TestE2eZelctl::exampleBooks()
{
    QFETCH(QString, code);
    QFETCH(QString, periodo);
    QFETCH(QString, ledger);
    QFETCH(QString, periodError);
    startService();

    const QByteArray clean = exampleLedger(ledger);
    QVERIFY2(!clean.isEmpty(), qPrintable(ledger));
    // Records are counted as line feeds, so a ledger whose last line has no line feed counts one
    // short.
    const int records = clean.count('\n');
    const QString cleanPath = m_dir.filePath(ledger);
    QVERIFY(writeFile(cleanPath, clean));
    const QStringList arguments = {QStringLiteral("validate"), QStringLiteral("--json"), QStringLiteral("--book"), code,
                                   QStringLiteral("--period"), periodo, QStringLiteral("--ruc"),
                                   kExampleRuc};

    const CtlRun run = runCtl(QStringList(arguments) << cleanPath);
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    QCOMPARE(reportControl(run.out).value(QLatin1String("nregistros")).toInt(), records);

    // The same ledger with the first record's period moved to 2019: the book
    // function reads the record's state where the job puts it and reports the
    // period at column 1 of record 1, and nothing else.
    QByteArray moved = clean;
    // The ledger must begin with a year of the 2020s, and its first four bytes are overwritten
    // with 2019.
    QVERIFY(moved.startsWith("202"));
    moved.replace(0, 4, "2019");
    const QString movedPath = m_dir.filePath(QStringLiteral("moved-") + ledger);
    QVERIFY(writeFile(movedPath, moved));
    const CtlRun faulty = runCtl(QStringList(arguments) << movedPath);
    QCOMPARE(faulty.exitCode, 1);
    // Exactly one error, at record 1, column 1, with the code chosen for the book in the data
    // function.
    QCOMPARE(reportErrors(faulty.out), QStringList{periodError + QStringLiteral("@1:1")});
}

void TestE2eZelctl::jobCommands()
{
    startService();
    // --keep leaves the job on the service after its result, unlike validateClean, where it is
    // released once read.
    const CtlRun kept = runCtl({QStringLiteral("validate"), QStringLiteral("--keep"), QStringLiteral("--book"),
                                QStringLiteral("060100"), QStringLiteral("--period"), QStringLiteral("20240100"),
                                QStringLiteral("--ruc"), kExampleRuc,
                                m_dir.filePath(QStringLiteral("faulty.txt"))});
    QCOMPARE(kept.exitCode, 1);
    const QString key = announcedKey(kept.err);
    QVERIFY(!key.isEmpty());
    QVERIFY2(kept.err.contains(QStringLiteral("job ") + key + QStringLiteral(" kept on the service")), qPrintable(kept.err));

    const CtlRun status = runCtl({QStringLiteral("status"), key});
    QCOMPARE(status.exitCode, 0);
    // A finished job reports 100% with the faulty ledger's six records and three errors.
    QCOMPARE(status.out, QStringLiteral("Progress: 100% (finished)\nRecords:  6\nErrors:   3\n"));
    const CtlRun statusJson = runCtl({QStringLiteral("status"), QStringLiteral("--json"), key});
    QCOMPARE(statusJson.out, QStringLiteral("{\n    \"avance\": 100,\n    \"nerrores\": 3,\n    \"nregistros\": 6\n}\n"));

    // The result, as often as asked, until released.
    const CtlRun result = runCtl({QStringLiteral("result"), key});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.out.contains(QString::fromUtf8("     3      15  666   La fecha debe ser menor o igual al periodo "
                                                   "señalado en el campo 1\n")),
             qPrintable(result.out));
    const CtlRun resultJson = runCtl({QStringLiteral("result"), QStringLiteral("--json"), key});
    QCOMPARE(resultJson.exitCode, 1);
    QCOMPARE(reportErrors(resultJson.out), faultyErrors());

    // After release, every job command for that key must fail with status 2 and the service's 98
    // code.
    QCOMPARE(runCtl({QStringLiteral("release"), key}).exitCode, 0);
    for (const QString &command : {QStringLiteral("status"), QStringLiteral("result"), QStringLiteral("release"),
                                   QStringLiteral("cancel")}) {
        const CtlRun gone = runCtl({command, key});
        QCOMPARE(gone.exitCode, 2);
        QVERIFY2(gone.err.contains(QStringLiteral("no job with key ") + key + QStringLiteral(" on the service (98)")),
                 qPrintable(gone.err));
    }
    // A key that cannot travel as one field is refused before sending.
    QCOMPARE(runCtl({QStringLiteral("status"), QStringLiteral("1|2")}).exitCode, 2);
}

void TestE2eZelctl::digestAndIdentify()
{
    startService();
    const QString path = m_dir.filePath(QStringLiteral("clean.txt"));
    // The expected digest is computed here from the file itself, independently of zelctl and the
    // service.
    const QString expected = QString::fromLatin1(
        QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha1).toHex());
    for (const QString &mode : {QString(), QStringLiteral("--local")}) {
        QStringList arguments = {QStringLiteral("digest"), path};
        if (!mode.isEmpty())
            arguments << mode;
        const CtlRun digest = runCtl(arguments);
        QCOMPARE(digest.exitCode, 0);
        QCOMPARE(digest.out, expected + QStringLiteral("  ") + path + QLatin1Char('\n'));
        // The same mode with the missing file must fail with status 2 and print nothing.
        arguments[1] = m_dir.filePath(QStringLiteral("missing.txt"));
        const CtlRun missing = runCtl(arguments);
        QCOMPARE(missing.exitCode, 2);
        QVERIFY(missing.out.isEmpty());
    }
    // A relative path is sent as an absolute one: the service has its own working directory.
    QProcess relative;
    // Run from the temporary directory so that "clean.txt" resolves against it.
    relative.setWorkingDirectory(m_dir.path());
    relative.start(QStringLiteral(ZEL_CTL_EXECUTABLE), {QStringLiteral("digest"), QStringLiteral("clean.txt")});
    QVERIFY(relative.waitForFinished(30000));
    QCOMPARE(relative.exitCode(), 0);
    // The printed path is the canonical one, so a temporary directory reached through a symbolic
    // link still compares equal.
    QCOMPARE(QString::fromUtf8(relative.readAllStandardOutput()),
             expected + QStringLiteral("  ") + QDir(m_dir.path()).canonicalPath() + QStringLiteral("/clean.txt\n"));

    const CtlRun identify = runCtl({QStringLiteral("identify")});
    QCOMPARE(identify.exitCode, 0);
    QVERIFY2(identify.out.startsWith(QStringLiteral("Version:     Win-4.0.0\nMAC address: ")), qPrintable(identify.out));
    const CtlRun identifyJson = runCtl({QStringLiteral("identify"), QStringLiteral("--json")});
    const QJsonObject identity = QJsonDocument::fromJson(identifyJson.out.toUtf8()).object();
    // QJsonObject::keys returns sorted keys, so the three names are listed alphabetically.
    QCOMPARE(identity.keys(), (QStringList{QStringLiteral("ipAddress"), QStringLiteral("macAddress"),
                                           QStringLiteral("version")}));
}

void TestE2eZelctl::helpForEveryCommand()
{
    const QStringList commands = {QStringLiteral("validate"), QStringLiteral("status"),   QStringLiteral("result"),
                                  QStringLiteral("cancel"),   QStringLiteral("release"),  QStringLiteral("digest"),
                                  QStringLiteral("identify"), QStringLiteral("shutdown")};
    const CtlRun general = runCtl({QStringLiteral("--help")});
    QCOMPARE(general.exitCode, 0);
    for (const QString &command : commands) {
        // The general help lists each command on its own line after two spaces.
        QVERIFY2(general.out.contains(QStringLiteral("\n  ") + command), qPrintable(command));
        const CtlRun help = runCtl({command, QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        QVERIFY2(help.out.startsWith(QStringLiteral("Usage: zelctl ") + command), qPrintable(help.out));
        QVERIFY(help.out.contains(QStringLiteral("Exit status:")));
        // "help COMMAND" must print exactly what "COMMAND --help" prints.
        QCOMPARE(runCtl({QStringLiteral("help"), command}).out, help.out);
    }
    // Wrong usage: 64, with the command's synopsis.
    const CtlRun unknown = runCtl({QStringLiteral("frobnicate")});
    // Wrong usage ends with 64, both for an unknown command and for a command without its required
    // key.
    QCOMPARE(unknown.exitCode, 64);
    const CtlRun missing = runCtl({QStringLiteral("status")});
    QCOMPARE(missing.exitCode, 64);
    QVERIFY(missing.err.contains(QStringLiteral("Usage: zelctl status [options] KEY")));
    const CtlRun noPeriod = runCtl({QStringLiteral("validate"), QStringLiteral("--book"), QStringLiteral("050100"),
                                    QStringLiteral("--ruc"), kExampleRuc, QStringLiteral("x.txt")});
    QCOMPARE(noPeriod.exitCode, 64);
    // --book without --period is a usage error, caught before anything is sent.
    QVERIFY(noPeriod.err.contains(QStringLiteral("--book needs --period")));
    const CtlRun unknownBook = runCtl({QStringLiteral("validate"), QStringLiteral("--book"), QStringLiteral("999999"),
                                       QStringLiteral("--period"), QStringLiteral("20240100"), QStringLiteral("--ruc"),
                                       kExampleRuc, QStringLiteral("x.txt")});
    // An unknown book is not a usage error but a failed job lookup, so it ends with 2.
    QCOMPARE(unknownBook.exitCode, 2);
    QVERIFY(unknownBook.err.contains(QStringLiteral("no example job description for book 999999")));
}

void TestE2eZelctl::cancelWithSigint()
{
    startService();
    // A ledger long enough to be still running when Ctrl-C comes: four
    // million one-column records, each with its key in the key store.
    const QString ledger = m_dir.filePath(QStringLiteral("long.txt"));
    {
        QFile file(ledger);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 4,000,000 records of 10 bytes make 40,000,000 bytes, which fits in an int; the largest
        // index, 3,999,999, still fits in eight digits.
        constexpr int kRecords = 4000000;
        constexpr int kRecordSize = 10; // eight digits, "|", line feed
        // The buffer starts filled with line feeds, so byte 9 of each record is already its line
        // end.
        QByteArray text(kRecords * kRecordSize, '\n');
        char *record = text.data();
        for (int i = 0; i < kRecords; ++i, record += kRecordSize) {
            // Writes the index as eight digits from the right; example: record 42 becomes
            // "00000042|".
            for (int digit = 7, value = i; digit >= 0; --digit, value /= 10)
                record[digit] = char('0' + value % 10);
            record[8] = '|';
        }
        QCOMPARE(file.write(text), qint64(text.size()));
    }
    // A one-column job whose column is mandatory, matches eight digits and is indexed, so every
    // record's key goes into the key store.
    const QByteArray job = QJsonDocument(QJsonObject{
        {QStringLiteral("codigo"), QStringLiteral("999999")},
        {QStringLiteral("periodo"), QStringLiteral("20240100")},
        {QStringLiteral("path"), ledger},
        {QStringLiteral("ncolumnas"), 1},
        {QStringLiteral("nextendidas"), 1},
        {QStringLiteral("columnas"), QJsonArray{QJsonObject{{QStringLiteral("longitud"), QStringLiteral("8")},
                                                            {QStringLiteral("patron"), QStringLiteral("[0-9]{8}")},
                                                            {QStringLiteral("obligatorio"), true},
                                                            {QStringLiteral("indice"), true}}}},
    }).toJson();
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("long.json")), job));

    QProcess ctl;
    ctl.start(QStringLiteral(ZEL_CTL_EXECUTABLE), {QStringLiteral("validate"), m_dir.filePath(QStringLiteral("long.json"))});
    QVERIFY(ctl.waitForStarted(10000));
    // Ctrl-C once the job runs and has shown its first progress line.
    QByteArray err;
    QDeadlineTimer deadline(60000);
    // Polls standard error every 100 ms until a progress line appears, the minute runs out or
    // zelctl ends.
    while (!err.contains("progress:") && !deadline.hasExpired() && ctl.state() == QProcess::Running) {
        ctl.waitForReadyRead(100);
        err += ctl.readAllStandardError();
    }
    QVERIFY2(err.contains("progress:"), err.constData());
    const QString key = announcedKey(QString::fromUtf8(err));
    QVERIFY(!key.isEmpty());
    ::kill(pid_t(ctl.processId()), SIGINT);
    QVERIFY(ctl.waitForFinished(60000));
    err += ctl.readAllStandardError();
    QCOMPARE(ctl.exitStatus(), QProcess::NormalExit);
    // 130 is 128 plus the SIGINT number, the usual status for an interrupted command.
    QCOMPARE(ctl.exitCode(), 130);
    QVERIFY2(err.contains("zelctl: job " + key.toLatin1() + " cancelled\n"), err.constData());
    QVERIFY(ctl.readAllStandardOutput().isEmpty());
    // The job is gone from the service.
    QCOMPARE(request(kServicePort, "140|" + key.toLatin1() + "|#CQ#"), QByteArray("98|140"));
    QCOMPARE(request(kServicePort, "150|" + key.toLatin1() + "|#CQ#"), QByteArray("98|150"));
}

void TestE2eZelctl::shutdownCommand()
{
    startService();
    const CtlRun run = runCtl({QStringLiteral("shutdown")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(m_service.waitForExit(30000));
    QCOMPARE(m_service.exitCode(), 0);
    // After the shutdown command the service exits with 0 and frees its port.
    QVERIFY(waitForPortFree(kServicePort, 10000));
    // With no service left, identify ends with the unreachable status 3.
    QCOMPARE(runCtl({QStringLiteral("identify")}).exitCode, 3);
}

QTEST_GUILESS_MAIN(TestE2eZelctl)
#include "tst_e2e_zelctl.moc"
