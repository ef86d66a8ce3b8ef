// Book functions of the purchase registers 080100, 080200 and 080300. Every
// case starts from a clean record of its book (no error at all) and changes a
// few columns; it states the exact error list the function must return and,
// where the case is about the summary, the sums of some summary keys.

#include "rules/books/books.h"
#include "rules/registry.h"
#include "support/ruletestutil.h"

#include <QMap>
#include <QStringList>
#include <QtTest>

namespace {

// Runs the purchase book functions f080100, f080200 and f080300 through Qt Test data-driven cases.
// Each case copies a clean pipe-separated record of its book, applies "column=value" edits with
// recordFrom, and calls the book function with the same fixed job arguments. It then compares the
// rendered error list, the state-7 count, and either the whole summary text (080200) or the key
// order plus selected key sums (080100, 080300). The anonymous-namespace helpers hold the fixtures
// and comparisons; they share no mutable state, so the cases can run in any order.
const QString kJobPeriod = QStringLiteral("20240100");

// Every case uses these arguments. The job period 20240100 equals column 1 of each clean record,
// so a clean record passes the period checks. Cases that set column 1 to 20231200 make the record
// period differ from the job period, and many then expect a period error on column 1.
BookArguments jobArguments()
{
    BookArguments args;
    args.periodo = kJobPeriod;
    // No case varies the path or the ruc; they are passed unchanged to every book function.
    args.path = QStringLiteral("/tmp/LE20100066603202401000801000001111.txt");
    args.ruc = QStringLiteral("20100066603");
    args.generateDetail = 1;
    return args;
}

// Clean records: a state "1" invoice (080100, 080300) and a state "0" payment
// abroad (080200), all in the job period January 2024.
const char kClean080100[] =
    "20240100|CUO-000001|M0001|15/01/2024||01|F001||00012345||6|20512345671|PROVEEDORA ANDINA SAC|1000.00|180.00|"
    "0.00|0.00|0.00|0.00|0.00|0.00|0.00|1180.00|PEN|1.000|||||||||1|||||||1|";
// cleanRecords expects recordFields to split this into 36 fields; column 36 holds the state, and
// the f080200 cases edit it there.
const char kClean080200[] =
    "20240100|CUO-000001|M0001|15/01/2024|91|0001|12345|1000.00|0.00|1000.00|00|||1234|0.00|USD|3.750|9249|"
    "GLOBAL SOFTWARE LLC|100 MAIN ST|US123456789|||||1000.00|0.00|1000.00|30.00|300.00|00||24|||0|";
// cleanRecords expects 31 fields; column 31 holds the state, as the f080300 state cases show.
const char kClean080300[] =
    "20240100|CUO-000001|M0001|15/01/2024||01|F001|00012345||6|20512345671|PROVEEDORA ANDINA SAC|500.00|90.00|0.00|"
    "590.00|PEN|1.000|||||||||||||1|";

// A credit note of 080100 for part of invoice F001-00000123, with negative amounts.
const QString kNote080100 = QStringLiteral(
    "6=07;14=-1000.00;15=-180.00;23=-1180.00;26=10/01/2024;27=01;28=F001;30=00000123;");
// The same note in the layout of 080300.
const QString kNote080300 =
    QStringLiteral("6=07;13=-500.00;14=-90.00;16=-590.00;19=10/01/2024;20=01;21=F001;22=00000123;");
// A customs declaration (DUA) of 080100 from office 235.
const QString kDua080100 = QStringLiteral("6=50;7=235;9=123456;");

// Described errors as ruleErrorsText writes them.
QString described(int column, const char *message)
{
    // The result has the form "666@<column>:<message>". For example, described(41, kState) gives
    // "666@41:" followed by the kState text. Plain codes such as "25@12" use the same
    // "code@column" form without a message.
    return QStringLiteral("666@") + QString::number(column) + QLatin1Char(':') + QString::fromUtf8(message);
}
// These messages are compared byte for byte with the book functions' output, accents included.
// They are stored as UTF-8 and decoded by described, so a change in wording on either side breaks
// the matching cases.
const char kState[] = "Indicador del estado es incorrecto";
const char kEstado1[] = "Fecha de emisión debe corresponder al periodo (Estado 1).";
const char kNextJob[] = "La fecha debe ser menor o igual al mes siguiente del periodo informado";
const char kNextRecord[] = "La fecha debe ser menor o igual al mes siguiente del periodo señalado en el campo 1";
const char kNotAfterJob[] = "La fecha debe ser menor o igual al periodo informado";
const char kNotAfterRecord[] = "La fecha debe ser menor o igual al periodo señalado en el campo 1";
const char kDuaMinimum[] = "El año de emisión de la DUA debe ser mayor a 1981";
const char kDuaMaximum[] = "El año DUA debe ser menor o igual al año del periodo informado.";
const char kSubBook[] = "No puede consignar este tipo de comprobante para el sub libro seleccionado";
const char kForState[] = "No puede consignar este tipo de comprobante para el estado";
const char kNotAllowed[] = "El tipo de comprobante de pago ingresado no esta permitido en este Libro Electrónico";

// Builds an expected error list in the exact order the book function must emit it. Because the
// separator is ';' both here and inside a part, a group of plain codes such as "25@11;25@12;25@13"
// can be passed as a single part.
QString join(std::initializer_list<QString> parts)
{
    return QStringList(parts).join(QLatin1Char(';'));
}

// The clean record with "column=value;column=value" applied (a value may be empty).
QVector<QString> recordFrom(const char *clean, const QString &changes)
{
    // The column numbers used in changes are 1-based positions in this vector, so column 41 of
    // 080100 is fields[40].
    QVector<QString> fields = recordFields(QString::fromUtf8(clean));
    // SkipEmptyParts means an empty changes string adds nothing, as in cleanRecords. It also means
    // the trailing ';' of fixtures such as kNote080100 does not produce an empty item.
    const QStringList items = changes.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &item : items) {
        // indexOf returns -1 when there is no '=', and 0 when the column part is empty; the check
        // below rejects both.
        const int equals = item.indexOf(QLatin1Char('='));
        // toInt returns 0 for text that is not a number, so "x=1" is caught by column < 1.
        const int column = item.left(equals).toInt();
        // A change can only replace an existing column and never grows the record. qFatal aborts
        // the whole test run, not just the current case.
        if (equals < 1 || column < 1 || column > fields.size())
            qFatal("bad change '%s'", qPrintable(item));
        // The value may be empty, so "11=" blanks column 11. Items apply in order, so a later item
        // wins. For example, kNote080100 + "26=01/02/2024" replaces the 10/01/2024 that the note
        // sets in column 26.
        fields[column - 1] = item.mid(equals + 1);
    }
    return fields;
}

