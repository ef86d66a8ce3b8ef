// The duplicate-key store on the real Berkeley DB.
#include "validator/zelberkeley.h"

#include <QtTest>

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

QTEST_APPLESS_MAIN(TestKeyStore)
#include "tst_keystore.moc"
