// What a search thread searches with: a snapshot of the engine's settings taken when the search
// starts, and the shared resources. The search sees nothing else of the engine.
#pragma once

#include <cstdint>

#include "core/types.h"

namespace Tovrin {

class ChessEval;
class ChessHashTable;
class ThreadPool;
class ChessTimeManager;
class ChessStrengthLimiter;
class ChessEngineNotifier;

// Fixed for the length of one search. The engine keeps the configured values in one of these;
// each search's job takes a copy and fills in what belongs to that search.
struct SearchSettings {
    bool operator==(const SearchSettings&) const = default;
    Color rootSide = White;
    int multiPv = 1;
    int drawScore = 0;
    bool nullMovePruning = true;
    bool lateMoveReduction = true;
    // A command-line tool searches: every iteration is reported.
    bool toolMode = false;
    // The node budget of a Nodes search or of a strength limit in nodes mode.
    bool nodeLimited = false;
    uint64_t nodeBudget = 0;
    // The budget is the strength limit's rather than the GUI's: pondering does not lift it.
    bool strengthBudget = false;
    // Speed-mode strength limit: the search threads are slowed down to a node rate.
    bool throttling = false;
    // Tablebases: pieces up to which the search probes (0: no probes), the depth from which it
    // probes positions with that many pieces, and whether the fifty-move rule spoils a result.
    int tbProbeLimit = 6;
    int tbProbeDepth = 1;
    bool tb50MoveRule = true;
    // YBWC: the least depth, in half plies, of a node that helpers may share.
    int minSplitDepth = 8;
};

struct SearchInput {
    SearchSettings settings;
    const ChessEval* eval = nullptr;
    ChessHashTable* hashTable = nullptr;
    ThreadPool* pool = nullptr;
    ChessTimeManager* time = nullptr;
    ChessStrengthLimiter* strength = nullptr;
    ChessEngineNotifier* reports = nullptr;
};

}  // namespace Tovrin
