#include "search/thread_pool.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "app/logger.h"
#include "core/invariant.h"
#include "search/search_thread.h"

namespace Tovrin {

ThreadPool::ThreadPool() = default;

ThreadPool::~ThreadPool() {
    if (isSearching()) stopSearch();
    destroyThreads();
}

void ThreadPool::provide(int count, SMPMode mode) {
    TOVRIN_ASSERT(count >= 1 && count <= MaxThreads);
    if (size() == count && threadMode == mode) return;
    destroyThreads();
    threadMode = mode;
    const unsigned cores = std::thread::hardware_concurrency();
    spinIdle = count > 1 && cores != 0 && static_cast<unsigned>(count) <= cores;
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
    // Every thread is told first and freed last: an idle YBWC thread looks at the others'
    // split points and at thread 0's search until it sees its own end.
    for (auto& t : threads) t->requestExit();
    for (auto& t : threads) t->exitAndJoin();
    TOVRIN_SMP_STAT(if (!threads.empty()) printSmpStats());
    threads.clear();
}

#ifdef TOVRIN_SMP_STATS
void ThreadPool::addSmpStats(const SmpThreadStats& stats, uint64_t searchNs) {
    std::lock_guard<std::mutex> lock(smpStatsMutex);
    smpTotals.splits += stats.splits;
    smpTotals.helpersEnrolled += stats.helpersEnrolled;
    smpTotals.lateJoins += stats.lateJoins;
    smpTotals.stints += stats.stints;
    smpTotals.sleeps += stats.sleeps;
    smpTotals.sleepNs += stats.sleepNs;
    smpTotals.spinNs += stats.spinNs;
    smpTotals.poolLockNs += stats.poolLockNs;
    smpTotals.splitLockNs += stats.splitLockNs;
    smpSearchNs += searchNs;
}

void ThreadPool::printSmpStats() {
    const SmpThreadStats& t = smpTotals;
    const double searchS = static_cast<double>(smpSearchNs) / 1e9;
    // Shares of the helpers' time: (threads - 1) helpers over the whole search time.
    const double helperS = searchS * static_cast<double>(size() > 1 ? size() - 1 : 1);
    const auto share = [&](uint64_t ns) { return helperS > 0 ? 100.0 * static_cast<double>(ns) / 1e9 / helperS : 0.0; };
    std::fprintf(stderr,
                 "smp: %d threads, %.2f s searched: %llu splits (%.0f/s), %.2f helpers a split, %llu late joins, "
                 "%llu stints, %llu sleeps; of the helpers' time %.1f %% asleep, %.1f %% spinning, %.1f %% waiting "
                 "for the pool lock, %.1f %% for split point locks\n",
                 size(), searchS, static_cast<unsigned long long>(t.splits), searchS > 0 ? t.splits / searchS : 0.0,
                 t.splits ? static_cast<double>(t.helpersEnrolled) / static_cast<double>(t.splits) : 0.0,
                 static_cast<unsigned long long>(t.lateJoins), static_cast<unsigned long long>(t.stints),
                 static_cast<unsigned long long>(t.sleeps), share(t.sleepNs), share(t.spinNs), share(t.poolLockNs),
                 share(t.splitLockNs));
    smpTotals = SmpThreadStats();
    smpSearchNs = 0;
}
#endif

}  // namespace Tovrin
