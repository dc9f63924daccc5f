// The search threads. Each is a heap object with everything a thread searches with: its own
// board copy (in the SearchContext), search stacks, principal-variation tables, repetition
// lists, move-ordering tables and pawn hash, so that threads share nothing but the
// transposition table, the evaluation tables, the pool's stop flag and, under YBWC, the split
// points they work at.
//
// Every thread has one mutex, one condition variable and three flags: exitRequested (end the
// OS thread once idle), busy (the thread has work or is doing it) and, on thread 0 only,
// goRequested (a search is asked for or running). Whoever changes a flag another thread waits
// on changes it, then takes that thread's mutex and signals its condition variable, so a
// waiter that has just tested the flag under its mutex cannot miss the signal.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "eval/pawn_hash.h"
#include "search/engine.h"
#include "search/move_ordering_tables.h"
#include "search/search_types.h"
#include "search/split_point.h"

namespace Tovrin {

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
    ChessSearchThread(int index, ThreadPool& pool, ChessEngine& engine, int contextSets = 1);
    virtual ~ChessSearchThread();
    ChessSearchThread(const ChessSearchThread&) = delete;
    ChessSearchThread& operator=(const ChessSearchThread&) = delete;

    // Whether this thread may turn a node into a split point now.
    virtual bool canSplit() { return false; }
    // Whether a beta cut-off at a split point above makes this thread's work useless.
    virtual bool cutoffOccurred() { return false; }
    // Whether this thread can help `master` at a split point.
    virtual bool isAvailableTo(const ChessSearchThread& master);
    // The body of the OS thread.
    virtual void run() {}

    // Starts the OS thread (after construction, so that run() is the final one).
    void start();
    // Asks the thread to end once idle and joins it.
    void exitAndJoin();
    bool isOsThread() const { return std::this_thread::get_id() == osThread.get_id(); }

    // Counters are written by the owning thread only and read by others for totals, so a
    // relaxed load and store is enough (no locked add per node).
    void countNode() { nodeCount.store(nodeCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }
    void raiseSelDepth(int ply) {
        if (selDepth.load(std::memory_order_relaxed) < ply) selDepth.store(ply, std::memory_order_relaxed);
    }
    void clearCounters() {
        nodeCount.store(0);
        selDepth.store(0);
        tbHits.store(0);
    }

    // The context set for the next search this thread starts, made on first use: a set is
    // about 364 KB, and most threads never nest more than a level or two of the nine a YBWC
    // thread may reach. Only the owning thread calls this.
    ContextSet& freeContextSet() {
        std::unique_ptr<ContextSet>& set = contexts[contextLevel];
        if (!set) set = std::make_unique<ContextSet>();
        return *set;
    }

    std::thread osThread;
    std::condition_variable signal;
    std::mutex mutex;
    std::atomic<bool> exitRequested{false};
    int threadIndex;
    ThreadPool* pool;
    ChessEngine* engine;
    std::atomic<uint64_t> nodeCount{0};
    std::atomic<int> selDepth{0};
    std::atomic<uint64_t> tbHits{0};
    std::atomic<bool> busy{false};
    std::atomic<bool> goRequested{false};
    ThreadResult result;
    MoveList rootMoves;
    MoveOrderingTables ordering;
    ChessPawnHash pawnHash;
    int contextLevel = 0;
    std::unique_ptr<std::unique_ptr<ContextSet>[]> contexts;

    // Set by a go() that the main thread itself issues from onBestMove: the request arrived
    // while the finishing search still held it and must not be cleared.
    bool restartRequested = false;

protected:
    // Thread 0: waits for go(), serves the request, and waits again. `searchWithHelpers`
    // searches the prepared root with whatever help the thread kind gives and returns the
    // result to play.
    template <typename Search>
    void mainLoop(Search searchWithHelpers) {
        while (waitForRequest()) {
            restartRequested = false;
            busy = true;
            prepareAll();
            rootMoves.clear();
            if (engine->prepareSearch(rootMoves)) reportBestMove(searchWithHelpers());
            busy = false;
            finishRequest();
        }
        finishRequest();
    }
    // Searches from the root of the engine's position with this thread's root moves, in the
    // next free context set.
    void searchFromRoot();

private:
    // Lets waitForSearch go on (unless the next request came from onBestMove on this thread),
    // then waits for goRequested or exitRequested; false on exit.
    bool waitForRequest();
    void finishRequest();
    // Counters of all threads, and their move-ordering memory, start from nothing.
    void prepareAll();
    // onBestMove with `best`, or any legal move when no iteration finished.
    void reportBestMove(const ThreadResult& best);
};

// Lazy SMP: every thread searches the whole tree from the root, depth after depth, helped only
// by what the others leave in the shared hash table; a vote weighted by depth and score picks
// the move played.
class ChessSearchThreadLazy : public ChessSearchThread {
public:
    using ChessSearchThread::ChessSearchThread;
    bool isAvailableTo(const ChessSearchThread&) override { return true; }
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

    ChessSearchThreadYBWC(int index, ThreadPool& pool, ChessEngine& engine);

    bool canSplit() override { return ownedSplitPoints.load(std::memory_order_relaxed) < MaxSplitPoints; }
    bool cutoffOccurred() override;
    bool isAvailableTo(const ChessSearchThread& master) override;
    void run() override;

    // Whether some other thread of the pool can help this one now (read without locks: a
    // hint that split() confirms under the pool mutex).
    bool helperAvailable();
    // Turns the node into a split point, searches its remaining moves together with every
    // thread available, and returns once all have left it, with `alpha` and `bestMove` the
    // node's results.
    bool split(const SplitNode& node, int& alpha, ChessMove& bestMove);
    // Works at split points while busy; returns when `waitingAt` (a split point of this
    // thread's) has no workers left, or, without one, when the thread is to end.
    void idleLoop(SplitPoint* waitingAt);

    // The most split points this thread has owned at once since it started (diagnostics).
    int mostSplitPointsOwned() const { return peakSplitPoints.load(); }

    std::atomic<SplitPoint*> currentSplitPoint{nullptr};

private:
    // One stint at `sp` in a fresh context set.
    void workAt(SplitPoint& sp);

    std::atomic<int> ownedSplitPoints{0};
    std::atomic<int> peakSplitPoints{0};
    SplitPoint splitPoints[MaxSplitPoints];
};

}  // namespace Tovrin