// Sum of every entry of `key` in the result.
double sumOf(const RuleResult &result, const QString &key)
{
    // A key can appear more than once in the aggregates, so all its entries are added. For the
    // clean 080100 invoice, cnt_reg_e1 appears as 0 and then as 1, which sums to 1. A key that
    // never appears sums to 0.
    double sum = 0.0;
    for (const AggregateEntry &entry : result.aggregates) {
        if (entry.atrib == key)
            sum += entry.valor;
    }
    return sum;
}

// Summary keys of the result in the order they first appear.
QStringList keysOf(const RuleResult &result)
{
    // Duplicates are kept only at their first position. So the clean 080100 summary, which lists
    // cnt_reg_e1 twice, still yields the 20 entries of kKeys080100.
    QStringList keys;
    for (const AggregateEntry &entry : result.aggregates) {
        if (!keys.contains(entry.atrib))
            keys.append(entry.atrib);
    }
    return keys;
}

// Compares "key=sum;key=sum" with the sums of those keys in the result.
void verifySums(const RuleResult &result, const QString &sums)
{
    // An empty sums string checks nothing. This is how most rows say that only the errors matter.
    const QStringList items = sums.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &item : items) {
        const QString key = item.section(QLatin1Char('='), 0, 0);
        const double expected = item.section(QLatin1Char('='), 1).toDouble();
        // The comparison is exact, with no tolerance, so each expected value must be written as
        // the precise sum the function produces. QFAIL only returns from this helper; both callers
        // invoke verifySums as their last step, so nothing runs after a failure.
        if (sumOf(result, key) != expected)
            QFAIL(qPrintable(QStringLiteral("sum of %1 is %2, expected %3")
                                 .arg(key)
                                 .arg(sumOf(result, key))
                                 .arg(expected)));
    }
}

// These are the 20 keys f080100 must emit for every record, in this order. f080100 and
// emptyRecords compare them against keysOf.
const QStringList kKeys080100 = {
    QStringLiteral("cnt_error1"),        QStringLiteral("cnt_error2"),
    QStringLiteral("cnt_error3"),        QStringLiteral("cnt_error4"),
    QStringLiteral("cnt_ind_cancel"),    QStringLiteral("mto_BI_ag_oge_t1"),
    QStringLiteral("mto_IGV_ag_oge_t1"), QStringLiteral("mto_BI_ag_oge_ong_t1"),
    QStringLiteral("mto_IGV_ag_oge_ong_t1"), QStringLiteral("mto_BI_ag_ong_t1"),
    QStringLiteral("mto_IGV_ag_ong_t1"), QStringLiteral("mto_ang_t1"),
    QStringLiteral("mto_ISC_t1"),        QStringLiteral("mto_otros_t1"),
    QStringLiteral("mto_CDP_t1"),        QStringLiteral("cnt_reg_e0"),
    QStringLiteral("cnt_reg_e1"),        QStringLiteral("cnt_reg_e6"),
    QStringLiteral("cnt_reg_e7"),        QStringLiteral("cnt_reg_e9"),
};

// These are the 13 keys f080300 must emit for every record, in this order. The error counters stop
// at cnt_error3, unlike the four of 080100.
const QStringList kKeys080300 = {
    QStringLiteral("cnt_error1"), QStringLiteral("cnt_error2"), QStringLiteral("cnt_error3"),
    QStringLiteral("cnt_ind_cancel"), QStringLiteral("mto_bi_adq"), QStringLiteral("mto_igv"),
    QStringLiteral("mto_otros"), QStringLiteral("mto_imp"), QStringLiteral("cnt_reg_e0"),
    QStringLiteral("cnt_reg_e1"), QStringLiteral("cnt_reg_e6"), QStringLiteral("cnt_reg_e7"),
    QStringLiteral("cnt_reg_e9"),
};

// Sums of the state counters when the state counts nowhere.
const QString kNoStateCounted =
    QStringLiteral("cnt_reg_e0=0;cnt_reg_e1=0;cnt_reg_e6=0;cnt_reg_e7=0;cnt_reg_e9=0");

// This is the full rendered summary of the clean payment abroad. Each entry appears with three
// decimals in emission order, and cnt_reg_e0 appears twice: first as 0.000 and again as 1.000 at
// the end. Only state counters e0 and e9 exist for 080200.
const QString kAggregatesClean080200 = QStringLiteral(
    "cnt_reg_e0=0.000;cnt_reg_e9=0.000;mto_adq=1000.000;mto_otros=0.000;mto_imp=1000.000;mto_ret_IGV=0.000;"
    "mto_ren_bru=1000.000;mto_deducc=0.000;mto_ren_net=1000.000;mto_imp_ret=300.000;cnt_reg_e0=1.000");
// This is the summary 080200 gives when no amounts are produced: just the two state counters at
// zero. The state-9 rows append a trailing cnt_reg_e9=1.000 to it.
const QString kAggregatesNoAmounts080200 = QStringLiteral("cnt_reg_e0=0.000;cnt_reg_e9=0.000");

} // namespace

