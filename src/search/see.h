// Static exchange evaluation: the material outcome of the capture sequence on one square.
#pragma once

#include "core/board.h"
#include "core/types.h"
#include "search/move_ordering_tables.h"

namespace Tovrin {

// The material the side making `move` wins (negative: loses) if both sides then keep
// recapturing on its destination with their least valuable piece, each free to stop when
// going on would lose more. Pieces hidden behind a capturer (x-rays) join in as the line opens.
// Pins and checks are ignored. Works for quiet moves too: a piece moved to an attacked square
// scores what it would lose there.
int see(const ChessBoard& board, ChessMove move);

// Whether see(board, move) >= threshold, found without playing out more of the exchange than
// the answer needs: the move picker only ever asks this. A capture whose victim is worth at
// least its taker is answered from the two values alone, without looking at the board.
bool seeAtLeast(const ChessBoard& board, ChessMove move, int threshold);

}  // namespace Tovrin
