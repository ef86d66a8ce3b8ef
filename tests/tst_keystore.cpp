// The duplicate-key store on the real Berkeley DB.
#include "validator/keystoresweep.h"
#include "validator/zelberkeley.h"

#include <QtTest>

#include <memory>
#include <vector>

class TestKeyStore : public QObject {
    Q_OBJECT
private slots:
    void detectsDuplicates();
    void joinsPartsWithDash();
    void emptyKeyIsNeverStored();
    void fileIsDeletedOnClose();
    void storesSideBySide();
    void storesLongKeysWhole();
    void keepsKeysOutsideLatin1Apart();
    void neverReusesALeftoverFile();
    void openFailsInMissingDirectory();
    void sweepTakesOnlyUnheldFilesOfItsNaming();
    void openStoresRemovedAtAnExitThatCannotWait();
    void opensInDirectoriesOfAnyName_data();
    void opensInDirectoriesOfAnyName();

private:
    QTemporaryDir m_dir;
    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }
    static bool insertKey(ZelBerkeley &store, const QStringList &parts)
    {
        for (const QString &part : parts)
            store.appendKeyPart(part);
        return store.insert();
    }
};

void TestKeyStore::detectsDuplicates()
{
    ZelBerkeley store;
    QVERIFY(store.open(path("dup.idx")));
    QVERIFY(insertKey(store, {"F001", "123"}));
    QVERIFY(insertKey(store, {"F001", "124"}));
    QTest::ignoreMessage(QtWarningMsg, "Llave ya existe");
    QVERIFY(!insertKey(store, {"F001", "123"}));
    QVERIFY(store.keyText().isEmpty()); // the key is forgotten after every insert
    store.close();
}

void TestKeyStore::joinsPartsWithDash()
{
    ZelBerkeley store;
    QVERIFY(store.open(path("join.idx")));
    store.appendKeyPart(QStringLiteral("A"));
    store.appendKeyPart(QStringLiteral("B-C"));
    QCOMPARE(store.keyText(), QStringLiteral("A-B-C"));
    QVERIFY(store.insert());
    QTest::ignoreMessage(QtWarningMsg, "Llave ya existe");
    QVERIFY(!insertKey(store, {"A-B", "C"}));
    store.close();
}

void TestKeyStore::emptyKeyIsNeverStored()
{
    ZelBerkeley store;
    QVERIFY(store.open(path("empty.idx")));
    QVERIFY(store.insert());
    QVERIFY(store.insert());
    store.appendKeyPart(QStringLiteral("x"));
    store.clearKey();
    QVERIFY(store.insert());
    QVERIFY(insertKey(store, {"x"})); // clearKey stored nothing
    store.close();
}

void TestKeyStore::fileIsDeletedOnClose()
{
    ZelBerkeley store;
    const QString file = path("gone.idx");
    QVERIFY(store.open(file));
    QVERIFY(insertKey(store, {"1"}));
    QVERIFY(QFile::exists(file));
    store.close();
    QVERIFY(!QFile::exists(file));
    {
        ZelBerkeley scoped;
        QVERIFY(scoped.open(file));
        QVERIFY(QFile::exists(file));
    }
    QVERIFY(!QFile::exists(file)); // destruction closes too
}

void TestKeyStore::storesSideBySide()
{
    ZelBerkeley a;
    ZelBerkeley b;
    QVERIFY(a.open(path("side-a.idx")));
    QVERIFY(b.open(path("side-b.idx")));
    QVERIFY(insertKey(a, {"k"}));
    QVERIFY(insertKey(b, {"k"})); // separate sets
    QTest::ignoreMessage(QtWarningMsg, "Llave ya existe");
    QVERIFY(!insertKey(a, {"k"}));
    a.close();
    b.close();
}

