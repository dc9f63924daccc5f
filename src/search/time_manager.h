// The search's clock: what the GUI asked for (SearchLimits), the time and depth a search may use,
// and the check that ends it. The main search thread runs the check at every node; "stop" and
// "ponderhit" from the input thread ask for an early one.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "core/types.h"

namespace Tovrin {

class ThreadPool;

enum class SearchMode : int { Depth = 0, Nodes = 1, MoveTime = 2, TimeControl = 3, Infinite = 4 };

// A 64-bit value that the search thread and the input thread both touch while a search runs.
// Relaxed atomic accesses: a lost update only delays the next check by one interval. Copies and
// assignments behave like a plain integer.
class SharedCounter {
public:
    SharedCounter(uint64_t v = 0) : value(v) {}
    SharedCounter(const SharedCounter& other) : value(other.load()) {}
    SharedCounter& operator=(const SharedCounter& other) {
        store(other.load());
        return *this;
    }
    SharedCounter& operator=(uint64_t v) {
        store(v);
        return *this;
    }
    operator uint64_t() const { return load(); }
    uint64_t load() const { return value.load(std::memory_order_relaxed); }
    void store(uint64_t v) { value.store(v, std::memory_order_relaxed); }
    // Not an atomic add: the search thread does nearly all the counting, a lost update only
    // delays a check, and a plain load and store keeps the per-node check free of a locked
    // instruction.
    uint64_t increment() {
        const uint64_t next = load() + 1;
        store(next);
        return next;
    }

private:
    std::atomic<uint64_t> value;
};

// What a "go" asks for. The defaults are those of a new game: five seconds a move, and a
// five-minute clock for a time control that does not say otherwise.
struct SearchLimits {
    SearchMode mode = SearchMode::MoveTime;
    int32_t depthLimit = 8;
    uint64_t nodeLimit = 2000;
    uint64_t moveTime = 5000;
    int32_t movesToGo = 30;
    int32_t increment[2] = {0, 0};
    int32_t timeLeft[2] = {300000, 300000};
    int32_t defaultClock = 300000;
};

// Time the GUI needs between our "bestmove" and stopping our clock (pipes, scheduling, its own
// bookkeeping). An allotment never reaches into it.
constexpr int64_t ClockSafetyMargin = 50;

// The time allotted to a search under a clock, in milliseconds, for `side` to move, when this
// is the searchCount-th search since the new game: the remaining time shared over the moves to
// the next control (30 when unknown, at least 2), plus the increment; the first nine searches
// of a game get up to 1.9 times that, while the opening positions are still rich. The result is
// capped below the time left on the clock by ClockSafetyMargin (0 when less than the margin
// remains), so a short clock with a large increment cannot overstep it.
// Negative clock or increment values count as 0.
uint64_t allotTime(const SearchLimits& limits, Color side, int searchCount);

class ChessTimeManager {
public:
    // At "go": the request, the start of the clock and whether the search ponders (ignores the
    // clock, the node limit and the depth limit until ponderHit or a stop). The clock counts
    // from here, also for a ponder search: after ponderHit its time limit is measured from the
    // "go", so the time already spent pondering counts against the move.
    // `arrival`: when the "go" came in, if the search starts later.
    void start(const SearchLimits& request, bool ponderSearch,
               std::chrono::steady_clock::time_point arrival = std::chrono::steady_clock::now());
    // While the job of a "go" is made, on the thread that called go (the search threads have
    // not started yet): the time limit, the depth limit and the check interval of this search.
    void prepare(Color side, int searchCount);

    // Every node of the main search thread: false once the search has to end (and then the
    // pool's stop flag is set).
    bool checkTime(ThreadPool& pool);
    // Every few thousand nodes of a helper thread: whether a timed search has run out of time
    // (and then the pool's stop flag is set). With many more threads than cores the main thread
    // may wait long for its turn on a core, and any thread that runs can end the search.
    bool helperSeesTimeUp(ThreadPool& pool) const;
    static constexpr int HelperCheckInterval = 4096;
    // Makes the next checkTime look at the clock.
    void requestCheck() { checkCounter = checkInterval; }

    // The opponent played the expected move: the limits apply from now on (the time one still
    // measured from the "go"), and the best move no longer waits, unless the search is an
    // infinite one.
    void ponderHit() {
        ponder = false;
        if (request.mode != SearchMode::Infinite) held = false;
        requestCheck();
    }
    bool pondering() const { return ponder.load(); }
    void endPondering() { ponder = false; }

    // Whether a search that has done its work must keep its best move back: a ponder search
    // until ponderhit or "stop", an infinite search (analysis) until "stop". The protocols
    // promise the GUI that no best move comes before then, whatever ended the search's work (a
    // forced mate, the deepest depth, a node budget).
    bool holdsBestMove() const { return held.load(); }
    // On the main search thread, its work done: waits while the best move is held, then ends
    // the pondering.
    void waitForRelease(ThreadPool& pool);
    // "stop" (or any end the GUI asks for): the best move goes out now.
    void release() {
        held = false;
        ponder = false;
    }

    // The main thread's last completed depth: a ponder search searches past the depth limit,
    // and at ponderhit the limit applies to what is done by then.
    void completedDepth(int depth) { lastCompletedDepth = depth; }

    const SearchLimits& limits() const { return request; }
    // Milliseconds since the start of the running (or last) search.
    uint64_t elapsedMs() const;
    uint64_t timeLimitMs() const { return timeLimit.load(); }
    int maxDepth() const { return depthLimit; }

    // The deepest iteration any search goes to (a ponder or infinite search ends there).
    static constexpr int DeepestDepth = 127;

private:
    SearchLimits request;
    std::atomic<bool> ponder{false};
    std::atomic<bool> held{false};
    std::atomic<int> lastCompletedDepth{0};
    std::chrono::steady_clock::time_point startTime = std::chrono::steady_clock::now();
    SharedCounter timeLimit = 10000;
    int32_t depthLimit = DeepestDepth;
    SharedCounter checkInterval = 4096;
    SharedCounter checkCounter = 0;
};

}  // namespace Tovrin
