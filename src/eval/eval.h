// The static evaluation: a hand-written, tapered evaluation whose terms are (middlegame, endgame)
// pairs, summed White minus Black and blended by the game phase.
//
// Use:
//   ChessEval eval;                 // tables zero until the first setDefaultParameters()
//   eval.setDefaultParameters();    // fills the tables
//   auto pawnHash = std::make_unique<ChessPawnHash>();   // one per search thread
//   int score = eval.evaluate(board, *pawnHash, alpha, beta, ownSide);   // side-to-move view
//
// One ChessEval serves every search thread: evaluate is const and keeps its scratch data on the
// caller's stack, so threads share it without locks. Only the pawn hash is per thread. The
// parameters change only between searches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/board.h"
#include "eval/eval_cache.h"
#include "eval/eval_score.h"
#include "eval/pawn_hash.h"

namespace Tovrin {

// Returned by evaluate when the window is the full range, as the "eval" command uses.
constexpr int EvalInfinity = 32000;

// The tempo bonus for the side to move.
constexpr int TempoBonus = 10;

// The game phase: the sum of both sides' phase weights, capped here (all pieces on the board).
// The middlegame half counts phase / MaxPhase of the blend, the endgame half the rest.
constexpr int MaxPhase = 24;
// Below this phase sum the endgame recognisers may set the score or scale the endgame half.
constexpr int EndgamePhaseLimit = 9;

// What a personality file sets: piece values and scalar terms that replace the tables' values,
// and percentages that strengthen or weaken whole groups of terms.
struct Personality {
    int32_t pawnValueMid = 0;
    int32_t knightValueMid = 0;
    int32_t bishopValueMid = 0;
    int32_t rookValueMid = 0;
    int32_t queenValueMid = 0;
    int32_t pawnValueEnd = 0;
    int32_t knightValueEnd = 0;
    int32_t bishopValueEnd = 0;
    int32_t rookValueEnd = 0;
    int32_t queenValueEnd = 0;
    int32_t bishopPairMid = 0;
    int32_t bishopPairEnd = 0;
    int32_t pawnDoubledMid = 0;
    int32_t pawnDoubledEnd = 0;
    int32_t pawnIsolatedMid = 0;
    int32_t pawnIsolatedEnd = 0;
    int32_t pawnBackwardMid = 0;
    int32_t pawnBackwardEnd = 0;
    int32_t rookOpenFileMid = 0;
    int32_t rookOpenFileEnd = 0;
    int32_t rookSemiOpenFileMid = 0;
    int32_t rookSemiOpenFileEnd = 0;
    int32_t rook7thRankMid = 0;
    int32_t rook7thRankEnd = 0;
    int32_t outpostKnight = 100;
    int32_t outpostBishop = 100;
    int32_t passedPawns = 100;
    int32_t pawnShield = 100;
    int32_t kingSafetyOwn = 100;
    int32_t kingSafetyOpp = 100;
    int32_t mobilityOwn = 100;
    int32_t mobilityOpp = 100;
    int32_t randomness = 0;
};

// One tunable entry: its name in eval data files (without "_mid"/"_end") and the table entry it
// sets (for mirrored tables, the entry of the black row).
struct EvalParameter {
    std::string name;
    EvalScore* entry;
};

// Filled during one evaluation, on the caller's stack. Every attack set is computed once and
// shared by the mobility and king-safety terms. The evaluation writes every bitboard before it
// reads it and so leaves them unzeroed (the scores zero themselves): zeroing all 128 bytes first
// took a string store, slow to start, in every full evaluation. Elsewhere `EvalInfo info{}`
// starts from zero.
struct EvalInfo {
    Bitboard pawnAttacks[2];
    Bitboard knightAttacks[2];
    Bitboard bishopAttacks[2];
    Bitboard rookAttacks[2];
    Bitboard queenAttacks[2];
    EvalScore mobility[2];
    EvalScore kingAttack[2];
    Bitboard passedPawns[2];
};

// Result of the endgame recognisers: an exact score (side to move's view), or a scale in 32nds
// for the endgame half (32 = no effect).
struct EndgameVerdict {
    bool exact;
    int score;
    int scale;
};

class ChessEval {
public:
    static constexpr int ParameterCount = 365;

