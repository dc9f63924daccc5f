// King and pawn against king: one bit per position, set when the side with the pawn wins with
// best play. Built once by retrograde analysis; about 32 KiB.
#pragma once

#include <cstdint>

#include "core/types.h"

namespace Tovrin {

// The position is normalised so that the pawn side moves up the board and the pawn stands on
// files a-d. Bit number:
//   ((stm * 32 + pawnRank * 4 + pawnFile) * 64 + strongKing) * 64 + weakKing
// with stm 1 when the pawn side is to move, 0 when the lone king is to move. Bits of impossible
// positions (pawn on the first or last rank, kings touching, pieces sharing a square, the lone
// king in check with the pawn side to move) are clear.
constexpr int kpkIndex(int stm, int pawnRank, int pawnFile, Square strongKing, Square weakKing) {
    return ((stm * 32 + pawnRank * 4 + pawnFile) * 64 + strongKing) * 64 + weakKing;
}

struct KpkBitbase {
    static constexpr int Size = 2 * 8 * 4 * 64 * 64;
    uint64_t bits[Size / 64];

    bool isWin(int index) const { return (bits[index >> 6] >> (index & 63)) & 1; }
};

// The table, generated on the first call (thread-safe); call it once at start-up to keep the
// few milliseconds of generation out of the first search.
const KpkBitbase& kpkBitbase();

// Probe with a normalised position: pawn on files a-d, moving up.
inline bool kpkWins(bool pawnSideToMove, Square pawn, Square strongKing, Square weakKing) {
    return kpkBitbase().isWin(kpkIndex(pawnSideToMove ? 1 : 0, rankOf(pawn), fileOf(pawn), strongKing, weakKing));
}

}  // namespace Tovrin
