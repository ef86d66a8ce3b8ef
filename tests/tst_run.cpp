// The validation run on real ledgers: record and column codes, keys, the
// summary, output files and hashes, progress and cancellation.
#include "rules/registry.h"
#include "service/jobtable.h"
#include "support/engineharness.h"

#include <QtTest>

namespace {

// `text` with the line ends that text mode writes on this platform ("\r\n"
// on Windows), as the summary and aggregate files have them.
QByteArray platformText(QByteArray text)
{
#if defined(Q_OS_WIN)
    // Every "\n" is replaced, so the input must not already hold "\r\n" or it would become
    // "\r\r\n".
    text.replace("\n", "\r\n");
#endif
    return text;
}

// `columns` with `key` of the 1-based column `column` set to `value`.
QJsonArray withColumnSetting(QJsonArray columns, int column, const QString &key, const QJsonValue &value)
{
    // Precondition: column lies between 1 and the array size; column 1 is index 0. The changed
    // object is written back because QJsonArray::at gives a copy.
    QJsonObject object = columns.at(column - 1).toObject();
    object.insert(key, value);
    columns.replace(column - 1, object);
    return columns;
}

} // namespace

// Each test writes ledger bytes into the shared temporary directory, builds a job with the harness
// helpers, runs it with runJob and checks the resulting status: the error list, counters, summary
// text and output files.
class TestRun : public QObject {
    Q_OBJECT
private slots:
    void recordCodes_data();
    void recordCodes();
    void columnSettings_data();
    void columnSettings();
    void lookupTables_data();
    void lookupTables();
    void errorLimit();
    void summaryMergeAndAccumulators();
    void cleanNonRegisterEndsWithLedgerHash();
    void registerOutputs_data();
    void registerOutputs();
    void outputDirectoryStaysUnderRoot();
    void shortLedgerNameWritesNoStrayFile();
    void pdfJob();
    void cancelStopsAndLeavesNothing();
    void releasedRunningJobComesBack();

private:
    // Shared by every test and row; QTemporaryDir removes it with its contents when the test
    // object is destroyed.
    QTemporaryDir m_dir;
    // Numbers the ledger files so rows of a data-driven test never overwrite one another's input.
    int m_files = 0;
    QString ledger(const QByteArray &content)
    {
        // Pre-increment, so the first call writes ledger1.txt, the next ledger2.txt.
        const QString path = m_dir.filePath(QStringLiteral("ledger%1.txt").arg(++m_files));
        writeFile(path, content);
        return path;
    }
};

