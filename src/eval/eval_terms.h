// The evaluation terms, one colour at a time. Each returns a score from the point of view of the
// colour it evaluates (a bonus is positive for that colour); evaluate sums them White minus Black.
#pragma once

#include "core/board.h"
#include "eval/eval.h"

namespace Tovrin {

// Pawn structure (pawns.cpp). evaluatePawns also adds the colour's passed pawns to `passed`.
EvalScore evaluatePawns(const ChessEval& eval, const ChessBoard& board, Color c, Bitboard& passed);
EvalScore evaluatePassedPawns(const ChessEval& eval, const ChessBoard& board, Color c, const EvalInfo& info);

// Piece and king terms (pieces.cpp). The piece terms of both colours come first: the king term
// reads the attack unions that they write into `info`. evaluatePieces is the four piece types of
// one colour in one call, the sum of the four single terms.
EvalScore evaluatePieces(const ChessEval& eval, const ChessBoard& board, Color c, EvalInfo& info);
EvalScore evaluateKnights(const ChessEval& eval, const ChessBoard& board, Color c, EvalInfo& info);
EvalScore evaluateBishops(const ChessEval& eval, const ChessBoard& board, Color c, EvalInfo& info);
EvalScore evaluateRooks(const ChessEval& eval, const ChessBoard& board, Color c, EvalInfo& info);
EvalScore evaluateQueens(const ChessEval& eval, const ChessBoard& board, Color c, EvalInfo& info);
EvalScore evaluateKing(const ChessEval& eval, const ChessBoard& board, Color c, EvalInfo& info);
// The king's pawn shelter depends on the pawns and the king square only: the pawn hash keeps it.
EvalScore evaluateKingShelter(const ChessEval& eval, const ChessBoard& board, Color c);

}  // namespace Tovrin
