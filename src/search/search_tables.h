// Margins and move counts of the pruning and reduction rules, indexed by the remaining depth
// in whole plies.
#pragma once

#include <cstdint>

namespace Tovrin {

// Razoring: how far below beta the static evaluation may lie before a quiescence search is
// asked whether anything can still reach beta.
inline constexpr int razorMargin[4] = {0, 200, 400, 600};
// Futility: what one more ply of quiet moves can plausibly gain.
inline constexpr int futilityMargin[4] = {0, 100, 200, 300};

// Late-move pruning: quiet moves searched before the rest are dropped, floor(i * i * 0.9 + 4).
inline constexpr int lmpCount[16] = {4, 4, 7, 12, 18, 26, 36, 48, 61, 76, 94, 112, 133, 156, 180, 206};

// Late-move reductions in plies by [remaining plies][move number], floor(ln d * ln m / 2.3):
// deeper nodes and later moves are reduced more. Filled once at program start.
struct LmrTable {
    int8_t reduction[64][64];
    LmrTable();
    int operator()(int plies, int moveIndex) const {
        return reduction[plies < 63 ? plies : 63][moveIndex < 63 ? moveIndex : 63];
    }
};
extern const LmrTable lmrTable;

}  // namespace Tovrin