void TestRun::recordCodes_data()
{
    // Expected errors read as code@line:column joined by ';', with column 0 for errors of the
    // whole record, as the rows show. nextendidas is the field count set on the job.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("nextendidas");
    QTest::addColumn<QString>("errors");

    // A negative amount such as -5.50 passes; the first four rows all yield no errors.
    QTest::newRow("clean") << QByteArray("A1|1|10.00|\nA1|2|-5.50|\n") << 3 << "";
    QTest::newRow("CRLF line ends") << QByteArray("A1|1|10.00|\r\nA1|2|5.00|\r\n") << 3 << "";
    QTest::newRow("no final newline") << QByteArray("A1|1|10.00|\nA1|2|5.00|") << 3 << "";
    QTest::newRow("inner blanks simplified") << QByteArray("  A1 |  1 |10.00|\n") << 3 << "";
    // An empty key column gives its own error and also 032 for the record, while an amount error
    // in column 3 gives no 032.
    QTest::newRow("2 mandatory empty, key invalid") << QByteArray("|1|10.00|\n") << 3 << "002@1:1;032@1:0";
    QTest::newRow("3 pattern") << QByteArray("a1|1|10.00|\n") << 3 << "003@1:1;032@1:0";
    QTest::newRow("4 length") << QByteArray("A1|1234567|10.00|\n") << 3 << "004@1:2;032@1:0";
    QTest::newRow("4 decimals of amount, not a key column") << QByteArray("A1|1|10.0|\n") << 3 << "004@1:3";
    QTest::newRow("8 duplicate key") << QByteArray("A1|1|1.00|\nA1|2|1.00|\nA1|1|2.00|\n") << 3 << "008@3:0";
    QTest::newRow("40 one field more") << QByteArray("A1|1|1.00|\nA1|2|1.00|x|\n") << 4 << "040@2:0";
    QTest::newRow("40 blank line") << QByteArray("A1|1|1.00|\n\nA1|2|1.00|\n") << 3 << "040@2:0";
    QTest::newRow("1 first line too short") << QByteArray("A1|1|\nA1|2|1.00|\n") << 3 << "001@1:0;040@2:0";
    QTest::newRow("missing final pipe") << QByteArray("A1|1|1.00\n") << 3 << "001@1:0";
    QTest::newRow("1 above nextendidas") << QByteArray("A1|1|1.00|x|\n") << 3 << "001@1:0";
    // Fields past the third are checked too: "ok" in column 4 passes and "a/b" in column 5 fails
    // the pattern.
    QTest::newRow("extended fields checked") << QByteArray("A1|1|1.00|ok|a/b|\n") << 5 << "003@1:5";
    // 201 characters in the fourth field exceed its length and give 004 at column 4.
    QTest::newRow("extended field too long")
        << (QByteArray("A1|1|1.00|") + QByteArray(201, 'x') + "|\n") << 4 << "004@1:4";
    // The explicit length keeps the NUL and the bytes after it in the array; 29 bytes also leave
    // out the last "\n".
    QTest::newRow("NUL ends the text of a line") << QByteArray("A1|1|1.00|\0garbage\nA1|2|1.00|\n", 29) << 3 << "";
    QTest::newRow("errors stop the book function only") << QByteArray("A1|x|1.00|\nB2|2|1.00|\n") << 3 << "003@1:2;032@1:0";
}

void TestRun::recordCodes()
{
    QFETCH(QByteArray, content);
    QFETCH(int, nextendidas);
    QFETCH(QString, errors);
    // nextendidas overrides the value basicJob sets, so the same three columns can face extra
    // fields.
    QJsonObject job = basicJob(ledger(content), threeColumns());
    job.insert(QStringLiteral("nextendidas"), nextendidas);
    const EngineRun run = runJob(job);
    QVERIFY(run.prepared);
    QVERIFY(run.found);
    QCOMPARE(errorsText(run.status), errors);
    // Below the error limit the counter equals the number of listed errors, and the run reports
    // 100% progress.
    QCOMPARE(run.status.nerrores, qint64(run.status.errores.size()));
    QCOMPARE(run.status.avance, 100);
}

void TestRun::columnSettings_data()
{
    QTest::addColumn<QJsonArray>("columns");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("errors");

    // Row 1: the marker in a key column: error 32 only. Rows 2 and 3: the
    // optional key column empty adds nothing to the key (keys "B" and "B-5"
    // differ), and the marker is never pattern-checked.
    QTest::newRow("empty marker and optional keys")
        << withColumnSetting(threeColumns(), 1, QStringLiteral("cvacio"), QStringLiteral("-"))
        << QByteArray("-|1|1.00|\nB||1.00|\nB|5|1.00|\nB||2.00|\n") << "032@1:0;008@4:0";
    QTest::newRow("correlative gap resets")
        << withColumnSetting(threeColumns(), 2, QStringLiteral("correlativo"), true)
        << QByteArray("A|1|1.00|\nA|2|1.00|\nA|4|1.00|\nA|5|1.00|\nA|5|1.00|\n")
        << "007@3:2;032@3:0;007@5:2;032@5:0";
    // Row 2: fcIndicador (key column) and fcFecha both fail, each at its column.
    QJsonObject date = jobColumn(QStringLiteral("10"));
    date.insert(QStringLiteral("funcion"), QStringLiteral("fcFecha"));
    // Column 2 becomes checked with fcIndicador, so a failure there also marks the key with 032.
    QJsonArray functions = withColumnSetting(threeColumns(), 2, QStringLiteral("funcion"), QStringLiteral("fcIndicador"));
    functions.replace(2, date);
    QTest::newRow("field function errors at their column")
        << functions << QByteArray("A|1|31/01/2024|\nB|2|31/11/2024|\nC|8|30/11/2024|\n")
        << "014@2:2;013@2:3;032@2:0";
}

