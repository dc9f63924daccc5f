#include "search/time_manager.h"

#include <algorithm>
#include <limits>

#include "search/thread_pool.h"

namespace Tovrin {

uint64_t allotTime(const SearchLimits& limits, Color side, int searchCount) {
    const int64_t left = std::max<int64_t>(limits.timeLeft[side], 0);
    const int64_t increment = std::max<int64_t>(limits.increment[side], 0);
    const int64_t base = limits.movesToGo == 0 ? left / 30 : left / std::max(limits.movesToGo, 2);
    int64_t allotted = base + increment;
    if (searchCount <= 9)
        allotted = static_cast<int64_t>(static_cast<double>(allotted) * (2.0 - searchCount / 10.0));
    // Never into the margin: after a capped move the clock still holds the margin plus the
    // increment, so a long game on a short clock settles above the margin instead of creeping
    // down to nothing. With less than the margin left the search stops at its first check,
    // which still completes the shallow iterations.
    return static_cast<uint64_t>(std::clamp<int64_t>(allotted, 0, std::max<int64_t>(left - ClockSafetyMargin, 0)));
}

void ChessTimeManager::start(const SearchLimits& limits, bool ponderSearch,
                             std::chrono::steady_clock::time_point arrival) {
    request = limits;
    startTime = arrival;
    ponder = ponderSearch;
    held = ponderSearch || limits.mode == SearchMode::Infinite;
    lastCompletedDepth = 0;
}

void ChessTimeManager::prepare(Color side, int searchCount) {
    depthLimit = DeepestDepth;
    checkInterval = 4096;
    checkCounter = 0;
    timeLimit = request.moveTime;
    switch (request.mode) {
        case SearchMode::Depth:
            depthLimit = request.depthLimit;
            break;
        case SearchMode::Nodes:
        case SearchMode::MoveTime:
            break;
        case SearchMode::TimeControl:
            timeLimit = allotTime(request, side, searchCount);
            break;
        case SearchMode::Infinite:
            timeLimit = std::numeric_limits<uint64_t>::max();
            break;
    }
}

void ChessTimeManager::waitForRelease(ThreadPool& pool) {
    pool.waitForPonderEnd([&] { return !holdsBestMove(); });
    endPondering();
}

uint64_t ChessTimeManager::elapsedMs() const {
    const auto elapsed = std::chrono::steady_clock::now() - startTime;
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

bool ChessTimeManager::checkTime(ThreadPool& pool) {
    if (pool.stopRequested()) return false;
    const uint64_t counter = checkCounter.increment();
    if (counter < checkInterval) return true;
    checkCounter = 0;
    if (ponder) return true;
    // Depth searches end by depth and node searches by their budget (the search tests it
    // before each move); only the timed modes look at the clock. A ponder search may have gone
    // past its depth limit before ponderhit: the deeper iteration is not waited for.
    if (request.mode == SearchMode::Depth) {
        if (lastCompletedDepth.load(std::memory_order_relaxed) < depthLimit) return true;
        pool.requestStop();
        return false;
    }
    if (request.mode == SearchMode::Nodes) return true;
    if (elapsedMs() < timeLimit) return true;
    pool.requestStop();
    return false;
}

bool ChessTimeManager::helperSeesTimeUp(ThreadPool& pool) const {
    const bool timed = request.mode == SearchMode::MoveTime || request.mode == SearchMode::TimeControl;
    if (!timed || ponder.load() || elapsedMs() < timeLimit) return false;
    pool.requestStop();
    return true;
}

}  // namespace Tovrin
