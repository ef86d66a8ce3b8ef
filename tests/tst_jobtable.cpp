// The job status table and its two reports.
#include "service/jobtable.h"

#include <QtTest>

#include <thread>
#include <vector>

// Tests the JobTable keys, the cancel flag across stores and threads, and the exact text of
// progressReport, resultReport and SummaryEntry::valorText.
class TestJobTable : public QObject {
    Q_OBJECT
private slots:
    void keysCountUp();
    void storeKeepsCancel();
    void storeRecreatesReleasedEntry();
    void concurrentUse();
    void progressReportBytes();
    void resultReportBytes();
    void summaryValueText_data();
    void summaryValueText();
};

void TestJobTable::keysCountUp()
{
    JobTable table;
    // Keys are decimal counters that start at 1.
    QCOMPARE(table.newJob(), QStringLiteral("1"));
    QCOMPARE(table.newJob(), QStringLiteral("2"));
    QVERIFY(table.remove(QStringLiteral("1")));
    QCOMPARE(table.newJob(), QStringLiteral("3")); // never reused
    JobStatus status;
    QVERIFY(table.lookup(QStringLiteral("3"), &status));
    QCOMPARE(status.avance, 0);
    QVERIFY(!table.lookup(QStringLiteral("1"), &status));
    // The key text must match exactly, so " 2" with a leading blank finds nothing.
    QVERIFY(!table.lookup(QStringLiteral(" 2"), &status));
}

void TestJobTable::storeKeepsCancel()
{
    JobTable table;
    const QString key = table.newJob();
    QVERIFY(table.setCancel(key));
    JobStatus progress;
    progress.avance = 40;
    progress.cancel = false; // the run's copy predates the cancel
    // store keeps the table's cancel flag even when the stored status has it false, so a cancel
    // set while a run holds an older copy is not lost.
    table.store(key, progress);
    JobStatus seen;
    QVERIFY(table.lookup(key, &seen));
    QCOMPARE(seen.avance, 40);
    QVERIFY(seen.cancel);
    // setCancel returns false for a key that is not in the table.
    QVERIFY(!table.setCancel(QStringLiteral("99")));
}

void TestJobTable::storeRecreatesReleasedEntry()
{
    JobTable table;
    const QString key = table.newJob();
    QVERIFY(table.remove(key));
    // The second remove returns false because the entry is already gone. store on the released key
    // then creates it again, with cancel false.
    QVERIFY(!table.remove(key));
    JobStatus progress;
    progress.nregistros = 7;
    table.store(key, progress);
    JobStatus seen;
    QVERIFY(table.lookup(key, &seen));
    QCOMPARE(seen.nregistros, qint64(7));
    QVERIFY(!seen.cancel);
}

