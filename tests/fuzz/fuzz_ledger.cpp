// Ledger bytes through a prepared job's record processing. The first byte
// chooses the job: one of several example books (the purchase and sales
// registers with their output files) or a job that uses every column rule
// (correlative, accumulator, lookup tables and table "034", empty markers,
// key parts, extended fields). The rest is written as the ledger file and the
// job is prepared and run to its end. Checks that the run ends with "avance"
// 100 and consistent counts, and leaves no key database behind.
#include "fuzzsupport.h"

#include "service/jobtable.h"
#include "validator/zelvalidator.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVector>

#include <cstdlib>

namespace {

QJsonObject column(const char *longitud, const char *patron, bool obligatorio, bool indice)
{
    QJsonObject c;
    c.insert(QStringLiteral("longitud"), QLatin1String(longitud));
    c.insert(QStringLiteral("patron"), QLatin1String(patron));
    c.insert(QStringLiteral("obligatorio"), obligatorio);
    c.insert(QStringLiteral("indice"), indice);
    return c;
}

// Every column rule at once: five columns and two extended fields.
QByteArray everyRuleJob(const QString &ledgerPath)
{
    QJsonObject c1 = column("1-6", "[0-9]+", true, true);
    c1.insert(QStringLiteral("correlativo"), true);
    QJsonObject c2 = column("2", "[0-9]{2}", true, false);
    c2.insert(QStringLiteral("parametro"), QStringLiteral("010"));
    QJsonObject c3 = column("&20", "", false, true);
    c3.insert(QStringLiteral("parametro"), QStringLiteral("034"));
    c3.insert(QStringLiteral("cvacio"), QStringLiteral("-"));
    QJsonObject c4 = column("&12.2", "-?[0-9]+\\.[0-9]{2}", false, false);
    c4.insert(QStringLiteral("acumulador"), true);
    c4.insert(QStringLiteral("descripcion"), QStringLiteral("mto_total"));
    c4.insert(QStringLiteral("funcion"), QStringLiteral("fcPositivo"));
    QJsonObject c5 = column("10", "[0-9]{2}/[0-9]{2}/[0-9]{4}", false, false);
    c5.insert(QStringLiteral("funcion"), QStringLiteral("fcFecha"));
    QJsonObject t1;
    t1.insert(QStringLiteral("codigo"), QStringLiteral("010"));
    t1.insert(QStringLiteral("valor"), QStringLiteral("01,02,03,,09"));
    QJsonObject t2;
    t2.insert(QStringLiteral("codigo"), QStringLiteral("034"));
    t2.insert(QStringLiteral("valor"), QStringLiteral("01_050100_A,02_050100_B,_050100_C"));
    QJsonObject job;
    job.insert(QStringLiteral("codigo"), QStringLiteral("050100"));
    job.insert(QStringLiteral("funcion"), QStringLiteral("f050100"));
    job.insert(QStringLiteral("ruc"), QStringLiteral("20100066603"));
    job.insert(QStringLiteral("periodo"), QStringLiteral("20240100"));
    job.insert(QStringLiteral("path"), ledgerPath);
    job.insert(QStringLiteral("ncolumnas"), 5);
    job.insert(QStringLiteral("nextendidas"), 7);
    job.insert(QStringLiteral("columnas"), QJsonArray{c1, c2, c3, c4, c5});
    job.insert(QStringLiteral("parametros"), QJsonArray{t1, t2});
    return QJsonDocument(job).toJson(QJsonDocument::Compact);
}

struct Job {
    QString ledgerPath;
    QString text; // Base64, as a host sends it
};

const QVector<Job> &jobs()
{
    static const QVector<Job> list = [] {
        QVector<Job> result;
        const QString dir = zelfuzz::sandbox() + QStringLiteral("/ledger");
        const auto add = [&](const QString &book, const QString &periodo, int detail) {
            const QString path = dir + QString::number(result.size()) + QStringLiteral("-20100066603001111.txt");
            QJsonObject job = QJsonDocument::fromJson(zelfuzz::exampleJobJson(book, path, periodo)).object();
            job.insert(QStringLiteral("generateDetail"), detail);
            result.append({path, QString::fromLatin1(QJsonDocument(job).toJson(QJsonDocument::Compact).toBase64())});
        };
        add(QStringLiteral("080100"), QStringLiteral("20240100"), 1);
        add(QStringLiteral("140100"), QStringLiteral("20240100"), 1);
        add(QStringLiteral("080200"), QStringLiteral("20240100"), 0);
        add(QStringLiteral("050100"), QStringLiteral("20240100"), 0);
        add(QStringLiteral("030100"), QStringLiteral("20231231"), 0);
        add(QStringLiteral("130100"), QStringLiteral("20240100"), 0);
        const QString path = dir + QStringLiteral("-every-rule.txt");
        result.append({path, QString::fromLatin1(everyRuleJob(path).toBase64())});
        return result;
    }();
    return list;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    zelfuzz::initialise();
    jobs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const Job &job = jobs().at(data[0] % jobs().size());
    {
        QFile ledger(job.ledgerPath);
        if (!ledger.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || ledger.write(reinterpret_cast<const char *>(data) + 1, qint64(size - 1)) != qint64(size - 1))
            std::abort();
    }

    JobTable &table = JobTable::instance();
    const QString key = table.newJob();
    QString keyDatabase;
    {
        ZelValidator validator(key, job.text, &table);
        if (!validator.prepare()) {
            // Only an empty ledger is refused.
            if (size != 1 || validator.errorCode() != QLatin1String("907"))
                std::abort();
            table.remove(key);
            return 0;
        }
        keyDatabase = validator.keyDatabasePath();
        validator.run(table.lock());
    }
    JobStatus status;
    if (!table.lookup(key, &status) || status.avance != 100 || status.nerrores != status.errores.size()
        || status.nregistros < 1 || status.nregistros > qint64(size))
        std::abort();
    for (const ErrorEntry &error : status.errores) {
        if (error.fil < 0 || error.fil > status.nregistros || error.col < 0)
            std::abort();
    }
    if (QFileInfo::exists(keyDatabase))
        std::abort();
    table.remove(key);
    return 0;
}