// Each slot ending in _data fills the table that the same-named slot without the suffix reads
// through QFETCH. The row names appear in the test output when a row fails.
class TestBooksPurchases : public QObject {
    Q_OBJECT

private slots:
    void registryResolvesThePurchaseBooks();
    void cleanRecords_data();
    void cleanRecords();
    void emptyRecords_data();
    void emptyRecords();
    void f080100_data();
    void f080100();
    void f080200_data();
    void f080200();
    void f080300_data();
    void f080300();
};

// The lookup must return the very function objects declared in the books header. It is
// case-sensitive: the capitalised name resolves to nothing.
void TestBooksPurchases::registryResolvesThePurchaseBooks()
{
    QVERIFY(findBookFunction(QStringLiteral("f080100")) == &::f080100);
    QVERIFY(findBookFunction(QStringLiteral("f080200")) == &::f080200);
    QVERIFY(findBookFunction(QStringLiteral("f080300")) == &::f080300);
    QVERIFY(findBookFunction(QStringLiteral("F080100")) == nullptr);
}

void TestBooksPurchases::cleanRecords_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<QString>("aggregates");

    // The summary text lists every state counter at 0.000 and then a trailing cnt_reg_e1=1.000.
    // Any change to the emission order of keys breaks this row, because the text is compared
    // whole.
    QTest::newRow("080100 invoice in state 1")
        << QStringLiteral("f080100") << 41
        << QStringLiteral("cnt_error1=0.000;cnt_error2=0.000;cnt_error3=0.000;cnt_error4=0.000;cnt_ind_cancel=0.000;"
                          "mto_BI_ag_oge_t1=1000.000;mto_IGV_ag_oge_t1=180.000;mto_BI_ag_oge_ong_t1=0.000;"
                          "mto_IGV_ag_oge_ong_t1=0.000;mto_BI_ag_ong_t1=0.000;mto_IGV_ag_ong_t1=0.000;"
                          "mto_ang_t1=0.000;mto_ISC_t1=0.000;mto_otros_t1=0.000;mto_CDP_t1=1180.000;"
                          "cnt_reg_e0=0.000;cnt_reg_e1=0.000;cnt_reg_e6=0.000;cnt_reg_e7=0.000;cnt_reg_e9=0.000;"
                          "cnt_reg_e1=1.000");
    QTest::newRow("080200 payment abroad in state 0") << QStringLiteral("f080200") << 36 << kAggregatesClean080200;
    QTest::newRow("080300 invoice in state 1")
        << QStringLiteral("f080300") << 31
        << QStringLiteral("cnt_error1=0.000;cnt_error2=0.000;cnt_error3=0.000;cnt_ind_cancel=0.000;"
                          "mto_bi_adq=500.000;mto_igv=90.000;mto_otros=0.000;mto_imp=590.000;"
                          "cnt_reg_e0=0.000;cnt_reg_e1=0.000;cnt_reg_e6=0.000;cnt_reg_e7=0.000;cnt_reg_e9=0.000;"
                          "cnt_reg_e1=1.000");
}

void TestBooksPurchases::cleanRecords()
{
    QFETCH(QString, book);
    QFETCH(int, fieldCount);
    QFETCH(QString, aggregates);

    // Any book name other than the first two falls through to kClean080300. New rows for another
    // book therefore need their own branch here.
    const char *clean = book == QLatin1String("f080100")   ? kClean080100
                        : book == QLatin1String("f080200") ? kClean080200
                                                           : kClean080300;
    // Applying no change and checking the field count guards the column numbers used by every
    // other case. A clean fixture that split into a different count would shift every column.
    const QVector<QString> fields = recordFrom(clean, QString());
    QCOMPARE(fields.size(), fieldCount);
    const BookFunction function = findBookFunction(book);
    // QVERIFY returns from the slot on a null function, so the call below never goes through a
    // null pointer.
    QVERIFY(function);

    const RuleResult result = function(Record(fields), jobArguments());
    // A clean record must give no error of any kind, an error count of zero and no state-7 count.
    // The summary is compared as text, so key order and formatting both matter.
    QCOMPARE(ruleErrorsText(result), QString());
    QCOMPARE(result.errorCount, 0);
    QCOMPARE(result.state7Count, 0);
    QCOMPARE(ruleAggregatesText(result), aggregates);
}

void TestBooksPurchases::emptyRecords_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<QStringList>("keys");

    // A record with no column at all (a job that defines fewer columns than the
    // book reads): every missing column reads as empty, nothing is read out of
    // bounds, and every summary key still exists.
    QTest::newRow("080100")
        << QStringLiteral("f080100")
        << join({QStringLiteral("38@1"), described(6, kSubBook), QStringLiteral("25@11;25@12;25@13")}) << kKeys080100;
    // For 080200 the empty state is not "0", so only the two state counters are expected and no
    // amount keys. This matches the rule stated for f080200_data.
    QTest::newRow("080200")
        << QStringLiteral("f080200")
        << join({described(36, kState), QStringLiteral("38@1"), described(5, kNotAllowed),
                 described(11, kNotAllowed), QStringLiteral("25@17")})
        << QStringList{QStringLiteral("cnt_reg_e0"), QStringLiteral("cnt_reg_e9")};
    QTest::newRow("080300")
        << QStringLiteral("f080300")
        << join({described(31, kState), QStringLiteral("38@1"), described(6, kSubBook),
                 QStringLiteral("25@10;25@11;25@12")})
        << kKeys080300;
}

void TestBooksPurchases::emptyRecords()
{
    QFETCH(QString, book);
    QFETCH(QString, errors);
    QFETCH(QStringList, keys);

    const BookFunction function = findBookFunction(book);
    QVERIFY(function);
    // The Record is built from an empty vector, so every column the book reads is beyond its end.
    const RuleResult result = function(Record(QVector<QString>()), jobArguments());
    QCOMPARE(ruleErrorsText(result), errors);
    QCOMPARE(keysOf(result), keys);
    QCOMPARE(result.state7Count, 0);
}