void TestRun::columnSettings()
{
    QFETCH(QJsonArray, columns);
    QFETCH(QByteArray, content);
    QFETCH(QString, errors);
    const EngineRun run = runJob(basicJob(ledger(content), columns));
    // Any harness failure text is printed when the check fails.
    QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
    QCOMPARE(errorsText(run.status), errors);
}

void TestRun::lookupTables_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("column");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("errors");

    QTest::newRow("plain table") << "T1" << 3 << QByteArray("A|1|01|\nA|2|03|\n") << "006@2:3";
    // T9 is not among the job's parametros, so even "01" is rejected.
    QTest::newRow("missing table") << "T9" << 3 << QByteArray("A|1|01|\n") << "006@1:3";
    QTest::newRow("034 with previous column") << "034" << 3 << QByteArray("A|1|X|\nA|2|Y|\n") << "006@2:3";
    // With "09" in the previous column the value Z is not looked up and passes.
    QTest::newRow("034 after 09 is not looked up") << "034" << 3 << QByteArray("A|09|Z|\n") << "";
    // Column 1 has no previous column, so "W" matches the entry with an empty first part and "V"
    // fails; column 1 is a key column, hence 032 as well.
    QTest::newRow("034 on column 1 uses an empty previous value") << "034" << 1 << QByteArray("W|1|Q|\nV|2|Q|\n") << "006@2:1;032@2:0";
}

void TestRun::lookupTables()
{
    QFETCH(QString, table);
    QFETCH(int, column);
    QFETCH(QByteArray, content);
    QFETCH(QString, errors);
    const QJsonArray columns{jobColumn(QStringLiteral("&4"), QString(), true, true),
                             jobColumn(QStringLiteral("0"), QString(), false, true), jobColumn(QStringLiteral("0"))};
    QJsonObject job = basicJob(ledger(content), withColumnSetting(columns, column, QStringLiteral("parametro"), table));
    // Each table is one parametros entry: codigo is the name a column's parametro refers to, valor
    // its comma-separated allowed entries.
    job.insert(QStringLiteral("parametros"),
               QJsonArray{QJsonObject{{"codigo", "T1"}, {"valor", "01,02"}},
                          QJsonObject{{"codigo", "034"}, {"valor", "1_050100_X,_050100_W"}}});
    const EngineRun run = runJob(job);
    QCOMPARE(errorsText(run.status), errors);
}

void TestRun::errorLimit()
{
    QByteArray content;
    for (int i = 0; i < 2000; ++i)
        content += "a|b|c|\n"; // three errors a record: 3 (col 1), 3 (col 2), 3 (col 3) and 32
    const EngineRun run = runJob(basicJob(ledger(content), threeColumns()));
    // 4 errors per record: the 251st record brings the count to 1004.
    QCOMPARE(run.status.nregistros, qint64(251));
    QCOMPARE(run.status.errores.at(1004).code, 10);
    QCOMPARE(run.status.errores.at(1004).fil, qint64(251));
    QCOMPARE(run.status.errores.last().code, 44);
    QCOMPARE(run.status.errores.last().fil, qint64(0));
    QCOMPARE(run.status.nerrores, qint64(1006));
    // Progress reads 100% even though the run stopped early.
    QCOMPARE(run.status.avance, 100);
}

