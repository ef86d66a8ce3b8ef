/*
 * Shows job progress on standard error in one of three modes fixed at construction: a bar
 * rewritten in place with a carriage return and an erase-line escape, one line per redraw, or
 * nothing. update always draws on its first call; after that it redraws only when percent or
 * records changed and at least 100 ms (bar) or 1000 ms (lines) have passed since the last draw.
 * finish draws the final state and closes the bar's open line, and interrupt closes that line
 * alone so that other messages start on a fresh line. The rate and the time left come from a clock
 * started in the constructor.
 */
#include "progressview.h"

#include "cli.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace zelctl {

namespace {

constexpr int kBarWidth = 30;
constexpr qint64 kBarRedrawMs = 100;
constexpr qint64 kLineIntervalMs = 1000;
// While the ledger is read "avance" runs up to 98; 100 comes at the end.
constexpr double kReadingShare = 98.0;

// Formats seconds as M:SS, or as H:MM:SS from one hour on. For example, 75 gives "1:15" and 3725
// gives "1:02:05".
QString duration(qint64 seconds)
{
    const qint64 hours = seconds / 3600;
    const QString minutesSeconds = QStringLiteral("%1:%2")
                                       .arg((seconds / 60) % 60, hours > 0 ? 2 : 1, 10, QLatin1Char('0'))
                                       .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QString::number(hours) + QLatin1Char(':') + minutesSeconds : minutesSeconds;
}

} // namespace

ProgressView::Mode ProgressView::detectMode()
{
    const char *term = std::getenv("TERM");
    if (isatty(STDERR_FILENO) && !(term && QByteArray(term) == "dumb"))
        return Mode::Bar;
    return Mode::Lines;
}

ProgressView::ProgressView(Mode mode) : m_mode(mode)
{
    m_clock.start();
}

QString ProgressView::describe(const Progress &progress, qint64 elapsedMs)
{
    const double seconds = double(elapsedMs) / 1000.0;
    // Records per second over the whole run so far; 0 before any time has passed.
    const qint64 rate = seconds > 0.0 ? qint64(double(progress.nregistros) / seconds) : 0;
    // Stays "--:--" while nothing can be estimated: avance at 0 or below, or no elapsed time.
    QString left = QStringLiteral("--:--");
    if (progress.avance >= 100)
        left = duration(0);
    else if (progress.avance > 0 && seconds > 0.0) {
        // Elapsed time scaled by the share still unread, with 98 counting as fully read. For
        // example, avance 49 after 10 s gives a share of 0.5 and 10 s left, shown as "0:10". At 98
        // or 99 the share is capped at 1, so 0:00 is left.
        const double share = std::min(1.0, double(progress.avance) / kReadingShare);
        left = duration(qint64(seconds * (1.0 - share) / share + 0.5));
    }
    return QStringLiteral("%1%  %2 records  %3 errors  %4 records/s  %5 left")
        .arg(progress.avance, 3)
        .arg(progress.nregistros)
        .arg(progress.nerrores)
        .arg(rate)
        .arg(left);
}

void ProgressView::draw(const Progress &progress)
{
    const qint64 now = m_clock.elapsed();
    if (m_mode == Mode::Bar) {
        // Filled cells are proportional to the percent and clamped to 0..30, so values outside
        // 0..100 cannot overrun the bar. For example, 50% fills 15 cells.
        const int filled = std::max(0, std::min(kBarWidth, progress.avance * kBarWidth / 100));
        const QString bar = QString(filled, QLatin1Char('#')) + QString(kBarWidth - filled, QLatin1Char('-'));
        printErr(QStringLiteral("\r\033[K[") + bar + QStringLiteral("] ") + describe(progress, now));
        // The bar ends without a line break, so the line is marked open for finish or interrupt to
        // close.
        m_lineOpen = true;
    } else if (m_mode == Mode::Lines) {
        printErr(QStringLiteral("progress: ") + describe(progress, now) + QLatin1Char('\n'));
    }
    // Kept so that update and finish can tell whether anything changed since the last draw.
    m_lastDrawMs = now;
    m_lastAvance = progress.avance;
    m_lastRecords = progress.nregistros;
}

void ProgressView::update(const Progress &progress)
{
    if (m_mode == Mode::Silent)
        return;
    const qint64 now = m_clock.elapsed();
    const bool changed = progress.avance != m_lastAvance || progress.nregistros != m_lastRecords;
    const qint64 interval = m_mode == Mode::Bar ? kBarRedrawMs : kLineIntervalMs;
    // m_lastDrawMs is -1 until the first draw, so the first update always shows something. After
    // that, unchanged progress never redraws, however long it has been.
    if (m_lastDrawMs < 0 || (changed && now - m_lastDrawMs >= interval))
        draw(progress);
}

void ProgressView::finish(const Progress &progress)
{
    if (m_mode == Mode::Silent)
        return;
    // Bar mode always redraws so that the final bar is on screen before its line is closed. Lines
    // mode prints only when the state differs from the last printed line, so no line is repeated.
    if (m_mode == Mode::Bar || progress.avance != m_lastAvance || progress.nregistros != m_lastRecords)
        draw(progress);
    interrupt();
}

void ProgressView::interrupt()
{
    // Only the bar leaves a line open; in Lines mode this does nothing.
    if (m_lineOpen) {
        printErr(QStringLiteral("\n"));
        m_lineOpen = false;
    }
}

} // namespace zelctl
