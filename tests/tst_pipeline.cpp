// The parallel run against the sequential one: the same job run in the
// calling thread and through pools of 1, 2 and 4 workers must give the same
// result report, the same output files and the same hashes, byte for byte,
// on every example book, on the recorded register fixtures, on seeded
// generated ledgers with faults, and on ledgers built to hit the in-order
// steps (correlative breaks, duplicate keys, field counts, CRLF, the error
// limit in the middle of a batch, one record, a first line without fields).
#include "service/jobtable.h"
#include "tools/ledgergen.h"
#include "validator/recordpipeline.h"
#include "validator/workerpool.h"
#include "validator/zelvalidator.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <map>
#include <memory>

namespace {

const QString kRuc = QStringLiteral("20100066603");
const QString kPeriod = QStringLiteral("20240100");

// What a run leaves that a host can see: the prepare code or the result
// report, and every output file by its path below the output root.
struct Outcome {
    QString code;
    QString report;
    std::map<QString, QByteArray> files;

    bool operator==(const Outcome &other) const
    {
        return code == other.code && report == other.report && files == other.files;
    }
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Runs the job text (placeholders "${PATH}", "${RUC}", "${PERIODO}" and
// "${OUT}" filled in) on the ledger in `dir`, with `pool` or in this thread.
Outcome runJob(const QTemporaryDir &dir, const QString &ledgerName, QString job, WorkerPool *pool)
{
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    job.replace(QStringLiteral("${PATH}"), dir.filePath(ledgerName));
    job.replace(QStringLiteral("${RUC}"), kRuc);
    job.replace(QStringLiteral("${PERIODO}"), kPeriod);
    job.replace(QStringLiteral("${OUT}"), out);

    Outcome outcome;
    JobTable &table = JobTable::instance();
    const QString key = table.newJob();
    {
        ZelValidator validator(key, QString::fromLatin1(job.toUtf8().toBase64()), &table);
        validator.setWorkerPool(pool);
        if (!validator.prepare()) {
            outcome.code = validator.errorCode();
            table.remove(key);
            return outcome;
        }
        validator.run(table.lock());
    }
    JobStatus status;
    if (!table.lookup(key, &status))
        outcome.code = QStringLiteral("<no final record>");
    table.remove(key);
    outcome.report = resultReport(status);
    QDirIterator files(out, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        outcome.files[path.mid(out.size())] = readFile(path);
    }
    return outcome;
}

QString describe(const Outcome &o)
{
    QString text = o.code.isEmpty() ? o.report.left(3000) : QStringLiteral("code ") + o.code;
    for (const auto &file : o.files)
        text += QLatin1Char('\n') + file.first + QStringLiteral(": ") + QString::number(file.second.size()) + QStringLiteral(" bytes");
    return text;
}

QString exampleJob(const QString &code)
{
    return QString::fromUtf8(readFile(QStringLiteral(ZEL_SOURCE_DIR "/examples/jobs/") + code + QStringLiteral(".json")));
}

// The filing name of a ledger of `book`, so that the registers write their files.
QString filingName(const QString &book)
{
    return QStringLiteral("LE") + kRuc + kPeriod + book + QStringLiteral("001111.txt");
}

QByteArray generated(const QString &book, std::uint64_t seed, std::uint32_t faultsPerMillion, std::int64_t records)
{
    ledgergen::Options o;
    o.book = book.toStdString();
    o.period = kPeriod.toStdString();
    o.seed = seed;
    o.faultsPerMillion = faultsPerMillion;
    const std::string text = ledgergen::ledgerText(o, records);
    return QByteArray(text.data(), int(text.size()));
}

// A job whose columns hit every in-order step: a correlative key column, a
// second key column, an accumulator, a lookup table, a mandatory column, an
// empty marker, room for one extended field.
QString inOrderJob()
{
    auto column = [](const char *length, const char *pattern) {
        QJsonObject c;
        c.insert(QStringLiteral("longitud"), QLatin1String(length));
        c.insert(QStringLiteral("patron"), QLatin1String(pattern));
        for (const char *flag : {"obligatorio", "indice", "acumulador", "correlativo"})
            c.insert(QLatin1String(flag), false);
        for (const char *text : {"cvacio", "parametro", "funcion", "descripcion"})
            c.insert(QLatin1String(text), QString());
        return c;
    };
    QJsonObject number = column("&6", "[0-9]+");
    number.insert(QStringLiteral("correlativo"), true);
    number.insert(QStringLiteral("indice"), true);
    number.insert(QStringLiteral("obligatorio"), true);
    QJsonObject code = column("&4", "[A-Z0-9]+");
    code.insert(QStringLiteral("indice"), true);
    code.insert(QStringLiteral("cvacio"), QStringLiteral("-"));
    QJsonObject amount = column("&12", "-?[0-9]+(\\.[0-9]{1,2})?");
    amount.insert(QStringLiteral("acumulador"), true);
    amount.insert(QStringLiteral("descripcion"), QStringLiteral("Total importe"));
    QJsonObject currency = column("3", "");
    currency.insert(QStringLiteral("parametro"), QStringLiteral("monedas"));
    currency.insert(QStringLiteral("obligatorio"), true);
    QJsonObject date = column("10", "");
    date.insert(QStringLiteral("funcion"), QStringLiteral("fcFecha"));
    QJsonObject job;
    job.insert(QStringLiteral("codigo"), QStringLiteral("050100"));
    job.insert(QStringLiteral("ruc"), QStringLiteral("${RUC}"));
    job.insert(QStringLiteral("periodo"), QStringLiteral("${PERIODO}"));
    job.insert(QStringLiteral("path"), QStringLiteral("${PATH}"));
    job.insert(QStringLiteral("pathDovraZel"), QStringLiteral("${OUT}"));
    job.insert(QStringLiteral("ncolumnas"), 5);
    job.insert(QStringLiteral("nextendidas"), 6);
    job.insert(QStringLiteral("columnas"), QJsonArray{number, code, amount, currency, date});
    QJsonObject monedas;
    monedas.insert(QStringLiteral("codigo"), QStringLiteral("monedas"));
    monedas.insert(QStringLiteral("valor"), QStringLiteral("PEN,USD,EUR"));
    job.insert(QStringLiteral("parametros"), QJsonArray{monedas});
    return QString::fromUtf8(QJsonDocument(job).toJson());
}

// `records` lines for inOrderJob(); about one in `faultEvery` carries one of
// its faults (faultEvery 0: none), the choice seeded.
QByteArray inOrderLedger(std::uint64_t seed, int records, int faultEvery, bool crlf)
{
    ledgergen::SplitMix64 rng(seed);
    QByteArray text;
    int number = 0;
    const char *codes[] = {"A1", "B22", "C333", "-", ""};
    const char *currencies[] = {"PEN", "USD", "EUR"};
    for (int i = 0; i < records; ++i) {
        ++number;
        QByteArray fields[6] = {QByteArray::number(number), codes[rng.below(3)],
                                QByteArray::number(qint64(rng.below(100000))) + '.' + QByteArray::number(qint64(rng.below(90) + 10)),
                                currencies[rng.below(3)], "15/01/2024", QByteArray()};
        int fieldCount = 5;
        if (faultEvery > 0 && rng.below(std::uint64_t(faultEvery)) == 0) {
            switch (rng.below(11)) {
            case 0: number += 2; fields[0] = QByteArray::number(number); break;   // correlative break
            case 1: fields[0] = QByteArray::number(number - 1); --number; break;  // repeats: break and maybe duplicate
            case 2: fields[1] = codes[3]; break;                                  // empty marker in a key column
            case 3: fields[0] = QByteArray(); break;                              // mandatory key column empty
            case 4: fields[2] = "12,50"; break;                                   // pattern
            case 5: fields[3] = "GBP"; break;                                     // not in the table
            case 6: fields[4] = "31/02/2024"; break;                              // field function
            case 7: fieldCount = 4; break;                                        // a field short
            case 8: fieldCount = 6; fields[5] = "extra/field"; break;             // extended field, bad
            case 9: fields[1] = "  A1 "; fields[2] = " 1   2 "; break;           // blanks to simplify
            case 10: fields[3] = "P\xc3\x89N"; break;                             // not ASCII
            }
        }
        QByteArray line;
        for (int f = 0; f < fieldCount; ++f)
            line += fields[f] + '|';
        text += line + (crlf ? "\r\n" : "\n");
    }
    return text;
}

// Every duplicate key logs a warning; the runs here make thousands.
void dropDuplicateWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message == QLatin1String("Llave ya existe"))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

class TestPipeline : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sameAsSequential_data();
    void sameAsSequential();
    void outputFilesAreCompared();
    void fixturesThroughThePipeline_data();
    void fixturesThroughThePipeline();

private:
    void compareRuns(const QString &ledgerName, const QByteArray &ledger, const QString &job);

