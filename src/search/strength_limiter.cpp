#include "search/strength_limiter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "app/logger.h"
#include "search/thread_pool.h"
#include "search/time_manager.h"

namespace Tovrin {

void ChessStrengthLimiter::setElo(int elo) {
    rating = std::clamp(elo, MinElo, MaxElo);
    rateLimit = 0;
    moveBudget = 0;
    if (rating == MaxElo) {
        LogLine(LogInfo) << "set engine strength to maximum";
        return;
    }
    // Nodes per second (or per move) that play at about this rating.
    const auto n = static_cast<uint64_t>(std::floor(std::exp((rating + 749.87557) / 242.573714)));
    if (nodesMode) {
        moveBudget = std::max<uint64_t>(n, 250);
        LogLine(LogInfo) << "set engine strength to " << rating << " ELO (" << moveBudget << " nodes)";
    } else {
        rateLimit = std::max<uint64_t>(n, 50);
        LogLine(LogInfo) << "set engine strength to " << rating << " ELO (" << rateLimit << " node/s)";
    }
}

void ChessStrengthLimiter::setElo(int elo, bool byNodes) {
    nodesMode = byNodes;
    setElo(elo);
}

ChessStrengthLimiter::Step ChessStrengthLimiter::nextStep(uint64_t nodes, uint64_t elapsedMs, uint64_t rate,
                                                           uint64_t deadlineMs) {
    if (rate == 0) return {Step::Go, 0};  // no limit
    // The moment at which this many nodes are due at the rate.
    const uint64_t dueMs = nodes * 1000 / rate;
    if (dueMs <= elapsedMs) return {Step::Go, 0};
    if (deadlineMs == NoDeadline) return {Step::Sleep, dueMs - elapsedMs};
    if (elapsedMs + NoSleepMarginMs >= deadlineMs) return {Step::Stop, 0};
    return {Step::Sleep, std::min(dueMs, deadlineMs - NoSleepMarginMs) - elapsedMs};
}

void ChessStrengthLimiter::throttle(ThreadPool& pool, ChessTimeManager& time) const {
    // Only a clock that runs ends the search: pondering, depth and node searches keep the
    // rate for as long as they last.
    const SearchMode mode = time.limits().mode;
    const bool clockless = mode == SearchMode::Depth || mode == SearchMode::Nodes;
    while (!pool.stopRequested()) {
        const uint64_t deadline = clockless || time.pondering() ? NoDeadline : time.timeLimitMs();
        const Step step = nextStep(pool.totalNodes(), time.elapsedMs(), rateLimit, deadline);
        if (step.action == Step::Go) return;
        if (step.action == Step::Stop) {
            pool.requestStop();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(step.sleepMs, SleepSliceMs)));
        // The clock moved on while this thread slept: the next node looks at it.
        time.requestCheck();
    }
}

}  // namespace Tovrin