void TestRun::summaryMergeAndAccumulators()
{
    // f010100: state column 19, amounts in 16 and 17 (debit, credit).
    QJsonArray columns;
    // Twenty columns all with the pattern "0" cover the fields that f010100 reads.
    for (int i = 1; i <= 20; ++i)
        columns.append(jobColumn(QStringLiteral("0")));
    // Column 16 becomes an accumulator reported as total_debe.
    columns = withColumnSetting(columns, 16, QStringLiteral("acumulador"), true);
    columns = withColumnSetting(columns, 16, QStringLiteral("descripcion"), QStringLiteral("total_debe"));
    QJsonObject job = basicJob(ledger(QByteArray()), columns);
    job.insert(QStringLiteral("codigo"), QStringLiteral("010100"));
    job.insert(QStringLiteral("funcion"), QStringLiteral("f010100"));
    // Record 1 has 10.50 in column 16 and 0.00 in 17; record 2 has -10.50, state 1 in column 19 on
    // both.
    const QByteArray record1 = "20240100|CUO1|M1|01|001|A|x|01|F001|1|01/01/2024|x|01/01/2024|x|x|10.50|0.00|080100&1&2&3|1|x|\n";
    const QByteArray record2 = "20240100|CUO2|M1|01|001|A|x|01|F001|2|01/01/2024|x|01/01/2024|x|x|-10.50|0.00|080100&1&2&3|1|x|\n";
    job.insert(QStringLiteral("path"), ledger(record1));
    const EngineRun once = runJob(job);
    job.insert(QStringLiteral("path"), ledger(record1 + record2));
    // Run once with record 1 alone and once with both records, to compare the summaries.
    const EngineRun twice = runJob(job);
    // Skips after the runs if the book function is absent, so the expected f010100 totals are only
    // checked when it exists.
    if (!findBookFunction(QStringLiteral("f010100")))
        QSKIP("f010100 is not registered");
    QCOMPARE(errorsText(once.status), QString());
    // Only the start is compared, since the hash at the end depends on the ledger bytes.
    QVERIFY2(summaryText(once.status).startsWith(QLatin1String(
                 "mto_total_deudor=10.500;mto_total_acreedor=0.000;cnt_reg_e1=1;cnt_reg_e8=0.000;cnt_reg_e9=0.000;total_debe=10.500;cod_hash=")),
             qPrintable(summaryText(once.status)));
    // With both records the debit nets 10.50 - 10.50 = 0.000, while total_debe gives 10.50 + 10.50
    // = 21.000 and cnt_reg_e1 counts 2 records.
    QVERIFY2(summaryText(twice.status).startsWith(QLatin1String(
                 "mto_total_deudor=0.000;mto_total_acreedor=0.000;cnt_reg_e1=2;cnt_reg_e8=0;cnt_reg_e9=0;total_debe=21.000;cod_hash=")),
             qPrintable(summaryText(twice.status)));
}

void TestRun::cleanNonRegisterEndsWithLedgerHash()
{
    const QByteArray content = "A1|1|10.00|\n";
    const EngineRun run = runJob(basicJob(ledger(content), threeColumns()));
    // A job without errors and no register output reports only the SHA-1 of the ledger bytes, and
    // no directory or detail file.
    QCOMPARE(summaryText(run.status), QStringLiteral("cod_hash=") + sha1Hex(content));
    QVERIFY(run.status.directorio.isEmpty());
    QVERIFY(run.status.archivoDetalle.isEmpty());

    // The lower-case "a" fails the pattern of column 1.
    const EngineRun failed = runJob(basicJob(ledger("a|1|10.00|\n"), threeColumns()));
    QCOMPARE(summaryText(failed.status), QString()); // no hash when the job has errors
}

void TestRun::registerOutputs_data()
{
    QTest::addColumn<QString>("book");
    // detail is the generateDetail flag; 1, 0 and 2 are tested.
    QTest::addColumn<int>("detail");
    QTest::addColumn<bool>("faulty");
    QTest::newRow("080100 detail") << "080100" << 1 << false;
    QTest::newRow("140100 detail") << "140100" << 1 << false;
    QTest::newRow("140100 no detail") << "140100" << 0 << false;
    QTest::newRow("080100 detail with errors") << "080100" << 1 << true;
    QTest::newRow("080100 other flag") << "080100" << 2 << false;
}