void TestBooksPurchases::f080100_data()
{
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<QString>("sums");
    QTest::addColumn<int>("state7");

    // State: text for the guard, the counters and the state-7 count; integer for the period checks.
    QTest::newRow("state 5 flagged and checked further, counted nowhere")
        << QStringLiteral("41=5;15=-180.00") << join({described(41, kState), QStringLiteral("28@15")})
        << kNoStateCounted + QStringLiteral(";mto_IGV_ag_oge_t1=-180") << 0;
    // State 8 behaves like state 5: it is flagged at column 41 and added to no state counter.
    QTest::newRow("state 8 flagged") << QStringLiteral("41=8") << described(41, kState) << kNoStateCounted << 0;
    // With the record period at December 2023, an issue date of 15/11/2022 gives no error.
    // cnt_reg_e7 rises to 1, cnt_reg_e1 stays 0, and state7Count is 1.
    QTest::newRow("state 7 earlier period counts as state 7")
        << QStringLiteral("41=7;1=20231200;4=15/11/2022") << QString()
        << QStringLiteral("cnt_reg_e7=1;cnt_reg_e1=0") << 1;
    // The same dates as the previous row, but with the record period left equal to the job period.
    // This yields 57@1, and the record is still counted as state 7.
    QTest::newRow("state 7 in the job period fails the period and still counts")
        << QStringLiteral("41=7;4=15/11/2022") << QStringLiteral("57@1") << QStringLiteral("cnt_reg_e7=1") << 1;
    // Against record period December 2023, 01/01/2023 draws the twelve-month message, while
    // 15/11/2022 passes in the row above. The row still counts toward state 7.
    QTest::newRow("state 7 issue date within twelve months")
        << QStringLiteral("41=7;1=20231200;4=01/01/2023")
        << described(4, "Fecha de emisión debe ser menor a los doce meses anteriores al periodo (Estado 7).")
        << QStringLiteral("cnt_reg_e7=1") << 1;
    // The text "07" is neither flagged nor counted in cnt_reg_e7 or state7Count. The period check
    // reads it as the integer 7, so the earlier record period passes.
    QTest::newRow("state text 07 is state 7 for the period only")
        << QStringLiteral("41=07;1=20231200;4=15/11/2022") << QString() << kNoStateCounted << 0;
    // The text "01" raises no error but is not counted in cnt_reg_e1. Only the exact text "1"
    // reaches that counter.
    QTest::newRow("state text 01 is state 1 for the period only")
        << QStringLiteral("41=01") << QString() << kNoStateCounted << 0;
    // State 0 refuses receipt type 01 at column 6 and counts the record under cnt_reg_e0 instead
    // of cnt_reg_e1.
    QTest::newRow("state 0 refuses an invoice")
        << QStringLiteral("41=0") << described(6, kForState) << QStringLiteral("cnt_reg_e0=1;cnt_reg_e1=0") << 0;

    // A failed period verdict skips every date comparison, not the presence checks.
    QTest::newRow("failed period skips the issue date")
        << QStringLiteral("1=20231200") << QStringLiteral("16@1") << QStringLiteral("cnt_reg_e1=1") << 0;
    // After the period error, the certificate date 15/03/2024 still draws 45@31.
    QTest::newRow("failed period still checks the certificate date")
        << QStringLiteral("1=20231200;31=15/03/2024") << QStringLiteral("16@1;45@31") << QString() << 0;
    // Type 14 with no column 5 still needs its second date after a failed period, so 25@5 follows
    // 16@1.
    QTest::newRow("failed period still requires the second date of type 14")
        << QStringLiteral("1=20231200;6=14") << QStringLiteral("16@1;25@5") << QString() << 0;
    // The same second date that yields two errors in the "other type" row draws none here, because
    // of the failed period.
    QTest::newRow("failed period does not compare the second date")
        << QStringLiteral("1=20231200;5=01/03/2024") << QStringLiteral("16@1") << QString() << 0;
    // The later note date that draws 19@26 in the job period is not compared once the period has
    // failed.
    QTest::newRow("failed period does not compare the note date")
        << kNote080100 + QStringLiteral("1=20231200;26=01/02/2024") << QStringLiteral("16@1") << QString() << 0;
    // The placeholder 01/01/0001 counts as a missing date, so the presence error still appears.
    QTest::newRow("failed period still requires the note date")
        << kNote080100 + QStringLiteral("1=20231200;26=01/01/0001") << QStringLiteral("16@1;25@26") << QString()
        << 0;

    // Issue date.
    QTest::newRow("issue date after the period")
        << QStringLiteral("4=01/02/2024") << join({QStringLiteral("19@4"), described(4, kEstado1)}) << QString()
        << 0;

    // Second date of the receipt.
    QTest::newRow("type 14 without second date") << QStringLiteral("6=14") << QStringLiteral("25@5") << QString()
                                                 << 0;
    // The placeholder 01/01/0001 is treated exactly like an empty second date.
    QTest::newRow("type 14 with the placeholder date")
        << QStringLiteral("6=14;5=01/01/0001") << QStringLiteral("25@5") << QString() << 0;
    // 29/02/2024 falls in the month after the January period, and it is a valid leap-year date, so
    // no error is expected.
    QTest::newRow("type 14 second date in the month after")
        << QStringLiteral("6=14;5=29/02/2024") << QString() << QString() << 0;
    // March is two months past both the job period and the record period (both 20240100). Both
    // messages are expected, the job one first.
    QTest::newRow("type 14 second date two months after")
        << QStringLiteral("6=14;5=01/03/2024") << join({described(5, kNextJob), described(5, kNextRecord)})
        << QString() << 0;
    // Receipt type 01 keeps the clean 6=01, and its optional second date is compared the same way
    // once given.
    QTest::newRow("other type second date checked when given")
        << QStringLiteral("5=01/03/2024") << join({described(5, kNextJob), described(5, kNextRecord)}) << QString()
        << 0;
    // The record period December 2023 differs from the job period January 2024. 15/02/2024 lies
    // within the month after the job period but past the month after the record period, so only
    // kNextRecord appears. State 9, with an issue date in December 2023, keeps the issue date
    // check quiet.
    QTest::newRow("second date against the earlier record period")
        << QStringLiteral("41=9;1=20231200;4=15/12/2023;5=15/02/2024") << described(5, kNextRecord)
        << QStringLiteral("cnt_reg_e9=1") << 0;
    // 31/02/2024 is not a valid date, and the expected list holds 13@5 twice. Both entries must be
    // emitted.
    QTest::newRow("second date not a date")
        << QStringLiteral("5=31/02/2024") << QStringLiteral("13@5;13@5") << QString() << 0;

    // Customs declarations.
    QTest::newRow("DUA year 1981") << kDua080100 + QStringLiteral("8=1981") << described(8, kDuaMinimum)
                                   << QString() << 0;
    // An empty year draws the same minimum message as 1981, so the year must be present and above
    // 1981.
    QTest::newRow("DUA year missing") << kDua080100 + QStringLiteral("8=") << described(8, kDuaMinimum)
                                      << QString() << 0;
    // Type 52 is set column by column because kDua080100 fixes type 50. The year 2025 is past the
    // job year 2024.
    QTest::newRow("DUA 52 year after the job period")
        << QStringLiteral("6=52;7=235;9=123456;8=2025") << described(8, kDuaMaximum) << QString() << 0;
    // A year equal to the job period's year is accepted.
    QTest::newRow("DUA year of the period") << kDua080100 + QStringLiteral("8=2024") << QString() << QString()
                                            << 0;
    // With the record period in 2023, the year 2024 draws kDuaMaximum even though it equals the
    // job year.
    QTest::newRow("DUA year after the record period")
        << kDua080100 + QStringLiteral("41=9;1=20231200;4=15/12/2023;8=2024") << described(8, kDuaMaximum)
        << QString() << 0;
    // Receipt type 01 leaves column 8 unread, so even 1900 raises nothing.
    QTest::newRow("DUA year not read for other types") << QStringLiteral("8=1900") << QString() << QString() << 0;

    // Final number of a range.
    QTest::newRow("final number outside the range types")
        << QStringLiteral("10=00012399") << QStringLiteral("5@10") << QString() << 0;
    // Type 03 with series B001 and the range 100 to 200 is accepted under state 0.
    QTest::newRow("final number of a range")
        << QStringLiteral("41=0;6=03;7=B001;9=00000100;10=00000200") << QString() << QStringLiteral("cnt_reg_e0=1")
        << 0;
    // The nine-digit final number 000000201 draws 4@10.
    QTest::newRow("final number checked as a number of the receipt")
        << QStringLiteral("41=0;6=03;7=B001;9=00000100;10=000000201") << QStringLiteral("4@10") << QString() << 0;
    // For type 12, a negative final number yields two errors on column 10, 36@10 then 3@10.
    QTest::newRow("negative final number")
        << QStringLiteral("6=12;7=0001;9=12345;10=-5") << QStringLiteral("36@10;3@10") << QString() << 0;
    // With the series in column 7 emptied, 51@7 is reported and the 3@10 check on the final number
    // no longer appears.
    QTest::newRow("final number not checked as a number after a refused receipt")
        << QStringLiteral("6=12;7=;9=12345;10=-5") << QStringLiteral("51@7;36@10") << QString() << 0;

    // Counterparty.
    QTest::newRow("document type 0 for an invoice") << QStringLiteral("11=0") << QStringLiteral("58@11")
                                                    << QString() << 0;
    // The placeholder "-" draws both the presence code and the format code on column 12.
    QTest::newRow("document number placeholder")
        << QStringLiteral("12=-") << QStringLiteral("25@12;34@12") << QString() << 0;
    // With document type 0, the placeholder draws 58@11 and 25@12 but no longer 34@12.
    QTest::newRow("document type 0 and number placeholder")
        << QStringLiteral("11=0;12=-") << QStringLiteral("58@11;25@12") << QString() << 0;
    // Only the type goes missing; the number and name stay clean.
    QTest::newRow("document type missing") << QStringLiteral("11=") << QStringLiteral("25@11") << QString() << 0;
    QTest::newRow("counterparty name placeholder") << QStringLiteral("13=-") << QStringLiteral("25@13")
                                                   << QString() << 0;
    // Document type 1 with a seven-digit number draws 53@12.
    QTest::newRow("identity card number of seven digits")
        << QStringLiteral("11=1;12=1234567") << QStringLiteral("53@12") << QString() << 0;
    // Type 14 with a valid second date may leave columns 11 to 13 empty without any error, unlike
    // type 01, where an empty column 11 draws 25@11.
    QTest::newRow("relaxed type without counterparty")
        << QStringLiteral("6=14;5=31/01/2024;11=;12=;13=") << QString() << QString() << 0;
    // Under the relaxed type, a document that is given is still checked, so "ABC" for type 1 draws
    // 34@12.
    QTest::newRow("relaxed type with a bad document")
        << QStringLiteral("6=14;5=31/01/2024;11=1;12=ABC") << QStringLiteral("34@12") << QString() << 0;

    // Sign coherence of the three base and tax pairs; amounts are summed whatever the errors.
    QTest::newRow("negative tax on a positive base")
        << QStringLiteral("15=-180.00") << QStringLiteral("28@15") << QStringLiteral("mto_IGV_ag_oge_t1=-180") << 0;
    // Only the base in column 14 changes, yet the error lands on the tax column 15. The sum of
    // -1000 shows the amount is still added despite the error.
    QTest::newRow("positive tax on a negative base")
        << QStringLiteral("14=-1000.00") << QStringLiteral("30@15") << QStringLiteral("mto_BI_ag_oge_t1=-1000")
        << 0;
    // The second pair is columns 16 and 17; a negative tax over the zero base of column 16 draws
    // 28@17.
    QTest::newRow("negative tax on a zero base") << QStringLiteral("17=-5.00") << QStringLiteral("28@17")
                                                 << QString() << 0;
    // In the third pair (columns 18 and 19), a zero tax on a negative base is accepted.
    QTest::newRow("zero tax on a negative base") << QStringLiteral("18=-10.00;19=0.00") << QString() << QString()
                                                 << 0;
    // The sums show both amounts of the third pair added even though 30@19 is raised.
    QTest::newRow("positive tax on the third negative base")
        << QStringLiteral("18=-10.00;19=1.80") << QStringLiteral("30@19")
        << QStringLiteral("mto_BI_ag_ong_t1=-10;mto_IGV_ag_ong_t1=1.8") << 0;
    // The rate sits in column 25; the clean record's 1.000 becomes negative here.
    QTest::newRow("negative rate") << QStringLiteral("25=-3.750") << QStringLiteral("37@25") << QString() << 0;

    // Notes and their reference receipt.
    QTest::newRow("credit note") << kNote080100 << QString() << QStringLiteral("mto_CDP_t1=-1180") << 0;
    // Series 00 in the reference draws two codes on column 28, 25 then 4.
    QTest::newRow("credit note with series 00")
        << kNote080100 + QStringLiteral("28=00") << QStringLiteral("25@28;4@28") << QString() << 0;
    // Each of the four emptied reference columns draws its own presence code, in column order.
    QTest::newRow("credit note without reference")
        << kNote080100 + QStringLiteral("26=;27=;28=;30=") << QStringLiteral("25@26;25@27;25@28;25@30")
        << QString() << 0;
    // The placeholder "-" as reference type counts as missing.
    QTest::newRow("credit note with reference type placeholder")
        << kNote080100 + QStringLiteral("27=-") << QStringLiteral("25@27") << QString() << 0;
    QTest::newRow("credit note with the placeholder date")
        << kNote080100 + QStringLiteral("26=01/01/0001") << QStringLiteral("25@26") << QString() << 0;
    // A reference date of 01/02/2024, in the month after the period, draws 19@26.
    QTest::newRow("credit note referring to a later receipt")
        << kNote080100 + QStringLiteral("26=01/02/2024") << QStringLiteral("19@26") << QString() << 0;
    // Outside types 07 and the other notes, columns 27 to 30 are not checked, so malformed values
    // pass.
    QTest::newRow("reference receipt not checked outside notes")
        << QStringLiteral("27=01;28=XX;30=abc") << QString() << QString() << 0;
    // A DUA reference type in column 27 still requires column 29, even on a receipt type that is
    // not a note.
    QTest::newRow("DUA reference without code outside notes")
        << QStringLiteral("27=50;28=235;30=123456") << QStringLiteral("25@29") << QString() << 0;
    // The placeholder "-" in column 29 counts as a missing code.
    QTest::newRow("DUA reference of a note with code placeholder")
        << kNote080100 + QStringLiteral("27=50;28=235;29=-;30=123456") << QStringLiteral("25@29") << QString()
        << 0;
    QTest::newRow("DUA reference of a note with its code")
        << kNote080100 + QStringLiteral("27=50;28=235;29=0001;30=123456") << QString() << QString() << 0;

    // Certificate, marker and indicators.
    QTest::newRow("certificate date two months after")
        << QStringLiteral("31=15/03/2024") << QStringLiteral("45@31") << QString() << 0;
    // A certificate date in the month after the period is accepted, while a date two months after
    // draws 45@31 in the row above.
    QTest::newRow("certificate date in the month after")
        << QStringLiteral("31=29/02/2024") << QString() << QString() << 0;
    // 30/02/2024 is invalid and draws 13@31 once, unlike the second date, which reports 13@5
    // twice.
    QTest::newRow("certificate date not a date")
        << QStringLiteral("31=30/02/2024") << QStringLiteral("13@31") << QString() << 0;
    // An integer "-12" draws 36@32, while the decimal "-12.00" in the next row passes.
    QTest::newRow("negative certificate number") << QStringLiteral("32=-12") << QStringLiteral("36@32")
                                                 << QString() << 0;
    QTest::newRow("negative decimal certificate number") << QStringLiteral("32=-12.00") << QString() << QString()
                                                         << 0;
    // Column 33 accepts "1" but not "2".
    QTest::newRow("marker 2") << QStringLiteral("33=2") << QStringLiteral("5@33") << QString() << 0;
    QTest::newRow("marker 1") << QStringLiteral("33=1") << QString() << QString() << 0;
    // Column 37 = 1 raises cnt_error2 and column 40 = 1 raises cnt_ind_cancel. The refused value 2
    // in column 36 adds nothing to cnt_error1.
    QTest::newRow("indicators counted, a wrong one refused")
        << QStringLiteral("36=2;37=1;40=1") << QStringLiteral("5@36")
        << QStringLiteral("cnt_error1=0;cnt_error2=1;cnt_error3=0;cnt_error4=0;cnt_ind_cancel=1") << 0;
    // Columns 38 and 39 feed cnt_error3 and cnt_error4.
    QTest::newRow("indicators 3 and 4 counted")
        << QStringLiteral("38=1;39=1") << QString()
        << QStringLiteral("cnt_error1=0;cnt_error2=0;cnt_error3=1;cnt_error4=1;cnt_ind_cancel=0") << 0;
}

