#include "search/tablebase_hooks.h"

#include <algorithm>

namespace Tovrin {

bool probeWdl(const ChessBoard& board, int& wdl) { return probeWdlPosition(board, wdl) == 1; }

bool probeRoot(const ChessBoard& board, MoveList& rootMoves, bool analysis) {
    MoveList kept;
    int wdl = 0;
    const RootMoveFilter filter = analysis ? RootMoveFilter::BestValue : RootMoveFilter::ShortestWin;
    // An empty list would leave the search nothing to play: keep the legal moves then.
    if (probeRootTablebases(board, wdl, kept, filter) != 1 || kept.end == 0) return false;
    std::stable_sort(kept.moves, kept.moves + kept.end,
                     [](const MoveEntry& a, const MoveEntry& b) { return a.score > b.score; });
    rootMoves = kept;
    return true;
}

}  // namespace Tovrin
