/*
 * Checks the receipt rules on one four-field record per row. Each row picks the general, purchase
 * or sales rule and runs it through runRule. The test compares the rule's boolean result and the
 * full error text, in which each error is written as code@field and errors are joined by ";" (for
 * example "4@3;4@4"). A second test runs a few fixed cases from several threads at once and checks
 * that each thread gets the verdicts of a later single-threaded run, which are themselves pinned
 * to known texts.
 */
#include "rules/books/receipts.h"
#include "support/ruletestutil.h"

#include <QtTest>

#include <thread>
#include <vector>

// Receipt rules on a record laid out as: 1 state, 2 type, 3 series, 4 number.
// Each row names the rule ("general", "purchase", "sales"), the book code for
// the variants, and the full expected error list.
class TestReceipts : public QObject {
    Q_OBJECT

private slots:
    void receipt_data();
    void receipt();
    void sameVerdictsFromSeveralThreads();
};

namespace {
// The full error texts for rows that report against field 2, the type, using the same code@field
// form followed by a message.
const QString kSubBook =
    QStringLiteral("666@2:No puede consignar este tipo de comprobante para el sub libro seleccionado");
const QString kState = QStringLiteral("666@2:No puede consignar este tipo de comprobante para el estado");
const QString kInvalid = QStringLiteral("666@2:Tipo de comprobante no valido");
const QString kInvalidPurchase = QStringLiteral("666@2:Tipo de comprobante no valido para compras");
const QString kInvalidSales = QStringLiteral("666@2:Tipo de comprobante no valido para ventas");

// Purchase and sales receive the state in column 1 and the book code. The general rule receives
// only the type, series and number columns, so it ignores both the book and the state. Any rule
// name other than purchase or sales runs the general rule.
bool runRule(RuleResult &result, const QString &rule, const QString &book, const QVector<QString> &fields)
{
    const Record record(fields);
    if (rule == QLatin1String("purchase"))
        return checkPurchaseReceipt(result, record, 1, 2, 3, 4, book);
    if (rule == QLatin1String("sales"))
        return checkSalesReceipt(result, record, 1, 2, 3, 4, book);
    return checkReceipt(result, record, 2, 3, 4);
}
} // namespace

