// The search threads. Each is a heap object with everything a thread searches with: its own
// board copy (in the SearchContext), search stack, principal-variation table, repetition list,
// move-ordering tables and pawn hash, so that threads share nothing but the transposition
// table, the evaluation tables and the pool's stop flag.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "eval/pawn_hash.h"
#include "search/engine.h"
#include "search/move_ordering_tables.h"
#include "search/search_types.h"

namespace Tovrin {

class ChessSearchThread {
public:
    ChessSearchThread(int index, ThreadPool& pool, ChessEngine& engine);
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
    SearchStackEntry stack[MaxPly];
    PvTable pvTable;
    RepetitionList repetitions;

    // Set by a go() that the main thread itself issues from onBestMove: the request arrived
    // while the finishing search still held it and must not be cleared.
    bool restartRequested = false;

protected:
    // Thread 0: waits for go(), searches, raises onBestMove, and waits again.
    void mainLoop();
    // A thread with nothing to do until it is ended.
    void waitForExit();

private:
    // One whole search request on thread 0: prepareSearch, iterative deepening, onBestMove.
    void searchRequest();
};

// Lazy SMP: every thread searches the whole tree, helped only by the shared hash table. For now
// only thread 0 searches; the helpers wait idle, so any thread count plays like one thread.
class ChessSearchThreadLazy : public ChessSearchThread {
public:
    using ChessSearchThread::ChessSearchThread;
    bool isAvailableTo(const ChessSearchThread&) override { return true; }
    void run() override;
};

// Young Brothers Wait Concept: threads share one tree through split points. For now no node is
// split (canSplit stays false) and the helpers wait idle, so any thread count plays like one
// thread.
class ChessSearchThreadYBWC : public ChessSearchThread {
public:
    using ChessSearchThread::ChessSearchThread;
    void run() override;
};

}  // namespace Tovrin
