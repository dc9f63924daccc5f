// One search as the engine hands it to the thread pool when "go" arrives: the position and its
// history, the root moves left after the book and the tablebases had their say, and what the
// search works with (the settings snapshot and the shared resources). The search threads see
// the engine through nothing else.
#pragma once

#include <cstdint>

#include "core/board.h"
#include "search/repetition_list.h"
#include "search/search_input.h"

namespace Tovrin {

struct SearchJob {
    ChessBoard root;
    RepetitionList repetitions;
    // Legal moves, narrowed to the winning (or the best) ones when the tablebases know the root.
    MoveList rootMoves;
    // A move decided without a search (the book's); 0 when the threads search.
    ChessMove decidedMove = 0;
    // Tablebase probes made while preparing the root: they count in the search's figures.
    uint64_t rootTbHits = 0;
    SearchInput input;
};

}  // namespace Tovrin
