/*
 * Paces retries while another program holds the database's write lock. waitForLock gets the count
 * of earlier calls in one wait and sleeps the next entry of kDelays, repeating the last entry once
 * the table runs out. It returns 0 to give up once kBusyMilliseconds have passed, else 1. A
 * process-wide observer, swapped under a mutex, hears each wait, and lockWaitNotice's observer
 * writes one notice per wait after a second.
 */
#include "platform/dao/dao.h"
#include "platform/dao/dao_text.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <ostream>
#include <mutex>
#include <thread>

namespace dao {

namespace {

// How long a statement waits for another program's write lock before it gives up.
constexpr int kBusyMilliseconds = 10000;
// Short sleeps first: most locks are a commit that ends at once.
constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
constexpr int kDelayCount = static_cast<int>(std::size(kDelays));

std::mutex gObserverMutex;
LockWaitObserver gObserver;

int delayAt(int count)
{
    return count < kDelayCount ? kDelays[count] : kDelays[kDelayCount - 1];
}

// Delays summed up to count: the twelve entries add up to 328, so count 13 gives 328 + 100 = 428.
int waitedBefore(int count)
{
    int total = 0;
    for (int i = 0; i < std::min(count, kDelayCount); ++i)
        total += kDelays[i];
    if (count > kDelayCount)
        total += (count - kDelayCount) * kDelays[kDelayCount - 1];
    return total;
}

} // namespace

LockWaitObserver setLockWaitObserver(LockWaitObserver observer)
{
    const std::lock_guard<std::mutex> lock(gObserverMutex);
    std::swap(gObserver, observer);
    return observer;
}

LockWaitObserver lockWaitNotice(std::ostream &err, std::string program)
{
    auto told = std::make_shared<bool>(false);
    return [&err, program = std::move(program), told](const LockWait &w) {
        if (w.starting)
            *told = false;
        if (*told || w.waitedMs < 1000)
            return;
        *told = true;
        err << program << ": la base de datos está bloqueada por otro programa; esperando...\n";
        err.flush();
    };
}

namespace detail {

int waitForLock(void *, int count)
{
    const int waited = waitedBefore(count);
    if (waited >= kBusyMilliseconds)
        return 0;
    LockWaitObserver observer;
    {
        const std::lock_guard<std::mutex> lock(gObserverMutex);
        observer = gObserver;
    }
    if (observer)
        observer(LockWait{count == 0, waited});
    // At count 108, 9928 ms have passed, so it sleeps only 72; count 109 then counts 10028 and
    // gives up.
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::min(delayAt(count), kBusyMilliseconds - waited)));
    return 1;
}

} // namespace detail

} // namespace dao
