// zelbench: measures, in one run and on the same generated ledgers, how fast
// a plain C++ loop, a straightforward Qt loop, the engine in process and the
// real service over TCP get through the purchase and sales registers; then
// two jobs submitted together against the same two one after the other.
//
//   zelbench [--records N (1000000)] [--books 080100,140100] [--seed S (1)]
//            [--faults-per-million F] [--dir DIR] [--keep] [--service PATH]
//            [--no-service] [--passes raw,straightforward,engine,pipeline1,pipeline2,service,pair]
//            [--repeat N] [--rss-sizes N1,N2,...]
//
// "engine" runs the engine in this process one record after the other;
// "pipeline1" and "pipeline2" run it through the record pipeline on a pool
// of one and of two workers. With --repeat N every pass runs N times on the
// same files and the run of median wall time is shown.
//
// Without --faults-per-million about 300 records of each ledger carry a fault
// (1 % for ledgers of up to 30,000 records), so that the engine stays below
// its limit of 1000 errors and reads every record. --rss-sizes runs only the
// service, once per size and book, and prints its peak resident memory.

#include "bench/benchloops.h"
#include "bench/benchservice.h"
#include "tools/ledgergen.h"
#include "validator/workerpool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <cstdlib>
#include <cstring>

namespace {

// kRuc goes into each ledger file name and each job's ${RUC} placeholder; kPeriod also goes to the
// generator and into ${PERIODO}, so the generated files and the jobs agree.
const QString kRuc = QStringLiteral("20100066603");
const QString kPeriod = QStringLiteral("20240100");

// Command-line options with their defaults; parseArguments fills it, and main copies it once with
// keep forced on for the per-book runs.
struct Settings {
    std::int64_t records = 1000000;
    QStringList books{QStringLiteral("080100"), QStringLiteral("140100")};
    std::uint64_t seed = 1;
    // Any negative value selects the default, not only -1, because faultsFor uses the value only
    // when it is >= 0.
    std::int64_t faultsPerMillion = -1; // -1: about 300 faulty records per ledger
    QString dir;
    bool keep = false;
    // fastest() runs each pass this many times and reports the run in the middle of the sorted
    // wall times.
    int repeat = 1; // each pass runs this many times; the fastest run counts
    bool service = true;
    QStringList passes{QStringLiteral("raw"),       QStringLiteral("straightforward"), QStringLiteral("engine"),
                       QStringLiteral("pipeline1"), QStringLiteral("pipeline2"),       QStringLiteral("service"),
                       QStringLiteral("pair")};
    // A macro defined outside this file; --service replaces it.
    QString executable = QStringLiteral(ZEL_EXECUTABLE);
    // Non-empty only with --rss-sizes, which makes main run benchRss and nothing else.
    QList<std::int64_t> rssSizes;
};

void usage()
{
    std::fprintf(stderr,
                 "usage: zelbench [--records N] [--books 080100,140100] [--seed S] [--faults-per-million F]\n"
                 "                [--dir DIR] [--keep] [--service PATH] [--no-service]\n"
                 "                [--passes raw,straightforward,engine,pipeline1,pipeline2,service,pair] [--repeat N]\n"
                 "                [--rss-sizes N1,N2,...]\n");
}

// Reads from index 1, since index 0 is the program. --keep and --no-service take no value; every
// other option consumes the next argument. An option at the end with no value, an unknown option
// or a value that does not convert fails the whole parse, and main then prints the usage and exits
// with 2.
bool parseArguments(const QStringList &args, Settings *s)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--keep")) {
            s->keep = true;
            continue;
        }
        if (arg == QLatin1String("--no-service")) {
            s->service = false;
            continue;
        }
        if (i + 1 >= args.size())
            return false;
        const QString value = args.at(++i);
        bool ok = true;
        if (arg == QLatin1String("--records"))
            s->records = value.toLongLong(&ok);
        else if (arg == QLatin1String("--books"))
            s->books = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (arg == QLatin1String("--seed"))
            s->seed = value.toULongLong(&ok);
        else if (arg == QLatin1String("--faults-per-million"))
            s->faultsPerMillion = value.toLongLong(&ok);
        else if (arg == QLatin1String("--dir"))
            s->dir = value;
        else if (arg == QLatin1String("--repeat"))
            s->repeat = value.toInt(&ok);
        else if (arg == QLatin1String("--passes"))
            s->passes = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (arg == QLatin1String("--service"))
            s->executable = value;
        else if (arg == QLatin1String("--rss-sizes")) {
            // Each listed size must convert to an integer; the first one that does not fails the
            // parse.
            for (const QString &part : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                s->rssSizes.append(part.toLongLong(&ok));
                if (!ok)
                    return false;
            }
        } else
            return false;
        if (!ok)
            return false;
    }
    // Any other book code fails the parse, and so does a --books value that splits into no entries
    // (checked below).
    for (const QString &book : s->books) {
        if (book != QLatin1String("080100") && book != QLatin1String("140100"))
            return false;
    }
    // faultsPerMillion may be negative (the default) but not above one million, which is one fault
    // per record; repeat must be at least 1 so that fastest() has a run to return.
    return s->records > 0 && !s->books.isEmpty() && s->faultsPerMillion <= 1000000 && s->repeat >= 1;
}

