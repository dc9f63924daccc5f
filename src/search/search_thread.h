// The search threads. Each is a heap object with everything a thread searches with: its own
// board copy (in the SearchContext), search stacks, principal-variation tables, repetition
// lists, move-ordering tables and pawn hash, so that threads share nothing but the
// transposition table, the evaluation tables, the pool's job and stop flag and, under YBWC, the
// split points they work at. The threads know the engine only through the pool's SearchJob.
//
// Every thread has one mutex, one condition variable and three flags: exitRequested (end the
// OS thread once idle), busy (the thread has work or is doing it) and, on thread 0 only,
// goRequested (a search is asked for or running). Whoever changes a flag another thread waits
// on changes it, then takes that thread's mutex and signals its condition variable, so a
// waiter that has just tested the flag under its mutex cannot miss the signal.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "core/invariant.h"
#include "eval/eval_cache.h"
#include "eval/pawn_hash.h"
#include "search/move_ordering_tables.h"
#include "search/repetition_list.h"
#include "search/search_report.h"
#include "search/search_types.h"
#include "search/smp_stats.h"
#include "search/spin_lock.h"
#include "search/split_point.h"

namespace Tovrin {

class ThreadPool;

// What one running search of a thread works with besides its board: the repetition keys of
// the path, the per-ply stack and the principal-variation table. A thread that works at a
// split point while its own search waits below it needs a second set, and so on.
struct ContextSet {
    RepetitionList repetitions;
    SearchStackEntry stack[MaxPly];
    PvTable pvTable;
};

class ChessSearchThread {
public:
    // contextSets: how many searches the thread may have running one inside the other.
    ChessSearchThread(int index, ThreadPool& pool, int contextSets = 1);
    virtual ~ChessSearchThread();
    ChessSearchThread(const ChessSearchThread&) = delete;
    ChessSearchThread& operator=(const ChessSearchThread&) = delete;

    // Whether this thread may turn a node into a split point now.
    virtual bool canSplit() { return false; }
    // Whether a beta cut-off at a split point above makes this thread's work useless.
    virtual bool cutoffOccurred() { return false; }
    // Whether this thread can help `master` at a split point.
    virtual bool isAvailableTo(const ChessSearchThread& master);

    // Starts the OS thread (after construction, so that run() is the final one).
    void start();
    // Asks the thread to end once idle.
    void requestExit();
    // Asks the thread to end once idle and joins it.
    void exitAndJoin();
    bool isOsThread() const { return std::this_thread::get_id() == osThread.get_id(); }

    int index() const { return threadIndex; }
    bool isBusy() const { return busy.load(); }

    // Counters are written by the owning thread only and read by others for totals, so a
    // relaxed load and store is enough (no locked add per node).
    void countNode() { nodeCount.store(nodeCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }
    void countTbHits(uint64_t hits) { tbHitCount.fetch_add(hits, std::memory_order_relaxed); }
    void raiseSelDepth(int ply) {
        if (selDepth.load(std::memory_order_relaxed) < ply) selDepth.store(ply, std::memory_order_relaxed);
    }
    uint64_t nodes() const { return nodeCount.load(std::memory_order_relaxed); }
    uint64_t tbHits() const { return tbHitCount.load(std::memory_order_relaxed); }
    int selectiveDepth() const { return selDepth.load(std::memory_order_relaxed); }
    void clearCounters() {
        nodeCount.store(0);
        selDepth.store(0);
        tbHitCount.store(0);
    }

    // The owning thread's search state. rootMoves: the thread's copy of the job's root moves,
    // reordered by its iterations.
    MoveList& rootMoves() { return ownRootMoves; }
    MoveOrderingTables& ordering() { return orderingTables; }
    ChessPawnHash& pawnHash() { return ownPawnHash; }
    ChessEvalCache& evalCache() { return ownEvalCache; }

    // The thread's latest result, written at the end of each iteration and read by the thread
    // that decides the move, possibly while this one still searches.
    void publishResult(const ThreadResult& result);
    ThreadResult latestResult() const;

    // The context set for the next search this thread starts, made on first use: a set is
    // about 364 KB, and most threads never nest more than a level or two of the nine a YBWC
    // thread may reach. Only the owning thread calls this.
    ContextSet& freeContextSet() {
        TOVRIN_ASSERT(contextLevel >= 0 && contextLevel < contextSetCount);
        std::unique_ptr<ContextSet>& set = contexts[contextLevel];
        if (!set) set = std::make_unique<ContextSet>();
        return *set;
    }

protected:
    // The body of the OS thread.
    virtual void run() = 0;

    // Thread 0: waits for a job, serves it, and waits again. `searchWithHelpers` searches the
    // job's root with whatever help the thread kind gives and returns the move to play;
    // `releaseHelpers` then waits until the helpers are idle again.
    template <typename Search, typename Release>
    void mainLoop(Search searchWithHelpers, Release releaseHelpers);
    // Searches from the job's root with this thread's root moves, in the next free context set.
    void searchFromRoot();
    // Makes this (helper) thread busy with the job and wakes it.
    void assignWork();
    // Signals the thread if it sleeps (a spinning thread sees the change by itself).
    void wake();
    // Waits until this (helper) thread is idle.
    void waitUntilIdle();
    // Helpers: the work is done; wakes whoever waits in waitUntilIdle.
    void finishWork();

    ThreadPool& pool;
    const int threadIndex;
    int contextLevel = 0;
    // What other threads read and write to hand this one work, on a cache line of its own: the
    // node counter below is written at every node, and sharing a line with it would cost every
    // thread that looks for a helper a cache miss per look.
    alignas(64) std::mutex mutex;
    std::condition_variable signal;
    std::atomic<bool> exitRequested{false};
    std::atomic<bool> busy{false};
    // Set under the mutex while the thread waits on its condition variable.
    std::atomic<bool> sleeping{false};

private:
    friend class ThreadPool;  // the go handshake with thread 0

    // Lets waitForSearch go on (unless the next request came from onBestMove on this thread),
    // then waits for goRequested or exitRequested; false on exit.
    bool waitForRequest();
    void finishRequest();
    // The move to play: a legal move even when no iteration finished.
    BestMoveReport bestMoveReport(const ThreadResult& best) const;

    std::thread osThread;
    TOVRIN_SMP_STAT(uint64_t searchedNs = 0;)  // thread 0: time spent searching
    alignas(64) std::atomic<uint64_t> nodeCount{0};
    std::atomic<int> selDepth{0};
    std::atomic<uint64_t> tbHitCount{0};
    // Thread 0 only: a search is asked for or running; and whether the request came from the
    // thread's own onBestMove (the finishing search must not clear it).
    std::atomic<bool> goRequested{false};
    bool restartRequested = false;
    alignas(64) mutable std::mutex resultMutex;
    ThreadResult result;
    MoveList ownRootMoves;
    MoveOrderingTables orderingTables;
    ChessPawnHash ownPawnHash;
    ChessEvalCache ownEvalCache;
    const int contextSetCount;
    std::unique_ptr<std::unique_ptr<ContextSet>[]> contexts;
};

// Lazy SMP: every thread searches the whole tree from the root, depth after depth, helped only
// by what the others leave in the shared hash table; a vote weighted by depth and score picks
// the move played.
class ChessSearchThreadLazy : public ChessSearchThread {
public:
    using ChessSearchThread::ChessSearchThread;
    bool isAvailableTo(const ChessSearchThread&) override { return true; }

protected:
    void run() override;

private:
    // Threads 1..n-1: wait until thread 0 makes them busy, search until the stop flag is set,
    // and go idle again.
    void helpLoop();
};

// The thread whose move a Lazy SMP search plays: each thread votes for its best move with
// (score - lowest score + 1) * completed depth, the lowest score of all threads but at most 0;
// the first thread whose move leads the running total after its own vote wins, thread 0 when
// nothing beats it. Threads without a finished iteration vote 0.
int selectBestThread(const ThreadResult* results, int count);

// Young Brothers Wait Concept: thread 0 searches from the root; once the first move of a deep
// enough node is searched, the node may become a split point whose remaining moves idle
// threads search with it.
class ChessSearchThreadYBWC : public ChessSearchThread {
public:
    // A thread works at most this many split points deep as their master.
    static constexpr int MaxSplitPoints = 8;
    // At most this many threads, the master included, work at one split point. A node has a few
    // dozen moves, most of them refuted at once; more threads than that only queue for its
    // picker, and a split point that takes every idle thread leaves none for the next one.
    static constexpr int MaxThreadsPerSplitPoint = 5;

