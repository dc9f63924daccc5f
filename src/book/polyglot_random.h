// The constants of the Polyglot position key. A book key is the XOR of one constant per piece,
// per castling right held, for a capturable en-passant pawn and for White to move.
#pragma once

#include <cstdint>

namespace Tovrin {

constexpr int PolyglotRandomCount = 781;
// Piece constants: index PolyglotPieceBase + 64 * kind + square, with
// kind = 2 * (piece type - 1) + (1 for White, 0 for Black).
constexpr int PolyglotPieceBase = 0;
// Castling: + 0 White short, + 1 White long, + 2 Black short, + 3 Black long.
constexpr int PolyglotCastlingBase = 768;
// En passant: + file (a = 0) of the pawn that has just advanced two squares.
constexpr int PolyglotEnPassantBase = 772;
constexpr int PolyglotTurn = 780;

extern const uint64_t PolyglotRandom64[PolyglotRandomCount];

}  // namespace Tovrin
