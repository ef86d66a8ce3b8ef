/*
 * Keeps one process-wide count of running connection threads behind a mutex, with a condition
 * variable woken when the count falls to zero. Unregistering never takes the count below zero. The
 * waiter tests the count under the same lock, so a thread that finishes before the wait begins
 * cannot leave it blocked.
 */
#include "service/threadregistry.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

struct Registry {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

} // namespace

void registerConnectionThread()
{
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    ++r.running;
}

void unregisterConnectionThread()
{
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.running > 0)
        --r.running;
    if (r.running == 0)
        r.idle.notify_all();
}

int runningConnectionThreads()
{
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.running;
}

bool waitForConnectionThreads(int timeoutMs)
{
    Registry &r = registry();
    std::unique_lock<std::mutex> lock(r.mutex);
    const auto noneRunning = [&r] { return r.running == 0; };
    if (timeoutMs < 0) {
        r.idle.wait(lock, noneRunning);
        return true;
    }
    return r.idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), noneRunning);
}
