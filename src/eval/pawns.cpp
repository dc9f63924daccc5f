// Pawn structure: each pawn's material and square value, doubled, isolated and backward pawns,
// the passed-pawn sets (cached in the pawn hash), and the passed-pawn bonuses that also depend on
// the kings and are therefore computed on every evaluation.
#include "eval/eval_masks.h"
#include "eval/eval_terms.h"

namespace Tovrin {

using namespace EvalMasks;

EvalScore evaluatePawns(const ChessEval& eval, const ChessBoard& board, Color c, Bitboard& passed) {
    const Bitboard own = board.pieces(c, Pawn);
    const Bitboard enemy = board.pieces(c ^ 1, Pawn);
    const int code = makePiece(c, Pawn);
    EvalScore score;

    for (Bitboard b = own; b;) {
        const Square s = popLsb(b);
        score += eval.pieces_score[Pawn] + eval.psqt[code][s];

        // Of two pawns on a file only the rear one pays: the front one has nothing ahead of it.
        const bool blockedByOwn = (ForwardFile[c][s] & own) != 0;
        if (blockedByOwn) score += eval.doubled_pawn;

        const bool isolated = (AdjacentFilesMask[fileOf(s)] & own) == 0;
        if (isolated) score += eval.isolated_pawn;

        const bool isPassed = (PassedSpan[c][s] & enemy) == 0;
        if (isPassed && !blockedByOwn) passed |= SquareBit[s];

        // Backward: it can no longer be supported by a neighbour, and advancing walks into an
        // enemy pawn's capture.
        if (!isPassed && !isolated && (SupportSpan[c][s] & own) == 0 && (StopAttackers[c][s] & enemy) != 0)
            score += eval.backward_pawn;
    }
    return score;
}

EvalScore evaluatePassedPawns(const ChessEval& eval, const ChessBoard& board, Color c, const EvalInfo& info) {
    const Square ownKing = board.kingSquare[c];
    const Square enemyKing = board.kingSquare[c ^ 1];
    EvalScore score;

    for (Bitboard b = info.passedPawns[c]; b;) {
        const Square s = popLsb(b);
        const int r = relativeRank(c, s);
        score += eval.passed_file[fileOf(s)] + eval.passed_base[r];
        if (r < 3) continue;

        if ((StopSquare[c][s] & board.occupied) == 0) score += eval.passed_free[r];
        // The race: the enemy king far from the pawn is good, the own king far from it is bad.
        const int dOpp = distance(s, enemyKing) - 1;
        const int dOwn = distance(s, ownKing) - 1;
        score += eval.passed_king_opp[r] * dOpp;
        score -= eval.passed_king_own[r] * dOwn;
    }
    return score;
}

}  // namespace Tovrin
