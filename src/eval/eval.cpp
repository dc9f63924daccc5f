// The frame of the evaluation: lazy cut, endgame recognisers, the sum of all terms, the blend of
// the middlegame and endgame halves by game phase, and the tempo bonus.
#include "eval/eval.h"

#include <algorithm>

#include "core/score.h"
#include "eval/eval_terms.h"

namespace Tovrin {

namespace {

constexpr Square D2 = 11, E2 = 12, D3 = 19, E3 = 20;
constexpr Square D6 = 43, E6 = 44, D7 = 51, E7 = 52;

bool occupiedAt(const ChessBoard& board, Square s) { return (board.occupied >> s) & 1; }

// A percentage of one half of a score, truncated toward zero; computed in 64 bits because the
// percentages of a personality may exceed 100.
int32_t percentOf(int32_t value, int32_t percent) {
    return static_cast<int32_t>(static_cast<int64_t>(value) * percent / 100);
}

// A personality that only names an eval data file leaves every percentage at 100: the tuned
// evaluation then pays a comparison per group of terms, not a multiplication and a division.
EvalScore percentOf(EvalScore s, int32_t percent) {
    if (percent == 100) return s;
    return {percentOf(s.mid, percent), percentOf(s.end, percent)};
}

// (white × pW − black × pB) / 100, one division per half.
EvalScore weightedDifference(EvalScore white, int32_t pW, EvalScore black, int32_t pB) {
    if (pW == 100 && pB == 100) return white - black;
    auto half = [](int32_t w, int32_t pw, int32_t b, int32_t pb) {
        return static_cast<int32_t>((static_cast<int64_t>(w) * pw - static_cast<int64_t>(b) * pb) / 100);
    };
    return {half(white.mid, pW, black.mid, pB), half(white.end, pW, black.end, pB)};
}

// Parameters from a personality or eval data file may be extreme (piece values of 32000,
// full randomness): the evaluation still never reaches the tablebase or mate range, nor the
// hash table's 16-bit score field.
int bounded(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, -MaxEvaluation, MaxEvaluation)); }

}  // namespace

int ChessEval::materialBalance(const ChessBoard& board, Color us) const {
    if (materialInBoardUnits) return board.material[us] - board.material[us ^ 1];
    // Values of a personality or eval data file: count the pieces in them (the board's counters
    // stay in their fixed units, however long ago the board was set up), both halves blended by
    // the phase as the evaluation blends them. A fitted evaluation may value a queen in the
    // endgame hundreds of centipawns below its middlegame value, more than the lazy margin
    // covers: counted in middlegame values alone, a queen ending would be cut on a wrong balance.
    int64_t mid = 0, end = 0;
    for (PieceType t = Pawn; t <= Queen; t++) {
        const int count = popCount(board.pieces(us, t)) - popCount(board.pieces(us ^ 1, t));
        mid += int64_t{pieces_score[t].mid} * count;
        end += int64_t{pieces_score[t].end} * count;
    }
    const int64_t phase = std::min(board.phaseWeight[White] + board.phaseWeight[Black], MaxPhase);
    return bounded((mid * phase + end * (MaxPhase - phase)) / MaxPhase);
}

// Inline in both evaluations: about a third of the search's evaluations end here.
inline bool ChessEval::lazyCut(const ChessBoard& board, int alpha, int beta, int& score) const {
    const int material = materialBalance(board, board.sideToMove);
    if (material + lazyMargin >= alpha && material - lazyMargin <= beta) return false;
    score = bounded(material);
    return true;
}

template <bool UsePersonality>
int ChessEval::evaluate(const ChessBoard& board, ChessPawnHash& pawnHash, int alpha, int beta, Color ownSide) const {
    int score;
    if (lazyCut(board, alpha, beta, score)) return score;
    return evaluateTerms<UsePersonality>(board, pawnHash, ownSide);
}

int ChessEval::evaluate(const ChessBoard& board, ChessPawnHash& pawnHash, ChessEvalCache& cache, int alpha, int beta,
                        Color ownSide) const {
    int score;
    if (lazyCut(board, alpha, beta, score)) return score;
    cache.follow(parameterVersion);
    // A personality weighs the engine's own side apart: its scores hold for one ownSide only.
    const uint64_t key = personalityActive && ownSide == White ? ~board.key : board.key;
    if (cache.find(key, score)) return score;
    score = personalityActive ? evaluateTerms<true>(board, pawnHash, ownSide)
                              : evaluateTerms<false>(board, pawnHash, ownSide);
    cache.store(key, score);
    return score;
}

