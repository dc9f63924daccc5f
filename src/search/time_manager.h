// How much of the clock one search may use.
#pragma once

#include <cstdint>

#include "core/types.h"

namespace Tovrin {

struct SearchLimits;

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

}  // namespace Tovrin
