// Pawn-structure masks of the evaluation, built at compile time from the core geometry so that
// nothing depends on the order of static initialisation.
#pragma once

#include <array>

#include "core/bitboard.h"

namespace Tovrin::EvalMasks {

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
    buildMasks([](Color c, Square s) { return FileMask[fileOf(s)] & ForwardRanks[c][rankOf(s)]; });

// Squares ahead of a pawn on its own and the adjacent files: no enemy pawn there means passed.
inline constexpr SquareMasks PassedSpan = buildMasks([](Color c, Square s) {
    return (FileMask[fileOf(s)] | AdjacentFilesMask[fileOf(s)]) & ForwardRanks[c][rankOf(s)];
});

// Own pawns that could still support a pawn: adjacent files, on its rank or behind it.
inline constexpr SquareMasks SupportSpan =
    buildMasks([](Color c, Square s) { return AdjacentFilesMask[fileOf(s)] & ~ForwardRanks[c][rankOf(s)]; });

// The square directly in front of a pawn (empty set on the last rank).
inline constexpr SquareMasks StopSquare = buildMasks([](Color c, Square s) { return shiftUp(SquareBit[s], c); });

// Enemy pawns that attack the stop square: those on the squares that a pawn of colour c standing
// on the stop square would attack.
inline constexpr SquareMasks StopAttackers =
    buildMasks([](Color c, Square s) { return pawnAttackSet(StopSquare[c][s], c); });

}  // namespace Tovrin::EvalMasks