template <bool UsePersonality>
int ChessEval::evaluateTerms(const ChessBoard& board, ChessPawnHash& pawnHash, Color ownSide) const {
    const Color us = board.sideToMove;
    const int phaseSum = board.phaseWeight[White] + board.phaseWeight[Black];
    int scale = 32;
    if (phaseSum < EndgamePhaseLimit) {
        const EndgameVerdict verdict = evaluateEndgame(*this, board);
        if (verdict.exact) return bounded(verdict.score);
        scale = verdict.scale;
    }

    EvalScore sum;
    if (popCount(board.pieces(White, Bishop)) >= 2) sum += bishop_pair;
    if (popCount(board.pieces(Black, Bishop)) >= 2) sum -= bishop_pair;

    // Centre pawns on their home squares with the square in front taken: the bishops stay shut in.
    const Bitboard whitePawns = board.pieces(White, Pawn);
    const Bitboard blackPawns = board.pieces(Black, Pawn);
    if (((whitePawns >> D2) & 1) && occupiedAt(board, D3)) sum += trapped_pawn;
    if (((whitePawns >> E2) & 1) && occupiedAt(board, E3)) sum += trapped_pawn;
    if (((blackPawns >> D7) & 1) && occupiedAt(board, D6)) sum -= trapped_pawn;
    if (((blackPawns >> E7) & 1) && occupiedAt(board, E6)) sum -= trapped_pawn;

    EvalInfo info;
    EvalScore shelter[2];
    if (board.pawnKey != 0) {
        pawnHash.follow(parameterVersion);
        PawnHashEntry& entry = pawnHash.slot(board.pawnKey);
        if (entry.key != board.pawnKey) {
            entry.passed[Black] = 0;
            entry.passed[White] = 0;
            const EvalScore black = evaluatePawns(*this, board, Black, entry.passed[Black]);
            const EvalScore white = evaluatePawns(*this, board, White, entry.passed[White]);
            entry.score = white - black;
            entry.shelterKing[Black] = NoShelterKing;
            entry.shelterKing[White] = NoShelterKing;
            entry.key = board.pawnKey;
        }
        sum += entry.score;
        info.passedPawns[Black] = entry.passed[Black];
        info.passedPawns[White] = entry.passed[White];
        for (Color c : {Black, White}) {
            if (entry.shelterKing[c] != board.kingSquare[c]) {
                entry.shelter[c] = evaluateKingShelter(*this, board, c);
                entry.shelterKing[c] = static_cast<uint8_t>(board.kingSquare[c]);
            }
            shelter[c] = entry.shelter[c];
        }
    } else {
        info.passedPawns[Black] = info.passedPawns[White] = 0;
        for (Color c : {Black, White}) shelter[c] = evaluateKingShelter(*this, board, c);
    }

    info.pawnAttacks[White] = pawnAttackSet(whitePawns, White);
    info.pawnAttacks[Black] = pawnAttackSet(blackPawns, Black);

    // Piece terms first: the king term reads the enemy attack unions they leave in info.
    EvalScore pieces[2];
    EvalScore passed[2];
    for (Color c : {Black, White}) pieces[c] = evaluatePieces(*this, board, c, info);
    for (Color c : {Black, White}) pieces[c] += evaluateKing(*this, board, c, info);
    for (Color c : {Black, White}) passed[c] = evaluatePassedPawns(*this, board, c, info);

    sum += pieces[White] - pieces[Black];
    if constexpr (UsePersonality) {
        const Personality& p = personality;
        sum += percentOf(shelter[White], p.pawnShield) - percentOf(shelter[Black], p.pawnShield);
        sum += percentOf(passed[White], p.passedPawns) - percentOf(passed[Black], p.passedPawns);
        // "Own" is the side the engine plays in this search, whichever colour that is.
        const bool rootWhite = ownSide == White;
        sum += weightedDifference(info.kingAttack[White], rootWhite ? p.kingSafetyOwn : p.kingSafetyOpp,
                                  info.kingAttack[Black], rootWhite ? p.kingSafetyOpp : p.kingSafetyOwn);
        sum += weightedDifference(info.mobility[White], rootWhite ? p.mobilityOwn : p.mobilityOpp,
                                  info.mobility[Black], rootWhite ? p.mobilityOpp : p.mobilityOwn);
    } else {
        sum += shelter[White] - shelter[Black];
        sum += passed[White] - passed[Black];
        sum += info.kingAttack[White] - info.kingAttack[Black];
        sum += info.mobility[White] - info.mobility[Black];
    }

    // Blend: the middlegame half weighs with the remaining material, the endgame half with
    // what has gone. Promotions can push the phase above its starting value; it is capped.
    const int64_t phase = std::min(phaseSum, MaxPhase);
    const int64_t blended = int64_t{sum.end} * scale / 32 * (MaxPhase - phase) + int64_t{sum.mid} * phase;
    int64_t value = blended / MaxPhase;  // White's point of view

    if constexpr (UsePersonality) {
        const int64_t randomness = personality.randomness;
        if (randomness != 0) {
            // The same position always gets the same noise, so the search stays consistent.
            const int64_t noise = static_cast<int64_t>(board.key % 200) - 100;
            value = (noise * randomness + value * (100 - randomness)) / 100;
        }
    }

    return bounded((us == White ? value : -value) + TempoBonus);
}

template int ChessEval::evaluate<false>(const ChessBoard&, ChessPawnHash&, int, int, Color) const;
template int ChessEval::evaluate<true>(const ChessBoard&, ChessPawnHash&, int, int, Color) const;

}  // namespace Tovrin