void TestReceipts::receipt_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("series");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("errors");

    // General rows fix the state to "1" and the book to empty; the general rule reads neither.
    auto general = [](const char *name, const char *type, const char *series, const char *number,
                      const QString &errors) {
        QTest::newRow(name) << "general" << "" << "1" << type << series << number << errors;
    };

    // Presence of series and number.
    general("missing series", "01", "", "123", "51@3");
    general("missing series and number", "01", "", "", "51@3");
    general("blank series", "01", "  ", "123", "51@3");
    general("free type without series", "11", "", "123456789012345", "");
    general("missing number", "01", "F001", "", "52@4");
    general("missing number free type", "11", "", "", "52@4");
    general("96 without number", "96", "X", "", "");
    general("96 without series or number", "96", "", "", "");

    // Group A: printed or electronic series.
    general("01 electronic F 8 digits", "01", "F001", "12345678", "");
    general("01 electronic lower f", "01", "f001", "12345678", "");
    general("01 electronic 9 digits", "01", "F001", "123456789", "4@4");
    general("01 printed 7 digits", "01", "0001", "1234567", "");
    general("01 printed 8 digits", "01", "0001", "12345678", "4@4");
    general("01 five-digit series", "01", "00001", "123", "4@3");
    general("01 three-character series", "01", "F01", "123", "4@3");
    general("01 E001", "01", "E001", "12345678", "");
    general("01 EB01", "01", "EB01", "1", "5@3");
    general("01 B series", "01", "B001", "1", "5@3");
    // The series error is the only one reported. A 9-digit number would fail the length check, so
    // the number is not checked once the series has failed.
    general("01 bad series skips number length", "01", "B001", "123456789", "5@3");
    general("03 B series", "03", "B001", "12345678", "");
    general("03 EB01", "03", "EB01", "1", "");
    general("03 E001", "03", "E001", "1", "5@3");
    general("03 F series", "03", "F001", "1", "5@3");
    general("04 E001", "04", "E001", "12345678", "");
    general("04 F series", "04", "F001", "1", "5@3");
    // The row expects the series error to be reported twice for this type and series.
    general("04 other E series", "04", "EXYZ", "1", "5@3;5@3");
    general("02 E001", "02", "E001", "1234567", "");
    general("02 E001 8 digits", "02", "E001", "12345678", "4@4");
    general("07 F series", "07", "F001", "12345678", "");
    general("07 other E series", "07", "EZZZ", "1", "5@3");
    general("08 printed letter", "08", "0A01", "1", "5@3");
    general("08 B series", "08", "B123", "12345678", "");

    // Number form for types outside N1: digits only, above zero.
    general("01 negative number", "01", "0001", "-1", "3@4");
    general("01 letters in number", "01", "0001", "12a", "3@4");
    general("01 zero number", "01", "0001", "0000", "5@4");

    // Group B: short numeric series.
    general("23 four digits", "23", "1234", "1234567", "");
    general("23 five characters", "23", "12345", "1", "4@3");
    general("25 letter", "25", "12A", "1", "5@3");
    general("23 number 8", "23", "1", "12345678", "4@4");
    general("23 both wrong", "23", "12345", "12345678", "4@3;4@4");

    // Group C: free series.
    general("12 free series", "12", "ABC-1", "12", "");
    general("12 negative number", "12", "A", "-3", "3@4");
    general("11 number of 15", "11", "X", "123456789012345", "");
    general("11 number of 14", "11", "X", "12345678901234", "4@4");
    general("00 series of 21", "00", "123456789012345678901", "1", "4@3");
    general("00 number of 20", "00", "1", "ABCDEFGHIJ1234567890", "");
    general("00 number of 21", "00", "1", "ABCDEFGHIJ12345678901", "4@4");
    // In this group, types 13, 14 and 91 reject a number of zero or a negative whole number. Type
    // 14 accepts letters and a negative decimal, and type 00 accepts a negative number.
    general("14 negative integer", "14", "1", "-5", "5@4");
    general("14 zero", "14", "1", "0", "5@4");
    general("13 minus zero", "13", "1", "-0", "5@4");
    general("14 letters", "14", "1", "AB12", "");
    general("14 negative decimal", "14", "1", "-5.5", "");
    general("14 positive", "14", "1", "5", "");
    general("91 free", "91", "", "-5", "5@4");
    general("00 negative", "00", "1", "-5", "");

    // Group D: one-character series.
    general("05 series 3", "05", "3", "12345678901", "");
    general("05 series 5", "05", "5", "1", "5@3");
    general("05 two characters", "05", "12", "1", "4@3");
    general("05 number of 12", "05", "1", "123456789012", "4@4");
    general("55 series 2", "55", "2", "1", "");
    general("55 series 3", "55", "3", "1", "5@3");

    // Group E: fixed series.
    general("10 1683", "10", "1683", "123", "");
    general("10 other series", "10", "1684", "123", "5@3");
    general("10 short series", "10", "168", "123", "4@3");
    general("10 letters in number", "10", "1683", "12A", "5@4");
    general("22 0820", "22", "0820", "5", "");
    general("22 other series", "22", "0821", "5", "5@3");
    general("22 number of 21", "22", "0820", "123456789012345678901", "4@4");
    general("46 digits", "46", "1234", "99", "");
    general("46 letter", "46", "12A4", "99", "5@3");

    // Group F: four-digit numeric series.
    general("06 8 digits", "06", "0001", "12345678", "");
    general("06 zero series", "06", "0000", "1", "5@3");
    general("34 letter series", "34", "A001", "1", "5@3");
    general("34 three digits", "34", "001", "1", "4@3");
    general("34 number of 8", "34", "0001", "12345678", "4@4");
    general("36 number of 8", "36", "0001", "12345678", "");
    general("56 number of 11", "56", "0001", "12345678901", "");
    general("56 number of 12", "56", "0001", "123456789012", "4@4");
    general("48 four digits", "48", "0001", "1234567", "");
    general("48 two digits", "48", "12", "1", "4@3");
    general("89 three digits", "89", "123", "1", "4@3");

    // Group G: customs offices.
    general("50 office 235", "50", "235", "123456", "");
    general("50 not an office", "50", "236", "1", "6@3");
    general("50 two digits", "50", "23", "1", "4@3");
    general("50 letter", "50", "2A5", "1", "5@3");
    general("50 number of 7", "50", "235", "1234567", "4@4");
    general("54 number of 20", "54", "019", "12345678901234567890", "");

    // Group H: four-character series.
    general("09 four characters", "09", "ABCD", "12345678", "");
    general("09 three characters", "09", "ABC", "1", "4@3");
    general("20 number of 9", "20", "0001", "123456789", "4@4");
    general("31 free number", "31", "0001", "ABC", "");
    general("40 negative number", "40", "X1-2", "-1", "");

    // Unknown types.
    general("unknown type", "99", "0001", "1", kInvalid);
    // An unknown type still gets its number checked, so the invalid-type error comes first and is
    // followed by the number-form error.
    general("unknown type bad number", "99", "0001", "abc", kInvalid + QStringLiteral(";3@4"));
    general("empty type", "", "0001", "1", kInvalid);
    general("lower-case code", "0a", "0001", "1", kInvalid);

    // Rows of the purchase and sales rules, which take the book and the state.
    auto bookRows = [](const char *rule) {
        return [rule](const char *name, const char *book, const char *state, const char *type, const char *series,
                      const char *number, const QString &errors) {
            QTest::newRow(name) << rule << book << state << type << series << number << errors;
        };
    };
    const auto purchase = bookRows("purchase");

    // Purchase sub-books.
    purchase("p 080100 01", "080100", "1", "01", "F001", "12345678", "");
    purchase("p 080100 98", "080100", "9", "98", "1", "1", kSubBook);
    purchase("p 080100 09", "080100", "9", "09", "ABCD", "1", kSubBook);
    purchase("p 080200 01", "080200", "1", "01", "", "", kSubBook);
    purchase("p 080200 91 state 0", "080200", "0", "91", "", "123", "");
    purchase("p 080200 91 state 1", "080200", "1", "91", "", "123", kState);
    purchase("p 080300 50 state 9", "080300", "9", "50", "235", "123", "");
    purchase("p 080300 02", "080300", "9", "02", "E001", "1", kSubBook);
    // Purchase states.
    purchase("p state 0 01", "080100", "0", "01", "F001", "1", kState);
    purchase("p state 0 02", "080100", "0", "02", "E001", "1", "");
    purchase("p state 6 03", "080100", "6", "03", "B001", "1", kState);
    purchase("p state 7 01", "080100", "7", "01", "F001", "1", "");
    purchase("p state 9 03", "080100", "9", "03", "B001", "1", "");
    purchase("p state 2 unrestricted", "080100", "2", "02", "E001", "1", "");
    purchase("p state 1 10", "080100", "1", "10", "1683", "1", kState);
    // Purchase type groups.
    purchase("p 48 short series", "080100", "1", "48", "12", "1234567", "");
    purchase("p 48 five characters", "080100", "1", "48", "12345", "1", "4@3");
    purchase("p 89 short series", "080100", "1", "89", "123", "1234567", "");
    purchase("p 89 number of 8", "080100", "1", "89", "123", "12345678", "4@4");
    purchase("p 06 zero series", "080100", "1", "06", "0000", "1", "5@3");
    purchase("p 05 series 4", "080100", "1", "05", "4", "1", "");
    purchase("p 05 series 5", "080100", "1", "05", "5", "1", "5@3");
    purchase("p 55 series 5", "080100", "1", "55", "5", "1", "5@3");
    purchase("p 12 negative number", "080100", "1", "12", "A", "-3", "3@4");
    purchase("p 01 missing series", "080100", "1", "01", "", "1", "51@3");
    purchase("p 96 without number", "080100", "1", "96", "", "", "");
    // With book 999999 and an empty state, only the invalid-for-purchases error is expected; no
    // sub-book or state error is added.
    purchase("p 09 has no group", "999999", "", "09", "ABCD", "1", kInvalidPurchase);

    const auto sales = bookRows("sales");

    // Sales sub-books.
    sales("s 140100 01", "140100", "1", "01", "F001", "12345678", "");
    sales("s 140100 91", "140100", "1", "91", "", "1", kSubBook);
    sales("s 140100 98", "140100", "1", "98", "", "", kSubBook);
    sales("s 140100 02", "140100", "1", "02", "E001", "1", kSubBook);
    sales("s 140200 04", "140200", "1", "04", "E001", "1", kSubBook);
    sales("s 140200 12", "140200", "1", "12", "A", "1", "");
    // Sales states.
    sales("s state 0 01", "140100", "0", "01", "F001", "1", kState);
    sales("s state 0 23", "140100", "0", "23", "12", "1", "");
    sales("s state 1 06", "140100", "1", "06", "0001", "1", "");
    sales("s state 2 06", "140100", "2", "06", "0001", "1", kState);
    sales("s state 2 49", "140100", "2", "49", "X", "1", kState);
    sales("s state 2 55", "140100", "2", "55", "5", "1", "");
    sales("s state 8 49", "140100", "8", "49", "X", "1", "");
    // Sales type groups.
    sales("s 04 E001", "140100", "1", "04", "E001", "12345678", "");
    sales("s 04 F series", "140100", "1", "04", "F001", "1", "5@3");
    sales("s 03 B series", "140100", "1", "03", "B001", "12345678", "");
    sales("s 05 series 5", "140100", "1", "05", "5", "1", "");
    sales("s 05 series 6", "140100", "1", "05", "6", "1", "5@3");
    sales("s 55 series 5", "140100", "1", "55", "5", "1", "");
    sales("s 55 series 3", "140100", "1", "55", "3", "1", "5@3");
    sales("s 48 four digits", "140100", "1", "48", "0001", "1234567", "");
    sales("s 48 two digits", "140100", "1", "48", "12", "1", "4@3");
    sales("s 23 four digits", "140100", "1", "23", "1234", "1", "");
    sales("s 07 F series 8 digits", "140100", "1", "07", "F001", "12345678", "");
    sales("s 10 has no group", "999999", "", "10", "1683", "1", kInvalidSales);
    sales("s 50 has no group", "999999", "", "50", "235", "1", kInvalidSales);
    sales("s 96 has no group", "999999", "", "96", "X", "", kInvalidSales);
    sales("s 02 has no group", "999999", "", "02", "E001", "1", kInvalidSales);
}

