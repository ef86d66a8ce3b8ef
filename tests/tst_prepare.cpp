// Loading a job description: every load-time code and what a good
// description turns into.
#include "support/engineharness.h"
#include "service/jobtable.h"
#include "validator/zelvalidator.h"

#include <QtTest>

// Each test hands a job description, encoded by the harness, to ZelValidator::prepare. It then
// checks the error code, or what prepare built from the description.
class TestPrepare : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void loadCodes_data();
    void loadCodes();
    void acceptsAGoodJob();
    void buildsLookupTables();
    void emptyLedgerLeavesNothingOpen();
    void unwritableTempDirectory();
    void keyFlagChangesNothing();

private:
    // The directory lives as long as the test object, and it holds the ledger, the missing-path
    // targets and the fake temporary directory.
    QTemporaryDir m_dir;
    QString m_ledger;
    QJsonObject goodJob() const;
};

void TestPrepare::initTestCase()
{
    // initTestCase runs before loadCodes_data, so m_ledger and m_dir are ready when the rows build
    // their paths and the good job.
    m_ledger = m_dir.filePath(QStringLiteral("ledger.txt"));
    QVERIFY(writeFile(m_ledger, "A|1|\n"));
}

QJsonObject TestPrepare::goodJob() const
{
    // Each row starts from this two-column job and changes a single key, so the expected code
    // belongs to that one change.
    return basicJob(m_ledger, QJsonArray{jobColumn(QStringLiteral("&4")), jobColumn(QStringLiteral("1-6"))});
}

void TestPrepare::loadCodes_data()
{
    QTest::addColumn<QString>("jobText");
    QTest::addColumn<QString>("code");

    // Both lambdas copy good before editing it, so rows never see each other's changes.
    const QJsonObject good = goodJob();
    auto without = [&](const char *key) {
        QJsonObject j = good;
        j.remove(QLatin1String(key));
        return encodeJob(j);
    };
    auto with = [&](const char *key, const QJsonValue &value) {
        QJsonObject j = good;
        j.insert(QLatin1String(key), value);
        return encodeJob(j);
    };

    QTest::newRow("not base64 of JSON") << "%%%not json%%%" << "900";
    QTest::newRow("truncated JSON") << QString::fromLatin1(QByteArray("{\"codigo\": \"0501").toBase64()) << "900";
    // The text is well-formed JSON but not an object, and it is expected to give 901 rather than
    // 900.
    QTest::newRow("JSON array is no job") << QString::fromLatin1(QByteArray("[1,2]").toBase64()) << "901";
    QTest::newRow("no codigo") << without("codigo") << "901";
    QTest::newRow("empty codigo") << with("codigo", QString()) << "901";
    QTest::newRow("no periodo") << without("periodo") << "902";
    {
        QJsonObject j = good;
        j.insert(QStringLiteral("periodo"), QString());
        j.remove(QStringLiteral("path"));
        // The job has an empty periodo and no path at all, yet it is expected to give 902, so the
        // periodo must be checked before the path.
        QTest::newRow("empty periodo before missing path") << encodeJob(j) << "902";
    }
    QTest::newRow("no path") << without("path") << "903";
    QTest::newRow("ncolumnas 0") << with("ncolumnas", 0) << "904";
    QTest::newRow("ncolumnas missing") << without("ncolumnas") << "904";
    QTest::newRow("ncolumnas negative") << with("ncolumnas", -2) << "904";
    QTest::newRow("three declared, two given") << with("ncolumnas", 3) << "905";
    // A huge ncolumnas is expected to give 905, like any count that disagrees with columnas, not
    // 904.
    QTest::newRow("huge ncolumnas") << with("ncolumnas", 2000000000) << "905";
    QTest::newRow("columnas not an array") << with("columnas", QStringLiteral("x")) << "905";
    QTest::newRow("columnas missing") << without("columnas") << "905";
    {
        QJsonObject j = good;
        j.insert(QStringLiteral("columnas"), QJsonArray{jobColumn(QString()), jobColumn(QStringLiteral("&4"))});
        QTest::newRow("empty longitud") << encodeJob(j) << "909";
    }
    {
        QJsonObject j = good;
        j.insert(QStringLiteral("columnas"), QJsonArray{jobColumn(QStringLiteral("5-5"))});
        j.insert(QStringLiteral("ncolumnas"), 3);
        // A single column "5-5" with three declared columns is expected to give 909 rather than
        // 905, so the columns must be checked before the count.
        QTest::newRow("909 stops at the first bad column before the count") << encodeJob(j) << "909";
    }
    {
        QJsonObject j = good;
        j.insert(QStringLiteral("columnas"), QJsonArray{QStringLiteral("not an object"), jobColumn(QStringLiteral("&4"))});
        QTest::newRow("column that is not an object") << encodeJob(j) << "909";
    }
    QTest::newRow("missing ledger short path")
        << with("path", m_dir.filePath(QStringLiteral("missing.txt"))) << "906";
    // The temporary directory path, a slash and the filler add up to exactly 260 characters; with
    // a 20 character directory the filler is 239. Rows 250 and 251 put the expected change from
    // 906 to 910 between those two lengths.
    const QString longPath = m_dir.path() + QLatin1Char('/') + QString(260 - m_dir.path().size() - 1, QLatin1Char('x'));
    QTest::newRow("missing ledger long path") << with("path", longPath) << "910";
    const QString path250 = m_dir.path() + QLatin1Char('/') + QString(250 - m_dir.path().size() - 1, QLatin1Char('y'));
    QTest::newRow("missing ledger 250 characters") << with("path", path250) << "906";
    const QString path251 = m_dir.path() + QLatin1Char('/') + QString(251 - m_dir.path().size() - 1, QLatin1Char('y'));
    QTest::newRow("missing ledger 251 characters") << with("path", path251) << "910";
    QTest::newRow("ledger is a directory") << with("path", m_dir.path()) << "906";
}

