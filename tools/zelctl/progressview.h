#pragma once

#include "jobreport.h"

#include <QElapsedTimer>
#include <QString>

// The progress of a running job on standard error: a bar redrawn in place
// when standard error is a terminal, plain lines at most once a second
// otherwise.

namespace zelctl {

class ProgressView {
public:
    enum class Mode { Bar, Lines, Silent };

    // Bar when standard error is a terminal (and TERM is not "dumb"), Lines otherwise.
    static Mode detectMode();

    explicit ProgressView(Mode mode);

    // Shows `progress`; called after every poll.
    void update(const Progress &progress);
    // Shows the last state and ends the bar's line.
    void finish(const Progress &progress);
    // Ends the bar's line without drawing, before other text is written.
    void interrupt();

    // One line of progress: percent, records, errors, records per second and
    // the time left (estimated from the share of the ledger read so far).
    static QString describe(const Progress &progress, qint64 elapsedMs);

private:
    void draw(const Progress &progress);

    Mode m_mode;
    QElapsedTimer m_clock;
    qint64 m_lastDrawMs = -1;
    int m_lastAvance = -1;
    qint64 m_lastRecords = -1;
    bool m_lineOpen = false;
};

} // namespace zelctl
