#include "core/bitboard.h"

namespace Tovrin {

namespace {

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

}  // namespace

constinit const BitboardTables tables = buildTables();

Bitboard slidingAttacksReference(Square s, Bitboard occupancy, bool bishop) {
    static constexpr int bishopDirs[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    static constexpr int rookDirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    const int (*dirs)[2] = bishop ? bishopDirs : rookDirs;
    Bitboard attacks = 0;
    for (int d = 0; d < 4; ++d) {
        int f = fileOf(s) + dirs[d][0], r = rankOf(s) + dirs[d][1];
        while (onBoard(f, r)) {
            Bitboard bit = 1ULL << makeSquare(f, r);
            attacks |= bit;
            if (occupancy & bit) break;
            f += dirs[d][0];
            r += dirs[d][1];
        }
    }
    return attacks;
}

}  // namespace Tovrin
