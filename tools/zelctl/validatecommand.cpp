// zelctl validate: submits a job, follows it with a progress display, prints
// the result and leaves with 0 (no error), 1 (errors), 2 (rejected), 3 (no
// service) or 130 (Ctrl-C, after cancelling the job).

#include "cli.h"
#include "codetexts.h"
#include "commands.h"
#include "interrupt.h"
#include "jobinput.h"
#include "jobreport.h"
#include "jobrunner.h"
#include "progressview.h"

#include <QElapsedTimer>
#include <QThread>

namespace zelctl {

namespace {

// Pause between two progress polls in the follow loop.
constexpr int kPollIntervalMs = 200;
// Upper bound on how long cancelJob keeps polling for the job to disappear after Ctrl-C, 60 s.
constexpr int kCancelWaitMs = 60000;

// Two usage forms: a job description, or a ledger with --book and its required --period and --ruc.
const char kUsage[] = "validate [options] JOB\n"
                      "       zelctl validate [options] --book CODE --period P --ruc T [--out DIR] [--detail] LEDGER";

QString description()
{
    return QStringLiteral(
        "Validates a ledger. JOB is a job description file, plain JSON or its\n"
        "Base64 text, or '-' to read it from standard input. With --book the job\n"
        "is built from the example job description of that book, and the only\n"
        "argument is the ledger file.\n"
        "\n"
        "While the job runs its progress is shown on standard error (a bar on a\n"
        "terminal, a line a second otherwise). Then the errors are printed as a\n"
        "table (record, column, code, message) and the summary as label and value.\n"
        "Ctrl-C cancels the job on the service before leaving.");
}

// The books with an example job description are appended from exampleBooks() each time the help is
// built.
QString footer()
{
    return QStringLiteral(
        "Messages: described errors (code 666) show their own message, the codes\n"
        "of the service's own checks a short text; the codes of the book rules\n"
        "are shown as codes.\n"
        "\n"
        "Exit status: 0 no error, 1 errors found, 2 job rejected (the load-time\n"
        "code is printed), 3 service not reachable, 64 wrong arguments,\n"
        "130 interrupted (the job was cancelled).\n"
        "\n"
        "Books with an example job description: ")
        + exampleBooks().join(QLatin1Char(' '));
}

// Prints why the job was rejected: "905" and what it means.
int reportRejected(const QString &code)
{
    // The load-time code texts are tried first, then the reply-code texts. A code neither one
    // knows is printed bare.
    QString text = loadCodeText(code);
    if (text.isEmpty())
        text = replyCodeText(code);
    printErr(QStringLiteral("zelctl: job rejected: ") + code
             + (text.isEmpty() ? QString() : QStringLiteral(" ") + text) + QLatin1Char('\n'));
    return kExitRejected;
}

int reportUnreachable(const QString &detail, bool local)
{
    printErr(QStringLiteral("zelctl: ") + detail + QLatin1Char('\n'));
    // The hint to start the service applies only to service jobs; a local failure prints just its
    // detail.
    if (!local)
        printErr(QStringLiteral("zelctl: start 'zelaccelerator' (or 'zelaccelerator --headless'), or validate in "
                                "this process with --local\n"));
    return kExitUnreachable;
}

// Ctrl-C: cancels the job and waits until it is gone. A job that finished
// before the cancel reached it is released instead, so that nothing is left.
int cancelJob(JobRunner &runner, ProgressView &view)
{
    view.interrupt();
    printErr(QStringLiteral("zelctl: cancelling job ") + runner.key() + QStringLiteral("\n"));
    // The result of cancel is ignored, because whether the job stopped is decided by the polling
    // below.
    runner.cancel();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kCancelWaitMs) {
        Progress progress;
        QString detail;
        const PollOutcome outcome = runner.poll(&progress, &detail);
        // Gone, meaning the job no longer exists, is the expected end of a cancel.
        if (outcome == PollOutcome::Gone) {
            printErr(QStringLiteral("zelctl: job ") + runner.key() + QStringLiteral(" cancelled\n"));
            return kExitInterrupted;
        }
        if (outcome == PollOutcome::Unreachable) {
            printErr(QStringLiteral("zelctl: ") + detail + QLatin1Char('\n'));
            return kExitInterrupted;
        }
        // A job that had already finished is removed with release, so nothing is left behind.
        if (outcome == PollOutcome::Finished) {
            runner.release();
            printErr(QStringLiteral("zelctl: job ") + runner.key()
                     + QStringLiteral(" had finished before the cancel reached it; released\n"));
            return kExitInterrupted;
        }
        // Polls every 50 ms, faster than the normal 200 ms, until the 60 s limit runs out.
        QThread::msleep(50);
    }
    // Every path out of cancelJob returns the interrupted status, whether or not the job was seen
    // to disappear.
    printErr(QStringLiteral("zelctl: job ") + runner.key() + QStringLiteral(" did not stop within ")
             + QString::number(kCancelWaitMs / 1000) + QStringLiteral(" s\n"));
    return kExitInterrupted;
}

} // namespace