void TestKeyStore::storesLongKeysWhole()
{
    ZelBerkeley store;
    QVERIFY(store.open(path("long.idx")));
    const QString base(8000, QLatin1Char('k'));
    // Keys that agree in their first several kilobytes are still different keys.
    QVERIFY(insertKey(store, {base + QLatin1Char('1')}));
    QVERIFY(insertKey(store, {base + QLatin1Char('2')}));
    QTest::ignoreMessage(QtWarningMsg, "Llave ya existe");
    QVERIFY(!insertKey(store, {base + QLatin1Char('1')}));
    store.close();
}

void TestKeyStore::keepsKeysOutsideLatin1Apart()
{
    ZelBerkeley store;
    QVERIFY(store.open(path("utf8.idx")));
    QVERIFY(insertKey(store, {QString::fromUtf8("\u0141\u00f3d\u017a")}));
    QVERIFY(insertKey(store, {QString::fromUtf8("\u0142\u00f3d\u017a")}));
    QVERIFY(insertKey(store, {QStringLiteral("?\u00f3d?")}));
    QTest::ignoreMessage(QtWarningMsg, "Llave ya existe");
    QVERIFY(!insertKey(store, {QString::fromUtf8("\u0141\u00f3d\u017a")}));
    store.close();
}

void TestKeyStore::neverReusesALeftoverFile()
{
    const QString file = path("leftover.idx");
    {
        // A file of that name left by an earlier process that held key "K".
        ZelBerkeley earlier;
        QVERIFY(earlier.open(file));
        QVERIFY(insertKey(earlier, {"K"}));
        QFile copy(earlier.filePath());
        QVERIFY(copy.copy(path("saved.idx")));
        earlier.close();
        QVERIFY(QFile::rename(path("saved.idx"), file));
    }
    QVERIFY(QFile::exists(file));
    ZelBerkeley store;
    QVERIFY(store.open(file));
    QVERIFY(store.filePath() != file);
    QVERIFY(insertKey(store, {"K"})); // not a false duplicate
    store.close();
    QVERIFY(QFile::exists(file)); // the other file is left alone
    QVERIFY(!QFile::exists(store.filePath()));
}

void TestKeyStore::openFailsInMissingDirectory()
{
    ZelBerkeley store;
    QVERIFY(!store.open(path("no/such/dir/x.idx")));
    QVERIFY(store.filePath().isEmpty());
    store.close();
}

void TestKeyStore::sweepTakesOnlyUnheldFilesOfItsNaming()
{
#if defined(Q_OS_WIN)
    QSKIP("Windows keeps a key database in use from being removed; the sweep and the exit leave files alone there");
#endif
    // One directory holding what a killed service leaves, what a live one
    // holds, and files of other naming; one sweep over it.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    struct Entry {
        const char *name;
        bool held;      // open in a store of this process
        bool removed;   // what the sweep must do with it
    };
    const Entry entries[] = {
        {"0612341.idx", false, true},     // time and job key 1
        {"0612342_3.idx", false, true},   // a later name of the same job
        {"2359599999.idx", false, true},  // a long job key
        {"0612343.idx", true, false},     // a live job's
        {"0612344_1.idx", true, false},
        {"123456.idx", false, false},     // no job key after the time
        {"notes.idx", false, false},
        {"0612345.idx.bak", false, false},
        {"x0612346.idx", false, false},
        {"0612347_.idx", false, false},
    };
    std::vector<std::unique_ptr<ZelBerkeley>> live;
    for (const Entry &e : entries) {
        const QString file = dir.filePath(QLatin1String(e.name));
        if (e.held) {
            live.push_back(std::make_unique<ZelBerkeley>());
            QVERIFY(live.back()->open(file));
            QCOMPARE(live.back()->filePath(), file);
        } else {
            // A key database left unlocked, as by a process that was killed.
            ZelBerkeley left;
            QVERIFY(left.open(dir.filePath(QStringLiteral("making.idx"))));
            QVERIFY(insertKey(left, {"K"}));
            QVERIFY(QFile::copy(left.filePath(), file));
            left.close();
        }
    }
    // A symbolic link of the naming is not followed, and its target stays.
    const QString target = elsewhere.filePath(QStringLiteral("target.idx"));
    QVERIFY(QFile(target).open(QIODevice::WriteOnly));
    QVERIFY(QFile::link(target, dir.filePath(QStringLiteral("0612348.idx"))));

    QCOMPARE(sweepAbandonedKeyDatabases(dir.path()), 3);
    for (const Entry &e : entries)
        QVERIFY2(QFileInfo::exists(dir.filePath(QLatin1String(e.name))) != e.removed, e.name);
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("0612348.idx"))).isSymLink());
    QVERIFY(QFileInfo::exists(target));
    // The live stores go on, and remove their own files.
    for (const auto &store : live) {
        QVERIFY(insertKey(*store, {"A"}));
        const QString file = store->filePath();
        store->close();
        QVERIFY(!QFileInfo::exists(file));
    }
    QCOMPARE(sweepAbandonedKeyDatabases(dir.filePath(QStringLiteral("missing"))), 0);
}

