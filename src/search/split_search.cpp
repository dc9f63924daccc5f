// The move loop of a split point. Every thread working there takes the node's moves from the one
// shared picker under the split point's mutex, searches them on its own board copy without the
// lock by the node's own rules (move_rules.cpp), and records what it found under the lock again.
// The node's alpha lives in the split point, so a thread re-reads it before every search: a move
// another thread has just found good narrows everybody's window at once.
//
// Helpers keep no quiet-move lists, killers or history for the node: the master does that
// bookkeeping after the split with the moves it searched itself.
#include <algorithm>

#include "core/invariant.h"
#include "search/search_context.h"

namespace Tovrin {

namespace {

int raisedAlpha(int alpha, const SplitPoint& sp) { return std::max(alpha, sp.bestScore.load()); }

}  // namespace

SplitNode SearchContext::splitNode(const MoveLoopNode& loop, int alpha, int moveCount, ChessMove bestMove,
                                   bool isPV) {
    SplitNode node;
    node.position = &board;
    node.repetitions = repetitions;
    node.stack = stack;
    node.pv = pv;
    node.loop = loop;
    node.alpha = alpha;
    node.moveCount = moveCount;
    node.bestMove = bestMove;
    node.isPV = isPV;
    return node;
}

void SearchContext::searchSplitPoint(SplitPoint& sp) {
    TOVRIN_ASSERT(sp.heldByThisThread());
    if (sp.node.isPV)
        splitSearch<true>(sp);
    else
        splitSearch<false>(sp);
}

bool SearchContext::recordSplitResult(SplitPoint& sp, ChessMove move, int score, bool updatePv, int& alpha) {
    sp.lock();
    if (stopped()) return false;
    alpha = raisedAlpha(alpha, sp);
    if (score > alpha) {
        sp.bestMove = move;
        if (updatePv) sp.node.pv->updateFrom(sp.node.loop.ply, move, *pv);
        sp.bestScore = score;
        if (score >= sp.node.loop.beta) {
            sp.cutoff = true;
            return false;
        }
        alpha = score;
    }
    return true;
}

template <bool PvNode>
void SearchContext::splitSearch(SplitPoint& sp) {
    const MoveLoopNode& node = sp.node.loop;
    MovePicker& picker = *sp.node.picker;
    const uint64_t key = board.key;

    int alpha = raisedAlpha(sp.node.alpha, sp);
    // No new move once the node is cut off (another thread's move reached beta) or stopped.
    while (!stopped()) {
        // The picker is shared: only the lock's holder may take a move from it.
        TOVRIN_ASSERT(sp.heldByThisThread());
        const ChessMove move = picker.next();
        if (!move) return;
        if (nodeBudgetSpent()) return;
        hashTable.prefetch(board.keyAfter(move));
        UndoRecord undo;
        board.makeMove(move, undo);
        if (board.leftKingAttacked(move, node.inCheck)) {
            board.unmakeMove(move, undo);
            continue;
        }
        const bool fromQuietStage = picker.stage() == PickStage::QuietMoves;
        // The move's number in the node: the moves taken before it by every thread, pruned ones
        // included, as the node's own loop counts them.
        const int moveIndex = sp.moveCount.fetch_add(1);
        alpha = raisedAlpha(alpha, sp);
        sp.unlock();

        stack[node.ply].move = move;
        const bool givesCheck = board.inCheck();
        if (prunable<PvNode>(node, move, moveIndex, givesCheck, fromQuietStage, alpha)) {
            board.unmakeMove(move, undo);
            sp.lock();
            continue;
        }
        thread.countNode();
        // With several threads on the root the GUI would otherwise hear only of the master's moves.
        if (node.announceMoves) reports.notifyCurrentMove(move, moveIndex + 1);
        repetitions->push(key);
        const int score = searchMove<PvNode>(node, move, moveIndex, givesCheck, fromQuietStage, alpha, &sp);
        board.unmakeMove(move, undo);
        repetitions->pop();

        if (!recordSplitResult(sp, move, score, PvNode, alpha)) return;
    }
}

template void SearchContext::splitSearch<true>(SplitPoint&);
template void SearchContext::splitSearch<false>(SplitPoint&);

}  // namespace Tovrin
