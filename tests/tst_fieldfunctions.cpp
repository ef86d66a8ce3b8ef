/*
 * Checks the field functions, readDate and readNumber with Qt Test's data-driven slots. Each _data
 * slot builds a table of named rows, and QtTest runs the slot of the same name once per row,
 * reading the columns with QFETCH. fieldFunction reaches each function by its registry name and
 * compares the rendered error text, so a row with an empty errors column means the value passes.
 * missingDataReadsAsEmpty calls the functions directly with default arguments. The readDate rows
 * are also checked against QDate::fromString, except where sameAsQt is false.
 */
#include "rules/fieldfunctions.h"
#include "rules/record.h"
#include "rules/registry.h"
#include "support/ruletestutil.h"

#include <QtTest>

// The field functions as the engine reaches them: looked up by name in the
// registry, called with the column value, result rendered as "code@col".
class TestFieldFunctions : public QObject {
    Q_OBJECT

private slots:
    void fieldFunction_data();
    void fieldFunction();
    // Has no data slot, so QtTest runs it once.
    void missingDataReadsAsEmpty();
    void readDateAgreesWithStrictFormat_data();
    void readDateAgreesWithStrictFormat();
    void readNumber_data();
    void readNumber();
};

void TestFieldFunctions::fieldFunction_data()
{
    // fieldFunction fetches the columns by these names. An empty errors text means the function
    // reported nothing.
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("errors");

    // Opening letter: capital A, M or C only.
    QTest::newRow("amc A") << "fcIniciaAMC" << "A" << "";
    QTest::newRow("amc M word") << "fcIniciaAMC" << "MERCADERIA" << "";
    QTest::newRow("amc C word") << "fcIniciaAMC" << "Caja" << "";
    // The check is case-sensitive: lowercase "a" fails with 5 at column 0, although "A" passes.
    QTest::newRow("amc lower a") << "fcIniciaAMC" << "a" << "5@0";
    QTest::newRow("amc X") << "fcIniciaAMC" << "X" << "5@0";
    // Empty text has no opening letter, so it fails rather than passes.
    QTest::newRow("amc empty") << "fcIniciaAMC" << "" << "5@0";
    QTest::newRow("amc digit first") << "fcIniciaAMC" << "1A" << "5@0";

    // Calendar dates written dd/MM/yyyy.
    QTest::newRow("date last of december") << "fcFecha" << "31/12/2023" << "";
    QTest::newRow("date leap day") << "fcFecha" << "29/02/2024" << "";
    QTest::newRow("date leap day 2000") << "fcFecha" << "29/02/2000" << "";
    // 1900 is divisible by 100 but not by 400, so it is not a leap year and its 29 February fails.
    // 2000, divisible by 400, passes above.
    QTest::newRow("date leap day 1900") << "fcFecha" << "29/02/1900" << "13@0";
    QTest::newRow("date 31 november") << "fcFecha" << "31/11/2023" << "13@0";
    QTest::newRow("date leap day common year") << "fcFecha" << "29/02/2023" << "13@0";
    // Day and month need two digits each, so 1/2/2023 fails even though it names a real date.
    QTest::newRow("date without zeros") << "fcFecha" << "1/2/2023" << "13@0";
    QTest::newRow("date year first") << "fcFecha" << "2023/12/31" << "13@0";
    QTest::newRow("date empty") << "fcFecha" << "" << "13@0";
    QTest::newRow("date month 13") << "fcFecha" << "01/13/2023" << "13@0";
    QTest::newRow("date month 00") << "fcFecha" << "01/00/2023" << "13@0";
    QTest::newRow("date dashes") << "fcFecha" << "01-02-2023" << "13@0";
    QTest::newRow("date signed day") << "fcFecha" << "+1/02/2023" << "13@0";
    QTest::newRow("date trailing text") << "fcFecha" << "01/02/2023x" << "13@0";

    // Not negative, and no minus sign even before zero.
    QTest::newRow("positive empty") << "fcPositivo" << "" << "";
    QTest::newRow("positive zero") << "fcPositivo" << "0.00" << "";
    QTest::newRow("positive decimal") << "fcPositivo" << "1520.75" << "";
    // -0.00 equals zero as a number, yet it fails because of its minus sign.
    QTest::newRow("positive minus zero") << "fcPositivo" << "-0.00" << "28@0";
    QTest::newRow("positive negative") << "fcPositivo" << "-3.10" << "28@0";
    QTest::newRow("positive minus text") << "fcPositivo" << "-abc" << "28@0";
    QTest::newRow("positive text") << "fcPositivo" << "abc" << "";

    // Not positive; zero without a sign.
    QTest::newRow("negative empty") << "fcNegativo" << "" << "";
    QTest::newRow("negative decimal") << "fcNegativo" << "-250.40" << "";
    // Zero passes in both forms, but only when it has no sign.
    QTest::newRow("negative zero 0.00") << "fcNegativo" << "0.00" << "";
    QTest::newRow("negative zero 0") << "fcNegativo" << "0" << "";
    QTest::newRow("negative positive") << "fcNegativo" << "12.00" << "30@0";
    QTest::newRow("negative minus zero") << "fcNegativo" << "-0.00" << "30@0";
    // A plus sign counts as positive here, even though readNumber reads "+5" as 5.0.
    QTest::newRow("negative plus sign") << "fcNegativo" << "+5" << "30@0";

    // Strictly above zero.
    QTest::newRow("only positive smallest") << "fcSoloPositivo" << "0.01" << "";
    QTest::newRow("only positive large") << "fcSoloPositivo" << "99999999.99" << "";
    QTest::newRow("only positive zero") << "fcSoloPositivo" << "0.00" << "35@0";
    QTest::newRow("only positive negative") << "fcSoloPositivo" << "-0.01" << "35@0";
    // Unlike fcPositivo, empty text, text, nan and inf all fail here.
    QTest::newRow("only positive empty") << "fcSoloPositivo" << "" << "35@0";
    QTest::newRow("only positive text") << "fcSoloPositivo" << "abc" << "35@0";
    QTest::newRow("only positive nan") << "fcSoloPositivo" << "nan" << "35@0";
    QTest::newRow("only positive inf") << "fcSoloPositivo" << "inf" << "35@0";

    // Indicator codes: the whole value must be a listed code.
    QTest::newRow("indicator 1") << "fcIndicador" << "1" << "";
    QTest::newRow("indicator 8") << "fcIndicador" << "8" << "";
    QTest::newRow("indicator 9") << "fcIndicador" << "9" << "";
    QTest::newRow("indicator 2") << "fcIndicador" << "2" << "14@0";
    QTest::newRow("indicator 0") << "fcIndicador" << "0" << "14@0";
    // 18 fails even though it begins with the listed 1, because the whole value is compared.
    QTest::newRow("indicator 18") << "fcIndicador" << "18" << "14@0";
    QTest::newRow("indicator empty") << "fcIndicador" << "" << "14@0";
    QTest::newRow("sales 0") << "fcIndicadorVenta" << "0" << "";
    QTest::newRow("sales 2") << "fcIndicadorVenta" << "2" << "";
    QTest::newRow("sales 8") << "fcIndicadorVenta" << "8" << "";
    QTest::newRow("sales 6") << "fcIndicadorVenta" << "6" << "14@0";
    QTest::newRow("sales 7") << "fcIndicadorVenta" << "7" << "14@0";
    QTest::newRow("purchase 0") << "fcIndicadorCompra" << "0" << "";
    QTest::newRow("purchase 6") << "fcIndicadorCompra" << "6" << "";
    QTest::newRow("purchase 7") << "fcIndicadorCompra" << "7" << "";
    QTest::newRow("purchase 9") << "fcIndicadorCompra" << "9" << "";
    QTest::newRow("purchase 2") << "fcIndicadorCompra" << "2" << "14@0";
    QTest::newRow("purchase 8") << "fcIndicadorCompra" << "8" << "14@0";
    // A leading zero makes "01" fail, although it would read as 1.
    QTest::newRow("purchase 01") << "fcIndicadorCompra" << "01" << "14@0";
}

