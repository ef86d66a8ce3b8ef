// The two rule registries: every function present, in lookup order, found
// by its exact name only.
#include "rules/registry.h"

#include <QtTest>

#include <set>

// Runs without any application object (QTEST_APPLESS_MAIN), so the registries must be usable
// before and without a Qt event loop.
class TestRegistry : public QObject {
    Q_OBJECT
private slots:
    void fieldFunctionsInOrder();
    void bookFunctionsInOrder();
    void lookupIsExact_data();
    void lookupIsExact();
};

void TestRegistry::fieldFunctionsInOrder()
{
    // The loop below rebuilds the names by index and compares the whole list, so adding, removing
    // or reordering a field function means editing this list in the same order.
    const QStringList expected{"fcIniciaAMC", "fcFecha", "fcPositivo", "fcNegativo",
                               "fcSoloPositivo", "fcIndicador", "fcIndicadorVenta", "fcIndicadorCompra"};
    QStringList names;
    // For every index the entry must have a function, and looking its name up again must give back
    // that same function, so names and indexes agree.
    for (int i = 0; i < fieldFunctionCount(); ++i) {
        names << QLatin1String(fieldFunctionAt(i).name);
        QVERIFY(fieldFunctionAt(i).function != nullptr);
        QVERIFY(findFieldFunction(names.last()) == fieldFunctionAt(i).function);
    }
    QCOMPARE(names, expected);
}

void TestRegistry::bookFunctionsInOrder()
{
    // Codes are separated by single blanks; a double blank would split into an empty code and add
    // the name "f".
    const QString codes = QStringLiteral(
        "010100 010200 030100 030200 030300 030400 030500 030600 030700 030800 030900 "
        "031100 031200 031300 031400 031500 031601 031602 031700 031800 031900 032000 032200 032300 032400 032500 "
        "040100 050100 050200 050300 050400 060100 070100 070300 070400 080100 080200 080300 "
        "090100 090200 100100 100200 100300 100400 120100 130100 140100 140200");
    QStringList expected;
    for (const QString &code : codes.split(QLatin1Char(' ')))
        expected << QLatin1Char('f') + code;
    // Checks the literal list itself before it is used to judge the registry.
    QCOMPARE(expected.size(), 48);
    QStringList names;
    // Holds each distinct function seen; if two names shared one function the set would end up
    // smaller than the name count.
    std::set<BookFunction> distinct;
    for (int i = 0; i < bookFunctionCount(); ++i) {
        names << QLatin1String(bookFunctionAt(i).name);
        QVERIFY(bookFunctionAt(i).function != nullptr);
        QVERIFY(findBookFunction(names.last()) == bookFunctionAt(i).function);
        distinct.insert(bookFunctionAt(i).function);
    }
    QCOMPARE(names, expected);
    QCOMPARE(int(distinct.size()), 48); // no book borrows another's entry
}

void TestRegistry::lookupIsExact_data()
{
    // Each row is a name that must match neither registry: changed case, a leading or trailing
    // blank, a code one digit short, or a code that is not registered.
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "";
    QTest::newRow("upper case") << "F080100";
    QTest::newRow("trailing blank") << "f080100 ";
    QTest::newRow("leading blank") << " f080100";
    QTest::newRow("five digits") << "f08010";
    QTest::newRow("field function in upper case") << "FCFECHA";
    QTest::newRow("field function with blank") << "fcFecha ";
    QTest::newRow("unknown book") << "f999999";
}

void TestRegistry::lookupIsExact()
{
    QFETCH(QString, name);
    // Both lookups must fail, so neither trims blanks, folds case nor matches a prefix.
    QVERIFY(findBookFunction(name) == nullptr);
    QVERIFY(findFieldFunction(name) == nullptr);
}

QTEST_APPLESS_MAIN(TestRegistry)
#include "tst_registry.moc"