void TestKeyStore::openStoresRemovedAtAnExitThatCannotWait()
{
#if defined(Q_OS_WIN)
    QSKIP("Windows keeps a key database in use from being removed; the sweep and the exit leave files alone there");
#endif
    // The exit that does not wait for stuck jobs removes the files of every
    // store still open; a store closed afterwards finds its file gone.
    ZelBerkeley first;
    ZelBerkeley second;
    ZelBerkeley closed;
    QVERIFY(first.open(path("exit-1.idx")));
    QVERIFY(second.open(path("exit-2.idx")));
    QVERIFY(closed.open(path("exit-3.idx")));
    closed.close();
    QVERIFY(insertKey(first, {"A"}));
    QCOMPARE(removeOpenKeyDatabases(), 2);
    QVERIFY(!QFileInfo::exists(path("exit-1.idx")));
    QVERIFY(!QFileInfo::exists(path("exit-2.idx")));
    QCOMPARE(removeOpenKeyDatabases(), 0);
    // A file made again under the same name is not the old store's to remove.
    QVERIFY(QFile(path("exit-1.idx")).open(QIODevice::WriteOnly));
    first.close();
    second.close();
    QVERIFY(QFileInfo::exists(path("exit-1.idx")));
}

void TestKeyStore::opensInDirectoriesOfAnyName_data()
{
    QTest::addColumn<QString>("directory");
    QTest::newRow("Latin-1") << QStringLiteral("Año contable ñandú");
    QTest::newRow("Greek") << QStringLiteral("Λογιστικά βιβλία");
    QTest::newRow("Chinese") << QStringLiteral("会计 账簿");
}

// A temporary directory may be named in any script (it is under the user's
// name on Windows): the store opens there, finds duplicates, and its file,
// reached by the name it reports, is gone after close.
void TestKeyStore::opensInDirectoriesOfAnyName()
{
    QFETCH(QString, directory);
    QVERIFY(QDir(m_dir.path()).mkpath(directory));
    const QString file = m_dir.filePath(directory) + QStringLiteral("/k.idx");
    ZelBerkeley store;
    QVERIFY2(store.open(file), qPrintable(file));
    QCOMPARE(store.filePath(), file);
    QVERIFY(insertKey(store, {"F001", "1"}));
    QTest::ignoreMessage(QtWarningMsg, "Llave ya existe");
    QVERIFY(!insertKey(store, {"F001", "1"}));
    QVERIFY(QFile::exists(file));
    QCOMPARE(QDir(m_dir.filePath(directory)).entryList(QDir::Files), QStringList{QStringLiteral("k.idx")});
    store.close();
    QVERIFY(!QFile::exists(file));
}

QTEST_APPLESS_MAIN(TestKeyStore)
#include "tst_keystore.moc"