void TestJobTable::concurrentUse()
{
    // Writers store progress while other threads cancel and read; a cancel
    // set at any moment survives every later store, and keys stay unique.
    JobTable table;
    // Eight writer threads each store 2000 snapshots. Four more threads each make 500 new jobs,
    // giving 2000 extra keys.
    constexpr int kJobs = 8;
    constexpr int kStores = 2000;
    QStringList keys;
    for (int i = 0; i < kJobs; ++i)
        keys << table.newJob();
    std::vector<std::thread> threads;
    for (int i = 0; i < kJobs; ++i) {
        threads.emplace_back([&table, key = keys.at(i)] {
            JobStatus status;
            for (int n = 1; n <= kStores; ++n) {
                status.nregistros = n;
                status.errores.append(ErrorEntry{1, n, 0, QString()});
                table.store(key, status);
            }
        });
    }
    QStringList created[4];
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&table, &keys, &created, t] {
            for (int n = 0; n < 500; ++n) {
                // Over 500 rounds, n % kJobs reaches every one of the eight keys, so every job
                // ends up cancelled.
                table.setCancel(keys.at(n % kJobs));
                JobStatus copy;
                // The return values are ignored; only the final state is checked, after join.
                table.lookup(keys.at((n + t) % kJobs), &copy);
                created[t] << table.newJob();
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (const QString &key : keys) {
        JobStatus status;
        QVERIFY(table.lookup(key, &status));
        QVERIFY(status.cancel);
        // Each job's last store has n = 2000 and an errores list with 2000 entries.
        QCOMPARE(status.nregistros, qint64(kStores));
        QCOMPARE(status.errores.size(), kStores);
    }
    QSet<QString> unique;
    for (const QStringList &list : created)
        for (const QString &key : list)
            unique.insert(key);
    QCOMPARE(unique.size(), 2000);
    // 8 starting keys plus 2000 from the cancelling threads bring the counter to 2008, so the next
    // key is 2009.
    QCOMPARE(table.newJob(), QString::number(kJobs + 2000 + 1));
}

void TestJobTable::progressReportBytes()
{
    JobStatus status;
    status.avance = 42;
    status.nerrores = 3;
    status.nregistros = 1234567;
    // The expected text has only avance, nerrores and nregistros, in sorted order, with four-space
    // indents and a trailing newline.
    QCOMPARE(progressReport(status), QStringLiteral("{\n"
                                                   "    \"avance\": 42,\n"
                                                   "    \"nerrores\": 3,\n"
                                                   "    \"nregistros\": 1234567\n"
                                                   "}\n"));
}

void TestJobTable::resultReportBytes()
{
    JobStatus status;
    status.avance = 100;
    status.nregistros = 2;
    status.nerrores = 2;
    status.nestado7 = 1;
    status.archivoDetalle = QStringLiteral("LE99.txt");
    status.directorio = QStringLiteral("/out/x/");
    // cod is padded to three digits, so 5 becomes "005". des appears only for an entry whose text
    // is not empty.
    status.errores.append(ErrorEntry{5, 1, 3, QString()});
    status.errores.append(ErrorEntry{666, 2, 0, QString::fromUtf8("Fecha de emisión")});
    // An amount is written with three decimals, so 10.5 becomes "10.500".
    status.resumen.append(SummaryEntry::amount(QStringLiteral("mto_total"), 10.5));
    status.resumen.append(SummaryEntry::literal(QStringLiteral("cod_hash"), QStringLiteral("ab")));
    // The expected text shows neither agregado nor cancel. Empty file names still appear as empty
    // strings.
    status.agregado.append(SummaryEntry::amount(QStringLiteral("never shown"), 1));
    status.cancel = true;
    const QString expected = QString::fromUtf8(
        "{\n"
        "    \"control\": {\n"
        "        \"archivoAgregado\": \"\",\n"
        "        \"archivoDetalle\": \"LE99.txt\",\n"
        "        \"archivoResumen\": \"\",\n"
        "        \"avance\": 100,\n"
        "        \"directorio\": \"/out/x/\",\n"
        "        \"nerrores\": 2,\n"
        "        \"nestado7\": 1,\n"
        "        \"nregistros\": 2\n"
        "    },\n"
        "    \"errores\": [\n"
        "        {\n"
        "            \"cod\": \"005\",\n"
        "            \"col\": 3,\n"
        "            \"fil\": 1\n"
        "        },\n"
        "        {\n"
        "            \"cod\": \"666\",\n"
        "            \"col\": 0,\n"
        "            \"des\": \"Fecha de emisión\",\n"
        "            \"fil\": 2\n"
        "        }\n"
        "    ],\n"
        "    \"resumen\": [\n"
        "        {\n"
        "            \"atrib\": \"mto_total\",\n"
        "            \"valor\": \"10.500\"\n"
        "        },\n"
        "        {\n"
        "            \"atrib\": \"cod_hash\",\n"
        "            \"valor\": \"ab\"\n"
        "        }\n"
        "    ]\n"
        "}\n");
    QCOMPARE(resultReport(status), expected);
}

void TestJobTable::summaryValueText_data()
{
    QTest::addColumn<QString>("atrib");
    QTest::addColumn<double>("sum");
    QTest::addColumn<bool>("merged");
    QTest::addColumn<QString>("text");

    QTest::newRow("single amount") << "mto_x" << 1.0 << false << "1.000";
    QTest::newRow("single count keeps decimals") << "cnt_reg_e1" << 1.0 << false << "1.000";
    // Only the merged cnt_reg_e1 row drops its decimals. The single count and the merged cnt_items
    // row keep three.
    QTest::newRow("summed count without decimals") << "cnt_reg_e1" << 2.0 << true << "2";
    QTest::newRow("summed amount") << "mto_x" << 21.0 << true << "21.000";
    QTest::newRow("other cnt key keeps decimals") << "cnt_items" << 3.0 << true << "3.000";
    QTest::newRow("negative") << "mto_x" << -12.345 << true << "-12.345";
}

void TestJobTable::summaryValueText()
{
    QFETCH(QString, atrib);
    QFETCH(double, sum);
    QFETCH(bool, merged);
    QFETCH(QString, text);
    // amount builds the entry unmerged. The test then sets merged directly to choose the
    // formatting.
    SummaryEntry entry = SummaryEntry::amount(atrib, sum);
    entry.merged = merged;
    QCOMPARE(entry.valorText(), text);
}

QTEST_APPLESS_MAIN(TestJobTable)
#include "tst_jobtable.moc"