void TestReceipts::receipt()
{
    QFETCH(QString, rule);
    QFETCH(QString, book);
    QFETCH(QString, state);
    QFETCH(QString, type);
    QFETCH(QString, series);
    QFETCH(QString, number);
    QFETCH(QString, errors);

    // Lays out the row's values as fields 1 to 4 of a four-field record, in the order described at
    // the top.
    const QVector<QString> fields = recordWith(4, {{1, state}, {2, type}, {3, series}, {4, number}});
    RuleResult result;
    // The rule's return value must be true exactly when it adds no error, so both the verdict and
    // the text are compared.
    QCOMPARE(runRule(result, rule, book, fields), errors.isEmpty());
    QCOMPARE(ruleErrorsText(result), errors);
}

// The constant tables are built on first use from whichever thread comes
// first; every thread must see the same verdicts as a single thread does.
void TestReceipts::sameVerdictsFromSeveralThreads()
{
    // One fixed input. expected is filled only after the threads have joined, from a
    // single-threaded run.
    struct Case {
        QString rule, book;
        QVector<QString> fields;
        QString expected;
    };
    std::vector<Case> cases = {
        {QStringLiteral("general"), QString(), {"1", "50", "236", "1"}, QString()},
        {QStringLiteral("purchase"), QStringLiteral("080200"), {"1", "01", "", ""}, QString()},
        {QStringLiteral("purchase"), QStringLiteral("080100"), {"0", "02", "E001", "1"}, QString()},
        {QStringLiteral("sales"), QStringLiteral("140100"), {"2", "06", "0001", "1"}, QString()},
        {QStringLiteral("sales"), QStringLiteral("140100"), {"1", "05", "6", "1"}, QString()},
    };

    // One list per thread, so the threads never write the same list. Only round 0 is recorded,
    // since that is where the first use of the tables can race. The 2000 rounds keep the threads
    // running at the same time.
    std::vector<std::vector<QString>> seen(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t) {
        threads.emplace_back([&cases, &seen, t] {
            for (int round = 0; round < 2000; ++round) {
                for (const Case &c : cases) {
                    RuleResult result;
                    runRule(result, c.rule, c.book, c.fields);
                    if (round == 0)
                        seen[t].push_back(ruleErrorsText(result));
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();

    // The later single-threaded run gives the reference texts. Pinning them to known values makes
    // a result that is wrong the same way in every thread fail too.
    for (Case &c : cases) {
        RuleResult result;
        runRule(result, c.rule, c.book, c.fields);
        c.expected = ruleErrorsText(result);
    }
    QCOMPARE(cases[0].expected, QStringLiteral("6@3"));
    QCOMPARE(cases[1].expected, kSubBook);
    QCOMPARE(cases[2].expected, QString());
    QCOMPARE(cases[3].expected, kState);
    QCOMPARE(cases[4].expected, QStringLiteral("5@3"));
    // Every thread must have recorded one text per case, each equal to the reference text for that
    // case.
    for (const std::vector<QString> &texts : seen) {
        QCOMPARE(int(texts.size()), int(cases.size()));
        for (size_t i = 0; i < cases.size(); ++i)
            QCOMPARE(texts[i], cases[i].expected);
    }
}

// No application object is created, since these tests use no sockets or event loop.
QTEST_APPLESS_MAIN(TestReceipts)
#include "tst_receipts.moc"