void TestBooksPurchases::f080100()
{
    QFETCH(QString, changes);
    QFETCH(QString, errors);
    QFETCH(QString, sums);
    QFETCH(int, state7);

    const QVector<QString> fields = recordFrom(kClean080100, changes);
    // The function is called directly rather than through findBookFunction, so a registry fault
    // cannot hide a rule fault here.
    const RuleResult result = ::f080100(Record(fields), jobArguments());
    QCOMPARE(ruleErrorsText(result), errors);
    // Only rows whose column 41 is exactly "7" expect a state-7 count of 1.
    QCOMPARE(result.state7Count, state7);
    // Every summary key exists for every record, in the register's order.
    QCOMPARE(keysOf(result), kKeys080100);
    verifySums(result, sums);
}

void TestBooksPurchases::f080200_data()
{
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<QString>("aggregates");

    // State: only "0" and "9"; amounts only for state "0".
    QTest::newRow("state 1 flagged, no amounts")
        << QStringLiteral("36=1;5=00") << described(36, kState) << kAggregatesNoAmounts080200;
    // Unlike 080100, where "01" is accepted silently, this book flags the text "01" as a wrong
    // state.
    QTest::newRow("state text 01 flagged, no amounts")
        << QStringLiteral("36=01;5=00") << described(36, kState) << kAggregatesNoAmounts080200;
    // State 9 adds no amounts; a trailing cnt_reg_e9=1.000 follows the two zero counters.
    QTest::newRow("state 9 of an earlier period counted, no amounts")
        << QStringLiteral("36=9;1=20231200;4=15/12/2023") << QString()
        << kAggregatesNoAmounts080200 + QStringLiteral(";cnt_reg_e9=1.000");
    // State 9 with the record period equal to the job period draws 18@1, and the record is still
    // counted.
    QTest::newRow("state 9 in the job period") << QStringLiteral("36=9") << QStringLiteral("18@1")
                                               << kAggregatesNoAmounts080200 + QStringLiteral(";cnt_reg_e9=1.000");
    // This book reports a failed period as 55@1, not 16@1, and the summary stays that of the clean
    // record.
    QTest::newRow("failed period skips the issue date")
        << QStringLiteral("1=20231200") << QStringLiteral("55@1") << kAggregatesClean080200;
    QTest::newRow("issue date after the period")
        << QStringLiteral("4=01/02/2024") << QStringLiteral("19@4") << kAggregatesClean080200;

    // Receipt types of the register and of the supporting receipt.
    QTest::newRow("invoice type not allowed, receipt not checked")
        << QStringLiteral("5=01;6=;7=") << described(5, kNotAllowed) << kAggregatesClean080200;
    // Type 01 in column 11 is refused, and columns 12 and 14, though emptied, draw no presence
    // errors.
    QTest::newRow("supporting receipt type not allowed, not checked")
        << QStringLiteral("11=01;12=;14=") << described(11, kNotAllowed) << kAggregatesClean080200;
    // Type 00 is allowed, and its emptied number in column 14 draws only 52@14.
    QTest::newRow("supporting receipt checked") << QStringLiteral("11=00;14=") << QStringLiteral("52@14")
                                                << kAggregatesClean080200;
    // Columns 11 to 14 take a DUA with its office, year and number; the year 2023 passes.
    QTest::newRow("supporting DUA") << QStringLiteral("11=50;12=235;13=2023;14=123456") << QString()
                                    << kAggregatesClean080200;
    QTest::newRow("supporting DUA year 1981")
        << QStringLiteral("11=50;12=235;13=1981;14=123456") << described(13, kDuaMinimum) << kAggregatesClean080200;
    // As in 080100, type 52 bounds the year by the job period's year 2024.
    QTest::newRow("supporting DUA 52 year after the period")
        << QStringLiteral("11=52;12=235;13=2025;14=123456") << described(13, kDuaMaximum) << kAggregatesClean080200;

    // Currency code and exchange rate.
    QTest::newRow("local currency without rate") << QStringLiteral("16=PEN;17=") << QString()
                                                 << kAggregatesClean080200;
    // With currency PEN the rate in column 17 is not read at all, so even -1 passes.
    QTest::newRow("local currency rate not checked") << QStringLiteral("16=PEN;17=-1") << QString()
                                                     << kAggregatesClean080200;
    // A rate of 0 under USD counts as missing, the same as the empty rate under EUR in the next
    // row.
    QTest::newRow("foreign currency with rate 0") << QStringLiteral("17=0") << QStringLiteral("25@17")
                                                  << kAggregatesClean080200;
    QTest::newRow("foreign currency without rate") << QStringLiteral("16=EUR;17=") << QStringLiteral("25@17")
                                                   << kAggregatesClean080200;
    // A negative rate is reported with a different code than a missing one.
    QTest::newRow("foreign currency with a negative rate")
        << QStringLiteral("17=-3.750") << QStringLiteral("37@17") << kAggregatesClean080200;

    // The marker sits in column 35 for this book.
    QTest::newRow("marker 2") << QStringLiteral("35=2") << QStringLiteral("5@35") << kAggregatesClean080200;
}