void TestRun::registerOutputs()
{
    QFETCH(QString, book);
    QFETCH(int, detail);
    QFETCH(bool, faulty);
    // One root per row, so files left by one row can't be seen by another.
    const QString root = m_dir.filePath(QStringLiteral("out-%1-%2-%3").arg(book).arg(detail).arg(faulty));
    QVERIFY(QDir().mkpath(root));
    // The six characters that start eleven before the end of the path: "001111".
    const QString path = m_dir.filePath(QStringLiteral("LE20100066603202401") + book + QStringLiteral("001111")
                                        + QString::number(faulty ? 9 : 1) + QStringLiteral(".txt"));
    // faulty uses "a1", which fails the pattern and gives the job errors.
    const QByteArray content = faulty ? "a1|1|10.00|\n" : "A1|1|10.00|\n";
    QVERIFY(writeFile(path, content));
    // Column 3 accumulates as mto_total, giving 10.000 from the single 10.00 amount.
    const QJsonArray columns = withColumnSetting(threeColumns(), 3, QStringLiteral("acumulador"), true);
    QJsonObject job = registerJob(path, root, withColumnSetting(columns, 3, QStringLiteral("descripcion"),
                                                                QStringLiteral("mto_total")));
    job.insert(QStringLiteral("codigo"), book);
    job.insert(QStringLiteral("generateDetail"), detail);
    const EngineRun run = runJob(job);
    QVERIFY(run.prepared);

    const QString prefix = QStringLiteral("LE2010006660320240100");
    // For book 080100 the directory is root/20100066603/20240100080000/: the first two book digits
    // followed by "0000".
    const QString directory = root + QStringLiteral("/20100066603/20240100") + book.left(2) + QStringLiteral("0000/");
    // The output names end in 99, 98 and 97 for the detail, summary and aggregate files.
    const QString detailName = prefix + book + QStringLiteral("00111199.txt");
    const QString summaryName = prefix + book + QStringLiteral("00111198.txt");
    const QString aggregateName = prefix + book + QStringLiteral("00111197.txt");
    // The detail file stays empty, so its hash is that of no bytes.
    const QString emptySha1 = sha1Hex(QByteArray());
    const QString ledgerSha1 = sha1Hex(content);

    // With detail 1 the directory and an empty detail file are made even for a job with errors.
    if (detail == 1) {
        QCOMPARE(run.status.directorio, directory);
        QCOMPARE(run.status.archivoDetalle, detailName);
        QVERIFY(QFileInfo(directory + detailName).isFile());
        QCOMPARE(QFileInfo(directory + detailName).size(), qint64(0));
    } else {
        QVERIFY(run.status.directorio.isEmpty());
        QVERIFY(!QFileInfo::exists(root + QStringLiteral("/20100066603")));
    }
    // With errors the summary holds only the accumulator: no hash and no summary file; the checks
    // end here.
    if (faulty) {
        QCOMPARE(summaryText(run.status), QStringLiteral("mto_total=10.000"));
        QVERIFY(run.status.archivoResumen.isEmpty());
        QVERIFY(!QFileInfo::exists(directory + summaryName));
        return;
    }
    // With detail 1 the summary adds the empty detail file's hash and its zero record and size
    // counts.
    if (detail == 1) {
        const QString summary = QStringLiteral("mto_total=10.000;cod_hash=") + ledgerSha1
            + QStringLiteral(";cod_hash_det=") + emptySha1 + QStringLiteral(";cnt_reg_det=0;cnt_tam_det=0");
        QCOMPARE(summaryText(run.status), summary);
        QCOMPARE(run.status.archivoResumen, summaryName);
        QCOMPARE(run.status.archivoAgregado, aggregateName);
        QFile summaryFile(directory + summaryName);
        QVERIFY(summaryFile.open(QIODevice::ReadOnly));
        // Written in text mode: the platform's line ends.
        const QByteArray expected = platformText("{\n    \"resumen\": [\n"
                                    "        {\n            \"atrib\": \"mto_total\",\n            \"valor\": \"10.000\"\n        },\n"
                                    "        {\n            \"atrib\": \"cod_hash\",\n            \"valor\": \"" + ledgerSha1.toLatin1() + "\"\n        },\n"
                                    "        {\n            \"atrib\": \"cod_hash_det\",\n            \"valor\": \"" + emptySha1.toLatin1() + "\"\n        },\n"
                                    "        {\n            \"atrib\": \"cnt_reg_det\",\n            \"valor\": \"0\"\n        },\n"
                                    "        {\n            \"atrib\": \"cnt_tam_det\",\n            \"valor\": \"0\"\n        }\n"
                                    "    ]\n}\n");
        // The file is compared byte for byte, indentation and line ends included.
        QCOMPARE(summaryFile.readAll(), expected);
        QFile aggregateFile(directory + aggregateName);
        QVERIFY(aggregateFile.open(QIODevice::ReadOnly));
        QCOMPARE(aggregateFile.readAll(), platformText("{\n    \"agregado\": [\n    ]\n}\n"));
    } else if (detail == 0) {
        QCOMPARE(summaryText(run.status),
                 QStringLiteral("mto_total=10.000;cod_hash=") + ledgerSha1 + QStringLiteral(";cod_hash_det=;cnt_reg_det=;cnt_tam_det="));
        QVERIFY(run.status.archivoResumen.isEmpty());
    } else {
        // Flag 2 gets only the ledger hash after the accumulator.
        QCOMPARE(summaryText(run.status), QStringLiteral("mto_total=10.000;cod_hash=") + ledgerSha1);
    }
}

