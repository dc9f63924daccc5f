// Precomputed attack and geometry tables, and magic-bitboard lookup for the sliders. The
// geometry is built by the compiler; the slider attack arrays once by initSliderTables. Every
// thread reads them without locks.
#pragma once

#include "core/types.h"

#if defined(TOVRIN_PEXT)
#include <immintrin.h>
#endif

namespace Tovrin {

struct BitboardTables {
    Bitboard squareBit[64];
    Bitboard fileMask[8];
    Bitboard adjacentFilesMask[8];
    Bitboard rankMask[8];
    Bitboard forwardRanks[2][8];  // [colour][rank]: the ranks strictly ahead, towards the enemy
    Bitboard pawnAttacks[2][64];
    Bitboard knightAttacks[64];
    Bitboard kingAttacks[64];
    Bitboard between[64][64];
    Bitboard diagonalMask[64];
    Bitboard antiDiagonalMask[64];
    Bitboard bishopRays[64];  // a bishop's reach on an empty board, the square itself excluded
    Bitboard rookRays[64];    // a rook's reach on an empty board, the square itself excluded
};

namespace BitboardBuild {

constexpr bool onBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

constexpr Bitboard leaperSet(Square s, const int (*steps)[2], int count) {
    Bitboard set = 0;
    for (int i = 0; i < count; ++i) {
        int f = fileOf(s) + steps[i][0], r = rankOf(s) + steps[i][1];
        if (onBoard(f, r)) set |= 1ULL << makeSquare(f, r);
    }
    return set;
}

constexpr int sign(int v) { return (v > 0) - (v < 0); }

constexpr BitboardTables buildTables() {
    BitboardTables t{};
    constexpr int knightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    constexpr int kingSteps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    constexpr int whitePawnSteps[2][2] = {{-1, 1}, {1, 1}};
    constexpr int blackPawnSteps[2][2] = {{-1, -1}, {1, -1}};
    for (int f = 0; f < 8; ++f) {
        t.fileMask[f] = 0x0101010101010101ULL << f;
        t.rankMask[f] = 0xFFULL << (8 * f);
    }
    for (int f = 0; f < 8; ++f)
        t.adjacentFilesMask[f] = (f > 0 ? t.fileMask[f - 1] : 0) | (f < 7 ? t.fileMask[f + 1] : 0);
    for (int rank = 0; rank < 8; ++rank)
        for (int r = 0; r < 8; ++r) {
            if (r > rank) t.forwardRanks[White][rank] |= t.rankMask[r];
            if (r < rank) t.forwardRanks[Black][rank] |= t.rankMask[r];
        }
    for (Square s = 0; s < 64; ++s) {
        t.squareBit[s] = 1ULL << s;
        t.knightAttacks[s] = leaperSet(s, knightSteps, 8);
        t.kingAttacks[s] = leaperSet(s, kingSteps, 8);
        t.pawnAttacks[White][s] = leaperSet(s, whitePawnSteps, 2);
        t.pawnAttacks[Black][s] = leaperSet(s, blackPawnSteps, 2);
        for (int d = -7; d <= 7; ++d) {
            if (onBoard(fileOf(s) + d, rankOf(s) + d)) t.diagonalMask[s] |= 1ULL << makeSquare(fileOf(s) + d, rankOf(s) + d);
            if (onBoard(fileOf(s) + d, rankOf(s) - d)) t.antiDiagonalMask[s] |= 1ULL << makeSquare(fileOf(s) + d, rankOf(s) - d);
        }
        t.bishopRays[s] = (t.diagonalMask[s] | t.antiDiagonalMask[s]) & ~t.squareBit[s];
        t.rookRays[s] = (t.fileMask[fileOf(s)] | t.rankMask[rankOf(s)]) & ~t.squareBit[s];
    }
    for (Square a = 0; a < 64; ++a) {
        for (Square b = 0; b < 64; ++b) {
            int df = fileOf(b) - fileOf(a), dr = rankOf(b) - rankOf(a);
            bool aligned = (df == 0 || dr == 0 || df == dr || df == -dr) && a != b;
            if (!aligned) continue;
            int sf = sign(df), sr = sign(dr);
            int f = fileOf(a) + sf, r = rankOf(a) + sr;
            while (makeSquare(f, r) != b) {
                t.between[a][b] |= 1ULL << makeSquare(f, r);
                f += sf;
                r += sr;
            }
        }
    }
    return t;
}

}  // namespace BitboardBuild

// Compile-time constants: other constant tables (the evaluation's pawn masks) are built from them.
inline constexpr BitboardTables tables = BitboardBuild::buildTables();

inline constexpr const Bitboard (&SquareBit)[64] = tables.squareBit;
inline constexpr const Bitboard (&FileMask)[8] = tables.fileMask;
inline constexpr const Bitboard (&AdjacentFilesMask)[8] = tables.adjacentFilesMask;
inline constexpr const Bitboard (&RankMask)[8] = tables.rankMask;
inline constexpr const Bitboard (&ForwardRanks)[2][8] = tables.forwardRanks;
inline constexpr const Bitboard (&PawnAttacks)[2][64] = tables.pawnAttacks;
inline constexpr const Bitboard (&KnightAttacks)[64] = tables.knightAttacks;
inline constexpr const Bitboard (&KingAttacks)[64] = tables.kingAttacks;
inline constexpr const Bitboard (&Between)[64][64] = tables.between;
inline constexpr const Bitboard (&DiagonalMask)[64] = tables.diagonalMask;
inline constexpr const Bitboard (&AntiDiagonalMask)[64] = tables.antiDiagonalMask;
// A slider can reach a square only from these lines: outside them the magic lookup is not needed.
inline constexpr const Bitboard (&BishopRays)[64] = tables.bishopRays;
inline constexpr const Bitboard (&RookRays)[64] = tables.rookRays;

// Whole sets moved one step; what would leave the board is dropped, nothing wraps to the other
// edge. "Up" is towards the opponent of colour c.
constexpr Bitboard shiftUp(Bitboard b, Color c) { return c == White ? b << 8 : b >> 8; }
constexpr Bitboard shiftWest(Bitboard b) { return (b & ~FileMask[0]) >> 1; }
constexpr Bitboard shiftEast(Bitboard b) { return (b & ~FileMask[7]) << 1; }

// Squares attacked by all pawns of colour c in a set.
constexpr Bitboard pawnAttackSet(Bitboard pawns, Color c) { return shiftUp(shiftWest(pawns) | shiftEast(pawns), c); }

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

// Fills both attack arrays, on the first call only; run it at start-up before any move generation.
void initSliderTables();

// Reference attack set by walking the rays square by square (used to fill the tables and to
// check them).
Bitboard slidingAttacksReference(Square s, Bitboard occupancy, bool bishop);

// Where an occupancy's attack set lies in its square's block: the relevant squares gathered
// into a dense index, by the magic multiplication or, in a TOVRIN_PEXT build, by the processor's
// bit-extract instruction, which saves the multiply and the shift. Each block holds 2^bits
// entries either way, and the tables are filled through this same index, so the two orders
// never meet. PEXT is a build choice and not implied by BMI2: Intel's processors since Haswell
// and AMD's since Zen 3 do it in a cycle or three, Zen 1 and Zen 2 in microcode, tens to
// hundreds of cycles, which would make the whole engine several times slower.
inline uint64_t sliderIndex(const SliderMagic& m, Bitboard occupancy) {
#if defined(TOVRIN_PEXT)
    return _pext_u64(occupancy, m.mask);
#else
    return ((occupancy & m.mask) * m.multiplier) >> m.shift;
#endif
}

inline Bitboard bishopAttacks(Square s, Bitboard occupancy) {
    const SliderMagic& m = BishopMagics[s];
    return BishopAttackTable[m.blockStart + sliderIndex(m, occupancy)];
}
inline Bitboard rookAttacks(Square s, Bitboard occupancy) {
    const SliderMagic& m = RookMagics[s];
    return RookAttackTable[m.blockStart + sliderIndex(m, occupancy)];
}
inline Bitboard queenAttacks(Square s, Bitboard occupancy) {
    return bishopAttacks(s, occupancy) | rookAttacks(s, occupancy);
}

}  // namespace Tovrin
