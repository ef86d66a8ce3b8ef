#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A fixed set of worker threads that run tasks in the order they were
// submitted, shared by every job of the process. A task is told the index
// (0 .. size() - 1) of the worker that runs it, so that per-worker state
// needs no lock. Tasks must not wait for other tasks. Destroying the pool
// runs the tasks still queued and joins the workers. submit() is safe from
// any thread.
class WorkerPool {
public:
    // `workers` below 1 means one per core.
    explicit WorkerPool(int workers = 0);
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    int size() const { return int(m_threads.size()); }
    void submit(std::function<void(int worker)> task);

    // The number of cores, at least 1.
    static int defaultSize();

private:
    void work(int worker);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void(int)>> m_tasks;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};
