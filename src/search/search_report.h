// What the search tells its listeners: after an iteration or a window failure one line of the
// principal variation with the figures the GUI shows beside it, and at its end the best move.
#pragma once

#include <cstdint>

#include "core/types.h"

namespace Tovrin {

enum class ScoreBound : int { Exact = 0, Upper = 1, Lower = 2 };

struct SearchReport {
    int multiPv = 0;  // 0 with a single line, else the line's rank from 1
    int depth = 0;    // whole plies
    int selDepth = 0;
    int score = 0;
    ScoreBound bound = ScoreBound::Exact;
    const ChessMove* line = nullptr;  // valid only during the call that receives the report
    int lineLength = 0;
    uint64_t nodes = 0;
    uint64_t timeMs = 0;
    uint64_t tbHits = 0;
};

// The end of a search: the move to play (0: none, the side to move has no legal move), the
// expected reply to ponder on (0: none), the depth last completed and the figures of the search.
struct BestMoveReport {
    ChessMove best = 0;
    ChessMove ponder = 0;
    int depth = 0;
    int selDepth = 0;
    uint64_t nodes = 0;
    uint64_t timeMs = 0;
};

}  // namespace Tovrin