void TestFieldFunctions::fieldFunction()
{
    QFETCH(QString, function);
    QFETCH(QString, value);
    QFETCH(QString, errors);

    // If the name is not registered, the lookup returns null. QVERIFY2 then ends the row, with the
    // name as its message, before the null rule could be called.
    const FieldFunction rule = findFieldFunction(function);
    QVERIFY2(rule != nullptr, qPrintable(function));
    // The result is rendered as "code@col" text, which is empty when nothing is reported.
    QCOMPARE(ruleErrorsText(rule(FieldArguments{value})), errors);
}

// A column without a value reaches every function as the empty text.
void TestFieldFunctions::missingDataReadsAsEmpty()
{
    // A default FieldArguments carries no column value. The expected texts match the empty-string
    // rows of the table above.
    const FieldArguments none;
    QCOMPARE(ruleErrorsText(fcIniciaAMC(none)), QStringLiteral("5@0"));
    QCOMPARE(ruleErrorsText(fcFecha(none)), QStringLiteral("13@0"));
    QCOMPARE(ruleErrorsText(fcPositivo(none)), QString());
    QCOMPARE(ruleErrorsText(fcNegativo(none)), QString());
    QCOMPARE(ruleErrorsText(fcSoloPositivo(none)), QStringLiteral("35@0"));
    QCOMPARE(ruleErrorsText(fcIndicadorVenta(none)), QStringLiteral("14@0"));
}

