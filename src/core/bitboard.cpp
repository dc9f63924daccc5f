/*
 * Finds a slider's attack set by stepping along its four rays from the square until the edge or a
 * blocker.
 */
#include "core/bitboard.h"

namespace Tovrin {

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