void TestPrepare::loadCodes()
{
    QFETCH(QString, jobText);
    QFETCH(QString, code);
    // Every row uses job key "1" in the shared JobTable.
    ZelValidator validator(QStringLiteral("1"), jobText, &JobTable::instance());
    QVERIFY(!validator.prepare());
    QCOMPARE(validator.errorCode(), code);
}

void TestPrepare::acceptsAGoodJob()
{
    QJsonObject job = goodJob();
    QJsonObject first = jobColumn(QStringLiteral("&4"), QStringLiteral("[A-Z]+"), true, true);
    // The asserts below expect the number 1 to set the accumulator flag, and they expect this
    // column to be mandatory and part of the key.
    first.insert(QStringLiteral("acumulador"), 1); // a non-zero number is true
    first.insert(QStringLiteral("cvacio"), QStringLiteral("-"));
    first.insert(QStringLiteral("funcion"), QStringLiteral("fcIniciaAMC"));
    first.insert(QStringLiteral("descripcion"), QStringLiteral("total"));
    QJsonObject second = jobColumn(QStringLiteral("1-6"));
    // The name differs from "fcFecha" only in letter case, and the column is expected to get no
    // function.
    second.insert(QStringLiteral("funcion"), QStringLiteral("FCFECHA")); // not registered: no rule
    second.insert(QStringLiteral("correlativo"), true);
    job.insert(QStringLiteral("columnas"), QJsonArray{first, second});
    job.insert(QStringLiteral("ncolumnas"), QStringLiteral("2")); // numeric text reads as a number
    job.insert(QStringLiteral("funcion"), QStringLiteral("f050100 "));
    ZelValidator validator(QStringLiteral("77"), encodeJob(job), &JobTable::instance());
    QVERIFY(validator.prepare());
    QVERIFY(validator.errorCode().isEmpty());
    QCOMPARE(validator.bookCode(), QStringLiteral("050100"));
    QCOMPARE(validator.period(), QStringLiteral("20240100"));
    QCOMPARE(validator.columns().size(), 2);
    const ColumnDefinition &c1 = validator.columns().at(0);
    QVERIFY(c1.mandatory && c1.keyPart && c1.accumulator && !c1.correlative);
    QCOMPARE(c1.emptyMarker, QStringLiteral("-"));
    QCOMPARE(c1.description, QStringLiteral("total"));
    QVERIFY(c1.function != nullptr);
    // A length of "&4" is expected to read as the AtMost kind.
    QCOMPARE(c1.length.kind, int(LengthSpec::AtMost));
    const ColumnDefinition &c2 = validator.columns().at(1);
    QVERIFY(c2.correlative && !c2.mandatory);
    QVERIFY(c2.function == nullptr);
    const QString keyPath = validator.keyDatabasePath();
    // The key database is expected under the system temporary directory and named after the job
    // key. Its file name has 12 characters: 6 before "77" and 4 in ".idx".
    QVERIFY2(keyPath.startsWith(QDir::tempPath() + QDir::separator()), qPrintable(keyPath));
    QVERIFY(keyPath.endsWith(QLatin1String("77.idx")));
    QCOMPARE(QFileInfo(keyPath).fileName().size(), 6 + 2 + 4);
    // prepare is expected to create the key database file on disk, not only to compute its path.
    QVERIFY(QFile::exists(keyPath));
}

