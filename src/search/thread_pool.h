// The engine's search threads: thread 0 searches from the root, the others help it. The pool
// alone starts, stops and waits for a search: the engine hands it a SearchJob, and the threads
// read that job and nothing else of the engine. The pool also carries the stop flag that every
// node of every thread tests.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "search/search_job.h"
#include "search/smp_stats.h"
#include "search/spin_lock.h"

namespace Tovrin {

class ChessSearchThread;

enum class SMPMode : int { YBWC = 0, Lazy = 1 };

class ThreadPool {
public:
    static constexpr int MaxThreads = 64;

    ThreadPool();
    // Ends the threads (a running search is stopped first).
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Holds `count` (1..MaxThreads) threads of `mode` from now on, keeping the threads it has when they already
    // are: every search starts their counters and move ordering afresh, and a pawn hash empties
    // itself once the evaluation's parameters change. No search may run.
    void provide(int count, SMPMode mode);
    int size() const { return static_cast<int>(threads.size()); }
    SMPMode mode() const { return threadMode; }
    ChessSearchThread& operator[](int index) { return *threads[index]; }
    const ChessSearchThread& operator[](int index) const { return *threads[index]; }

    // Hands the job to thread 0 and returns at once. Called with no search running, or by
    // thread 0 itself from the best move's listener (the job then starts when the finishing
    // search has returned).
    void startSearch(const SearchJob& job);
    bool isSearching() const;
    // Until no search runs. On thread 0 (inside the best move's listener): until its helpers
    // are idle.
    void waitForSearch();
    // Stops a running search and waits for its end.
    void stopSearch();
    // The job of the running (or last) search.
    const SearchJob& job() const { return currentJob; }

    // Sums over all threads, for the reports and the node limits.
    uint64_t totalNodes() const;
    uint64_t totalTbHits() const;
    int maxSelDepth() const;

    bool stopRequested() const { return stop.load(); }
    // Whether idle threads spin for work while a search runs: only while every thread has a
    // core of its own. With more threads than cores a spinning thread would hold a core that a
    // working one waits for.
    bool spinsWhileIdle() const { return spinIdle; }
    // Sets the stop flag and wakes a main thread waiting for ponderhit.
    void requestStop();
    // Wakes a main thread that waits for the end of pondering (ponderhit or stop).
    void wakePonderWait();
    // Blocks until `done` holds; rechecked whenever wakePonderWait is called.
    template <typename Predicate>
    void waitForPonderEnd(Predicate done) {
        std::unique_lock<std::mutex> lock(ponderMutex);
        ponderSignal.wait(lock, done);
    }

    // Lazy SMP: wakes every helper that waits for work at once (one wake-up for all: waking them
    // one by one, thread 0 loses its core to each helper it wakes, and with many more threads
    // than cores the last one starts a tenth of a second later). Also called when threads end.
    void startHelpers() {
        helperStarts.fetch_add(1);
        helperStarts.notify_all();
    }
    // The helpers' side: the count of startHelpers calls so far, and the wait for the next one.
    uint32_t helperStartCount() const { return helperStarts.load(); }
    void waitForHelperStart(uint32_t seen) const { helperStarts.wait(seen); }

    // Guards the helpers' assignment to split points.
    SpinLock mutex;

#ifdef TOVRIN_SMP_STATS
    // An ending thread's counts; thread 0 adds the time it searched.
    void addSmpStats(const SmpThreadStats& stats, uint64_t searchNs);
#endif

private:
    friend class ChessSearchThread;  // thread 0's side of the handshake

    // Ends and frees every thread, in pool order.
    void destroyThreads();
    ChessSearchThread* mainThread() const { return threads.empty() ? nullptr : threads[0].get(); }
    // Every thread but the calling one idle.
    void waitForHelpers();

    std::vector<std::unique_ptr<ChessSearchThread>> threads;
    SMPMode threadMode = SMPMode::YBWC;
    bool spinIdle = false;
    SearchJob currentJob;
    std::atomic<bool> stop{false};
    std::atomic<uint32_t> helperStarts{0};
    // Signalled when thread 0 finishes a request.
    std::mutex requestMutex;
    std::condition_variable requestDone;
    std::mutex ponderMutex;
    std::condition_variable ponderSignal;
#ifdef TOVRIN_SMP_STATS
    // Printed and reset whenever the threads end.
    void printSmpStats();
    std::mutex smpStatsMutex;
    SmpThreadStats smpTotals;
    uint64_t smpSearchNs = 0;
#endif
};

}  // namespace Tovrin