    std::vector<std::unique_ptr<WorkerPool>> m_pools;
};

void TestPipeline::initTestCase()
{
    qInstallMessageHandler(dropDuplicateWarnings);
    for (int workers : {1, 2, 4})
        m_pools.push_back(std::make_unique<WorkerPool>(workers));
}

void TestPipeline::compareRuns(const QString &ledgerName, const QByteArray &ledger, const QString &job)
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(ledgerName));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(ledger), qint64(ledger.size()));
    file.close();

    const Outcome sequential = runJob(dir, ledgerName, job, nullptr);
    for (const auto &pool : m_pools) {
        const Outcome parallel = runJob(dir, ledgerName, job, pool.get());
        QVERIFY2(parallel == sequential, qPrintable(QStringLiteral("%1 workers:\n").arg(pool->size())
                                                    + describe(parallel) + QStringLiteral("\n--- sequential:\n")
                                                    + describe(sequential)));
    }
}

void TestPipeline::sameAsSequential_data()
{
    QTest::addColumn<QString>("ledgerName");
    QTest::addColumn<QByteArray>("ledger");
    QTest::addColumn<QString>("job");

    const QDir examples(QStringLiteral(ZEL_SOURCE_DIR "/examples/ledgers"));
    for (const QString &name : examples.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        const QString book = name.left(6);
        QTest::newRow(qPrintable(QStringLiteral("example ") + name))
            << filingName(book) << readFile(examples.filePath(name)) << exampleJob(book);
    }
    for (const char *book : {"080100", "140100"}) {
        const QString code = QLatin1String(book);
        for (std::uint64_t seed : {1u, 2u, 3u})
            QTest::newRow(qPrintable(QStringLiteral("generated %1 seed %2").arg(code).arg(seed)))
                << filingName(code) << generated(code, seed, 20000, 3000) << exampleJob(code);
        QTest::newRow(qPrintable(QStringLiteral("generated %1, error limit mid-batch").arg(code)))
            << filingName(code) << generated(code, 9, 400000, 6000) << exampleJob(code);
        // With the detail asked for, the summary and aggregate files and
        // their hashes are written too.
        QString withFiles = exampleJob(code);
        withFiles.replace(QStringLiteral("\"generateDetail\": 0"), QStringLiteral("\"generateDetail\": 1"));
        QTest::newRow(qPrintable(QStringLiteral("generated %1 with output files").arg(code)))
            << filingName(code) << generated(code, 5, 10000, 3000) << withFiles;
        QTest::newRow(qPrintable(QStringLiteral("generated %1 with output files, clean").arg(code)))
            << filingName(code) << generated(code, 6, 0, 3000) << withFiles;
        QTest::newRow(qPrintable(QStringLiteral("generated %1, one record").arg(code)))
            << filingName(code) << generated(code, 4, 0, 1) << exampleJob(code);
    }
    for (std::uint64_t seed : {11u, 12u, 13u, 14u})
        QTest::newRow(qPrintable(QStringLiteral("in-order steps seed %1").arg(seed)))
            << QStringLiteral("ledger.txt") << inOrderLedger(seed, 2500, 7, seed % 2 == 0) << inOrderJob();
    QTest::newRow("in-order steps, error limit") << QStringLiteral("ledger.txt") << inOrderLedger(21, 5000, 2, false)
                                                 << inOrderJob();
    QTest::newRow("in-order steps, clean") << QStringLiteral("ledger.txt") << inOrderLedger(22, 3000, 0, true)
                                           << inOrderJob();
    QTest::newRow("one record") << QStringLiteral("ledger.txt") << QByteArray("1|A1|5.00|PEN|15/01/2024|\n")
                                << inOrderJob();
    QTest::newRow("first lines without fields")
        << QStringLiteral("ledger.txt") << QByteArray("no fields\n\n1|A1|5.00|PEN|15/01/2024|\n2|A1|5.00|PEN|15/01/2024|\n")
        << inOrderJob();
    QTest::newRow("no line end at the end") << QStringLiteral("ledger.txt")
                                            << QByteArray("1|A1|5.00|PEN|15/01/2024|\n2|B22|1|USD|15/01/2024|")
                                            << inOrderJob();
    QTest::newRow("empty ledger") << QStringLiteral("ledger.txt") << QByteArray() << inOrderJob();
}

