#include "service/libroserver.h"

#include "service/threadregistry.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

LibroServer::LibroServer(QObject *parent, int readWaitMs, int writeWaitMs, int disconnectWaitMs)
    : QTcpServer(parent)
    , m_readWaitMs(readWaitMs)
    , m_writeWaitMs(writeWaitMs)
    , m_disconnectWaitMs(disconnectWaitMs)
    , m_stopFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

LibroServer::~LibroServer()
{
    shutDown();
    if (m_stopFd >= 0)
        ::close(m_stopFd);
}

void LibroServer::shutDown()
{
    close();
    // The event counter is never read back, so the descriptor stays readable
    // and every thread still reading sees it.
    if (m_stopFd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_stopFd, &one, sizeof one);
    }
    if (m_cancelJobs)
        m_cancelJobs();
    const QList<LibroThread *> threads = findChildren<LibroThread *>(QString(), Qt::FindDirectChildrenOnly);
    for (LibroThread *thread : threads)
        thread->wait();
}

void LibroServer::incomingConnection(qintptr socketDescriptor)
{
    auto *thread = new LibroThread(socketDescriptor, this, m_readWaitMs, m_writeWaitMs,
                                   m_disconnectWaitMs, m_stopFd);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}
