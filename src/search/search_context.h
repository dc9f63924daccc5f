// One thread's running search: the board it searches on, the resources it shares, and the
// search procedures themselves (root, alpha-beta, quiescence).
#pragma once

#include "core/board.h"
#include "eval/eval.h"
#include "search/engine_listener.h"
#include "search/repetition_list.h"
#include "search/hash_table.h"
#include "search/move_picker.h"
#include "search/search_input.h"
#include "search/search_thread.h"
#include "search/thread_pool.h"
#include "search/strength_limiter.h"
#include "search/time_manager.h"
#include "search/search_types.h"

namespace Tovrin {

class SearchContext {
public:
    // The board is copied from `position`; the repetition list, stack and PV table are those of
    // `set`, one of the thread's; the settings are the snapshot taken when the search started.
    // Every search of every thread, split points included, enforces the node budget of a Nodes
    // search or a strength limit: a helper deep in a split point would otherwise run on for
    // thousands of nodes after the budget is spent.
    SearchContext(const SearchInput& input, ChessSearchThread& thread, const ChessBoard& position, ContextSet& set);

    // The depth loop from the root over the thread's root moves, with aspiration windows,
    // MultiPV lines, the reports and the stopping rules. Ends with the stop flag set.
    void iterativeDeepening();
    // Scores and sorts the root moves before the first iteration.
    void orderRootMoves(MoveList& moves);
    // One pass over the root moves with the window; depth in half plies.
    int searchRoot(int alpha, int beta, int depth, MoveList& moves, bool report);

    // The node procedures below the root (search.cpp): searchPv on the principal variation,
    // searchNonPv with a null window everywhere else. depth in half plies.
    int searchPv(int alpha, int beta, int depth, int ply, bool inCheck) {
        return search<true>(alpha, beta, depth, ply, inCheck);
    }
    int searchNonPv(int alpha, int beta, int depth, int ply, bool inCheck) {
        return search<false>(alpha, beta, depth, ply, inCheck);
    }
    // The horizon: stand pat, captures, first-ply checks, evasions (quiescence.cpp).
    int quiescencePv(int alpha, int beta, int qdepth, int ply, bool inCheck) {
        return quiescence<true>(alpha, beta, qdepth, ply, inCheck);
    }
    int quiescenceNonPv(int alpha, int beta, int qdepth, int ply, bool inCheck) {
        return quiescence<false>(alpha, beta, qdepth, ply, inCheck);
    }

    // A helper's (or the master's own) share of the moves of a split point, entered and left
    // with the split point's mutex held (split_search.cpp).
    void searchSplitPoint(SplitPoint& sp);

    ChessBoard& position() { return board; }

private:
    template <bool PvNode>
    int search(int alpha, int beta, int depth, int ply, bool inCheck);
    template <bool PvNode>
    int quiescence(int alpha, int beta, int qdepth, int ply, bool inCheck);