void TestPipeline::sameAsSequential()
{
    QFETCH(QString, ledgerName);
    QFETCH(QByteArray, ledger);
    QFETCH(QString, job);
    compareRuns(ledgerName, ledger, job);
}

void TestPipeline::outputFilesAreCompared()
{
    // The rows with output files must really write them, or the comparison
    // above would pass on two empty directories.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = filingName(QStringLiteral("140100"));
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(generated(QStringLiteral("140100"), 6, 0, 300));
    file.close();
    QString job = exampleJob(QStringLiteral("140100"));
    job.replace(QStringLiteral("\"generateDetail\": 0"), QStringLiteral("\"generateDetail\": 1"));
    const Outcome outcome = runJob(dir, name, job, m_pools.at(1).get());
    QCOMPARE(outcome.files.size(), size_t(3));
    QVERIFY(outcome.report.contains(QLatin1String("cod_hash_det")));
}

void TestPipeline::fixturesThroughThePipeline_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<quint64>("seed");
    QTest::newRow("080100") << "080100" << quint64(80100);
    QTest::newRow("140100") << "140100" << quint64(140100);
}

// The recorded register reports, through the pipeline with two workers.
void TestPipeline::fixturesThroughThePipeline()
{
    QFETCH(QString, book);
    QFETCH(quint64, seed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = QStringLiteral("LE") + kRuc + kPeriod + book + QStringLiteral("001111.txt");
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(generated(book, seed, 10000, 20000));
    file.close();
    const Outcome outcome = runJob(dir, name, exampleJob(book), m_pools.at(1).get());
    const QString expected = QString::fromUtf8(
        readFile(QStringLiteral(ZEL_SOURCE_DIR "/tests/fixtures/byteidentical_") + book + QStringLiteral(".json")));
    QVERIFY(!expected.isEmpty());
    QVERIFY2(outcome.report == expected, qPrintable(describe(outcome)));
}

QTEST_GUILESS_MAIN(TestPipeline)
#include "tst_pipeline.moc"