void TestFieldFunctions::readDateAgreesWithStrictFormat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");
    QTest::addColumn<bool>("sameAsQt");

    // A default QDate is invalid. Rows that expect it list texts readDate must refuse.
    const QDate invalid;
    QTest::newRow("plain") << "01/02/2020" << QDate(2020, 2, 1) << true;
    QTest::newRow("last of year") << "31/12/2020" << QDate(2020, 12, 31) << true;
    QTest::newRow("leap day") << "29/02/2020" << QDate(2020, 2, 29) << true;
    QTest::newRow("far year") << "31/12/9999" << QDate(9999, 12, 31) << true;
    QTest::newRow("year 0001") << "01/02/0001" << QDate(1, 2, 1) << true;
    // QDate has no year 0, so 0000 fails in both readDate and QDate::fromString.
    QTest::newRow("year 0000") << "01/02/0000" << invalid << true;
    QTest::newRow("common leap day") << "29/02/2019" << invalid << true;
    QTest::newRow("1900 leap day") << "29/02/1900" << invalid << true;
    QTest::newRow("31 november") << "31/11/2020" << invalid << true;
    QTest::newRow("day 00") << "00/01/2020" << invalid << true;
    QTest::newRow("month 00") << "01/00/2020" << invalid << true;
    QTest::newRow("month 13") << "01/13/2020" << invalid << true;
    QTest::newRow("one-digit day") << "1/02/2020" << invalid << true;
    QTest::newRow("one-digit month") << "01/2/2020" << invalid << true;
    QTest::newRow("three-digit year") << "01/02/202" << invalid << true;
    // The year takes exactly four digits, so three or five digits fail.
    QTest::newRow("five-digit year") << "01/02/20201" << invalid << true;
    QTest::newRow("year first") << "2020/12/31" << invalid << true;
    // A blank anywhere, even at the edges, makes the text fail.
    QTest::newRow("leading blank") << " 01/02/2020" << invalid << true;
    QTest::newRow("trailing blank") << "01/02/2020 " << invalid << true;
    QTest::newRow("inner blank") << "01/02/ 2020" << invalid << true;
    QTest::newRow("dashes") << "01-02-2020" << invalid << true;
    QTest::newRow("letter") << "0a/02/2020" << invalid << true;
    QTest::newRow("trailing letter") << "10/10/2020x" << invalid << true;
    QTest::newRow("negative year") << "01/02/-020" << invalid << true;
    QTest::newRow("fullwidth digit") << QString::fromUtf8("\xef\xbc\x91\x31/02/2020") << invalid << true;
    QTest::newRow("empty") << "" << invalid << true;
    // QDate::fromString lets a sign stand in for a digit; a date field never
    // holds one, so these stay invalid.
    QTest::newRow("signed day") << "+1/02/2020" << invalid << false;
    QTest::newRow("signed month") << "01/+2/2020" << invalid << false;
    QTest::newRow("signed year") << "01/02/+020" << invalid << false;
}

// readDate reads exactly what the "dd/MM/yyyy" format describes: the same
// dates as QDate::fromString with that format, except that signs are refused.
void TestFieldFunctions::readDateAgreesWithStrictFormat()
{
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    QFETCH(bool, sameAsQt);

    // The first check holds for every row. The second runs only where sameAsQt is true, so the
    // signed rows test readDate alone.
    QCOMPARE(readDate(text), expected);
    if (sameAsQt)
        QCOMPARE(readDate(text), QDate::fromString(text, QStringLiteral("dd/MM/yyyy")));
}

void TestFieldFunctions::readNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    // Text that cannot be read comes back as 0.0, so 0.0 is also the failure value.
    QTest::newRow("decimal") << "1234.50" << 1234.5;
    QTest::newRow("negative") << "-0.75" << -0.75;
    QTest::newRow("plus sign") << "+5" << 5.0;
    // Blanks around the number are accepted, unlike in readDate.
    QTest::newRow("blanks around") << "  12.5 " << 12.5;
    QTest::newRow("exponent") << "1e3" << 1000.0;
    // The whole text must parse: "1,5" gives 0.0, not 1 or 1.5.
    QTest::newRow("comma decimal") << "1,5" << 0.0;
    QTest::newRow("thousands comma") << "1,000.00" << 0.0;
    QTest::newRow("text") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("hex") << "0x10" << 0.0;
    QTest::newRow("nan") << "nan" << 0.0;
    // nan and the infinities are refused even though they are valid double spellings.
    QTest::newRow("inf") << "inf" << 0.0;
    QTest::newRow("minus inf") << "-inf" << 0.0;
    // 1e400 is above the largest double, about 1.8e308, so it reads as 0.0 rather than infinity.
    QTest::newRow("overflow") << "1e400" << 0.0;
}

void TestFieldFunctions::readNumber()
{
    QFETCH(QString, text);
    QFETCH(double, expected);

    // The global-scope qualifier picks the free function readNumber over this class's slot of the
    // same name.
    QCOMPARE(::readNumber(text), expected);
}

// Runs the slots without creating a QApplication.
QTEST_APPLESS_MAIN(TestFieldFunctions)
#include "tst_fieldfunctions.moc"
