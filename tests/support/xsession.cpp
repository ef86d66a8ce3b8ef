/*
 * Runs a private X server for tray tests and inspects what is on it. XSession::start launches
 * Xvfb, reads the display number it prints and checks that a connection can be made; environment()
 * built from that display is then given to the tray host and to every tool. Each query opens a
 * short-lived DisplayConnection, so nothing holds the display between calls. windows() walks the
 * window tree depth-first from the root's children, treating those children as top-level and a
 * window as viewable only when every ancestor is; a process-wide handler ignores X errors from
 * windows that vanish.
 */
#include "support/xsession.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zeltest {

namespace {

// One short-lived connection to the display per question.
class DisplayConnection
{
public:
    // XOpenDisplay returns null when the display cannot be reached; get() then returns null.
    explicit DisplayConnection(const QString &name)
        : m_display(XOpenDisplay(name.toLocal8Bit().constData()))
    {
    }
    ~DisplayConnection()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    DisplayConnection(const DisplayConnection &) = delete;
    DisplayConnection &operator=(const DisplayConnection &) = delete;

    Display *get() const { return m_display; }

private:
    Display *m_display;
};

void collectWindows(Display *display, Window window, bool parentViewable, bool topLevel,
                    QList<XWindow> *out)
{
    XWindowAttributes attributes;
    // A window that can no longer be queried is left out together with its subtree.
    if (!XGetWindowAttributes(display, window, &attributes))
        return; // the window went away meanwhile
    XWindow info;
    info.id = window;
    info.topLevel = topLevel;
    // Viewability is inherited: a mapped window under an unmapped ancestor counts as not viewable.
    info.viewable = parentViewable && attributes.map_state == IsViewable;
    // x and y here are relative to the parent; the root position is computed below.
    info.geometry = QRect(attributes.x, attributes.y, attributes.width, attributes.height);
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    // When the translation fails, rootPosition keeps its default value.
    if (XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rootX, &rootY, &child))
        info.rootPosition = QPoint(rootX, rootY);
    char *name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        info.name = QString::fromLocal8Bit(name);
        // The name string belongs to Xlib and must be freed with XFree.
        XFree(name);
    }
    XClassHint hint;
    if (XGetClassHint(display, window, &hint)) {
        if (hint.res_name) {
            info.instanceName = QString::fromLocal8Bit(hint.res_name);
            XFree(hint.res_name);
        }
        // Only the instance name is kept, but both strings Xlib allocated are freed.
        if (hint.res_class)
            XFree(hint.res_class);
    }
    // Appending before recursing puts every window ahead of its descendants in the list.
    out->append(info);

    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    // If the tree query fails, the window stays in the list but its children are not visited.
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i)
        collectWindows(display, children[i], info.viewable, false, out);
    if (children)
        XFree(children);
}

int ignoreXErrors(Display *, XErrorEvent *)
{
    // Returning 0 lets Xlib go on instead of the default handler ending the process.
    return 0; // windows may vanish while the tree is walked
}

} // namespace

XSession::~XSession()
{
    // The tray host, a client of the display, is stopped before Xvfb; each gets SIGTERM, then a
    // kill after 5 s.
    for (QProcess *process : {&m_trayHost, &m_xvfb}) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }
}

bool XSession::toolsAvailable(QString *missing)
{
    // Only the first missing tool is reported.
    for (const char *tool : {"Xvfb", "trayer", "xdotool"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            if (missing)
                *missing = QString::fromLatin1(tool);
            return false;
        }
    }
    return true;
}

