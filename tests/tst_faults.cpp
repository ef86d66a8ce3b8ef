// Faults under the engine, in process: the ledger cut short, deleted or
// replaced while its job runs; an output root that is missing or not a
// directory; a full disk for the output files (a small tmpfs, mounted when the
// test may mount); a temporary directory where no key database can be made.
// The result report must say what happened.
#include "service/jobtable.h"
#include "support/engineharness.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

namespace {

bool hasOutputFailure(const JobStatus &status, const QString &fileNameEnd)
{
    for (const ErrorEntry &e : status.errores) {
        if (e.code == 666 && e.fil == 0 && e.col == 0
            && e.des.startsWith(QLatin1String("No se pudo escribir el archivo de salida LE"))
            && e.des.contains(fileNameEnd))
            return true;
    }
    return false;
}

} // namespace

class TestFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void ledgerChangedWhileRunning_data();
    void ledgerChangedWhileRunning();
    void outputRootUnusable_data();
    void outputRootUnusable();
    void fullDiskForOutputs();
    void temporaryDirectoryUnusable_data();
    void temporaryDirectoryUnusable();

private:
    QTemporaryDir m_dir;
};

void TestFaults::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestFaults::ledgerChangedWhileRunning_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("cut to half") << "half";
    QTest::newRow("last record cut off") << "last";
    QTest::newRow("deleted") << "deleted";
    QTest::newRow("replaced by another file") << "replaced";
    QTest::newRow("grown") << "grown";
}

void TestFaults::ledgerChangedWhileRunning()
{
    QFETCH(QString, change);
    const int records = 1500000;
    const QByteArray content = bigLedger(records);
    const QString path = m_dir.filePath(QStringLiteral("changing-") + change + QStringLiteral(".txt"));
    QVERIFY(writeFile(path, content));

    // Change the file once the run is under way but far from its end.
    RunOptions options;
    qint64 readWhenChanged = 0;
    options.whileRunning = [&](const RunProgress &progress) {
        readWhenChanged = progress.status.nregistros;
        if (change == QLatin1String("half")) {
            QVERIFY(QFile::resize(path, content.size() / 2));
        } else if (change == QLatin1String("last")) {
            QVERIFY(QFile::resize(path, content.size() - content.mid(content.size() - 30).split('\n').at(1).size() - 1));
        } else if (change == QLatin1String("deleted")) {
            QVERIFY(QFile::remove(path));
        } else if (change == QLatin1String("replaced")) {
            const QString other = path + QStringLiteral(".new");
            QVERIFY(writeFile(other, "OTHER|1|1.00|\n"));
            QCOMPARE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            QVERIFY(file.write("Z1|1|1.00|\n") == 11);
        }
    };
    const EngineRun run = runJob(basicJob(path, bigLedgerColumns()), options);
    QVERIFY2(readWhenChanged > 0 && readWhenChanged < records / 4, qPrintable(QString::number(readWhenChanged)));
    QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
    const JobStatus &status = run.status;
    QCOMPARE(status.avance, 100);

    const QString errors = errorsText(status);
    if (change == QLatin1String("deleted") || change == QLatin1String("replaced")) {
        // The run reads the file it opened to its end: the report is that of
        // the ledger as it was, hash included.
        QCOMPARE(status.nregistros, qint64(records));
        QCOMPARE(errors, QString());
        QCOMPARE(summaryText(status), QStringLiteral("cod_hash=") + sha1Hex(content));
    } else {
        // A ledger that is not read as it was when the job started is never
        // reported clean: error 44, and no hash.
        QVERIFY2(errors.endsWith(QLatin1String("044@0:0")), qPrintable(errors));
        QVERIFY(!summaryText(status).contains(QLatin1String("cod_hash")));
        if (change == QLatin1String("last"))
            QCOMPARE(status.nregistros, qint64(records - 1));
    }
    QVERIFY(!QFileInfo::exists(run.keyDatabase));
}

void TestFaults::outputRootUnusable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("a plain file") << "file";
}

