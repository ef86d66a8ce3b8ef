#include "service/libroserver.h"

#include "service/systemlimits.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QSocketNotifier>
#include <QTimer>

namespace {

// How long the listener waits before it tries again after it ran out of
// descriptors or threads.
constexpr int kRetryMs = 100;
// Connections taken in one turn of the event loop, so that the loop also
// serves the threads' `finished` signals during a burst.
constexpr int kAcceptsPerTurn = 256;
// How long the service must have had no connection before it hands free
// memory back to the system.
constexpr int kIdleBeforeReleaseMs = 200;

} // namespace

int connectionCeilingFor(qint64 openFileLimit)
{
    if (openFileLimit < 0)
        return kMaxConnectionCeiling;
    const qint64 threads = (openFileLimit - kReservedDescriptors) / kDescriptorsPerConnection;
    return int(qBound<qint64>(1, threads, kMaxConnectionCeiling));
}

LibroServer::LibroServer(QObject *parent, int readWaitMs, int writeWaitMs, int disconnectWaitMs)
    : QTcpServer(parent)
    , m_readWaitMs(readWaitMs)
    , m_writeWaitMs(writeWaitMs)
    , m_disconnectWaitMs(disconnectWaitMs)
    , m_ceiling(connectionCeilingFor(openFileLimit()))
    , m_retryTimer(new QTimer(this))
    , m_releaseTimer(new QTimer(this))
{
    m_retryTimer->setSingleShot(true);
    m_retryTimer->setInterval(kRetryMs);
    connect(m_retryTimer, &QTimer::timeout, this, &LibroServer::restartAccepting);
    m_releaseTimer->setSingleShot(true);
    m_releaseTimer->setInterval(kIdleBeforeReleaseMs);
    connect(m_releaseTimer, &QTimer::timeout, this, [this] {
        if (m_active == 0)
            releaseFreeMemory();
    });
}

LibroServer::~LibroServer()
{
    shutDown();
}

bool LibroServer::listen(const QHostAddress &address, quint16 port)
{
    if (!QTcpServer::listen(address, port))
        return false;
    if (!setListenBacklogToMaximum(socketDescriptor()))
        qWarning() << "No se pudo ampliar la cola de conexiones en espera";
    // QTcpServer's own accepting stays paused for good: the notifier below
    // takes the connections, as far as the ceiling allows.
    QTcpServer::pauseAccepting();
    m_acceptNotifier = new QSocketNotifier(socketDescriptor(), QSocketNotifier::Read, this);
    connect(m_acceptNotifier, &QSocketNotifier::activated, this, &LibroServer::acceptPending);
    m_pause = Pause::None;
    return true;
}

void LibroServer::setConnectionCeiling(int threads)
{
    m_ceiling = qMax(1, threads);
    if (m_pause == Pause::Ceiling && m_active < m_ceiling)
        restartAccepting();
}

void LibroServer::acceptPending()
{
    if (!m_acceptNotifier || m_pause != Pause::None)
        return;
    for (int taken = 0; taken < kAcceptsPerTurn; ++taken) {
        if (m_active >= m_ceiling) {
            stopAccepting(Pause::Ceiling);
            return;
        }
        AcceptFailure failure = AcceptFailure::None;
        const qintptr fd = acceptConnection(socketDescriptor(), &failure);
        if (fd >= 0) {
            incomingConnection(fd);
            if (m_pause != Pause::None)
                return; // the thread could not be started
            continue;
        }
        if (failure == AcceptFailure::ConnectionFailed)
            continue;
        if (failure == AcceptFailure::OutOfResources) {
            stopAccepting(Pause::Resources);
            return;
        }
        // Every waiting connection is taken: whatever held the listener
        // back is over, and the next episode warns again.
        m_warnedCeiling = false;
        m_warnedResources = false;
        m_warnedThreadStart = false;
        return;
    }
}

void LibroServer::stopAccepting(Pause reason)
{
    m_pause = reason;
    if (m_acceptNotifier)
        m_acceptNotifier->setEnabled(false);
    if (reason == Pause::Ceiling) {
        if (!m_warnedCeiling)
            qWarning() << "Limite de" << m_ceiling
                       << "conexiones simultaneas alcanzado: las nuevas esperan a que termine una";
        m_warnedCeiling = true;
        return; // connectionFinished() goes on
    }
    if (!m_warnedResources)
        qWarning() << "Sin descriptores o hilos libres para nuevas conexiones: se reintenta en" << kRetryMs << "ms";
    m_warnedResources = true;
    m_retryTimer->start();
}

void LibroServer::restartAccepting()
{
    if (!m_acceptNotifier || !isListening())
        return;
    m_pause = Pause::None;
    m_acceptNotifier->setEnabled(true);
    acceptPending();
}

void LibroServer::incomingConnection(qintptr socketDescriptor)
{
    auto *thread = new LibroThread(socketDescriptor, this, m_readWaitMs, m_writeWaitMs,
                                   m_disconnectWaitMs, &m_stop);
    thread->setStackSize(kConnectionStackBytes);
    ++m_starts;
    if (m_failEvery > 0 && m_starts % quint64(m_failEvery) == 0)
        thread->setStackSize(1); // below any system's minimum: the start fails
    connect(thread, &QThread::finished, this, &LibroServer::connectionFinished);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    // A thread that started is running or, having been quick, finished.
    if (thread->isRunning() || thread->isFinished()) {
        ++m_active;
        m_releaseTimer->stop();
        return;
    }
    // No thread for it: the connection is closed at once, so that its peer
    // learns it, and no descriptor stays behind.
    delete thread;
    closeConnection(socketDescriptor);
    if (!m_warnedThreadStart)
        qWarning() << "No se pudo iniciar un hilo para una conexion: se cierra sin respuesta";
    m_warnedThreadStart = true;
    stopAccepting(Pause::Resources);
}

void LibroServer::connectionFinished()
{
    if (m_active > 0)
        --m_active;
    if (m_pause == Pause::Ceiling && m_active < m_ceiling)
        restartAccepting();
    if (m_active == 0)
        scheduleMemoryRelease();
}

void LibroServer::scheduleMemoryRelease()
{
    // After a burst of connections their threads' allocator arenas hold
    // freed memory that nothing hands back by itself.
    m_releaseTimer->start();
}

bool LibroServer::shutDown(int waitMs)
{
    delete m_acceptNotifier;
    m_acceptNotifier = nullptr;
    m_retryTimer->stop();
    m_releaseTimer->stop();
    close();
    m_stop.raise();
    if (m_cancelJobs)
        m_cancelJobs();
    const QDeadlineTimer deadline(waitMs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(waitMs));
    bool allEnded = true;
    const QList<LibroThread *> threads = findChildren<LibroThread *>(QString(), Qt::FindDirectChildrenOnly);
    for (LibroThread *thread : threads)
        allEnded = thread->wait(deadline) && allEnded;
    return allEnded;
}
