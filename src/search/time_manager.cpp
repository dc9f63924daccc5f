#include "search/time_manager.h"

#include <algorithm>

#include "search/engine.h"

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

}  // namespace Tovrin
