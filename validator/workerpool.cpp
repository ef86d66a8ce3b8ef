/*
 * Fixed threads pull tasks from one mutex-guarded deque in submission order, passing each its
 * worker index; the destructor sets a stop flag, wakes every thread and joins them.
 */
#include "validator/workerpool.h"

int WorkerPool::defaultSize()
{
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may report 0 when the count is unknown, so one thread is used then.
    return cores == 0 ? 1 : int(cores);
}

WorkerPool::WorkerPool(int workers)
{
    const int count = workers < 1 ? defaultSize() : workers;
    m_threads.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        m_threads.emplace_back([this, i] { work(i); });
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

void WorkerPool::submit(std::function<void(int)> task)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void WorkerPool::work(int worker)
{
    for (;;) {
        std::function<void(int)> task;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            // The wait ends on stop or on work, and a stopping pool still drains the queue before
            // a thread returns.
            if (m_tasks.empty())
                return; // stopping, and nothing left to run
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task(worker);
    }
}
