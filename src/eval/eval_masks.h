// Pawn-structure geometry of the evaluation, built at compile time so that nothing depends on
// the order of static initialisation.
#pragma once

#include <array>

#include "core/types.h"

namespace Tovrin::EvalMasks {

constexpr Bitboard FileABits = 0x0101010101010101ULL;

constexpr Bitboard fileBits(int file) { return FileABits << file; }

constexpr Bitboard adjacentFileBits(int file) {
    return (file > 0 ? fileBits(file - 1) : 0) | (file < 7 ? fileBits(file + 1) : 0);
}

// Ranks strictly ahead of `rank` for colour c (towards the opponent's side).
constexpr Bitboard ranksAhead(Color c, int rank) {
    Bitboard b = 0;
    for (int r = 0; r < 8; r++)
        if (c == White ? r > rank : r < rank) b |= 0xFFULL << (8 * r);
    return b;
}

// Ranks at `rank` or behind it for colour c.
constexpr Bitboard ranksAtOrBehind(Color c, int rank) { return ~ranksAhead(c, rank); }

using SquareMasks = std::array<std::array<Bitboard, 64>, 2>;

template <typename F>
constexpr SquareMasks buildMasks(F f) {
    SquareMasks m{};
    for (int c = 0; c < 2; c++)
        for (int s = 0; s < 64; s++) m[c][s] = f(c, s);
    return m;
}

// Squares ahead of a pawn on its own file: an own pawn there makes it doubled, an enemy pawn
// there blocks it.
inline constexpr SquareMasks ForwardFile =
    buildMasks([](Color c, Square s) { return fileBits(s & 7) & ranksAhead(c, s >> 3); });

// Squares ahead of a pawn on its own and the adjacent files: no enemy pawn there means passed.
inline constexpr SquareMasks PassedSpan = buildMasks([](Color c, Square s) {
    return (fileBits(s & 7) | adjacentFileBits(s & 7)) & ranksAhead(c, s >> 3);
});

// Own pawns that could still support a pawn: adjacent files, on its rank or behind it.
inline constexpr SquareMasks SupportSpan = buildMasks(
    [](Color c, Square s) { return adjacentFileBits(s & 7) & ranksAtOrBehind(c, s >> 3); });

// The square directly in front of a pawn (empty set on the last rank).
inline constexpr SquareMasks StopSquare = buildMasks([](Color c, Square s) {
    const int rank = (s >> 3) + (c == White ? 1 : -1);
    return (rank >= 0 && rank < 8) ? Bitboard{1} << (s + (c == White ? 8 : -8)) : Bitboard{0};
});

// Enemy pawns that attack the stop square: those on the squares that a pawn of colour c standing
// on the stop square would attack.
inline constexpr SquareMasks StopAttackers = buildMasks([](Color c, Square s) {
    const int rank = (s >> 3) + (c == White ? 2 : -2);
    if (rank < 0 || rank > 7) return Bitboard{0};
    const int file = s & 7;
    Bitboard b = 0;
    if (file > 0) b |= Bitboard{1} << (rank * 8 + file - 1);
    if (file < 7) b |= Bitboard{1} << (rank * 8 + file + 1);
    return b;
});

constexpr int relativeRank(Color c, Square s) { return c == White ? (s >> 3) : 7 - (s >> 3); }

// A square of White's board seen from colour c: the square itself for White, its vertical
// mirror for Black.
constexpr Square relativeSquare(Color c, Square s) { return c == White ? s : s ^ 56; }

constexpr int distance(Square a, Square b) {
    const int df = (a & 7) > (b & 7) ? (a & 7) - (b & 7) : (b & 7) - (a & 7);
    const int dr = (a >> 3) > (b >> 3) ? (a >> 3) - (b >> 3) : (b >> 3) - (a >> 3);
    return df > dr ? df : dr;
}

}  // namespace Tovrin::EvalMasks