// Fault rate handed to the generator, in faults per million records. The default is 300,000,000 /
// records, capped at 10,000 (1 %). For 1,000,000 records that gives 300 per million, about 300
// faulty records. For 30,000 records it gives 10,000, again 300 records. For 10,000 records it
// would be 30,000 and is capped, giving 100 faulty records.
std::uint32_t faultsFor(const Settings &s, std::int64_t records)
{
    if (s.faultsPerMillion >= 0)
        return std::uint32_t(s.faultsPerMillion);
    return std::uint32_t(qMin<std::int64_t>(10000, 300000000 / records));
}

// Built from the fixed values, the book, and "00" plus the record count, so each book and size
// gets its own file; for 1000 records the name ends in the book code followed by "001000.txt".
QString ledgerPath(const QString &dir, const QString &book, std::int64_t records)
{
    return dir + QStringLiteral("/LE") + kRuc + kPeriod + book + QStringLiteral("00%1.txt").arg(records);
}

// Writes a ledger of `records` lines with the generator and prints its size and timing. The path
// goes through QFile::encodeName, the local 8-bit form, because the generator takes a std::string.
bool generate(const Settings &s, const QString &book, std::int64_t records, const QString &path)
{
    ledgergen::Options options;
    options.book = book.toStdString();
    options.period = kPeriod.toStdString();
    options.seed = s.seed;
    options.faultsPerMillion = faultsFor(s, records);
    const double start = wallSeconds();
    if (!ledgergen::writeLedger(QFile::encodeName(path).toStdString(), options, records)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("generated %s: %lld records, %.1f MB, %u faults per million, seed %llu (%.1f s)\n",
                qPrintable(book), (long long)records, double(QFileInfo(path).size()) / 1e6,
                unsigned(options.faultsPerMillion), (unsigned long long)s.seed, wallSeconds() - start);
    std::fflush(stdout);
    return true;
}

// Loads the book's example job from the source tree and replaces its ${PATH}, ${RUC}, ${PERIODO}
// and ${OUT} placeholders in the raw text before parsing. The job therefore names the generated
// ledger, and its ${OUT} becomes the work directory. A file that cannot be opened, or text that
// does not parse to a JSON object, gives an empty object.
QJsonObject exampleJob(const QString &book, const QString &ledger, const QString &outDir)
{
    QFile file(QStringLiteral(ZEL_SOURCE_DIR "/examples/jobs/") + book + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QLatin1String("${PATH}"), ledger)
        .replace(QLatin1String("${RUC}"), kRuc)
        .replace(QLatin1String("${PERIODO}"), kPeriod)
        .replace(QLatin1String("${OUT}"), outDir);
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// The job text handed to the engine and the service is compact JSON, Base64-encoded, so it is
// plain ASCII.
QString encode(const QJsonObject &job)
{
    return QString::fromLatin1(QJsonDocument(job).toJson(QJsonDocument::Compact).toBase64());
}

// Patterns for the straightforward pass are the "patron" of each of the first "ncolumnas" entries
// of "columnas". A count above the array size is capped by it, and a missing count gives no
// patterns.
QStringList columnPatterns(const QJsonObject &job)
{
    QStringList patterns;
    const int count = job.value(QStringLiteral("ncolumnas")).toInt();
    const QJsonArray columns = job.value(QStringLiteral("columnas")).toArray();
    for (int i = 0; i < count && i < columns.size(); ++i)
        patterns.append(columns.at(i).toObject().value(QStringLiteral("patron")).toString());
    return patterns;
}

// Every service started in one run is given this same log path in the work directory.
QString serviceLog(const QString &dir)
{
    return dir + QStringLiteral("/service.log");
}

// Log lines of the engine in this process (a warning per duplicate key) are
// counted, not printed, so that the tables stay readable.
int g_engineMessages = 0;
// Installed in main before any pass, so it receives every Qt message of the process, not only the
// engine's.
void countMessage(QtMsgType, const QMessageLogContext &, const QString &)
{
    ++g_engineMessages;
}

// The run of median wall time among `times` runs of a pass; a failed run is
// returned at once.
template <typename Pass>
PassResult fastest(int times, Pass pass)
{
    // Whole runs are kept, so the chosen one carries its own records, errors and CPU time rather
    // than a mix of runs.
    std::vector<PassResult> runs;
    for (int i = 0; i < times; ++i) {
        runs.push_back(pass());
        if (!runs.back().ok)
            return runs.back();
    }
    std::sort(runs.begin(), runs.end(),
              [](const PassResult &a, const PassResult &b) { return a.seconds < b.seconds; });
    // Takes index size/2 after sorting. With 3 runs of 2.1, 1.9 and 2.4 s, they sort to 1.9, 2.1,
    // 2.4 and the 2.1 s run is returned. With an even count, the later of the two middle runs is
    // taken.
    return runs[runs.size() / 2];
}

// Gives records per wall second, and 0 when the time is 0, so the ratios guarded by rate() > 0
// print 0 instead of dividing by zero.
double rate(const PassResult &r)
{
    return r.seconds > 0 ? double(r.records) / r.seconds : 0.0;
}

double cpuRate(const PassResult &r)
{
    return r.cpuSeconds > 0 ? double(r.records) / r.cpuSeconds : 0.0;
}

// Prints one table row aligned to the header printed in benchBook; a failed run prints its failure
// text instead of numbers.
void printPass(const char *name, const PassResult &r, const QString &extra = QString())
{
    if (!r.ok) {
        std::printf("  %-16s FAILED: %s\n", name, qPrintable(r.failure));
        return;
    }
    std::printf("  %-16s %10lld %8lld %9.2f %9.2f %12.0f %12.0f %s\n", name, (long long)r.records,
                (long long)r.errors, r.seconds, r.cpuSeconds, rate(r), cpuRate(r), qPrintable(extra));
    std::fflush(stdout);
}

const char *verdict(bool met)
{
    return met ? "met" : "MISSED";
}

// Benchmarks one book. It generates the ledger, builds the job text and appends it to jobTexts for
// the pair run, then runs each requested pass. It then prints ratio verdicts against fixed targets
// and returns 0 or 1. A pass that was not requested keeps its default-constructed PassResult.
int benchBook(const Settings &s, const QString &dir, const QString &book, QStringList *jobTexts)
{
    const QString path = ledgerPath(dir, book, s.records);
    if (!generate(s, book, s.records, path))
        return 1;
    const QJsonObject job = exampleJob(book, path, dir);
    if (job.isEmpty()) {
        std::fprintf(stderr, "cannot read the example job %s\n", qPrintable(book));
        return 1;
    }
    const QString jobText = encode(job);
    jobTexts->append(jobText);

    std::printf("\nbook %s (%lld records)\n", qPrintable(book), (long long)s.records);
    std::printf("  %-16s %10s %8s %9s %9s %12s %12s\n", "pass", "records", "errors", "wall s", "cpu s",
                "records/s", "per cpu s");
    const auto wanted = [&s](const char *pass) { return s.passes.contains(QLatin1String(pass)); };
    PassResult raw, plain, engine, pipeline1, pipeline2, service;
    if (wanted("raw")) {
        raw = fastest(s.repeat, [&] { return rawPass(path); });
        printPass("raw", raw, QStringLiteral("(checksum %1)").arg(raw.checksum));
    }
    if (wanted("straightforward")) {
        const QStringList patterns = columnPatterns(job);
        plain = fastest(s.repeat, [&] { return straightforwardPass(path, patterns); });
        printPass("straightforward", plain, QStringLiteral("(errors = pattern misses)"));
    }
    if (wanted("engine")) {
        engine = fastest(s.repeat, [&] { return enginePass(jobText); });
        printPass("engine", engine);
    }
    if (wanted("pipeline1")) {
        // The pool is built outside fastest(), so every repeat reuses the same workers and
        // building the pool is not part of the timed pass.
        WorkerPool pool(1);
        pipeline1 = fastest(s.repeat, [&] { return enginePass(jobText, &pool); });
        printPass("pipeline1", pipeline1, QStringLiteral("(1 worker)"));
    }
    if (wanted("pipeline2")) {
        WorkerPool pool(2);
        pipeline2 = fastest(s.repeat, [&] { return enginePass(jobText, &pool); });
        printPass("pipeline2", pipeline2, QStringLiteral("(2 workers)"));
    }
    // Stays -1 until the service has run; it is printed only in that case.
    qint64 rssKb = -1;
    const bool runService = s.service && wanted("service");
    if (runService) {
        BenchService server;
        // On a start failure the failure text lands in `service`, which is then printed as FAILED
        // and makes the book fail below.
        if (!server.start(s.executable, serviceLog(dir), &service.failure)) {
            printPass("service", service);
        } else {
            service = fastest(s.repeat, [&] { return servicePass(server, jobText); });
            // Read before stop(), so it is the peak of the live process across all repeats.
            rssKb = server.peakRssKb();
            server.stop();
            printPass("service", service, QStringLiteral("peak RSS %1 MB").arg(double(rssKb) / 1024.0, 0, 'f', 1));
        }
    }

    // The ratios below need the raw, straightforward and engine results, so the summary is skipped
    // without all three. The ledger is still removed unless kept, and the status then depends only
    // on the engine pass.
    if (!engine.ok || !plain.ok || !raw.ok) {
        if (!s.keep)
            QFile::remove(path);
        return engine.ok || !wanted("engine") ? 0 : 1;
    }
    // For example, an engine rate of 900,000 records/s over a straightforward rate of 250,000
    // gives 3.60x, which meets the target of 3.
    const double engineOverPlain = rate(plain) > 0 ? rate(engine) / rate(plain) : 0.0;
    const double engineOverPlainCpu = cpuRate(plain) > 0 ? cpuRate(engine) / cpuRate(plain) : 0.0;
    std::printf("  engine/straightforward %.2fx (cpu %.2fx; target >= 3: %s)\n", engineOverPlain,
                engineOverPlainCpu, verdict(engineOverPlain >= 3.0));
    std::printf("  engine/raw             %.3fx (cpu %.3fx)\n", rate(raw) > 0 ? rate(engine) / rate(raw) : 0.0,
                cpuRate(raw) > 0 ? cpuRate(engine) / cpuRate(raw) : 0.0);
    std::printf("  engine                 %.0f records/s (cpu %.0f; target >= 250000: %s)\n", rate(engine),
                cpuRate(engine), verdict(rate(engine) >= 250000.0));
    if (pipeline1.ok) {
        std::printf("  pipeline1/straightforward %.2fx (target >= 3: %s)\n", rate(pipeline1) / rate(plain),
                    verdict(rate(pipeline1) >= 3.0 * rate(plain)));
        // A pipeline must reproduce the single-threaded engine's record and error counts; a
        // mismatch is printed but does not change the returned status.
        const bool same = pipeline1.records == engine.records && pipeline1.errors == engine.errors;
        std::printf("  pipeline1 result       %s the engine's\n", same ? "equals" : "DIFFERS FROM");
    }
    if (pipeline1.ok && pipeline2.ok) {
        std::printf("  pipeline2/pipeline1    %.2fx (target >= 1.7: %s)\n", rate(pipeline2) / rate(pipeline1),
                    verdict(rate(pipeline2) >= 1.7 * rate(pipeline1)));
        const bool same = pipeline2.records == engine.records && pipeline2.errors == engine.errors;
        std::printf("  pipeline2 result       %s the engine's\n", same ? "equals" : "DIFFERS FROM");
    }
    if (runService && service.ok) {
        std::printf("  service/straightforward %.2fx (target >= 4: %s)\n", rate(service) / rate(plain),
                    verdict(rate(service) >= 4.0 * rate(plain)));
        const double serviceOverEngine = rate(engine) > 0 ? rate(service) / rate(engine) : 0.0;
        std::printf("  service/engine         %.3f (target >= 0.90: %s)\n", serviceOverEngine,
                    verdict(serviceOverEngine >= 0.9));
        // The target is under 64 MB; a reading of -1 or 0 counts as missed.
        std::printf("  service peak RSS       %.1f MB (target < 64: %s)\n", double(rssKb) / 1024.0,
                    verdict(rssKb > 0 && rssKb < 64 * 1024));
        const bool same = service.records == engine.records && service.errors == engine.errors;
        std::printf("  service result         %s the engine's (records %lld, errors %lld)\n",
                    same ? "equals" : "DIFFERS FROM", (long long)service.records, (long long)service.errors);
    }
    if (!s.keep)
        QFile::remove(path);
    // A pass that was not requested never fails the book; the service counts only when it was
    // meant to run.
    const auto passed = [&](const char *pass, const PassResult &r) { return !wanted(pass) || r.ok; };
    return (passed("raw", raw) && passed("straightforward", plain) && passed("engine", engine)
            && passed("pipeline1", pipeline1) && passed("pipeline2", pipeline2)
            && (!runService || service.ok)) ? 0 : 1;
}

// Times the same jobs on one service, first one after the other and then submitted together, and
// compares the wall times. With a single book its job is used twice, so there are always two jobs.
int benchPair(const Settings &s, const QString &dir, const QStringList &jobTexts)
{
    QStringList pair = jobTexts;
    if (pair.size() == 1)
        pair.append(pair.first());
    std::printf("\ntwo jobs (%s)\n", jobTexts.size() == 1 ? "the same ledger twice" : "one of each book");
    BenchService server;
    PassResult failed;
    if (!server.start(s.executable, serviceLog(dir), &failed.failure)) {
        printPass("pair", failed);
        return 1;
    }
    // Both modes run on the same service, sequence first, so the peak RSS read afterwards covers
    // both modes.
    const PassResult sequence = fastest(s.repeat, [&] { return serviceInSequencePass(server, pair); });
    printPass("one after other", sequence);
    const PassResult together = fastest(s.repeat, [&] { return serviceTogetherPass(server, pair); });
    const qint64 rssKb = server.peakRssKb();
    server.stop();
    printPass("together", together, QStringLiteral("peak RSS %1 MB").arg(double(rssKb) / 1024.0, 0, 'f', 1));
    if (!sequence.ok || !together.ok)
        return 1;
    // Each job spreads over every core of the shared pool, so two together
    // can only be as fast as the two one after the other; they must be no
    // slower (a few percent of noise allowed).
    const double ratio = together.seconds / sequence.seconds;
    // For example, 10.2 s together over 10.0 s in sequence gives 1.020, which is within the 1.03
    // allowance and counts as met.
    std::printf("  together/one after other %.3f (target <= 1.0, no later: %s)\n", ratio, verdict(ratio <= 1.03));
    return 0;
}

// The --rss-sizes mode. For each size and book a fresh service runs one job, so each peak RSS
// reflects that ledger alone. A failed job is reported and the loop goes on, but a ledger that
// cannot be written ends the mode at once.
int benchRss(const Settings &s, const QString &dir)
{
    std::printf("peak resident memory of the service by ledger size\n");
    std::printf("  %-8s %10s %10s %10s %12s\n", "book", "records", "errors", "wall s", "peak RSS MB");
    int status = 0;
    for (const std::int64_t records : s.rssSizes) {
        for (const QString &book : s.books) {
            const QString path = ledgerPath(dir, book, records);
            if (!generate(s, book, records, path))
                return 1;
            BenchService server;
            PassResult r;
            // If the start fails, r keeps only the failure text, which is reported below; stop()
            // is still called either way.
            if (server.start(s.executable, serviceLog(dir), &r.failure))
                r = servicePass(server, encode(exampleJob(book, path, dir)));
            const qint64 rssKb = server.peakRssKb();
            server.stop();
            if (!s.keep)
                QFile::remove(path);
            if (!r.ok) {
                std::printf("  %-8s %10lld FAILED: %s\n", qPrintable(book), (long long)records, qPrintable(r.failure));
                status = 1;
                continue;
            }
            std::printf("  %-8s %10lld %10lld %10.2f %12.1f\n", qPrintable(book), (long long)r.records,
                        (long long)r.errors, r.seconds, double(rssKb) / 1024.0);
            std::fflush(stdout);
        }
    }
    return status;
}

} // namespace

// Exits with 2 for bad arguments and 1 if any part failed. It runs benchRss alone when sizes are
// given; otherwise it runs each book and then the pair run.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(countMessage);
    Settings settings;
    if (!parseArguments(app.arguments(), &settings)) {
        usage();
        return 2;
    }
    // Created even when --dir is given, but it is used, and must be valid, only when --dir is not
    // given.
    QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/zelbench-XXXXXX"));
    QString dir = settings.dir;
    if (dir.isEmpty()) {
        if (!temporary.isValid()) {
            std::fprintf(stderr, "no temporary directory\n");
            return 1;
        }
        // With --keep the temporary directory outlives the process, together with its ledgers and
        // the service log.
        temporary.setAutoRemove(!settings.keep);
        dir = temporary.path();
    } else if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(dir));
        return 1;
    }

    if (!settings.rssSizes.isEmpty())
        return benchRss(settings, dir);

    int status = 0;
    QStringList jobTexts;
    QStringList paths;
    // benchBook must not delete the ledgers, because the pair jobs still name their paths; they
    // are removed at the end instead, unless --keep is set.
    Settings keepLedgers = settings;
    keepLedgers.keep = true; // the pair run reads them again
    for (const QString &book : settings.books)
        status |= benchBook(keepLedgers, dir, book, &jobTexts);
    // The pair run uses the job texts of every book, so it runs only when every book succeeded.
    if (settings.service && settings.passes.contains(QLatin1String("pair")) && status == 0)
        status |= benchPair(settings, dir, jobTexts);
    if (!settings.keep) {
        for (const QString &book : settings.books)
            QFile::remove(ledgerPath(dir, book, settings.records));
    }
    return status;
}
