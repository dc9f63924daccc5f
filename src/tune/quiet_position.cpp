/*
 * Decides whether a position is quiet by comparing its static evaluation with the outcome of a
 * capture search. The recursion makes and unmakes moves on the caller's board, which is back in
 * its original state on return.
 */
#include "tune/quiet_position.h"

#include <algorithm>

namespace Tovrin {

namespace {

// Long capture sequences are rare; the limit only guards the stack against a pathological board.
constexpr int MaxCaptureDepth = 32;

// Scores are from the side to move's view, so a child's score is negated and its window is swapped
// and negated. The best score is returned even when it lies outside the window.
int search(const ChessEval& eval, ChessBoard& board, ChessPawnHash& pawnHash, int alpha, int beta, int depth) {
    const int standPat = eval.evaluate<false>(board, pawnHash, -EvalInfinity, EvalInfinity, White);
    if (standPat >= beta || depth >= MaxCaptureDepth) return standPat;
    // The side to move may decline every capture, so the static score is a lower bound.
    alpha = std::max(alpha, standPat);
    int best = standPat;

    MoveList list;
    const int count = board.generateQsCaptures(list);
    // Most valuable victim first, then least valuable attacker: the usual capture order.
    for (int i = 0; i < count; i++)
        list.moves[i].score = Move::captured(list[i]) * 8 + Move::promotion(list[i]) * 8 - Move::piece(list[i]);
    std::sort(list.moves, list.moves + count,
              [](const MoveEntry& a, const MoveEntry& b) { return a.score > b.score; });

    for (int i = 0; i < count; i++) {
        const ChessMove move = list[i];
        UndoRecord undo;
        board.makeMove(move, undo);
        // Legality is tested only after the move is made, so an illegal capture must be taken back
        // before going on.
        if (board.leftKingAttacked()) {
            board.unmakeMove(move, undo);
            continue;
        }
        const int score = -search(eval, board, pawnHash, -beta, -alpha, depth + 1);
        board.unmakeMove(move, undo);
        if (score > best) {
            best = score;
            if (score >= beta) break;
            alpha = std::max(alpha, score);
        }
    }
    return best;
}

}  // namespace

int captureSearch(const ChessEval& eval, ChessBoard& board, ChessPawnHash& pawnHash, int alpha, int beta) {
    return search(eval, board, pawnHash, alpha, beta, 0);
}

bool isQuietPosition(const ChessEval& eval, ChessBoard& board, ChessPawnHash& pawnHash) {
    if (board.inCheck()) return false;
    const int standPat = eval.evaluate<false>(board, pawnHash, -EvalInfinity, EvalInfinity, White);
    // The search starts from this same static score and can only raise it, so equality means that
    // no capture sequence gains anything.
    return captureSearch(eval, board, pawnHash, -EvalInfinity, EvalInfinity) == standPat;
}

}  // namespace Tovrin
