// The progress store of a running job: after every store the table holds
// exactly what a full store would hold (the reports say so), readers that
// copied the entry keep their copy, a cancel set meanwhile survives, a
// released entry comes back whole, and the run's own lists are never left
// shared with the table (so the run's next change copies nothing).

#include "service/jobtable.h"

#include <QtTest>

namespace {

// A job status as a run builds it: errors appended, summary values changed
// in place and new labels appended.
class RunningJob {
public:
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
    const QString key = table.newJob();
    RunningJob run;
    StoredProgress stored;
    JobStatus readerCopy;
    QString readerText;
    for (int record = 1; record <= 60; ++record) {
        run.step(record);
        QMutexLocker locker(table.lock());
        table.storeProgressLocked(key, run.status, &stored);
        JobStatus now;
        QVERIFY(table.lookupLocked(key, &now));
        QCOMPARE(fullText(now), fullText(run.status));
        QCOMPARE(now.cancel, record > 40);
        if (record == 20) { // a reader keeps a copy while the run goes on
            readerCopy = now;
            readerText = fullText(readerCopy);
        }
        if (record == 40) { // "120" while the job runs
            locker.unlock();
            QVERIFY(table.setCancel(key));
            locker.relock();
        }
    }
    QCOMPARE(fullText(readerCopy), readerText);
}

void TestProgressStore::releasedEntryComesBackWhole()
{
    JobTable table;
    const QString key = table.newJob();
    RunningJob run;
    StoredProgress stored;
    for (int record = 1; record <= 30; ++record) {
        run.step(record);
        if (record == 12)
            QVERIFY(table.remove(key)); // "160" while the job runs
        QMutexLocker locker(table.lock());
        table.storeProgressLocked(key, run.status, &stored);
        JobStatus now;
        QVERIFY(table.lookupLocked(key, &now));
        QCOMPARE(fullText(now), fullText(run.status));
        QVERIFY(!now.cancel);
    }
}

void TestProgressStore::listsAreNotLeftShared()
{
    JobTable table;
    const QString key = table.newJob();
    RunningJob run;
    StoredProgress stored;
    for (int record = 1; record <= 5; ++record) {
        run.step(record);
        QMutexLocker locker(table.lock());
        table.storeProgressLocked(key, run.status, &stored);
    }
    // After the first store of lists that the table did not hold yet, the
    // following stores copy into the table's own lists.
    run.step(6);
    QMutexLocker locker(table.lock());
    table.storeProgressLocked(key, run.status, &stored);
    JobStatus now;
    QVERIFY(table.lookupLocked(key, &now));
    QVERIFY(!now.errores.isSharedWith(run.status.errores));
    QVERIFY(!now.resumen.isSharedWith(run.status.resumen));
    QCOMPARE(fullText(now), fullText(run.status));
}

QTEST_GUILESS_MAIN(TestProgressStore)
#include "tst_progressstore.moc"
