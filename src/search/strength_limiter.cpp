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

void ChessStrengthLimiter::throttle(ThreadPool& pool, ChessTimeManager& time) {
    if (pool.stopRequested()) return;
    if (++throttleCalls < 32) return;
    throttleCalls = 0;
    const uint64_t elapsed = time.elapsedMs();
    const uint64_t nps = pool.totalNodes() * 1000 / (elapsed + 1);
    if (nps <= rateLimit) return;
    if (elapsed + 36 < time.timeLimitMs()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    time.requestCheck();
}

}  // namespace Tovrin