    ChessSearchThreadYBWC(int index, ThreadPool& pool);

    bool canSplit() override { return ownedSplitPoints.load(std::memory_order_relaxed) < MaxSplitPoints; }
    bool cutoffOccurred() override;
    bool isAvailableTo(const ChessSearchThread& master) override;

    // Whether some other thread of the pool can help this one now (read without locks: a
    // hint that split() confirms under the pool mutex).
    bool helperAvailable();
    // Turns the node into a split point, searches its remaining moves together with every
    // thread available, and returns once all have left it, with `alpha` and `bestMove` the
    // node's results.
    void split(const SplitNode& node, int& alpha, ChessMove& bestMove);

    // From now on the thread works under `sp` (null: under none); its cut-off test walks up from
    // there.
    void enterSplitPoint(SplitPoint* sp) { currentSplitPoint = sp; }

    // The most split points this thread has owned at once since it started (diagnostics).
    int mostSplitPointsOwned() const { return peakSplitPoints.load(); }

protected:
    void run() override;

private:
    // Works at split points while busy; returns when `waitingAt` (a split point of this
    // thread's) has no workers left, or, without one, when the thread is to end.
    void idleLoop(SplitPoint* waitingAt);
    // One stint at `sp` in a fresh context set.
    void workAt(SplitPoint& sp);
    // While a search runs, an idle thread spins instead of sleeping: a split point wants its
    // helpers within microseconds, and waking a sleeping thread takes tens of them. It looks for
    // a split point to join meanwhile. True when there is something to do (work, the end of the
    // thread, or `waitingAt` done); false when the search no longer runs (time to sleep).
    bool spinForWork(SplitPoint* waitingAt);
    // Joins the split point nearest the root that has room and moves left, among the newest
    // split point of each thread this one may help. True when it joined (the thread is then busy
    // there).
    bool joinSplitPoint();
    // Whether this thread may work at `sp` or below it: a thread with no split point of its own
    // anywhere, one waiting at its own split point only in that one's subtree.
    bool mayWorkUnder(const SplitPoint* sp) const;
    // The longest an idle thread spins before it sleeps.
    static constexpr std::chrono::milliseconds MaxSpin{2};
    // Thread 0, waiting for its helpers, visits no node that would look at the clock: it looks
    // itself, and a search out of time then ends its helpers through the stop flag.
    void watchClock();
    bool waitingDone(const SplitPoint* waitingAt) const {
        return waitingAt && waitingAt->slavesMask.load() == 0;
    }

    // Read by the threads looking for work; on their own cache line (see above).
    alignas(64) std::atomic<SplitPoint*> currentSplitPoint{nullptr};
    std::atomic<int> ownedSplitPoints{0};
    std::atomic<int> peakSplitPoints{0};
    SplitPoint splitPoints[MaxSplitPoints];
};

}  // namespace Tovrin