bool XSession::start()
{
    // The handler applies to the whole process and is set before any display connection is opened.
    XSetErrorHandler(ignoreXErrors);
    // -displayfd 1: Xvfb picks a free display number and prints it on stdout
    // once it accepts connections. -noreset: without it the server resets
    // whenever its last client leaves, and a client connecting during the
    // reset is refused (the short questions below connect and leave).
    m_xvfb.setProcessChannelMode(QProcess::SeparateChannels);
    m_xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                          QStringLiteral("-screen"), QStringLiteral("0"),
                                          QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!m_xvfb.waitForStarted(10000))
        return false;
    QByteArray number;
    QElapsedTimer timer;
    timer.start();
    // The loop ends at the first newline, after 20 s, or when Xvfb stops running.
    while (!number.contains('\n') && timer.elapsed() < 20000 && m_xvfb.state() == QProcess::Running) {
        m_xvfb.waitForReadyRead(100);
        number += m_xvfb.readAllStandardOutput();
    }
    number = number.trimmed();
    if (number.isEmpty())
        return false;
    // For example, output "1\n" gives the display ":1".
    m_display = QLatin1Char(':') + QString::fromLatin1(number);
    DisplayConnection connection(m_display);
    // The probe connection closes at once; success only shows the server accepts clients.
    return connection.get() != nullptr;
}

QProcessEnvironment XSession::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // No OpenGL on the virtual screen: the GL integration would only load
    // the software GL driver, which keeps allocations it never frees.
    environment.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    // The variable is removed so a client that looks for it does not connect to a session outside
    // the virtual display.
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

bool XSession::startTrayHost(int timeoutMs)
{
    m_trayHost.setProcessEnvironment(environment());
    m_trayHost.setProcessChannelMode(QProcess::MergedChannels);
    m_trayHost.start(QStringLiteral("trayer"),
                     {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                      QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                      QStringLiteral("--height"), QStringLiteral("32"), QStringLiteral("--SetDockType"),
                      QStringLiteral("true"), QStringLiteral("--transparent"), QStringLiteral("false")});
    if (!m_trayHost.waitForStarted(10000))
        return false;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        // Polls the tray selection every 20 ms until it has an owner or the time is up.
        if (traySelectionOwned())
            return true;
        if (m_trayHost.state() == QProcess::NotRunning) {
            // The host's merged output is logged to explain an early exit.
            qWarning("tray host ended: %s", m_trayHost.readAll().constData());
            return false;
        }
        QThread::msleep(20);
    }
    qWarning("tray host did not take the tray selection on %s: %s", qPrintable(m_display),
             m_trayHost.readAll().constData());
    return false;
}

bool XSession::traySelectionOwned() const
{
    DisplayConnection connection(m_display);
    if (!connection.get())
        return false;
    // This is the system tray selection for screen 0; with False, XInternAtom creates the atom if
    // it does not exist yet.
    const Atom selection = XInternAtom(connection.get(), "_NET_SYSTEM_TRAY_S0", False);
    return XGetSelectionOwner(connection.get(), selection) != None;
}

QList<XWindow> XSession::windows() const
{
    QList<XWindow> result;
    DisplayConnection connection(m_display);
    if (!connection.get())
        return result;
    Display *display = connection.get();
    const Window root = DefaultRootWindow(display);
    Window rootReturn = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    // The root's direct children are the top-level windows; each is walked with viewable ancestors
    // assumed.
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count))
        return result;
    for (unsigned int i = 0; i < count; ++i)
        collectWindows(display, children[i], true, true, &result);
    if (children)
        XFree(children);
    return result;
}

XWindow XSession::findWindow(const std::function<bool(const XWindow &)> &predicate) const
{
    // Each call takes a fresh snapshot and returns the first match in tree order, parents before
    // children.
    const QList<XWindow> all = windows();
    for (const XWindow &window : all) {
        if (predicate(window))
            return window;
    }
    // A default-constructed XWindow is returned when nothing matches.
    return XWindow();
}

bool XSession::runTool(const QString &program, const QStringList &arguments, QByteArray *output,
                       int timeoutMs) const
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    if (!tool.waitForStarted(10000))
        return false;
    // A tool that outlives the timeout is killed and counts as failed.
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished(5000);
        return false;
    }
    // Output is filled only for a tool that finished within the time.
    if (output)
        *output = tool.readAll();
    // Success needs a normal exit with code 0.
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

} // namespace zeltest