// Here the whole summary text is compared rather than key sums. state7Count is always expected to
// be 0 for this book.
void TestBooksPurchases::f080200()
{
    QFETCH(QString, changes);
    QFETCH(QString, errors);
    QFETCH(QString, aggregates);

    const QVector<QString> fields = recordFrom(kClean080200, changes);
    const RuleResult result = ::f080200(Record(fields), jobArguments());
    QCOMPARE(ruleErrorsText(result), errors);
    QCOMPARE(ruleAggregatesText(result), aggregates);
    QCOMPARE(result.state7Count, 0);
}

void TestBooksPurchases::f080300_data()
{
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<QString>("sums");

    // State: any text other than "0", "1", "6", "7", "9" is flagged; no state-7 count here.
    QTest::newRow("state 5 flagged, counted nowhere")
        << QStringLiteral("31=5") << described(31, kState) << kNoStateCounted;
    // State 2 is flagged like state 5, which is valid in neither book.
    QTest::newRow("state 2 flagged") << QStringLiteral("31=2") << described(31, kState) << kNoStateCounted;
    // State 7 here feeds cnt_reg_e7, but f080300 still expects state7Count 0, and the twelve-month
    // issue date rule of 080100 does not apply.
    QTest::newRow("state 7 counted, no issue date rule")
        << QStringLiteral("31=7;1=20231200;4=15/12/2023") << QString() << QStringLiteral("cnt_reg_e7=1");

    // The failed period uses 16@1, the same code as in 080100.
    QTest::newRow("failed period skips the issue date") << QStringLiteral("1=20231200") << QStringLiteral("16@1")
                                                        << QString();
    QTest::newRow("issue date after the period") << QStringLiteral("4=01/02/2024") << QStringLiteral("19@4")
                                                 << QString();
    QTest::newRow("type 14 without second date") << QStringLiteral("6=14") << QStringLiteral("25@5") << QString();
    // The second date of type 14 follows the same month-after rule as in 080100.
    QTest::newRow("type 14 second date two months after")
        << QStringLiteral("6=14;5=01/03/2024") << join({described(5, kNextJob), described(5, kNextRecord)})
        << QString();

    // The further date is compared whatever the period verdict.
    QTest::newRow("further date in the month after") << QStringLiteral("23=29/02/2024") << QString() << QString();
    // Column 23 is compared against both periods, like the second date.
    QTest::newRow("further date two months after")
        << QStringLiteral("23=01/03/2024") << join({described(23, kNextJob), described(23, kNextRecord)})
        << QString();
    // With the record period December 2023, 15/02/2024 is within the month after the job period
    // but past the month after the record period, so only kNextRecord follows 16@1.
    QTest::newRow("further date after the month after a failed period")
        << QStringLiteral("1=20231200;23=15/02/2024") << join({QStringLiteral("16@1"), described(23, kNextRecord)})
        << QString();
    // Two months after, the date exceeds both periods, and both messages follow 16@1.
    QTest::newRow("further date two months after a failed period")
        << QStringLiteral("1=20231200;23=01/03/2024")
        << join({QStringLiteral("16@1"), described(23, kNextJob), described(23, kNextRecord)}) << QString();

    // Notes: refused by the sub-book, their reference still checked.
    QTest::newRow("credit note") << kNote080300 << described(6, kSubBook) << QStringLiteral("mto_imp=-590");
    // The reference date errors on column 19 come before the sub-book refusal on column 6. They
    // use the "not after the period" messages, not the month-after ones.
    QTest::newRow("credit note referring to a later receipt")
        << kNote080300 + QStringLiteral("19=01/02/2024")
        << join({described(19, kNotAfterJob), described(19, kNotAfterRecord), described(6, kSubBook)}) << QString();
    // The presence error on column 19 also comes before the sub-book refusal.
    QTest::newRow("credit note without reference date")
        << kNote080300 + QStringLiteral("19=") << join({QStringLiteral("25@19"), described(6, kSubBook)})
        << QString();
    // After a failed period, the later note date is not compared; only the sub-book refusal
    // remains.
    QTest::newRow("credit note date not compared after a failed period")
        << kNote080300 + QStringLiteral("1=20231200;19=01/02/2024")
        << join({QStringLiteral("16@1"), described(6, kSubBook)}) << QString();
    // Here the series codes on column 21 come after the sub-book refusal, unlike the column 19
    // errors above.
    QTest::newRow("credit note with series 00")
        << kNote080300 + QStringLiteral("21=00") << join({described(6, kSubBook), QStringLiteral("25@21;4@21")})
        << QString();

    // The final number of a range is column 9 in this layout.
    QTest::newRow("final number outside the range types") << QStringLiteral("9=123") << QStringLiteral("5@9")
                                                          << QString();
    // For type 12, the negative final number yields 36@9 then 3@9, mirroring columns 10 of 080100.
    QTest::newRow("negative final number")
        << QStringLiteral("6=12;7=0001;8=12345;9=-5") << QStringLiteral("36@9;3@9") << QString();

    QTest::newRow("document type 0 for an invoice") << QStringLiteral("10=0") << QStringLiteral("58@10")
                                                    << QString();
    QTest::newRow("document number placeholder") << QStringLiteral("11=-") << QStringLiteral("25@11;34@11")
                                                 << QString();
    // As in 080100, type 14 with a valid second date may leave the counterparty columns 10 to 12
    // empty.
    QTest::newRow("relaxed type without counterparty")
        << QStringLiteral("6=14;5=31/01/2024;10=;11=;12=") << QString() << QString();

    QTest::newRow("negative tax on a positive base") << QStringLiteral("14=-90.00") << QStringLiteral("28@14")
                                                     << QStringLiteral("mto_igv=-90");
    // As in 080100, the error for a negative base lands on the tax column, here 14.
    QTest::newRow("positive tax on a negative base") << QStringLiteral("13=-500.00") << QStringLiteral("30@14")
                                                     << QStringLiteral("mto_bi_adq=-500");
    QTest::newRow("negative rate") << QStringLiteral("18=-1") << QStringLiteral("37@18") << QString();
    QTest::newRow("negative certificate number") << QStringLiteral("24=-3") << QStringLiteral("36@24") << QString();
    // Column 25 is the marker, and "X" is refused.
    QTest::newRow("marker X") << QStringLiteral("25=X") << QStringLiteral("5@25") << QString();
    // Column 27 = 1 raises cnt_error1 and column 30 = 1 raises cnt_ind_cancel, while the refused 3
    // in column 28 adds nothing.
    QTest::newRow("indicators counted, a wrong one refused")
        << QStringLiteral("27=1;28=3;30=1") << QStringLiteral("5@28")
        << QStringLiteral("cnt_error1=1;cnt_error2=0;cnt_error3=0;cnt_ind_cancel=1");
}

void TestBooksPurchases::f080300()
{
    QFETCH(QString, changes);
    QFETCH(QString, errors);
    QFETCH(QString, sums);

    // Every row starts from kClean080300, so columns refer to the 31-field layout.
    const QVector<QString> fields = recordFrom(kClean080300, changes);
    const RuleResult result = ::f080300(Record(fields), jobArguments());
    QCOMPARE(ruleErrorsText(result), errors);
    QCOMPARE(result.state7Count, 0);
    // As in f080100, every row must emit the full key list in order, whatever its errors.
    QCOMPARE(keysOf(result), kKeys080300);
    verifySums(result, sums);
}

// No QApplication is created, so the test runs without an event loop. The moc include below is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_APPLESS_MAIN(TestBooksPurchases)
#include "tst_books_purchases.moc"