    // The draw score from the side to move's view: DrawScore is the root side's wish to avoid
    // draws, so a draw counts against the root side.
    int drawValue() const { return board.sideToMove == rootSide ? -drawScore : drawScore; }
    // Insufficient material, the fifty-move rule and repetitions along the game and the path.
    // Asked at every node: the common case, pawns on the board and fewer than four reversible
    // plies, is decided here without a call.
    bool isDraw(bool inCheck, int ply) {
        if (board.halfmoveClock <= 3 && (board.pieces(White, Pawn) | board.pieces(Black, Pawn)) != 0) return false;
        return isDrawByRule(inCheck, ply);
    }
    bool isDrawByRule(bool inCheck, int ply);
    bool hasLegalMove(int ply);
    int evaluate(int alpha, int beta) {
        return eval.evaluate(board, thread.pawnHash(), thread.evalCache(), alpha, beta, rootSide);
    }
    // Node-entry stop test: the main thread watches the clock, the helpers glance at it now and
    // then.
    bool shouldStop() {
        if (isMainThread) return !time.checkTime(pool);
        if (pool.stopRequested()) return true;
        if (++clockCountdown < ChessTimeManager::HelperCheckInterval) return false;
        clockCountdown = 0;
        return time.helperSeesTimeUp(pool);
    }
    bool stopped() { return pool.stopRequested() || thread.cutoffOccurred(); }
    // The node budget of a Nodes search or a strength limit: true (and stop set) once spent.
    // Asked before every move: a search without a budget pays one test, not a call.
    bool nodeBudgetSpent() { return nodeLimited && nodeBudgetReached(); }
    bool nodeBudgetReached();
    // The tablebase probe inside the search (the Syzygy glue plugs in here). Every node asks:
    // the cheap tests that almost always fail are made here, without a call.
    bool probeTablebase(int depth, int ply, int alpha, int beta, int& score) {
        if (settings.tbProbeLimit <= 0 || board.halfmoveClock != 0 || board.castlingRights != 0) return false;
        return probeTablebaseTables(depth, ply, alpha, beta, score);
    }
    bool probeTablebaseTables(int depth, int ply, int alpha, int beta, int& score);
    void reportLines(const PvLine* lines, int count, int bound);
    // A line cut short by a hash hit, lengthened with the hash table's moves.
    void lengthenFromHash(PvLine& line, int depth) const;

    // YBWC: whether a node of this depth may become a split point now.
    bool maySplit(int depth) {
        return splitter && depth > settings.minSplitDepth && splitter->canSplit() && splitter->helperAvailable();
    }
    // The rules every move loop applies to a legal move made on the board (move_rules.cpp):
    // whether it is pruned unsearched, and its search, with late-move reduction and the
    // principal-variation re-search. moveIndex: the moves of the node taken before it. At a split
    // point `shared` is the split point, whose alpha the searches re-read; null elsewhere.
    template <bool PvNode>
    bool prunable(const MoveLoopNode& node, ChessMove move, int moveIndex, bool givesCheck, bool fromQuietStage,
                  int alpha) const {
        return !givesCheck && prunableUnlessCheck<PvNode>(node, move, board.sideToMove ^ 1, moveIndex, fromQuietStage,
                                                          alpha);
    }
    // The same rule for a move made or not: pruned unless it gives check. mover: its side.
    template <bool PvNode>
    bool prunableUnlessCheck(const MoveLoopNode& node, ChessMove move, Color mover, int moveIndex,
                             bool fromQuietStage, int alpha) const;
    template <bool PvNode>
    int searchMove(const MoveLoopNode& node, ChessMove move, int moveIndex, bool givesCheck, bool fromQuietStage,
                   int& alpha, const SplitPoint* shared);

    // The node state a split hands over; the caller adds the picker.
    SplitNode splitNode(const MoveLoopNode& loop, int alpha, int moveCount, ChessMove bestMove, bool isPV);
    template <bool PvNode>
    void splitSearch(SplitPoint& sp);
    // Back under the split point's mutex after searching `move`: records a better score (and
    // the line, when updatePv) and re-reads the shared alpha. False when this thread's work
    // here is over: stopped, cut off above, or this move reached beta.
    bool recordSplitResult(SplitPoint& sp, ChessMove move, int score, bool updatePv, int& alpha);

    const SearchSettings& settings;
    ThreadPool& pool;
    const ChessEval& eval;
    ChessHashTable& hashTable;
    ChessTimeManager& time;
    ChessStrengthLimiter& strength;
    ChessEngineNotifier& reports;
    ChessSearchThread& thread;
    ChessBoard board;
    RepetitionList* repetitions;
    SearchStackEntry* stack;
    PvTable* pv;
    MoveOrderingTables& ordering;
    // The thread as a YBWC thread that may split, or none (Lazy SMP, or no other thread).
    ChessSearchThreadYBWC* splitter;

    // Read once per search.
    bool isMainThread;
    bool nodeLimited;
    uint64_t nodeLimit;
    int rootSide;
    int drawScore;
    bool nullMovePruning;
    bool lateMoveReduction;
    bool throttling;
    int clockCountdown = 0;
};

}  // namespace Tovrin
