#include "search/thread_pool.h"

#include <algorithm>

#include "app/logger.h"
#include "search/search_thread.h"

namespace Tovrin {

ThreadPool::ThreadPool() = default;

ThreadPool::~ThreadPool() {
    if (isSearching()) stopSearch();
    destroyThreads();
}

void ThreadPool::provide(int count, SMPMode mode) {
    count = std::clamp(count, 1, 64);
    if (size() == count && threadMode == mode) return;
    destroyThreads();
    threadMode = mode;
    for (int i = 0; i < count; ++i) {
        if (mode == SMPMode::YBWC)
            threads.push_back(std::make_unique<ChessSearchThreadYBWC>(i, *this));
        else
            threads.push_back(std::make_unique<ChessSearchThreadLazy>(i, *this));
    }
    // Started only once the pool is complete: a running thread walks the pool's list (a YBWC
    // thread looking for helpers), which must not grow under it.
    for (auto& t : threads) t->start();
}

void ThreadPool::startSearch(const SearchJob& job) {
    ChessSearchThread* main = mainThread();
    if (!main) {
        LogLine(LogError) << "no search thread to search with";
        return;
    }
    // The threads read the job while they search: it changes only when all of them are idle.
    waitForSearch();
    const bool fromMainThread = main->isOsThread();
    currentJob = job;
    for (auto& t : threads) t->clearCounters();
    // The stop flag is cleared here, before the search thread wakes, and never by the search
    // itself: a stop that arrives while the search is still being prepared is then kept.
    stop.store(false);
    if (fromMainThread) main->restartRequested = true;
    main->goRequested = true;
    { std::lock_guard<std::mutex> lock(main->mutex); }
    main->signal.notify_all();
}

bool ThreadPool::isSearching() const {
    const ChessSearchThread* main = mainThread();
    return main && main->goRequested.load();
}

void ThreadPool::waitForSearch() {
    ChessSearchThread* main = mainThread();
    if (!main) return;
    if (main->isOsThread()) {
        waitForHelpers();
        return;
    }
    std::unique_lock<std::mutex> lock(requestMutex);
    requestDone.wait(lock, [&] { return !main->goRequested.load(); });
}

void ThreadPool::waitForHelpers() {
    for (auto& t : threads)
        if (!t->isOsThread()) t->waitUntilIdle();
}

void ThreadPool::stopSearch() {
    requestStop();
    waitForSearch();
}

uint64_t ThreadPool::totalNodes() const {
    uint64_t total = 0;
    for (const auto& t : threads) total += t->nodes();
    return total;
}

uint64_t ThreadPool::totalTbHits() const {
    uint64_t total = 0;
    for (const auto& t : threads) total += t->tbHits();
    return total;
}

int ThreadPool::maxSelDepth() const {
    int deepest = 0;
    for (const auto& t : threads) deepest = std::max(deepest, t->selectiveDepth());
    return deepest;
}

void ThreadPool::requestStop() {
    stop.store(true);
    wakePonderWait();
}

void ThreadPool::wakePonderWait() {
    // Taking the mutex orders this wake-up after the waiter's test of its condition.
    { std::lock_guard<std::mutex> lock(ponderMutex); }
    ponderSignal.notify_all();
}

void ThreadPool::destroyThreads() {
    for (auto& t : threads) {
        t->exitAndJoin();
        t.reset();
    }
    threads.clear();
}

}  // namespace Tovrin