void TestRun::outputDirectoryStaysUnderRoot()
{
    const QString root = m_dir.filePath(QStringLiteral("root/inner"));
    QVERIFY(QDir().mkpath(root));
    const QString outside = m_dir.filePath(QStringLiteral("root"));
    const QString path = m_dir.filePath(QStringLiteral("LEx080100001111x1.txt"));
    QVERIFY(writeFile(path, "A1|1|10.00|\n"));
    // Each ruc value holds "..", or a separator, and would place output outside root or in a
    // subdirectory if used as a path.
    for (const QString &ruc : {QStringLiteral(".."), QStringLiteral("../escape"), QStringLiteral("a/b")}) {
        QJsonObject job = registerJob(path, root);
        job.insert(QStringLiteral("ruc"), ruc);
        const EngineRun run = runJob(job);
        QVERIFY(run.prepared);
        QVERIFY(run.status.directorio.isEmpty()); // names are still reported, no file is written
        // The level above root still holds only inner, so nothing was written beside root.
        QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("inner")});
        QVERIFY(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
    QJsonObject job = registerJob(path, root);
    // A periodo with separators and ".." is kept out of the file system in the same way.
    job.insert(QStringLiteral("periodo"), QStringLiteral("/../../x"));
    const EngineRun run = runJob(job);
    QVERIFY(run.status.directorio.isEmpty());
    QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("inner")});
}

void TestRun::shortLedgerNameWritesNoStrayFile()
{
    // The six characters taken from "<dir>/../a.txt" are "/../a." : a file
    // name holding a separator is never written, so it is not reported and
    // the job says that its detail and summary files could not be written.
    const QString root = m_dir.filePath(QStringLiteral("short-out"));
    // The sub directory exists so that "sub/../a.txt" leads to a.txt when the ledger is opened.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("sub"))));
    QVERIFY(QDir().mkpath(root));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("a.txt")), "A1|1|10.00|\n"));
    const EngineRun run = runJob(registerJob(m_dir.filePath(QStringLiteral("sub/../a.txt")), root));
    QVERIFY(run.prepared);
    QVERIFY(run.status.archivoDetalle.isEmpty());
    QVERIFY(run.status.archivoResumen.isEmpty());
    // Two errors, one for each file (detail and summary) whose name holds a separator.
    QCOMPARE(run.status.nerrores, qint64(2));
    for (const ErrorEntry &error : run.status.errores) {
        QCOMPARE(error.code, 666);
        QVERIFY2(error.des.startsWith(QLatin1String("No se pudo escribir el archivo de salida LE")), qPrintable(error.des));
    }
    const QString directory = root + QStringLiteral("/20100066603/20240100080000");
    // The directory is still created and reported, with a trailing '/'.
    QCOMPARE(run.status.directorio, directory + QLatin1Char('/'));
    // Only the aggregate file, whose name takes nothing from the path, is written.
    QCOMPARE(QDir(directory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("LE201000666032024010008010000111197.txt")});
    // No detail file exists, so its hash is empty while its counts stay 0.
    QVERIFY(summaryText(run.status).contains(QLatin1String("cod_hash_det=;cnt_reg_det=0;cnt_tam_det=0")));
}

