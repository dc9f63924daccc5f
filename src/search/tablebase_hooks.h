// Where the search asks the Syzygy endgame tablebases: the WDL probe inside the tree and the
// root probe before it. Both sit on the tablebase glue; with no table loaded the largest table
// has 0 pieces and the search never probes (the search job sets the probe limit in force to 0).
#pragma once

#include "core/board.h"
#include "tablebases/tablebases.h"

namespace Tovrin {

// Win/draw/loss of the position for the side to move, -2..2 (loss, blessed loss, draw, cursed
// win, win). False when the position cannot be probed.
bool probeWdl(const ChessBoard& board, int& wdl);
// Root probe: keeps in `rootMoves` the moves that preserve the best tablebase result, scored
// -2..2 and sorted; in play only the fastest wins of a won root, in analysis every winning move.
// False when the probe fails (the list is then unchanged).
bool probeRoot(const ChessBoard& board, MoveList& rootMoves, bool analysis);

}  // namespace Tovrin