// Parses the options and builds the Base64 job description, either from --book or from JOB. It
// then starts the job on the chosen runner and polls it until it finishes while the progress view
// is updated. Finally it fetches the report, releases the job unless --keep applies, and prints
// the result. Each failure returns its own exit status at once.
int validateCommand(const QStringList &arguments)
{
    CommandParser command(QString::fromLatin1(kUsage), description(), footer());
    const QCommandLineOption jsonOption(QStringLiteral("json"), QStringLiteral("Print the result report as the service gives it."));
    const QCommandLineOption localOption(QStringLiteral("local"),
                                         QStringLiteral("Run the engine in this process; no service is needed."));
    const QCommandLineOption bookOption(QStringLiteral("book"),
                                        QStringLiteral("Build the job from the example job description of book <code>."),
                                        QStringLiteral("code"));
    const QCommandLineOption periodOption(QStringLiteral("period"),
                                          QStringLiteral("The job period (\"periodo\"), e.g. 20240100, with --book."),
                                          QStringLiteral("period"));
    const QCommandLineOption rucOption(QStringLiteral("ruc"), QStringLiteral("The taxpayer number, with --book."),
                                       QStringLiteral("ruc"));
    const QCommandLineOption outOption(QStringLiteral("out"),
                                       QStringLiteral("Output root for the detail, summary and aggregate files, with "
                                                      "--book (default: the current directory)."),
                                       QStringLiteral("dir"));
    const QCommandLineOption detailOption(QStringLiteral("detail"),
                                          QStringLiteral("Ask for the output files (\"generateDetail\" 1), with --book."));
    const QCommandLineOption jobsOption(QStringLiteral("jobs"),
                                        QStringLiteral("Read the example job descriptions of --book from <dir> instead "
                                                       "of the built-in ones."),
                                        QStringLiteral("dir"));
    const QCommandLineOption keepOption(QStringLiteral("keep"),
                                        QStringLiteral("Leave the finished job on the service (see 'zelctl result')."));
    const QCommandLineOption quietOption({QStringLiteral("q"), QStringLiteral("quiet")},
                                         QStringLiteral("Show no progress."));
    const QCommandLineOption workersOption(QStringLiteral("workers"),
                                           QStringLiteral("With --local: check the records on <n> worker threads "
                                                          "(default: one per core)."),
                                           QStringLiteral("n"));
    // All options are registered before parse, so all of them appear in --help.
    for (const QCommandLineOption &option : {jsonOption, localOption, bookOption, periodOption, rucOption, outOption,
                                             detailOption, jobsOption, keepOption, quietOption, workersOption})
        command.addOption(option);

    int exitCode = kExitOk;
    // Exactly one positional argument is expected: JOB, or the ledger with --book.
    if (!command.parse(arguments, 1, &exitCode))
        return exitCode;
    QCommandLineParser &parser = command.parser();
    const QString argument = parser.positionalArguments().constFirst();
    const bool local = parser.isSet(localOption);
    // Stays 0 without --workers; makeLocalRunner takes 0 as its default.
    int workers = 0;
    if (parser.isSet(workersOption)) {
        bool ok = false;
        workers = parser.value(workersOption).toInt(&ok);
        // --workers must be an integer from 1 to 256 and is accepted only together with --local;
        // anything else is a usage error.
        if (!ok || workers < 1 || workers > 256 || !local) {
            printErr(QStringLiteral("zelctl: --workers takes a number from 1 to 256, with --local\n"));
            return kExitUsage;
        }
    }

    // The job description.
    QString base64;
    QString error;
    if (parser.isSet(bookOption)) {
        // An option that is set but empty counts as missing, so --period "" is refused.
        if (!parser.isSet(periodOption) || parser.value(periodOption).isEmpty())
            return command.usageError(QStringLiteral("--book needs --period"));
        if (!parser.isSet(rucOption) || parser.value(rucOption).isEmpty())
            return command.usageError(QStringLiteral("--book needs --ruc"));
        // Gathers the option values for buildBookJob; an empty --out stands for the current
        // directory, as the option's help says.
        BookJob job;
        job.code = parser.value(bookOption);
        job.period = parser.value(periodOption);
        job.ruc = parser.value(rucOption);
        job.ledgerPath = argument;
        job.outputRoot = parser.value(outOption);
        job.detail = parser.isSet(detailOption);
        job.jobsDirectory = parser.value(jobsOption);
        if (!buildBookJob(job, &base64, &error)) {
            printErr(QStringLiteral("zelctl: ") + error + QLatin1Char('\n'));
            return kExitRejected;
        }
    } else {
        // Options that belong with --book are refused without it, naming the first one set in this
        // list's order.
        for (const QCommandLineOption &option : {periodOption, rucOption, outOption, detailOption, jobsOption}) {
            if (parser.isSet(option))
                return command.usageError(QStringLiteral("--") + option.names().constFirst()
                                          + QStringLiteral(" goes with --book"));
        }
        // JOB is a file of JSON or Base64 text, or "-" for standard input; either way, base64
        // receives the text that start submits.
        if (!readJobFile(argument, &base64, &error)) {
            printErr(QStringLiteral("zelctl: ") + error + QLatin1Char('\n'));
            return kExitRejected;
        }
    }

    // Submit.
    catchInterrupt();
    // Both runners share the JobRunner interface, so everything below is the same with or without
    // --local; workers matters only for the local runner.
    const std::unique_ptr<JobRunner> runner = local ? makeLocalRunner(workers) : makeServiceRunner();
    QString detail;
    // Only Started continues; a rejection prints its code and meaning, and an unreachable service
    // prints why.
    switch (runner->start(base64, &detail)) {
    case StartOutcome::Rejected:
        return reportRejected(detail);
    case StartOutcome::Unreachable:
        return reportUnreachable(detail, local);
    case StartOutcome::Started:
        break;
    }
    const bool quiet = parser.isSet(quietOption);
    if (!quiet)
        printErr(QStringLiteral("zelctl: job ") + runner->key() + (local ? QStringLiteral(" running in this process\n")
                                                                         : QStringLiteral(" started\n")));

    // Follow it.
    ProgressView view(quiet ? ProgressView::Mode::Silent : ProgressView::detectMode());
    Progress progress;
    for (;;) {
        // Checked before every poll, so a Ctrl-C is acted on within about one poll interval, and
        // the job is then cancelled rather than left running.
        if (interrupted())
            return cancelJob(*runner, view);
        const PollOutcome outcome = runner->poll(&progress, &detail);
        // progress keeps what the last poll returned, which finish below shows as the final state.
        if (outcome == PollOutcome::Finished)
            break;
        if (outcome == PollOutcome::Unreachable) {
            view.interrupt();
            return reportUnreachable(detail, local);
        }
        // A job that disappeared while being followed ends with the rejected status.
        if (outcome == PollOutcome::Gone) {
            view.interrupt();
            printErr(QStringLiteral("zelctl: job ") + runner->key()
                     + QStringLiteral(" is gone from the service (cancelled or released elsewhere)\n"));
            return kExitRejected;
        }
        view.update(progress);
        // The 200 ms pause between polls; the next pass checks interrupted() first.
        sleepUnlessInterrupted(kPollIntervalMs);
    }
    view.finish(progress);

    // Its result.
    QString report;
    // Fetched only after the job reported Finished; the progress line has already been closed by
    // finish.
    const PollOutcome fetched = runner->fetchResult(&report, &detail);
    if (fetched == PollOutcome::Unreachable)
        return reportUnreachable(detail, local);
    if (fetched == PollOutcome::Gone) {
        printErr(QStringLiteral("zelctl: job ") + runner->key() + QStringLiteral(" is gone before its result was read\n"));
        return kExitRejected;
    }
    // --keep has no effect with --local, where the job is always released. Release happens before
    // parsing, so even a malformed report leaves nothing behind unless --keep was given.
    if (parser.isSet(keepOption) && !local)
        printErr(QStringLiteral("zelctl: job ") + runner->key() + QStringLiteral(" kept on the service\n"));
    else
        runner->release();

    Result result;
    // An unparsable report is printed raw and ends with the rejected status, even with --json.
    if (!parseResult(report, &result)) {
        printErr(QStringLiteral("zelctl: unexpected result report:\n") + report + QLatin1Char('\n'));
        return kExitRejected;
    }
    printOut(parser.isSet(jsonOption) ? report + QLatin1Char('\n') : formatResult(result));
    // Errors count as found when either the count or the list shows them; for example, nerrores 0
    // with a non-empty errores still gives status 1.
    return result.nerrores > 0 || !result.errores.isEmpty() ? kExitErrorsFound : kExitOk;
}

} // namespace zelctl