void TestRun::pdfJob()
{
    const QByteArray content = "not|a|ledger\nat all\n";
    QJsonObject job = basicJob(ledger(content), threeColumns());
    job.insert(QStringLiteral("isFilePDF"), 1);
    const EngineRun run = runJob(job);
    // A PDF job's bytes are not parsed as records: one record, no errors, and the summary is the
    // hash of the raw bytes.
    QCOMPARE(run.status.nregistros, qint64(1));
    QCOMPARE(run.status.nerrores, qint64(0));
    QCOMPARE(run.status.avance, 100);
    QCOMPARE(summaryText(run.status), QStringLiteral("cod_hash=") + sha1Hex(content));
}

void TestRun::cancelStopsAndLeavesNothing()
{
    QByteArray content;
    // 300000 records keep the run going long enough for the whileRunning callback to cancel it.
    for (int i = 0; i < 300000; ++i)
        content.append("A|").append(QByteArray::number(i % 999999)).append("|1.00|\n");
    const QString root = m_dir.filePath(QStringLiteral("cancel-out"));
    QVERIFY(QDir().mkpath(root));
    RunOptions options;
    bool keyDatabaseWhileRunning = false;
    // Records whether the key database exists while the job runs, then asks the job table to
    // cancel the job under its key.
    options.whileRunning = [&](const RunProgress &progress) {
        keyDatabaseWhileRunning = QFile::exists(progress.keyDatabase);
        QVERIFY(JobTable::instance().setCancel(progress.key));
    };
    const EngineRun run = runJob(registerJob(ledger(content), root), options);
    QVERIFY(run.prepared);
    QVERIFY(keyDatabaseWhileRunning);
    QVERIFY(!run.found); // the run removed its entry
    // Cancelling also removes the key database.
    QVERIFY(!QFile::exists(run.keyDatabase));
    const QString directory = root + QStringLiteral("/20100066603/20240100080000");
    QStringList files = QDir(directory).entryList(QDir::Files);
    // Only the empty detail file made when the job was accepted remains.
    QCOMPARE(files.size(), 1);
    QVERIFY(files.first().endsWith(QLatin1String("99.txt")));
}

void TestRun::releasedRunningJobComesBack()
{
    QByteArray content;
    for (int i = 0; i < 100000; ++i)
        content.append("A|").append(QByteArray::number(i)).append("|1.00|\n");
    RunOptions options;
    // Removes the running job's entry from the job table while it runs.
    options.whileRunning = [](const RunProgress &progress) { QVERIFY(JobTable::instance().remove(progress.key)); };
    const EngineRun run = runJob(basicJob(ledger(content), threeColumns()), options);
    QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
    // The removal doesn't stop the run: all 100000 records are read with no errors and progress
    // reaches 100%.
    QCOMPARE(run.status.avance, 100);
    QCOMPARE(run.status.nregistros, qint64(100000));
    QCOMPARE(run.status.nerrores, qint64(0));
}

// Unlike the registry tests, these run with a QCoreApplication (QTEST_GUILESS_MAIN).
QTEST_GUILESS_MAIN(TestRun)
#include "tst_run.moc"
