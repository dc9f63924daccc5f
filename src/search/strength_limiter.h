// Playing below full strength: an Elo rating becomes either a node rate that the search threads
// are slowed down to (speed mode) or a node budget per move (nodes mode).
#pragma once

#include <cstdint>
#include <limits>

namespace Tovrin {

class ThreadPool;
class ChessTimeManager;

class ChessStrengthLimiter {
public:
    static constexpr int MinElo = 1000;
    static constexpr int MaxElo = 3200;

    // Within this many milliseconds of the time limit the search no longer sleeps: the move
    // has to be found, unwound and sent while the clock margin still holds.
    static constexpr uint64_t NoSleepMarginMs = 36;
    // The longest single sleep: a stop, ponderhit or quit waits at most this long for the
    // throttled thread to look at the flags again.
    static constexpr uint64_t SleepSliceMs = 2;
    // A deadline for searches that the clock does not end (pondering, depth and node searches,
    // infinite analysis): the throttle may sleep for as long as the rate needs.
    static constexpr uint64_t NoDeadline = std::numeric_limits<uint64_t>::max();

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

    // What a throttled thread does next.
    struct Step {
        enum Action { Go, Sleep, Stop } action;
        uint64_t sleepMs;  // for Sleep: how long the search is ahead of the rate (at least 1)
    };
    // `nodes` searched in `elapsedMs` against `rate` nodes per second, with the clock ending the
    // search at `deadlineMs`. Go while the search is not ahead of the rate; Sleep until it is
    // back on the rate, but never into the last NoSleepMarginMs; Stop when the nodes of the
    // whole allotment are already spent and only those last milliseconds are left, since
    // searching on at full speed there would play a far stronger move than the rate allows.
    static Step nextStep(uint64_t nodes, uint64_t elapsedMs, uint64_t rate, uint64_t deadlineMs);

    // Called at every node entry (alpha-beta and quiescence) of every search thread in speed
    // mode: holds the total node rate of all threads at the limit from the first node of the
    // search on, by sleeping in short slices (the stop flag is looked at after each) as long as
    // needed. Ends the search (sets the stop flag) when the rate cannot be held within the time
    // limit.
    void throttle(ThreadPool& pool, ChessTimeManager& time) const;

private:
    int rating = MaxElo;
    bool nodesMode = false;
    uint64_t rateLimit = 0;
    uint64_t moveBudget = 0;
};

}  // namespace Tovrin
