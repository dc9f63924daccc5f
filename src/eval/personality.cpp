// Personality files: piece values, a few scalar terms, percentages on whole groups of terms,
// randomness, and optionally an eval data file to start from.
#include <algorithm>

#include "app/config.h"
#include "app/logger.h"
#include "eval/eval.h"

namespace Tovrin {

namespace {

// Piece values and terms stay well inside the score range (see the eval data reader); the
// percentages are bounded so that a scaled group of terms still fits in 32 bits.
constexpr int ValueLimit = 32000;
// Bounds a percentage to ten times the table value. The widest product is 32000 * 1000 =
// 32,000,000, which fits in an int32_t before the division by 100.
constexpr int PercentLimit = 1000;

// Ties a key in the file to the member it sets, so that one loop can read, default and clamp every
// setting. A new setting needs a row in the table below, and a table-backed one also needs its
// lines in personalityFromTables and applyPersonality.
struct PersonalityKey {
    const char* key;
    int32_t Personality::*field;
    // Selects the clamp limit only; the scaling itself is done where the percentage is used.
    bool percentage;
};

// The keys in the order they are read (which is the order of any error lines in the log).
constexpr PersonalityKey PersonalityKeys[] = {
    {"PawnValueMid", &Personality::pawnValueMid, false},
    {"KnightValueMid", &Personality::knightValueMid, false},
    {"BishopValueMid", &Personality::bishopValueMid, false},
    {"RookValueMid", &Personality::rookValueMid, false},
    {"QueenValueMid", &Personality::queenValueMid, false},
    {"PawnValueEnd", &Personality::pawnValueEnd, false},
    {"KnightValueEnd", &Personality::knightValueEnd, false},
    {"BishopValueEnd", &Personality::bishopValueEnd, false},
    {"RookValueEnd", &Personality::rookValueEnd, false},
    {"QueenValueEnd", &Personality::queenValueEnd, false},
    {"BishopPairMid", &Personality::bishopPairMid, false},
    {"BishopPairEnd", &Personality::bishopPairEnd, false},
    {"PawnDoubledMid", &Personality::pawnDoubledMid, false},
    {"PawnDoubledEnd", &Personality::pawnDoubledEnd, false},
    {"PawnIsolatedMid", &Personality::pawnIsolatedMid, false},
    {"PawnIsolatedEnd", &Personality::pawnIsolatedEnd, false},
    {"PawnBackwardMid", &Personality::pawnBackwardMid, false},
    {"PawnBackwardEnd", &Personality::pawnBackwardEnd, false},
    {"RookOpenFileMid", &Personality::rookOpenFileMid, false},
    {"RookOpenFileEnd", &Personality::rookOpenFileEnd, false},
    {"RookSemiOpenFileMid", &Personality::rookSemiOpenFileMid, false},
    {"RookSemiOpenFileEnd", &Personality::rookSemiOpenFileEnd, false},
    {"Rook7thRankMid", &Personality::rook7thRankMid, false},
    {"Rook7thRankEnd", &Personality::rook7thRankEnd, false},
    {"OutpostKnight", &Personality::outpostKnight, true},
    {"OutpostBishop", &Personality::outpostBishop, true},
    {"PassedPawns", &Personality::passedPawns, true},
    {"PawnShield", &Personality::pawnShield, true},
    {"KingSafetyOwn", &Personality::kingSafetyOwn, true},
    {"KingSafetyOpp", &Personality::kingSafetyOpp, true},
    {"MobilityOwn", &Personality::mobilityOwn, true},
    {"MobilityOpp", &Personality::mobilityOpp, true},
    {"Randomness", &Personality::randomness, true},
};

// A personality that names no value keeps what the tables hold now.
Personality personalityFromTables(const ChessEval& eval) {
    // The percentage members have no counterpart in the tables, so they keep what a
    // default-constructed Personality holds.
    Personality p;
    p.pawnValueMid = eval.pieces_score[Pawn].mid;
    p.knightValueMid = eval.pieces_score[Knight].mid;
    p.bishopValueMid = eval.pieces_score[Bishop].mid;
    p.rookValueMid = eval.pieces_score[Rook].mid;
    p.queenValueMid = eval.pieces_score[Queen].mid;
    p.pawnValueEnd = eval.pieces_score[Pawn].end;
    p.knightValueEnd = eval.pieces_score[Knight].end;
    p.bishopValueEnd = eval.pieces_score[Bishop].end;
    p.rookValueEnd = eval.pieces_score[Rook].end;
    p.queenValueEnd = eval.pieces_score[Queen].end;
    p.bishopPairMid = eval.bishop_pair.mid;
    p.bishopPairEnd = eval.bishop_pair.end;
    p.pawnDoubledMid = eval.doubled_pawn.mid;
    p.pawnDoubledEnd = eval.doubled_pawn.end;
    p.pawnIsolatedMid = eval.isolated_pawn.mid;
    p.pawnIsolatedEnd = eval.isolated_pawn.end;
    p.pawnBackwardMid = eval.backward_pawn.mid;
    p.pawnBackwardEnd = eval.backward_pawn.end;
    p.rookOpenFileMid = eval.rook_open_file.mid;
    p.rookOpenFileEnd = eval.rook_open_file.end;
    p.rookSemiOpenFileMid = eval.rook_semiopen_file.mid;
    p.rookSemiOpenFileEnd = eval.rook_semiopen_file.end;
    p.rook7thRankMid = eval.rook_7th.mid;
    p.rook7thRankEnd = eval.rook_7th.end;
    return p;
}

}  // namespace

// Loads a personality. Whatever happens, the evaluation ends either with the whole personality
// applied (true) or with the built-in parameters in force and the plain evaluation (false).
bool ChessEval::loadPersonality(const std::string& fileName) {
    // Cleared first, so that the early return below leaves the plain evaluation in force.
    personalityActive = false;

    KeyValueList list;
    if (!readKeyValueFile(fileName, list)) {
        LogLine(LogWarning) << "error loading personality file";
        setDefaultParameters();
        return false;
    }

    LogLine(LogInfo) << "load personality " << fileName;
    // An eval data file sets only the entries it names. Starting from the neutral set makes the
    // rest independent of whatever was loaded before: a pawn is worth 100 and most positional
    // terms are zero.
    setNeutralParameters();
    const std::string evalData = getStringValue(list, "EvalData", "");
    if (!evalData.empty()) {
        // A failed load may already have written some entries, so the whole set is replaced by the
        // built-in one. The personality is still applied on top, and the function still returns
        // true.
        if (!loadEvalData(evalData)) {
            LogLine(LogError) << "error loading eval data file";
            setDefaultParameters();
        }
    } else {
        setDefaultParameters();
    }

    // Must come after the base set is final, because these values become the defaults for keys the
    // file leaves out.
    Personality p = personalityFromTables(*this);
    for (const PersonalityKey& k : PersonalityKeys) {
        const int limit = k.percentage ? PercentLimit : ValueLimit;
        // With the built-in set, a missing PawnValueMid stays 68, while a KnightValueMid of 50000
        // becomes 32000.
        p.*k.field = std::clamp(getIntValue(list, k.key, p.*k.field), -limit, limit);
    }
    // applyPersonality reads this member, not the local p, so the assignment has to come first.
    personality = p;
    personalityActive = true;

    applyPersonality();
    // Piece values and outposts have just changed, so the lazy margin and the material flag must
    // be recomputed. The new parameter version also makes each pawn hash drop its stale scores
    // when it next follows it.
    deriveTables();
    return true;
}

// Overwrites the scalar terms but scales the outposts in place, so it must run once per freshly
// loaded base set: a second call at 50 percent would leave a quarter of the bonus. The other
// percentages stay in personality and change no table here.
void ChessEval::applyPersonality() {
    LogLine(LogInfo) << "init personality";
    const Personality& p = personality;
    // Keys absent from the file were seeded from these same tables, so writing them back changes
    // nothing.
    pieces_score[Pawn] = EvalScore(p.pawnValueMid, p.pawnValueEnd);
    pieces_score[Knight] = EvalScore(p.knightValueMid, p.knightValueEnd);
    pieces_score[Bishop] = EvalScore(p.bishopValueMid, p.bishopValueEnd);
    pieces_score[Rook] = EvalScore(p.rookValueMid, p.rookValueEnd);
    pieces_score[Queen] = EvalScore(p.queenValueMid, p.queenValueEnd);
    bishop_pair = EvalScore(p.bishopPairMid, p.bishopPairEnd);
    doubled_pawn = EvalScore(p.pawnDoubledMid, p.pawnDoubledEnd);
    isolated_pawn = EvalScore(p.pawnIsolatedMid, p.pawnIsolatedEnd);
    backward_pawn = EvalScore(p.pawnBackwardMid, p.pawnBackwardEnd);
    rook_open_file = EvalScore(p.rookOpenFileMid, p.rookOpenFileEnd);
    rook_semiopen_file = EvalScore(p.rookSemiOpenFileMid, p.rookSemiOpenFileEnd);
    rook_7th = EvalScore(p.rook7thRankMid, p.rook7thRankEnd);

    // Both colours are scaled alike, which keeps White's table the vertical mirror of Black's.
    for (int c = 0; c < 2; c++)
        for (int s = 0; s < 64; s++) {
            EvalScore& knight = outpost_knight[c][s];
            // Multiplying before dividing keeps small percentages from vanishing, and the division
            // truncates toward zero: at 50 percent, S(-3, 13) becomes S(-1, 6).
            knight = EvalScore(knight.mid * p.outpostKnight / 100, knight.end * p.outpostKnight / 100);
            EvalScore& bishop = outpost_bishop[c][s];
            bishop = EvalScore(bishop.mid * p.outpostBishop / 100, bishop.end * p.outpostBishop / 100);
        }
}

}  // namespace Tovrin
