// The rules every move loop applies to each move: the extensions, futility and late-move
// pruning, late-move reductions and the principal-variation re-search. A node's own loop, the
// root's loop and the loop of every thread at a split point all call these two steps, so a split
// point searches its node's remaining moves exactly as the node itself would.
#include <algorithm>

#include "core/invariant.h"
#include "search/search_context.h"
#include "search/search_tables.h"

namespace Tovrin {

namespace {

// Checks and pawns one step from promotion are searched a ply deeper; so is the root's only move.
int extensionOf(const MoveLoopNode& node, ChessMove move, bool givesCheck) {
    const int extension = (givesCheck || isPawnToSeventh(move)) ? 2 : 0;
    return std::min(2, extension + node.forcedExtension);
}

}  // namespace

template <bool PvNode>
bool SearchContext::prunableUnlessCheck(const MoveLoopNode& node, ChessMove move, Color mover, int moveIndex,
                                        bool fromQuietStage, int alpha) const {
    if (PvNode) return false;
    TOVRIN_ASSERT(!node.isRoot);
    if (extensionOf(node, move, false) != 0 || isPawnMoveFromOwnHalf(move, mover)) return false;
    const bool futilityPrune = node.futile && moveIndex > 0 && isQuiet(move) && node.futilityValue <= alpha;
    const bool lateMovePrune = fromQuietStage && !node.inCheck && !Move::isCastling(move) && node.depth < 32 &&
                               moveIndex > lmpCount[node.depth / 2];
    return futilityPrune || lateMovePrune;
}

template <bool PvNode>
int SearchContext::searchMove(const MoveLoopNode& node, ChessMove move, int moveIndex, bool givesCheck,
                              bool fromQuietStage, int& alpha, const SplitPoint* shared) {
    TOVRIN_ASSERT(alpha < node.beta);
    TOVRIN_ASSERT(node.ply + 1 < MaxPly);
    const int extension = extensionOf(node, move, givesCheck);
    const int childDepth = node.depth - 2 + extension;
    const int childPly = node.ply + 1;
    const int beta = node.beta;
    // At a split point another thread may have raised the node's alpha meanwhile: every search
    // starts from the newest one. Raised to beta, the node is cut off and this move's score no
    // longer matters: it is not searched on with an empty window.
    const auto refreshAlpha = [&] {
        if (shared) alpha = std::max(alpha, shared->bestScore.load());
        return alpha < beta;
    };

    // The first move of a node gets the full window.
    if (moveIndex == 0) return -search<PvNode>(-beta, -alpha, childDepth, childPly, givesCheck);

    // Late quiet moves first get a shallower null-window search; only one that beats alpha there
    // is searched again at full depth.
    int score = alpha + 1;
    if (node.mayReduce && moveIndex > 1 && !givesCheck && fromQuietStage && !Move::isCastling(move) &&
        extension == 0) {
        const int r = lmrTable(node.depth / 2, moveIndex);
        if (!PvNode)
            score = -searchNonPv(-alpha - 1, -alpha, childDepth - 2 * (r + 1), childPly, givesCheck);
        else if (r > 0)
            score = -searchNonPv(-alpha - 1, -alpha, childDepth - 2 * r, childPly, givesCheck);
    }
    if (score > alpha) {
        if (!refreshAlpha()) return alpha;
        score = -searchNonPv(-alpha - 1, -alpha, childDepth, childPly, givesCheck);
        // A null-window search of a non-PV node has alpha + 1 as its beta: nothing lies between.
        if (PvNode) {
            if (!refreshAlpha()) return alpha;
            if (score > alpha && score < beta) score = -searchPv(-beta, -alpha, childDepth, childPly, givesCheck);
        }
    }
    return score;
}

template bool SearchContext::prunableUnlessCheck<true>(const MoveLoopNode&, ChessMove, Color, int, bool, int) const;
template bool SearchContext::prunableUnlessCheck<false>(const MoveLoopNode&, ChessMove, Color, int, bool, int) const;
template int SearchContext::searchMove<true>(const MoveLoopNode&, ChessMove, int, bool, bool, int&,
                                             const SplitPoint*);
template int SearchContext::searchMove<false>(const MoveLoopNode&, ChessMove, int, bool, bool, int&,
                                              const SplitPoint*);

}  // namespace Tovrin
