// The principal-variation search below the root. PV nodes get a full window and keep the
// line; all other nodes are searched with a null window and may be cut short by razoring,
// reverse futility, the null move, futility and late-move pruning.
#include <algorithm>
#include <cstdlib>

#include "core/invariant.h"
#include "search/search_context.h"
#include "search/search_tables.h"
#include "search/tablebase_hooks.h"

namespace Tovrin {

SearchContext::SearchContext(const SearchInput& input, ChessSearchThread& thread, const ChessBoard& position,
                             ContextSet& set)
    : settings(input.settings),
      pool(*input.pool),
      eval(*input.eval),
      hashTable(*input.hashTable),
      time(*input.time),
      strength(*input.strength),
      reports(*input.reports),
      thread(thread),
      board(position),
      repetitions(&set.repetitions),
      stack(set.stack),
      pv(&set.pvTable),
      ordering(thread.ordering()),
      splitter(pool.size() > 1 ? dynamic_cast<ChessSearchThreadYBWC*>(&thread) : nullptr),
      isMainThread(thread.index() == 0),
      nodeLimited(settings.nodeLimited),
      nodeLimit(settings.nodeBudget),
      rootSide(settings.rootSide),
      drawScore(settings.drawScore),
      nullMovePruning(settings.nullMovePruning),
      lateMoveReduction(settings.lateMoveReduction),
      throttling(settings.throttling) {}

bool SearchContext::hasLegalMove(int ply) {
    MoveList& list = stack[ply].moveList;
    list.clear();
    const bool inCheck = board.inCheck();
    board.generateAllMoves(list, inCheck);
    UndoRecord undo;
    for (int i = 0; i < list.end; ++i) {
        const ChessMove m = list[i];
        board.makeMove(m, undo);
        const bool legal = !board.leftKingAttacked(m, inCheck);
        board.unmakeMove(m, undo);
        if (legal) return true;
    }
    return false;
}

bool SearchContext::isDrawByRule(bool inCheck, int ply) {
    // No pawns and at most one minor piece on the board: nobody can mate.
    if ((board.pieces(White, Pawn) | board.pieces(Black, Pawn)) == 0 &&
        board.material[White] + board.material[Black] <= InsufficientMaterial)
        return true;
    // The fifty-move rule, unless the last move mated.
    if (board.halfmoveClock >= 100 && (!inCheck || hasLegalMove(ply))) return true;
    // A repetition of any position since the last irreversible move, in the game or on the
    // path; the same side is to move only an even number of plies back, and fewer than four
    // plies cannot repeat.
    if (board.halfmoveClock > 3) {
        const int count = repetitions->count;
        const int limit = std::min(board.halfmoveClock + 1, count);
        for (int back = 4; back <= limit; back += 2)
            if (repetitions->keys[count - back] == board.key) return true;
    }
    return false;
}

bool SearchContext::nodeBudgetReached() {
    if (pool.totalNodes() < nodeLimit) return false;
    // A GUI's node limit counts from ponderhit on: until then the ponder search goes on. The
    // strength limit's budget ends the work even while pondering (the move still waits for
    // ponderhit), or pondering would lift the playing strength the user chose.
    if (!settings.strengthBudget && time.pondering()) return false;
    pool.requestStop();
    return true;
}

bool SearchContext::probeTablebaseTables(int depth, int ply, int alpha, int beta, int& score) {
    const int pieces = popCount(board.occupied);
    const int largest = largestTablebase();
    if (pieces > largest || (pieces == largest && depth / 2 < settings.tbProbeDepth)) return false;
    // A probe may take long (a table is mapped on first use): look at the clock next.
    if (isMainThread) time.requestCheck();
    int wdl = 0;
    if (!probeWdl(board, wdl)) return false;
    thread.countTbHits(1);
    const int r = settings.tb50MoveRule ? 1 : 0;
    int bound;
    if (wdl < -r) {
        score = ply - TablebaseWin;
        bound = HashUpper;
    } else if (wdl > r) {
        score = TablebaseWin - ply;
        bound = HashLower;
    } else {
        score = 2 * r * wdl + drawValue();
        bound = HashExact;
    }
    if (bound == HashUpper && score > alpha) return true;
    if (bound == HashLower && score < beta) return true;
    hashTable.store(board.key, 0, score, HashTablebaseDepth, ply, bound);
    return true;
}

namespace {

// Depth, in half plies, from which a node is a full search node that reads and writes the hash
// table; below it quiescence takes over, which never touches the table. A prefetch of a child's
// bucket is only worth its memory request from here on.
constexpr int FirstTableDepth = 2;

}  // namespace

template <bool PvNode>
int SearchContext::search(int alpha, int beta, int depth, int ply, bool inCheck) {
    TOVRIN_ASSERT(alpha < beta);
    TOVRIN_ASSERT(PvNode || beta == alpha + 1);
    TOVRIN_ASSERT(ply > 0 && ply < MaxPly);
    if (depth < FirstTableDepth) return quiescence<PvNode>(alpha, beta, 0, ply, inCheck);

    pv->clear(ply);
    // Every thread pauses: helpers searching on at full speed would lift the rate of them all.
    if (throttling) strength.throttle(pool, time);
    if (shouldStop()) return 0;
    if (ply >= MaxPly - 1) return evaluate(alpha, beta);
    if (isDraw(inCheck, ply)) return drawValue();
    thread.raiseSelDepth(ply);

    // Mate-distance pruning: no line from here can be better than mating at once or worse
    // than being mated right now.
    alpha = std::max(alpha, ply - MateScore);
    beta = std::min(beta, MateScore - ply);
    if (alpha >= beta) return alpha;

    // The static evaluation that razoring and futility will want comes before the hash probe:
    // the bucket was prefetched before the move was made, and the evaluation's work hides the
    // rest of the wait for memory. When the entry then decides the node, the evaluation is
    // spent for nothing, which costs less than the wait did.
    int staticEval = 0;
    const bool haveEval = !PvNode && !inCheck && depth < 8;
    if (haveEval) staticEval = evaluate(alpha, beta);

    const uint64_t key = board.key;
    ChessMove hashMove = 0;
    int hashScore = 0;
    if (hashTable.probe(key, depth, ply, alpha, beta, hashMove, hashScore) != HashNoUse) return hashScore;

    int tbScore = 0;
    if (probeTablebase(depth, ply, alpha, beta, tbScore)) return tbScore;

    const Color us = board.sideToMove;
    const int plies = depth / 2;

    if (!PvNode && !inCheck) {
        if (haveEval) {
            // Razoring: far below beta, ask quiescence whether a capture can still get there.
            const int margin = razorMargin[plies];
            if (staticEval + margin < beta) {
                const int v = quiescenceNonPv(beta - margin - 1, beta - margin, 0, ply, false);
                if (v < beta - margin) return v;
            }
            // Reverse futility: so far above beta that a quiet ply will not bring it back.
            if (std::abs(beta) < MateThreshold && staticEval - futilityMargin[plies] >= beta) return staticEval;
        }
        // Null move: if passing still holds beta, a real move would too. Not twice in a row,
        // and not with only king and pawns, where zugzwang is common.
        if (stack[ply - 1].move != 0 && board.phaseWeight[us] > 0 && depth >= 4 && nullMovePruning) {
            repetitions->push(key);
            UndoRecord undo;
            board.makeNullMove(undo);
            const int nullDepth = depth - 8 - 2 * (plies / 8);
            if (nullDepth >= FirstTableDepth) hashTable.prefetch(board.key);
            stack[ply].move = 0;
            const int v = -searchNonPv(-beta, -beta + 1, nullDepth, ply + 1, false);
            board.unmakeNullMove(undo);
            repetitions->pop();
            if (pool.stopRequested()) return 0;
            if (v >= beta) return v;
        }
    }

    // Internal iterative deepening: a PV node without a hash move searches shallower first
    // to find one.
    if (PvNode && !inCheck && hashMove == 0 && depth >= 10) {
        searchPv(alpha, beta, depth - 4, ply, false);
        hashMove = hashTable.findMove(key);
    }

    if (stopped()) return 0;

    bool futile = false;
    int futilityValue = 0;
    if (haveEval && board.phaseWeight[White] + board.phaseWeight[Black] > 0) {
        futilityValue = staticEval + futilityMargin[plies];
        futile = futilityValue <= alpha;
    }

    MoveLoopNode node;
    node.depth = depth;
    node.ply = ply;
    node.beta = beta;
    node.futilityValue = futilityValue;
    node.inCheck = inCheck;
    node.futile = futile;
    node.mayReduce = depth >= 6 && !inCheck && lateMoveReduction;

    const ChessMove previous = stack[ply - 1].move;
    SearchStackEntry& entry = stack[ply];
    entry.quietCount = 0;
    MovePicker picker(board, ordering.history, entry.moveList, hashMove, ordering.killers[ply][0],
                      ordering.killers[ply][1], ordering.counterMove(us, previous),
                      inCheck ? PickStage::EvasionHashMove : PickStage::HashMove);

    ChessMove bestMove = 0;
    int moveIndex = 0;
    while (const ChessMove move = picker.next()) {
        if (nodeBudgetSpent()) return 0;

        const bool fromQuietStage = picker.stage() == PickStage::QuietMoves;
        // Nearly half the moves made here were pruned at once: a quiet move that is pruned
        // unless it gives check has its legality and the check told without being made. Once
        // made, such a move is not pruned: it gives check, or the rule never applied to it.
        const bool toldUnmade = !PvNode && !inCheck && isQuiet(move) && !Move::isCastling(move);
        if (toldUnmade && prunableUnlessCheck<PvNode>(node, move, us, moveIndex, fromQuietStage, alpha)) {
            if (board.quietMoveLeavesKingAttacked(move)) continue;
            if (!board.quietMoveGivesCheck(move)) {
                entry.move = move;
                ++moveIndex;
                continue;
            }
        }

        // A move of a node below two plies leads to a quiescence node unless it is extended; most
        // nodes are such frontier nodes, and a needless prefetch for each costs the key and a
        // memory request the search then waits behind.
        if (depth - 2 >= FirstTableDepth) hashTable.prefetch(board.keyAfter(move));
        UndoRecord undo;
        board.makeMove(move, undo);
        if (board.leftKingAttacked(move, inCheck)) {
            board.unmakeMove(move, undo);
            continue;
        }
        entry.move = move;
        const bool givesCheck = board.inCheck();
        if (!toldUnmade && prunable<PvNode>(node, move, moveIndex, givesCheck, fromQuietStage, alpha)) {
            ++moveIndex;
            board.unmakeMove(move, undo);
            continue;
        }

        thread.countNode();
        repetitions->push(key);
        const int score = searchMove<PvNode>(node, move, moveIndex, givesCheck, fromQuietStage, alpha, nullptr);
        ++moveIndex;
        board.unmakeMove(move, undo);
        repetitions->pop();
        if (stopped()) return 0;

        if (score > alpha) {
            alpha = score;
            bestMove = move;
            if (score >= beta) break;
            if (PvNode) pv->update(ply, move);
        }
        if (isQuiet(move) && entry.quietCount < MaxQuietsRecorded) entry.quietMoves[entry.quietCount++] = move;

        // Young brothers wait: the first move is searched alone; the rest may be shared.
        if (maySplit(depth)) {
            SplitNode split = splitNode(node, alpha, moveIndex, bestMove, PvNode);
            split.picker = &picker;
            splitter->split(split, alpha, bestMove);
            if (stopped()) return 0;
            break;
        }
    }

    if (alpha >= beta && bestMove && isQuiet(bestMove) && !inCheck)
        ordering.updateQuietCutoff(us, ply, plies, bestMove, entry.quietMoves, entry.quietCount, previous);

    if (moveIndex > 0) {
        const int bound = alpha >= beta ? HashLower : bestMove ? HashExact : HashUpper;
        hashTable.store(key, bestMove ? bestMove : hashMove, alpha, depth, ply, bound);
        return alpha;
    }

    pv->clear(ply);
    return inCheck ? ply - MateScore : drawValue();
}

template int SearchContext::search<true>(int, int, int, int, bool);
template int SearchContext::search<false>(int, int, int, int, bool);

}  // namespace Tovrin
