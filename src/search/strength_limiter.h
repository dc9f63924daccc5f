// Playing below full strength: an Elo rating becomes either a node rate that the main search
// thread is slowed down to (speed mode) or a node budget per move (nodes mode).
#pragma once

#include <cstdint>

namespace Tovrin {

class ThreadPool;
class ChessTimeManager;

class ChessStrengthLimiter {
public:
    static constexpr int MinElo = 1000;
    static constexpr int MaxElo = 3200;

    // Clamps the rating to MinElo..MaxElo and logs the limit it sets; MaxElo lifts every limit.
    void setElo(int elo);
    // The same in nodes mode (a budget per move) or speed mode (a node rate).
    void setElo(int elo, bool byNodes);

    int elo() const { return rating; }
    bool byNodes() const { return nodesMode; }
    // Nodes per second in speed mode, else 0.
    uint64_t nodeRateLimit() const { return rateLimit; }
    // Nodes per move in nodes mode, else 0.
    uint64_t nodesPerMove() const { return moveBudget; }

    // Called at the main search thread's nodes in speed mode: sleeps while the search runs
    // faster than the node rate allows.
    void throttle(ThreadPool& pool, ChessTimeManager& time);

private:
    int rating = MaxElo;
    bool nodesMode = false;
    uint64_t rateLimit = 0;
    uint64_t moveBudget = 0;
    unsigned throttleCalls = 0;
};

}  // namespace Tovrin
