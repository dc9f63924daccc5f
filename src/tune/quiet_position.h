// Whether a position is quiet enough to teach the evaluation: its static score must already be
// what a capture search settles on, so that the label speaks about the position's structure and
// not about a piece that hangs.
#pragma once

#include "core/board.h"
#include "eval/eval.h"
#include "eval/pawn_hash.h"

namespace Tovrin {

// A capture search (captures and queen promotions, standing pat at every node, best captures
// first) from the side to move's view. Not for a side in check: it does not look at evasions.
int captureSearch(const ChessEval& eval, ChessBoard& board, ChessPawnHash& pawnHash, int alpha, int beta);

// Not in check, and the capture search cannot improve on the static evaluation.
bool isQuietPosition(const ChessEval& eval, ChessBoard& board, ChessPawnHash& pawnHash);

}  // namespace Tovrin