    // Tables with tunable entries hold the black orientation; white rows and files e-h are
    // derived (deriveTables).
    EvalScore psqt[16][64];             // [piece code][square]
    EvalScore outpost_knight[2][64];    // [colour][square]
    EvalScore outpost_bishop[2][64];
    EvalScore mobility_knight[9];       // [number of counted squares]
    EvalScore mobility_bishop[14];
    EvalScore mobility_rook[15];
    EvalScore mobility_queen[28];
    EvalScore passed_base[8];           // [relative rank]
    EvalScore passed_free[8];
    EvalScore passed_king_own[8];
    EvalScore passed_king_opp[8];
    EvalScore passed_file[8];           // [file], e-h mirror d-a
    EvalScore pawn_shield[4][8];        // [mirrored file][relative rank]
    EvalScore pawn_storm[2][4][8];      // [open 0 / close 1][mirrored file][relative rank]
    EvalScore pieces_score[8];          // [piece type]
    EvalScore bishop_pair;
    EvalScore doubled_pawn;
    EvalScore isolated_pawn;
    EvalScore backward_pawn;
    EvalScore rook_open_file;
    EvalScore rook_semiopen_file;
    EvalScore rook_7th;
    EvalScore trapped_pawn;
    EvalScore trapped_bishop;
    EvalScore trapped_knight;
    EvalScore trapped_rook;
    int32_t king_attackers_weight[8];   // [piece type], plain integers

    int32_t lazyMargin = 0;
    // Whether the middlegame piece values are the board's material units (BoardMaterial), so
    // that the lazy cut may read the board's counters instead of counting the pieces. Set by
    // deriveTables; the zero tables of a new object count pieces.
    bool materialInBoardUnits = false;

    // Raised whenever the parameters change (deriveTables ends every change), so that the
    // search threads' pawn hashes drop the scores of the old terms.
    uint32_t parameterVersion = 0;

    bool personalityActive = false;
    Personality personality;

    std::vector<EvalParameter> parameters;  // the registry, ParameterCount entries

    ChessEval();
    // The registry points into this object's own tables, so a copy would point into the wrong
    // object; the engine holds exactly one.
    ChessEval(const ChessEval&) = delete;
    ChessEval& operator=(const ChessEval&) = delete;

    // Static score for the side to move. alpha and beta only serve the lazy cut; pass
    // -EvalInfinity, EvalInfinity for an exact value. ownSide is the colour the engine plays: a
    // personality weighs that side's king safety and mobility as "own" and the other's as
    // "opponent". Dispatches on personalityActive.
    int evaluate(const ChessBoard& board, ChessPawnHash& pawnHash, int alpha, int beta, Color ownSide) const {
        return personalityActive ? evaluate<true>(board, pawnHash, alpha, beta, ownSide)
                                 : evaluate<false>(board, pawnHash, alpha, beta, ownSide);
    }
    // The two variants: plain (false, where ownSide plays no part) and personality (true).
    template <bool UsePersonality>
    int evaluate(const ChessBoard& board, ChessPawnHash& pawnHash, int alpha, int beta, Color ownSide) const;
    // The same score, with the full evaluations of recent positions kept in the thread's cache:
    // the search's evaluation. The lazy cut is tested first, exactly as above, so the cache
    // changes no score, only how often the terms are summed.
    int evaluate(const ChessBoard& board, ChessPawnHash& pawnHash, ChessEvalCache& cache, int alpha, int beta,
                 Color ownSide) const;

    // Parameter sets (parameters.cpp).
    void setDefaultParameters();
    void setNeutralParameters();
    void deriveTables();

    // Registry and eval data files (parameter_registry.cpp).
    void registerParameters();
    const EvalParameter* findParameter(const std::string& name) const;
    bool loadEvalData(const std::string& fileName);

    // Personality files (personality.cpp).
    bool loadPersonality(const std::string& fileName);
    void applyPersonality();

private:
    void clearTables();
    // The lazy cut: true, with the material score, when the material alone is so far outside
    // the window that the positional terms cannot bring it back.
    bool lazyCut(const ChessBoard& board, int alpha, int beta, int& score) const;
    // Every term, summed and blended: the score when the lazy cut does not apply.
    template <bool UsePersonality>
    int evaluateTerms(const ChessBoard& board, ChessPawnHash& pawnHash, Color ownSide) const;
    // Side us's material minus the other side's: in the board's fixed units (the built-in
    // middlegame values) while the evaluation uses them, else in its own values of both halves,
    // blended by the phase.
    int materialBalance(const ChessBoard& board, Color us) const;
};

// The endgame recognisers (endgame.cpp); run only when the phase sum is below 9. Their scores
// count the pieces in the evaluation's endgame values.
EndgameVerdict evaluateEndgame(const ChessEval& eval, const ChessBoard& board);

}  // namespace Tovrin
