#include "core/bitboard.h"

namespace Tovrin {

#if TOVRIN_POPCNT_AT_RUN_TIME
// Asked during static initialisation, before anything searches; __builtin_cpu_init must come
// first when the question is asked from a constructor.
const bool ProcessorHasPopcnt = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") != 0;
}();
#endif

Bitboard slidingAttacksReference(Square s, Bitboard occupancy, bool bishop) {
    static constexpr int bishopDirs[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    static constexpr int rookDirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    const int (*dirs)[2] = bishop ? bishopDirs : rookDirs;
    Bitboard attacks = 0;
    for (int d = 0; d < 4; ++d) {
        int f = fileOf(s) + dirs[d][0], r = rankOf(s) + dirs[d][1];
        while (BitboardBuild::onBoard(f, r)) {
            Bitboard bit = 1ULL << makeSquare(f, r);
            attacks |= bit;
            // Tested after the bit is added, so the blocker's own square counts as attacked,
            // whatever its colour.
            if (occupancy & bit) break;
            f += dirs[d][0];
            r += dirs[d][1];
        }
    }
    return attacks;
}

}  // namespace Tovrin