void TestPrepare::buildsLookupTables()
{
    QJsonObject job = goodJob();
    // T1 appears twice and its values are expected to merge. T2 keeps its empty element, and T3
    // keeps its blanks untrimmed.
    job.insert(QStringLiteral("parametros"),
               QJsonArray{QJsonObject{{"codigo", "T1"}, {"valor", "01,02"}},
                          QJsonObject{{"codigo", "T1"}, {"valor", "03"}},
                          QJsonObject{{"codigo", "T2"}, {"valor", "01,,02"}},
                          QJsonObject{{"codigo", "T3"}, {"valor", " a , b"}}});
    ZelValidator validator(QStringLiteral("1"), encodeJob(job), &JobTable::instance());
    QVERIFY(validator.prepare());
    const ParameterTables &tables = validator.parameterTables();
    QCOMPARE(tables.value(QStringLiteral("T1")), (QSet<QString>{"01", "02", "03"}));
    QCOMPARE(tables.value(QStringLiteral("T2")), (QSet<QString>{"01", "", "02"}));
    QCOMPARE(tables.value(QStringLiteral("T3")), (QSet<QString>{" a ", " b"}));
}

void TestPrepare::emptyLedgerLeavesNothingOpen()
{
    const QString empty = m_dir.filePath(QStringLiteral("empty.txt"));
    QVERIFY(writeFile(empty, QByteArray()));
    QJsonObject job = goodJob();
    job.insert(QStringLiteral("path"), empty);
    // The distinctive job key lets the check below find any leftover key database with the pattern
    // "*4242.idx".
    ZelValidator validator(QStringLiteral("4242"), encodeJob(job), &JobTable::instance());
    QVERIFY(!validator.prepare());
    QCOMPARE(validator.errorCode(), QStringLiteral("907"));
    // No key database was created for the rejected job.
    const QStringList leftovers = QDir(QDir::tempPath()).entryList({QStringLiteral("*4242.idx")}, QDir::Files);
    QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(QLatin1Char(' '))));
}

void TestPrepare::unwritableTempDirectory()
{
    // A temporary "directory" that is a plain file: the key database cannot be
    // created there, whatever the user's rights.
    const QString notADirectory = m_dir.filePath(QStringLiteral("plain-file"));
    QVERIFY(writeFile(notADirectory, "x"));
    // TMPDIR on Linux; TMP, then TEMP on Windows.
    const char *const variables[] = {"TMPDIR", "TMP", "TEMP"};
    // wasSet tells an unset variable from one set to an empty value, so each variable is restored
    // exactly as it was.
    QByteArray saved[3];
    bool wasSet[3];
    for (int i = 0; i < 3; ++i) {
        wasSet[i] = qEnvironmentVariableIsSet(variables[i]);
        saved[i] = qgetenv(variables[i]);
        // All three variables point at the plain file, so whichever one the temporary path lookup
        // reads leads to a file and not a directory.
        qputenv(variables[i], QFile::encodeName(notADirectory));
    }
    ZelValidator validator(QStringLiteral("1"), encodeJob(goodJob()), &JobTable::instance());
    // The result and code are kept before the environment is restored, and the restore comes
    // before any QVERIFY. A failing QVERIFY returns at once and would leave later tests with the
    // file as their temporary directory.
    const bool prepared = validator.prepare();
    const QString code = validator.errorCode();
    for (int i = 0; i < 3; ++i) {
        if (wasSet[i])
            qputenv(variables[i], saved[i]);
        else
            qunsetenv(variables[i]);
    }
    QVERIFY(!prepared);
    QCOMPARE(code, QStringLiteral("908"));
    // No key database may have been written next to the file, and the file must still be a plain
    // file.
    QVERIFY(QDir(m_dir.path()).entryList({QStringLiteral("*.idx")}, QDir::AllEntries).isEmpty());
    QVERIFY(QFileInfo(notADirectory).isFile());
}

void TestPrepare::keyFlagChangesNothing()
{
    QString reports[2];
    for (int flag = 0; flag < 2; ++flag) {
        QJsonObject job = goodJob();
        // Both runs use the same job apart from this flag, so the reports may differ only through
        // the flag.
        job.insert(QStringLiteral("withKeyZel"), flag);
        const EngineRun run = runJob(job);
        QVERIFY(run.prepared);
        reports[flag] = resultReport(run.status);
    }
    QCOMPARE(reports[0], reports[1]);
}

QTEST_GUILESS_MAIN(TestPrepare)
#include "tst_prepare.moc"
