// The move loops of a split point. Every thread working there takes the node's moves from the
// one shared picker under the split point's mutex, searches them on its own board copy without
// the lock, and records what it found under the lock again. The node's alpha lives in the
// split point, so a thread re-reads it before every search: a move another thread has just
// found good narrows everybody's window at once.
//
// Helpers keep no quiet-move lists, killers or history for the node: the master does that
// bookkeeping after the split with the moves it searched itself.
#include <algorithm>

#include "search/search_context.h"
#include "search/search_tables.h"

namespace Tovrin {

namespace {

int raisedAlpha(int alpha, const SplitPoint& sp) { return std::max(alpha, sp.bestScore.load()); }

}  // namespace

SplitNode SearchContext::splitNode(int depth, int ply, int alpha, int beta, int moveCount, ChessMove bestMove,
                                   bool isPV, bool inCheck) {
    SplitNode node;
    node.position = &board;
    node.repetitions = repetitions;
    node.stack = stack;
    node.pv = pv;
    node.depth = depth;
    node.ply = ply;
    node.alpha = alpha;
    node.beta = beta;
    node.moveCount = moveCount;
    node.bestMove = bestMove;
    node.isPV = isPV;
    node.inCheck = inCheck;
    return node;
}

void SearchContext::searchSplitPoint(SplitPoint& sp) {
    if (sp.node.isRoot)
        rootSplitSearch(sp);
    else if (sp.node.isPV)
        splitSearch<true>(sp);
    else
        splitSearch<false>(sp);
}

bool SearchContext::recordSplitResult(SplitPoint& sp, ChessMove move, int score, bool updatePv, int& alpha,
                                      int& seen) {
    sp.mutex.lock();
    if (stopped()) return false;
    alpha = raisedAlpha(alpha, sp);
    seen = sp.moveCount.load();
    if (score > alpha) {
        sp.bestMove = move;
        if (updatePv) sp.node.pv->updateFrom(sp.node.ply, move, *pv);
        sp.bestScore = score;
        if (score >= sp.node.beta) {
            sp.cutoff = true;
            return false;
        }
        alpha = score;
    }
    return true;
}

template <bool PvNode>
void SearchContext::splitSearch(SplitPoint& sp) {
    const SplitNode& node = sp.node;
    const int depth = node.depth;
    const int ply = node.ply;
    const int beta = node.beta;
    const int plies = depth / 2;
    const bool inCheck = node.inCheck;
    const Color us = board.sideToMove;
    const uint64_t key = board.key;
    const bool reductionAllowed = depth >= 6 && !inCheck && lateMoveReduction;

    int alpha = raisedAlpha(node.alpha, sp);
    // The node's move count as this thread last saw it: what the pruning and reduction rules
    // compare, as the node's own loop would.
    int seen = sp.moveCount.load();
    while (const ChessMove move = node.picker->next()) {
        UndoRecord undo;
        board.makeMove(move, undo);
        if (board.leftKingAttacked(move, inCheck)) {
            board.unmakeMove(move, undo);
            continue;
        }
        const bool fromQuietStage = node.picker->stage() == PickStage::QuietMoves;
        stack[ply].move = move;
        thread.countNode();
        const int taken = sp.moveCount.fetch_add(1);
        alpha = raisedAlpha(alpha, sp);
        sp.mutex.unlock();

        const bool givesCheck = board.inCheck();
        const int extension = (givesCheck || isPawnToSeventh(move)) ? 2 : 0;
        const int childDepth = depth - 2 + extension;

        if (!PvNode) {
            const bool quietNoCheck = !givesCheck && extension == 0 && !isPawnMoveFromOwnHalf(move, us);
            const bool futilityPrune =
                node.futile && seen > 0 && quietNoCheck && isQuiet(move) && node.futilityValue <= alpha;
            const bool lateMovePrune = fromQuietStage && !inCheck && quietNoCheck && !Move::isCastling(move) &&
                                       depth < 32 && seen > lmpCount[plies];
            if (futilityPrune || lateMovePrune) {
                board.unmakeMove(move, undo);
                sp.mutex.lock();
                seen = taken + 1;
                continue;
            }
        }

        repetitions->push(key);
        int score = alpha + 1;
        if (reductionAllowed && seen > 1 && !givesCheck && fromQuietStage && !Move::isCastling(move) &&
            extension == 0) {
            const int r = lmrTable(plies, taken + 1);
            if (!PvNode)
                score = -searchNonPv(-alpha - 1, -alpha, childDepth - 2 * (r + 1), ply + 1, givesCheck);
            else if (r > 0)
                score = -searchNonPv(-alpha - 1, -alpha, childDepth - 2 * r, ply + 1, givesCheck);
        }
        if (score > alpha) {
            alpha = raisedAlpha(alpha, sp);
            score = -searchNonPv(-alpha - 1, -alpha, childDepth, ply + 1, givesCheck);
            if (PvNode) {
                alpha = raisedAlpha(alpha, sp);
                if (score > alpha && score < beta) score = -searchPv(-beta, -alpha, childDepth, ply + 1, givesCheck);
            }
        }
        board.unmakeMove(move, undo);
        repetitions->pop();

        if (!recordSplitResult(sp, move, score, PvNode, alpha, seen)) return;
    }
}

// The root's moves are legal already and are neither pruned nor reduced. Every move taken is
// announced at once: with several threads on the root the GUI would otherwise see nothing of
// the moves under way but the master's.
void SearchContext::rootSplitSearch(SplitPoint& sp) {
    const SplitNode& node = sp.node;
    const int depth = node.depth;
    const int beta = node.beta;
    const uint64_t key = board.key;

    int alpha = raisedAlpha(node.alpha, sp);
    int seen = sp.moveCount.load();
    while (const ChessMove move = node.picker->next()) {
        stack[0].move = move;
        thread.countNode();
        sp.moveCount.fetch_add(1);
        alpha = raisedAlpha(alpha, sp);
        sp.mutex.unlock();

        reports.notifyCurrentMove(move, seen + 1);
        repetitions->push(key);
        UndoRecord undo;
        board.makeMove(move, undo);
        const bool givesCheck = board.inCheck();
        const int childDepth = depth - 2 + ((givesCheck || isPawnToSeventh(move)) ? 2 : 0);
        int score = -searchNonPv(-alpha - 1, -alpha, childDepth, 1, givesCheck);
        alpha = raisedAlpha(alpha, sp);
        if (score > alpha && score < beta) score = -searchPv(-beta, -alpha, childDepth, 1, givesCheck);
        board.unmakeMove(move, undo);
        repetitions->pop();

        if (!recordSplitResult(sp, move, score, true, alpha, seen)) return;
    }
}

template void SearchContext::splitSearch<true>(SplitPoint&);
template void SearchContext::splitSearch<false>(SplitPoint&);

}  // namespace Tovrin
