// The quiescence search at the horizon: the side to move may stand pat on its static
// evaluation or go on with captures and queen promotions that do not lose material, on the
// first ply also with safe quiet checks, and must answer a check with every evasion.
#include "core/invariant.h"
#include "search/search_context.h"

namespace Tovrin {

template <bool PvNode>
int SearchContext::quiescence(int alpha, int beta, int qdepth, int ply, bool inCheck) {
    TOVRIN_ASSERT(alpha < beta);
    TOVRIN_ASSERT(ply > 0 && ply < MaxPly);
    pv->clear(ply);
    if (ply >= MaxPly - 1) return drawValue();
    // The node rate counts these nodes too: at the lowest rates a single capture sequence is
    // more than the search may spend in a move, and the first iteration is nothing else.
    if (throttling) strength.throttle(pool, time);
    if (shouldStop()) return 0;
    // A node budget is tested at every horizon node too: helpers that a busy core keeps waiting
    // would otherwise finish their capture sequences after the budget is spent.
    if (nodeBudgetSpent()) return 0;
    if (isDraw(inCheck, ply)) return drawValue();

    PickStage start;
    if (!inCheck) {
        const int standPat = evaluate(alpha, beta);
        if (standPat > alpha) {
            if (standPat >= beta) return standPat;
            alpha = standPat;
        }
        start = qdepth == 0 ? PickStage::QsCapturesAndChecks : PickStage::QsCaptures;
    } else {
        start = PickStage::QsEvasions;
    }

    const uint64_t key = board.key;
    MovePicker picker(board, ordering.history, stack[ply].moveList, 0, 0, 0, 0, start);
    int searched = 0;
    while (const ChessMove move = picker.next()) {
        UndoRecord undo;
        board.makeMove(move, undo);
        if (board.leftKingAttacked(move, inCheck)) {
            board.unmakeMove(move, undo);
            continue;
        }
        thread.countNode();
        const bool givesCheck = board.inCheck();
        repetitions->push(key);
        const int score = -quiescence<PvNode>(-beta, -alpha, qdepth - 1, ply + 1, givesCheck);
        board.unmakeMove(move, undo);
        repetitions->pop();
        if (pool.stopRequested()) return 0;

        ++searched;
        if (score > alpha) {
            if (score >= beta) return score;
            alpha = score;
            if (PvNode) pv->update(ply, move);
        }
    }

    if (!inCheck || searched > 0) return alpha;
    // Checkmated. A stalemate is not detected here: quiescence never sees all quiet moves.
    pv->clear(ply);
    return ply - MateScore;
}

template int SearchContext::quiescence<true>(int, int, int, int, bool);
template int SearchContext::quiescence<false>(int, int, int, int, bool);

}  // namespace Tovrin
