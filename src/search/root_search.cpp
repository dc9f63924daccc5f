// The root: ordering the root moves once, iterative deepening with aspiration windows and
// MultiPV lines, the reports to the GUI, and the rules that end a search under a clock early.
#include <algorithm>
#include <cstdlib>

#include "search/lazy_depths.h"
#include "search/search_context.h"
#include "search/see.h"
#include "search/sort_util.h"

namespace Tovrin {

namespace {

// Moves `move` to the front of the list, keeping the order of the others; nothing if absent.
void moveToFront(MoveList& list, ChessMove move) {
    for (int i = 0; i < list.end; ++i) {
        if (list.moves[i].move != move) continue;
        const MoveEntry entry = list.moves[i];
        for (int j = i; j > 0; --j) list.moves[j] = list.moves[j - 1];
        list.moves[0] = entry;
        return;
    }
}

void removeMove(MoveList& list, ChessMove move) {
    for (int i = 0; i < list.end; ++i) {
        if (list.moves[i].move != move) continue;
        for (int j = i + 1; j < list.end; ++j) list.moves[j - 1] = list.moves[j];
        --list.end;
        return;
    }
}

}  // namespace

// Captures first by victim and attacker unless they lose material, castling before the other
// quiet moves, and those by the static evaluation of the position they lead to.
void SearchContext::orderRootMoves(MoveList& moves) {
    for (int i = 0; i < moves.end; ++i) {
        const ChessMove m = moves.moves[i].move;
        int score;
        if (Move::isCapture(m) || Move::promotion(m) == Queen) {
            const int mvvlva = mvvLva[Move::captured(m)][Move::piece(m)];
            const bool losing = !seeAtLeast(board, m, 0);
            score = mvvlva + (losing ? 2000 : 80000);
        } else if (Move::isCastling(m)) {
            score = 100000;
        } else {
            UndoRecord undo;
            board.makeMove(m, undo);
            score = 4000 - evaluate(-EvalInfinity, EvalInfinity);
            board.unmakeMove(m, undo);
        }
        moves.moves[i].score = score;
    }
    sortByScore(moves.moves, moves.end);
}

// A hash hit near the root ends the search's own line after a move or two, which leaves the GUI
// a one-move line for many depths and the search no move to ponder on. The hash table usually
// still holds the rest: its moves are taken while they are legal in turn, up to the depth of the
// iteration, and never into a position the line has already passed through, where it would go
// round in a circle. Only the line changes, never the search.
void SearchContext::lengthenFromHash(PvLine& line, int depth) const {
    if (line.length == 0 || line.length >= depth) return;
    ChessBoard position = board;
    uint64_t seen[MaxPly];
    int seenCount = 0;
    seen[seenCount++] = position.key;
    UndoRecord undo;
    for (int i = 0; i < line.length; ++i) {
        position.makeMove(line.moves[i], undo);
        seen[seenCount++] = position.key;
    }
    while (line.length < depth && line.length < MaxPly - 1) {
        // The same test a hash move passes in the search: a move of this position that leaves
        // no king in check.
        const ChessMove move = hashTable.findMove(position.key);
        if (!position.isPseudoLegal(move)) return;
        const bool inCheck = position.inCheck();
        position.makeMove(move, undo);
        if (position.leftKingAttacked(move, inCheck)) return;
        for (int i = 0; i < seenCount; ++i)
            if (seen[i] == position.key) return;
        seen[seenCount++] = position.key;
        line.moves[line.length++] = move;
    }
}

void SearchContext::reportLines(const PvLine* lines, int count, int bound) {
    const uint64_t nodes = pool.totalNodes();
    const uint64_t elapsed = time.elapsedMs();
    const int selDepth = pool.maxSelDepth();
    const uint64_t tbHits = pool.totalTbHits();
    for (int i = 0; i < count; ++i) {
        // A line not searched yet has nothing to show.
        if (lines[i].length == 0) continue;
        SearchReport report;
        report.multiPv = count > 1 ? i + 1 : 0;
        report.depth = lines[i].depth;
        report.selDepth = selDepth;
        report.score = lines[i].score;
        report.bound = static_cast<ScoreBound>(bound);
        report.line = lines[i].moves;
        report.lineLength = lines[i].length;
        report.nodes = nodes;
        report.timeMs = elapsed;
        report.tbHits = tbHits;
        reports.notifySearchInfo(report);
    }
}

int SearchContext::searchRoot(int alpha, int beta, int depth, MoveList& moves, bool report) {
    const bool inCheck = board.inCheck();
    pv->clear(0);
    const uint64_t key = board.key;
    const Color us = board.sideToMove;
    // The root's moves are legal already and are neither pruned nor reduced.
    MoveLoopNode node;
    node.depth = depth;
    node.beta = beta;
    node.forcedExtension = moves.end == 1 ? 2 : 0;
    node.inCheck = inCheck;
    node.isRoot = true;
    node.announceMoves = report;
    SearchStackEntry& entry = stack[0];
    entry.quietCount = 0;
    MovePicker picker(board, ordering.history, moves, 0, 0, 0, 0, PickStage::List);

    ChessMove bestMove = 0;
    int searched = 0;
    while (const ChessMove move = picker.next()) {
        // Spent node budget: keep what the moves searched so far established.
        if (nodeBudgetSpent()) return alpha;

        repetitions->push(key);
        UndoRecord undo;
        board.makeMove(move, undo);
        hashTable.prefetch(board.key);
        entry.move = move;
        thread.countNode();
        if (report) reports.notifyCurrentMove(move, searched + 1);
        const int score = searchMove<true>(node, move, searched, board.inCheck(), false, alpha, nullptr);
        ++searched;
        board.unmakeMove(move, undo);
        repetitions->pop();
        if (stopped()) return alpha;

        if (score > alpha) {
            alpha = score;
            bestMove = move;
            pv->update(0, move);
            if (score >= beta) break;
        }
        if (isQuiet(move) && entry.quietCount < MaxQuietsRecorded) entry.quietMoves[entry.quietCount++] = move;

        // A root split pays only while at least two moves are left to share.
        if (moves.end - searched >= 2 && maySplit(depth)) {
            SplitNode split = splitNode(node, alpha, searched, bestMove, true);
            split.picker = &picker;
            splitter->split(split, alpha, bestMove);
            if (stopped()) return alpha;
            break;
        }
    }

    if (alpha >= beta && bestMove && isQuiet(bestMove) && !inCheck)
        ordering.updateQuietCutoff(us, 0, depth / 2, bestMove, entry.quietMoves, entry.quietCount, 0);

    if (searched > 0) {
        const int bound = alpha >= beta ? HashLower : bestMove ? HashExact : HashUpper;
        hashTable.store(key, bestMove, alpha, depth, 0, bound);
        return alpha;
    }
    pv->clear(0);
    return inCheck ? -MateScore : drawValue();
}

void SearchContext::iterativeDeepening() {
    pv->clear(0);
    MoveList& rootMoves = thread.rootMoves();
    orderRootMoves(rootMoves);

    const bool timeControl = time.limits().mode == SearchMode::TimeControl;
    int lineCount = 1;
    if (isMainThread && !timeControl) lineCount = std::clamp(std::min(rootMoves.end, settings.multiPv), 1, 32);
    PvLine lines[32];
    // The lines of the last iteration that finished, and whether this began as a ponder search.
    PvLine completed[32];
    const bool ponderSearch = isMainThread && time.pondering();
    thread.publishResult(ThreadResult());
    const int highestDepth = isMainThread ? time.maxDepth() : 128;
    const bool lazyHelper = !isMainThread && pool.mode() == SMPMode::Lazy;

    bool report = false;
    MoveList list;
    int depth = 1;
    while (highestDepth >= 1) {
        // A Lazy SMP helper leaves some depths to the other threads; it still ends at 128,
        // which it repeats.
        if (lazyHelper)
            while (depth < 128 && lazyHelperSkipsDepth(thread.index(), depth)) ++depth;
        list.end = rootMoves.end;
        std::copy(rootMoves.moves, rootMoves.moves + rootMoves.end, list.moves);
        for (int u = 0; u < lineCount; ++u) lines[u].previousScore = lines[u].score;

        int score = 0;
        uint64_t elapsed = 0;
        for (int u = 0; u < lineCount; ++u) {
            AspirationWindow window = AspirationWindow::around(lines[u].previousScore, depth);
            // Aspiration: a narrow window around the last score, widened on the side that
            // failed, faster each time, and opened fully after a mate score.
            while (true) {
                pv->clear(0);
                if (isMainThread && report) reports.notifyDepth(depth);
                score = searchRoot(window.alpha, window.beta, 2 * depth, list, report);
                elapsed = time.elapsedMs();

                // A search cut short by a stop returns the window's bound, and its depth is not
                // done: the line keeps its last score and depth, and takes only a move whose
                // whole subtree was searched and beat the others searched so far (with that
                // move's own score).
                const bool finished = !pool.stopRequested();
                if (finished || pv->length[0] > 0) lines[u].score = score;
                if (pv->length[0] > 0) {
                    lines[u].length = pv->length[0];
                    std::copy(pv->line[0], pv->line[0] + pv->length[0], lines[u].moves);
                    if (finished) lines[u].depth = depth;
                    lengthenFromHash(lines[u], depth);
                    // The line's own move leads its re-searches; the moves of the lines before
                    // it are no longer in the list.
                    moveToFront(list, lines[u].moves[0]);
                }
                if (pool.stopRequested()) break;
                if (isMainThread && elapsed > 3000) {
                    reports.notifyHashFull(hashTable.hashFull());
                    report = true;
                }

                const int bound = window.update(score);
                if (bound == HashExact) break;
                if (isMainThread && !pool.stopRequested() && (report || settings.toolMode))
                    reportLines(lines, lineCount, bound);
            }

            if (isMainThread && pv->length[0] > 0) {
                if (lineCount > 1)
                    insertionSort(lines, lineCount, [](const PvLine& a, const PvLine& b) {
                        return a.depth != b.depth ? a.depth > b.depth : a.score > b.score;
                    });
                if (lineCount == 1 || u == lineCount - 1 || report) reportLines(lines, lineCount, HashExact);
            }
            if (pool.stopRequested()) break;
            // The next line is the best one without the moves already shown.
            if (isMainThread && u + 1 < lineCount && pv->length[0] > 0) removeMove(list, pv->line[0][0]);
        }

        if (isMainThread && !pool.stopRequested()) std::copy(lines, lines + lineCount, completed);

        // Under a clock, stop when more search cannot change the move: it is forced, a mate is
        // found, or the next iteration would probably not finish in time.
        if (isMainThread && timeControl && !time.pondering() && !pool.stopRequested()) {
            if (rootMoves.end == 1 || (depth >= 6 && std::abs(score) > TablebaseWin) ||
                (depth >= 2 && static_cast<double>(elapsed) > 0.6 * static_cast<double>(time.timeLimitMs())))
                pool.requestStop();
        }

        if (lines[0].length > 0) {
            ThreadResult result;
            result.bestMove = lines[0].moves[0];
            result.ponderMove = lines[0].length >= 2 ? lines[0].moves[1] : 0;
            // The depth last completed: the Lazy SMP vote weighs a thread's move by it.
            result.depth = lines[0].depth;
            result.score = lines[0].score;
            thread.publishResult(result);
            moveToFront(rootMoves, lines[0].moves[0]);
        }
        if (pool.stopRequested()) break;
        if (isMainThread) {
            time.completedDepth(depth);
            // A ponder search goes on past the depth limit; ponderhit applies the limit to what
            // is done by then.
            if (depth >= ChessTimeManager::DeepestDepth || (depth >= highestDepth && !time.pondering())) break;
            ++depth;
        } else if (depth < 128) {
            ++depth;
        }
    }

    if (isMainThread) {
        // The work is done: the helpers stop with it. A ponder or infinite search still keeps
        // its move back until the GUI asks for it (ponderhit, "stop").
        pool.requestStop();
        time.waitForRelease(pool);
        // After a ponderhit the GUI files the move under the lines that came after it, and a
        // search that stops at once writes none: the last finished line goes out again.
        if (ponderSearch) reportLines(completed, lineCount, HashExact);
    }
}

}  // namespace Tovrin
