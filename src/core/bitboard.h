// Precomputed attack and geometry tables, and magic-bitboard lookup for the sliders.
// Built once (static initialisation and initSliderTables) and read by every thread without locks.
#pragma once

#include "core/types.h"

namespace Tovrin {

struct BitboardTables {
    Bitboard squareBit[64];
    Bitboard fileMask[8];
    Bitboard adjacentFilesMask[8];
    Bitboard rankMask[8];
    Bitboard pawnAttacks[2][64];
    Bitboard knightAttacks[64];
    Bitboard kingAttacks[64];
    Bitboard between[64][64];
    Bitboard diagonalMask[64];
    Bitboard antiDiagonalMask[64];
};

extern const BitboardTables tables;

inline const Bitboard (&SquareBit)[64] = tables.squareBit;
inline const Bitboard (&FileMask)[8] = tables.fileMask;
inline const Bitboard (&AdjacentFilesMask)[8] = tables.adjacentFilesMask;
inline const Bitboard (&RankMask)[8] = tables.rankMask;
inline const Bitboard (&PawnAttacks)[2][64] = tables.pawnAttacks;
inline const Bitboard (&KnightAttacks)[64] = tables.knightAttacks;
inline const Bitboard (&KingAttacks)[64] = tables.kingAttacks;
inline const Bitboard (&Between)[64][64] = tables.between;
inline const Bitboard (&DiagonalMask)[64] = tables.diagonalMask;
inline const Bitboard (&AntiDiagonalMask)[64] = tables.antiDiagonalMask;

// One slider's lookup data for one square.
struct SliderMagic {
    Bitboard mask;        // relevant occupancy: the rays without the square and the edge squares
    uint64_t multiplier;  // collision-free magic constant
    int shift;            // 64 - popCount(mask)
    int blockStart;       // first entry of this square's block in the shared attack array
};

extern SliderMagic BishopMagics[64];
extern SliderMagic RookMagics[64];
extern Bitboard BishopAttackTable[5248];
extern Bitboard RookAttackTable[102400];

// Fills both attack arrays; run once at start-up before any move generation.
void initSliderTables();

// Reference attack set by walking the rays square by square (used to fill the tables and to
// check them).
Bitboard slidingAttacksReference(Square s, Bitboard occupancy, bool bishop);

inline Bitboard bishopAttacks(Square s, Bitboard occupancy) {
    const SliderMagic& m = BishopMagics[s];
    return BishopAttackTable[m.blockStart + (((occupancy & m.mask) * m.multiplier) >> m.shift)];
}
inline Bitboard rookAttacks(Square s, Bitboard occupancy) {
    const SliderMagic& m = RookMagics[s];
    return RookAttackTable[m.blockStart + (((occupancy & m.mask) * m.multiplier) >> m.shift)];
}
inline Bitboard queenAttacks(Square s, Bitboard occupancy) {
    return bishopAttacks(s, occupancy) | rookAttacks(s, occupancy);
}

}  // namespace Tovrin