void TestFaults::outputRootUnusable()
{
    QFETCH(QString, kind);
    const QString root = m_dir.filePath(QStringLiteral("root-") + kind);
    if (kind == QLatin1String("file"))
        QVERIFY(writeFile(root, "not a directory"));
    const QString ledger = m_dir.filePath(QStringLiteral("LE20100066603202401000801000011111.txt"));
    QVERIFY(writeFile(ledger, "A1|1|10.00|\n"));
    const EngineRun run = runJob(registerJob(ledger, root, bigLedgerColumns()));
    QVERIFY(run.prepared);
    QCOMPARE(run.status.avance, 100);
    // No file exists, none is named, and the job says why.
    QVERIFY(run.status.directorio.isEmpty());
    QVERIFY(run.status.archivoDetalle.isEmpty());
    QVERIFY(run.status.archivoResumen.isEmpty());
    QVERIFY(run.status.archivoAgregado.isEmpty());
    QCOMPARE(run.status.nerrores, qint64(3));
    QVERIFY(hasOutputFailure(run.status, QStringLiteral("99.txt en ") + root));
    QVERIFY(hasOutputFailure(run.status, QStringLiteral("98.txt en ") + root));
    QVERIFY(hasOutputFailure(run.status, QStringLiteral("97.txt en ") + root));
    QCOMPARE(QFileInfo(root).exists(), kind == QLatin1String("file"));
    if (kind == QLatin1String("file"))
        QVERIFY(QFileInfo(root).isFile());
}

void TestFaults::fullDiskForOutputs()
{
    const QString root = m_dir.filePath(QStringLiteral("small-disk"));
    QVERIFY(QDir().mkpath(root));
    const QByteArray nativeRoot = QFile::encodeName(root);
    if (::mount("zeltest", nativeRoot.constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs here (%1): a full disk needs a small file system of "
                                        "its own, which only a process allowed to mount can make")
                             .arg(QString::fromLocal8Bit(std::strerror(errno)))));
    struct Unmount {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{nativeRoot};

    // The job's directories are made first, then the disk is filled.
    QVERIFY(QDir().mkpath(root + QStringLiteral("/20100066603/20240100080000")));
    {
        QFile filler(root + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    const QString ledger = m_dir.filePath(QStringLiteral("LE20100066603202401000801000011111.txt"));
    QVERIFY(writeFile(ledger, "A1|1|10.00|\n"));
    const EngineRun run = runJob(registerJob(ledger, root, bigLedgerColumns()));
    QVERIFY(run.prepared);
    QCOMPARE(run.status.avance, 100);
    const QString directory = root + QStringLiteral("/20100066603/20240100080000/");
    // The empty detail file fits; the summary and aggregate files do not, so
    // they are neither left half-written nor named, and the job says so.
    QCOMPARE(run.status.directorio, directory);
    QCOMPARE(run.status.archivoDetalle,
             QStringLiteral("LE2010006660320240100080100") + ledger.mid(ledger.size() - 11, 6) + QStringLiteral("99.txt"));
    QVERIFY(run.status.archivoResumen.isEmpty());
    QVERIFY(run.status.archivoAgregado.isEmpty());
    QVERIFY(hasOutputFailure(run.status, QStringLiteral("98.txt en ") + directory));
    QVERIFY(hasOutputFailure(run.status, QStringLiteral("97.txt en ") + directory));
    QCOMPARE(QDir(directory).entryList(QDir::Files), QStringList{run.status.archivoDetalle});
}

void TestFaults::temporaryDirectoryUnusable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a plain file") << "file";
    QTest::newRow("missing") << "missing";
}

void TestFaults::temporaryDirectoryUnusable()
{
    // We run as root, so a read-only mode would not stop us: the temporary
    // directory is a plain file, or does not exist.
    QFETCH(QString, kind);
    const QString tmp = m_dir.filePath(QStringLiteral("tmp-") + kind);
    if (kind == QLatin1String("file"))
        QVERIFY(writeFile(tmp, "not a directory"));
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp));
    const QString root = m_dir.filePath(QStringLiteral("out-908-") + kind);
    QVERIFY(QDir().mkpath(root));
    const QString ledger = m_dir.filePath(QStringLiteral("LE20100066603202401000801000011111.txt"));
    QVERIFY(writeFile(ledger, "A1|1|10.00|\n"));
    const EngineRun run = runJob(registerJob(ledger, root, bigLedgerColumns()));
    qputenv("TMPDIR", saved);
    QVERIFY(!run.prepared);
    QCOMPARE(run.code, QStringLiteral("908"));
    QVERIFY(!JobTable::instance().lookup(run.key, nullptr));
    // Nothing is left behind: no output directory, no key database.
    QVERIFY(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    QCOMPARE(QFileInfo(tmp).exists(), kind == QLatin1String("file"));
}

QTEST_GUILESS_MAIN(TestFaults)
#include "tst_faults.moc"
