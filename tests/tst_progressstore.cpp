// The progress store of a running job: after every store the table holds
// exactly what a full store would hold (the reports say so), readers that
// copied the entry keep their copy, a cancel set meanwhile survives, a
// released entry comes back whole, and the run's own lists are never left
// shared with the table (so the run's next change copies nothing).

#include "service/jobtable.h"

#include <QtTest>

namespace {

// A job status as a run builds it (errors appended, summary values changed
// in place and new labels appended), stored in `table` under a new key after
// every record as the engine stores its progress.
class RunningJob {
public:
    explicit RunningJob(JobTable &table) : m_table(table), key(table.newJob()) {}

    // Builds record `record` and stores the progress; returns the entry the
    // table holds right after the store (false in `found` when there is none).
    JobStatus store(int record, bool *found)
    {
        step(record);
        QMutexLocker locker(m_table.lock());
        m_table.storeProgressLocked(key, status, &m_stored);
        JobStatus now;
        *found = m_table.lookupLocked(key, &now);
        return now;
    }

    void step(int record)
    {
        status.avance = qMin(98, record);
        status.nregistros = record;
        if (record % 3 == 0) {
            status.errores.append(ErrorEntry{3, record, record % 7, QString()});
            ++status.nerrores;
        }
        if (record % 11 == 0) {
            status.errores.append(ErrorEntry{666, record, 4, QStringLiteral("Fecha de emisión %1").arg(record)});
            ++status.nerrores;
        }
        // "cnt_reg" labels are written without decimals once merged.
        const QString label = record % 5 == 0 ? QStringLiteral("cnt_reg_e0") : QStringLiteral("mto_%1").arg(record % 5);
        int found = -1;
        for (int i = 0; i < status.resumen.size(); ++i) {
            if (status.resumen.at(i).atrib == label)
                found = i;
        }
        if (found < 0) {
            status.resumen.append(SummaryEntry::amount(label, record * 1.5));
        } else {
            status.resumen[found].sum += record * 1.5;
            status.resumen[found].merged = true;
        }
        if (record == 17)
            status.resumen.append(SummaryEntry::literal(QStringLiteral("cnt_reg_e1"), QStringLiteral("x")));
    }

private:
    JobTable &m_table;
    StoredProgress m_stored;

public:
    const QString key;
    JobStatus status;
};

QString fullText(const JobStatus &status)
{
    return resultReport(status) + progressReport(status) + QString::number(status.agregado.size());
}

} // namespace

class TestProgressStore : public QObject {
    Q_OBJECT
private slots:
    void tableFollowsTheRun();
    void releasedEntryComesBackWhole();
    void listsAreNotLeftShared();
};

void TestProgressStore::tableFollowsTheRun()
{
    JobTable table;
    RunningJob run(table);
    JobStatus readerCopy;
    QString readerText;
    for (int record = 1; record <= 60; ++record) {
        bool found = false;
        const JobStatus now = run.store(record, &found);
        QVERIFY(found);
        QCOMPARE(fullText(now), fullText(run.status));
        QCOMPARE(now.cancel, record > 40);
        if (record == 20) { // a reader keeps a copy while the run goes on
            readerCopy = now;
            readerText = fullText(readerCopy);
        }
        if (record == 40) // "120" while the job runs
            QVERIFY(table.setCancel(run.key));
    }
    QCOMPARE(fullText(readerCopy), readerText);
}

void TestProgressStore::releasedEntryComesBackWhole()
{
    JobTable table;
    RunningJob run(table);
    for (int record = 1; record <= 30; ++record) {
        if (record == 12)
            QVERIFY(table.remove(run.key)); // "160" while the job runs
        bool found = false;
        const JobStatus now = run.store(record, &found);
        QVERIFY(found);
        QCOMPARE(fullText(now), fullText(run.status));
        QVERIFY(!now.cancel);
    }
}

void TestProgressStore::listsAreNotLeftShared()
{
    JobTable table;
    RunningJob run(table);
    bool found = false;
    for (int record = 1; record <= 5; ++record)
        run.store(record, &found);
    // After the first store of lists that the table did not hold yet, the
    // following stores copy into the table's own lists.
    const JobStatus now = run.store(6, &found);
    QVERIFY(found);
    QVERIFY(!now.errores.isSharedWith(run.status.errores));
    QVERIFY(!now.resumen.isSharedWith(run.status.resumen));
    QCOMPARE(fullText(now), fullText(run.status));
}

QTEST_GUILESS_MAIN(TestProgressStore)
#include "tst_progressstore.moc"
