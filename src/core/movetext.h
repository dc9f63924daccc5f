// Moves as text: coordinate (protocols), long algebraic (reports) and SAN (test suites).
#pragma once

#include <string>

#include "core/board.h"

namespace Tovrin {

std::string squareToText(Square s);
// Coordinate text; standard castling is written with the king's destination unless chess960
// is set, in which case the king takes its own rook. The move 0 is "a1a1".
std::string moveToCoordinateText(ChessMove move, bool chess960);
std::string moveToLongText(ChessMove move);
// SAN against the legal moves of the position, in generation order (it decides the
// disambiguation). No check or mate sign.
std::string moveToSan(ChessMove move, const MoveList& legalMoves);

// Reads one coordinate token (or "O-O"/"O-O-O") at text[pos] and builds the packed move from
// the board; advances pos past the token and the blanks after it. Returns 0 for a malformed
// token or one that names no castling the board knows; legality is the caller's test.
ChessMove parseCoordinateMove(const ChessBoard& board, const std::string& text, size_t& pos);

}  // namespace Tovrin
