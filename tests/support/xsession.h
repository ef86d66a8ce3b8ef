#pragma once

#include "support/servicetestutil.h"

#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>

// A private X server (Xvfb) for desktop tests, with an optional tray host
// (trayer) and a few questions about the windows on it. Every process it
// starts is ended by the destructor.
namespace zeltest {

struct XWindow {
    unsigned long id = 0;
    bool topLevel = false;  // a direct child of the root window
    bool viewable = false;  // mapped, and every ancestor mapped
    QString name;           // WM_NAME
    QString instanceName;   // first part of WM_CLASS
    QRect geometry;         // relative to the parent
    QPoint rootPosition;    // top-left corner in root window coordinates
};

class XSession
{
public:
    XSession() = default;
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    // True when Xvfb, trayer and xdotool can be found on PATH.
    static bool toolsAvailable(QString *missing = nullptr);

    // Starts Xvfb on a free display number; false when it did not come up.
    bool start();
    // ":N" once started.
    QString display() const { return m_display; }
    // The system environment with DISPLAY set and the xcb platform chosen.
    QProcessEnvironment environment() const;

    // Starts trayer and waits until it owns the tray selection _NET_SYSTEM_TRAY_S0.
    bool startTrayHost(int timeoutMs = 10000);
    bool traySelectionOwned() const;

    // Every window of the display, depth first.
    QList<XWindow> windows() const;
    // Waits until `predicate` holds for some window; returns it (id 0 on timeout).
    template <typename Predicate>
    XWindow waitForWindow(Predicate predicate, int timeoutMs = 10000) const;

    // Runs an X client tool (xdotool, ...) on this display; true on exit code 0.
    bool runTool(const QString &program, const QStringList &arguments, QByteArray *output = nullptr,
                 int timeoutMs = 10000) const;

private:
    XWindow findWindow(const std::function<bool(const XWindow &)> &predicate) const;

    ChildProcess m_xvfb;
    ChildProcess m_trayHost;
    QString m_display;
};

template <typename Predicate>
XWindow XSession::waitForWindow(Predicate predicate, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    do {
        const XWindow found = findWindow(predicate);
        if (found.id != 0)
            return found;
        QThread::msleep(50);
    } while (timer.elapsed() < timeoutMs);
    return XWindow();
}

} // namespace zeltest
