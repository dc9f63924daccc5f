// The evaluation frame: known scores, the lazy cut, the phase blend, the endgame recognisers,
// colour symmetry over the shared position files, and the personality variant.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "eval/eval_test_support.h"
#include "test_support.h"

using namespace Tovrin;
using TovrinTest::mirrorFen;

namespace {

const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// FEN texts of the shared position files: the perft lines carry six fields before ";D1", the
// EPD lines four fields before their operations.
std::vector<std::string> sharedPositions() {
    std::vector<std::string> fens;
    std::ifstream perft(TovrinTest::sharedPath("perft/positions.epd"));
    for (std::string line; std::getline(perft, line);) {
        const size_t cut = line.find(" ;");
        if (!line.empty()) fens.push_back(line.substr(0, cut));
    }
    for (const char* suite : {"epd/wac.epd", "epd/bk.epd"}) {
        std::ifstream epd(TovrinTest::sharedPath(suite));
        for (std::string line; std::getline(epd, line);) {
            size_t end = 0;
            for (int field = 0; field < 4 && end != std::string::npos; field++)
                end = line.find(' ', end == 0 ? 0 : end + 1);
            if (end != std::string::npos) fens.push_back(line.substr(0, end) + " 0 1");
        }
    }
    return fens;
}

class EvalScores : public TovrinTest::EvalFixture {};
class EvalEndgame : public TovrinTest::EvalFixture {};
class EvalSymmetry : public TovrinTest::EvalFixture {};
class EvalPersonalityVariant : public TovrinTest::EvalFixture {};

// The search's evaluation, through the thread's evaluation cache.
class EvalCached : public TovrinTest::EvalFixture {
protected:
    int cachedScore(const ChessBoard& b, int alpha, int beta) {
        return eval.evaluate(b, *pawnHash, *cache, alpha, beta, ownSide);
    }
    std::unique_ptr<ChessEvalCache> cache = std::make_unique<ChessEvalCache>();
};

}  // namespace

TEST_F(EvalScores, KnownPositions) {
    struct Case {
        const char* fen;
        int expected;
    };
    const Case cases[] = {
        {StartFen, 10},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 10},
        // Rook mate drive: kings seven apart (0), lone king on e8 (50), rook's endgame value.
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 844},
        {"4k3/8/8/8/8/8/8/R3K3 b - - 0 1", -844},
        // Won king and pawn ending: pawn endgame value plus 8 per rank advanced; no tempo.
        {"8/1K6/P7/8/8/8/8/7k w - - 0 1", 181},
        {"8/1K6/P7/8/8/8/8/7k b - - 0 1", -181},
        // Rook pawn with the defending king in the corner: a dead draw.
        {"k7/8/P7/8/8/8/8/2K5 w - - 0 1", 0},
        // A lone minor piece cannot mate, whoever moves.
        {"k7/8/8/8/8/8/8/2KN4 w - - 0 1", 0},
        {"k7/8/8/8/8/8/8/2KN4 b - - 0 1", 0},
        {"k7/8/8/8/8/8/8/2KB4 w - - 0 1", 0},
        {"k7/8/8/8/8/8/8/2KB4 b - - 0 1", 0},
        {"k7/b7/8/8/8/8/8/2K5 w - - 0 1", 0},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(score(c.fen), c.expected) << c.fen;
}

TEST_F(EvalScores, NeutralParametersLeaveOnlyTheTempo) {
    eval.setNeutralParameters();
    EXPECT_EQ(eval.lazyMargin, 325);
    EXPECT_EQ(score(StartFen), 10);
    EXPECT_EQ(score("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"), 10);
}

TEST_F(EvalScores, BishopPairAndBlockedCentrePawns) {
    // Material, the bishop pair and the blocked-pawn term only, equal in both halves.
    eval.setNeutralParameters();
    eval.trapped_pawn = EvalScore(-18, -18);
    std::fill(std::begin(eval.king_attackers_weight), std::end(eval.king_attackers_weight), 0);
    struct Case {
        const char* fen;
        int expected;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/3N4/3P4/4K3 w - - 0 1", 425 - 18 + 10},   // d2 blocked by the knight
        {"4k3/8/8/8/8/N7/3P4/4K3 w - - 0 1", 425 + 10},
        {"4k3/3p4/3n4/8/8/8/8/4K3 b - - 0 1", 425 - 18 + 10},   // the same for Black
        {"4k3/8/8/8/8/4r3/4P3/4K3 w - - 0 1", 100 - 500 - 18 + 10},  // blocked by an enemy piece
        {"2bbk3/8/8/8/8/8/8/1NN1K3 w - - 0 1", -50 + 10},       // only Black has the pair
        {"2b1k3/8/8/8/8/8/8/1NB1K1B1 w - - 0 1", 3 * 325 - 325 + 50 + 10},
    };
    for (const Case& c : cases) EXPECT_EQ(score(c.fen), c.expected) << c.fen;
}

TEST_F(EvalScores, LazyCutReturnsTheBareMaterialDifference) {
    // White is a queen up: 1094 in the middlegame counters.
    const ChessBoard b = board("rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    ASSERT_EQ(b.material[White] - b.material[Black], 1094);
    EXPECT_EQ(eval.evaluate<false>(b, *pawnHash, 2000, 2001, White), 1094);   // far below alpha
    EXPECT_EQ(eval.evaluate<false>(b, *pawnHash, -500, -499, White), 1094);   // far above beta
    ChessBoard blackToMove = board("rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(eval.evaluate<false>(blackToMove, *pawnHash, 500, 501, White), -1094);
    // Inside the margin the full evaluation runs and differs from the material count.
    EXPECT_NE(eval.evaluate<false>(b, *pawnHash, 1000, 1001, White), 1094);
    // The lazy margin is inclusive on neither side: material + margin == alpha does not cut.
    EXPECT_NE(eval.evaluate<false>(b, *pawnHash, 1094 + 462, 1094 + 463, White), 1094);
}

// Values from an eval data file that put a queen far lower in the endgame than in the middlegame:
// the lazy cut counts material in both halves, blended by the phase, so a queen ending is not cut
// on its middlegame value (1300, 500 above the blended 800, beyond the lazy margin of 325).
TEST_F(EvalScores, LazyCutBlendsTheHalvesOfOwnPieceValues) {
    eval.setNeutralParameters();
    eval.pieces_score[Queen] = EvalScore(1300, 700);
    std::fill(std::begin(eval.king_attackers_weight), std::end(eval.king_attackers_weight), 0);
    eval.deriveTables();
    ASSERT_FALSE(eval.materialInBoardUnits);
    // Queen and pawn against pawn: phase 4 of 24, so (1300 * 4 + 700 * 20) / 24 = 800.
    const ChessBoard b = board("k7/p7/8/8/8/8/P7/Q3K3 w - - 0 1");
    const int full = eval.evaluate<false>(b, *pawnHash, -EvalInfinity, EvalInfinity, White);
    EXPECT_EQ(full, 800 + 10);
    EXPECT_EQ(eval.evaluate<false>(b, *pawnHash, full - 1, full + 1, White), full);
    EXPECT_EQ(eval.evaluate<false>(b, *pawnHash, 3000, 3001, White), 800);   // far below alpha
}

TEST_F(EvalScores, PhaseAboveTheStartingMaterialCountsAsFullMiddlegame) {
    // Only material counts, and only in the middlegame half: the result shows the phase used.
    eval.setNeutralParameters();
    eval.pieces_score[Queen] = EvalScore(1000, 0);
    std::fill(std::begin(eval.king_attackers_weight), std::end(eval.king_attackers_weight), 0);
    eval.deriveTables();
    // Seven queens: phase 28, capped at 24, so the middlegame value counts in full.
    EXPECT_EQ(score("k7/8/8/8/8/8/QQQQQQQ1/4K3 b - - 0 1"), -7000 + 10);
    // Three queens: phase 12, half of it.
    EXPECT_EQ(score("k7/8/8/8/8/8/QQQ5/4K3 w - - 0 1"), 1500 + 10);
}

TEST_F(EvalEndgame, ScaleAppliesToTheEndgameHalf) {
    // Rook against knight with material only (175, 175) and phase 3: the endgame half counts
    // 8/32, truncated: (43 * 21 + 175 * 3) / 24 = 59.
    eval.setNeutralParameters();
    std::fill(std::begin(eval.king_attackers_weight), std::end(eval.king_attackers_weight), 0);
    EXPECT_EQ(score("4k3/8/8/3n4/8/8/8/R3K3 w - - 0 1"), 59 + 10);
    EXPECT_EQ(score("4k3/8/8/3n4/8/8/8/R3K3 b - - 0 1"), -59 + 10);
}

TEST_F(EvalEndgame, Recognisers) {
    struct Case {
        const char* fen;
        bool exact;
        int score;  // for exact verdicts
        int scale;  // otherwise
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/1NN1K3 w - - 0 1", true, 0, 32},        // two knights cannot force mate
        {"1nn1k3/8/8/8/8/8/8/4K3 w - - 0 1", true, 0, 32},
        {"4k3/3n4/8/8/8/8/8/2N1K3 w - - 0 1", true, 0, 32},       // N v N
        {"4k3/3n4/8/8/8/8/8/2B1K3 b - - 0 1", true, 0, 32},       // B v N
        {"4k3/3b4/8/8/8/8/8/2N1K3 w - - 0 1", true, 0, 32},       // N v B
        {"4k3/3b4/8/8/8/8/8/2B1K3 w - - 0 1", true, 0, 32},       // B v B
        // Queen mate drive: kings two apart (25), lone king in the corner (80), 1347.
        {"k7/8/2K5/8/8/8/8/7Q w - - 0 1", true, 1452, 32},
        {"k7/8/2K5/8/8/8/8/7Q b - - 0 1", true, -1452, 32},
        {"q7/8/8/8/8/2k5/8/K7 b - - 0 1", true, 1452, 32},
        {"4k3/8/8/8/8/8/3p4/2N1K3 w - - 0 1", false, 0, 8},       // N v P
        {"4k3/3P4/8/8/8/8/8/2b1K3 w - - 0 1", false, 0, 8},       // B v P, Black stronger
        {"4k3/3n4/8/8/8/8/8/R3K3 w - - 0 1", false, 0, 8},        // R v N
        {"4k3/3b4/8/8/8/8/8/R3K3 w - - 0 1", false, 0, 8},        // R v B
        {"4k3/3n4/8/8/8/8/8/1NN1K3 w - - 0 1", false, 0, 2},      // NN v N
        {"4k3/3n4/8/8/8/8/8/1NB1K3 w - - 0 1", false, 0, 2},      // NB v N
        {"1nn1k3/8/8/8/8/8/8/1NN1K3 w - - 0 1", false, 0, 2},     // NN v NN
        {"4k3/3b4/8/8/8/8/8/1NN1K3 w - - 0 1", false, 0, 2},      // NN v B
        {"1nb1k3/8/8/8/8/8/8/2B1K3 w - - 0 1", false, 0, 2},      // B v NB, Black stronger
        {"4k3/3n4/8/8/8/8/8/1BB1K3 w - - 0 1", false, 0, 4},      // BB v N
        {"4k3/3b4/8/8/8/8/8/1BB1K3 w - - 0 1", false, 0, 4},      // BB v B
        // Not recognised: the ordinary evaluation decides.
        {"4k3/8/8/8/8/8/8/1BB1K3 w - - 0 1", false, 0, 32},       // BB v K
        {"4k3/8/8/8/8/8/8/1NB1K3 w - - 0 1", false, 0, 32},       // NB v K
        {"1nn1k3/8/8/8/8/8/8/1NB1K3 w - - 0 1", false, 0, 32},    // NB v NN
        {"1bb1k3/8/8/8/8/8/8/1BB1K3 w - - 0 1", false, 0, 32},    // BB v BB
        {"4k3/8/8/8/8/8/3PP3/4K3 w - - 0 1", false, 0, 32},       // two pawns
        {"4k3/3p4/8/8/8/8/3P4/4K3 w - - 0 1", false, 0, 32},      // pawn each
    };
    for (const Case& c : cases) {
        const EndgameVerdict v = evaluateEndgame(eval, board(c.fen));
        EXPECT_EQ(v.exact, c.exact) << c.fen;
        if (c.exact)
            EXPECT_EQ(v.score, c.score) << c.fen;
        else
            EXPECT_EQ(v.scale, c.scale) << c.fen;
    }
}

TEST_F(EvalEndgame, KingAndPawnFollowTheBitbaseForBothColoursAndWings) {
    // The same won and drawn positions, turned to every orientation.
    struct Case {
        const char* fen;
        int expected;
    };
    const Case cases[] = {
        {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", 141 + 32},   // king in front on the sixth: wins
        {"4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", -(141 + 32)},
        {"8/4k3/8/4K3/4P3/8/8/8 w - - 0 1", 0},          // the defender has the opposition
        {"8/4k3/8/4K3/4P3/8/8/8 b - - 0 1", -(141 + 24)},
        {"k7/8/8/PK6/8/8/8/8 w - - 0 1", 0},             // rook pawn, king in the corner
    };
    for (const Case& c : cases) {
        EXPECT_EQ(score(c.fen), c.expected) << c.fen;
        EXPECT_EQ(score(mirrorFen(c.fen)), c.expected) << mirrorFen(c.fen);
    }
}

TEST_F(EvalSymmetry, MirroredPositionsScoreAlike) {
    SKIP_IF_NO_SHARED(TovrinTest::sharedPath("perft/positions.epd"));
    SKIP_IF_NO_SHARED(TovrinTest::sharedPath("epd/wac.epd"));
    const std::vector<std::string> fens = sharedPositions();
    ASSERT_GT(fens.size(), 300u);
    int compared = 0;
    for (const std::string& fen : fens) {
        ChessBoard b = board(fen);
        ChessBoard m = board(mirrorFen(fen));
        EXPECT_EQ(eval.evaluate<false>(b, *pawnHash, -EvalInfinity, EvalInfinity, White),
                  eval.evaluate<false>(m, *pawnHash, -EvalInfinity, EvalInfinity, White))
            << fen;
        compared++;
        // One ply further: captures, promotions, castling and en passant change the picture.
        MoveList moves;
        b.generateLegalMoves(moves);
        for (int i = 0; i < moves.size(); i++) {
            UndoRecord undo;
            b.makeMove(moves[i], undo);
            const std::string child = b.getFen();
            ChessBoard mc = board(mirrorFen(child));
            EXPECT_EQ(eval.evaluate<false>(b, *pawnHash, -EvalInfinity, EvalInfinity, White),
                      eval.evaluate<false>(mc, *pawnHash, -EvalInfinity, EvalInfinity, White))
                << child;
            b.unmakeMove(moves[i], undo);
            compared++;
        }
    }
    EXPECT_GT(compared, 5000);
}

TEST_F(EvalScores, MalformedBoardsDoNotCrash) {
    const char* const fens[] = {
        "8/8/8/8/8/8/8/8 w - - 0 1",                       // no kings at all
        "PPPPPPPP/pppppppp/8/8/8/8/PPPPPPPP/pppppppp w - - 0 1",  // pawns on the back ranks
        "QQQQQQQQ/QQQQQQQQ/8/8/8/8/qqqqqqqq/qqqqqqqq b - - 0 1",  // sixteen queens a side
        "k7/8/8/8/8/8/8/7P w - - 0 1",                     // lone pawn on the last rank
        "K7/8/8/8/8/8/8/7p b - - 0 1",
        "kK6/8/8/8/8/8/8/8 w - - 0 1",                     // kings touching
        "4k3/8/8/8/8/8/8/RRRRKRRR w - - 0 1",
    };
    for (const char* fen : fens) {
        const int s = score(fen);
        EXPECT_GT(s, -1000000) << fen;
        EXPECT_LT(s, 1000000) << fen;
        personalityScore(fen);
    }
}

TEST_F(EvalPersonalityVariant, NeutralPersonalityMatchesThePlainEvaluation) {
    SKIP_IF_NO_SHARED(TovrinTest::sharedPath("epd/wac.epd"));
    eval.personality = Personality{};  // all percentages 100, no randomness
    for (const std::string& fen : sharedPositions()) {
        for (int root : {White, Black}) {
            ownSide = root;
            EXPECT_EQ(personalityScore(fen), score(fen)) << fen;
        }
    }
}

TEST_F(EvalPersonalityVariant, OwnAndOppositeFollowTheRootSide) {
    // Both kings under attack, different mobility: a personality that cares only about its own
    // king must see the same position differently from each side of the board.
    const std::string fen = "r1b2rk1/pp3ppp/2n5/3q4/3P4/2PB1N1Q/P4PPP/R4RK1 w - - 0 1";
    Personality p;
    p.kingSafetyOwn = 30;
    p.kingSafetyOpp = 170;
    p.mobilityOwn = 60;
    p.mobilityOpp = 140;
    eval.personality = p;
    ownSide = White;
    const int asWhite = personalityScore(fen);
    std::swap(p.kingSafetyOwn, p.kingSafetyOpp);
    std::swap(p.mobilityOwn, p.mobilityOpp);
    eval.personality = p;
    ownSide = Black;
    EXPECT_EQ(personalityScore(fen), asWhite);
    EXPECT_NE(asWhite, score(fen));
    // Playing the same position with the colours exchanged gives the same view.
    std::swap(p.kingSafetyOwn, p.kingSafetyOpp);
    std::swap(p.mobilityOwn, p.mobilityOpp);
    eval.personality = p;
    EXPECT_EQ(personalityScore(mirrorFen(fen)), asWhite);
}

TEST_F(EvalPersonalityVariant, FullRandomnessDependsOnlyOnTheKey) {
    SKIP_IF_NO_SHARED(TovrinTest::sharedPath("epd/bk.epd"));
    Personality p;
    p.randomness = 100;
    eval.personality = p;
    for (const std::string& fen : sharedPositions()) {
        const ChessBoard b = board(fen);
        const int noise = static_cast<int>(b.key % 200) - 100;
        const int expected = (b.sideToMove == White ? noise : -noise) + 10;
        EXPECT_EQ(personalityScore(fen), expected) << fen;
    }
}

TEST_F(EvalPersonalityVariant, PartialRandomnessAveragesWithTheEvaluation) {
    Personality p;
    p.randomness = 50;
    eval.personality = p;
    for (const char* fen : {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
                            "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 2 3",
                            "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1"}) {
        const ChessBoard b = board(fen);
        const int sign = b.sideToMove == White ? 1 : -1;
        const int whiteView = sign * (score(fen) - 10);
        const int noise = static_cast<int>(b.key % 200) - 100;
        EXPECT_EQ(personalityScore(fen), sign * ((noise * 50 + whiteView * 50) / 100) + 10) << fen;
    }
}

// A cached score must be the score the terms give, whatever the window: a position evaluated in
// full and met again with a window the material alone decides gets the lazy material score, not
// the stored full one; a position first cut lazily is evaluated in full later.
TEST_F(EvalCached, GivesTheUncachedScoreInEveryWindow) {
    SKIP_IF_NO_SHARED(TovrinTest::sharedPath("epd/wac.epd"));
    for (const std::string& fen : sharedPositions()) {
        const ChessBoard b = board(fen);
        if (!b.isPlayable()) continue;
        const int full = eval.evaluate<false>(b, *pawnHash, -EvalInfinity, EvalInfinity, White);
        const int windows[][2] = {{-EvalInfinity, EvalInfinity}, {full - 1, full + 1}, {full + 2000, full + 2001},
                                  {full - 2001, full - 2000}, {-EvalInfinity, EvalInfinity}};
        for (const auto& w : windows)
            EXPECT_EQ(cachedScore(b, w[0], w[1]), eval.evaluate<false>(b, *pawnHash, w[0], w[1], White))
                << fen << " window " << w[0] << " " << w[1];
    }
}

// A personality's score depends on the side the engine plays, and new parameters change every
// score: neither may be answered with a score stored for the other side or the old parameters.
TEST_F(EvalCached, FollowsTheOwnSideAndTheParameters) {
    const std::string fen = "r1b2rk1/pp3ppp/2n5/3q4/3P4/2PB1N1Q/P4PPP/R4RK1 w - - 0 1";
    const ChessBoard b = board(fen);
    Personality p;
    p.kingSafetyOwn = 30;
    p.kingSafetyOpp = 170;
    eval.personality = p;
    eval.personalityActive = true;
    int expected[2];
    for (Color side : {White, Black}) {
        ownSide = side;
        expected[side] = personalityScore(fen);
    }
    ASSERT_NE(expected[White], expected[Black]);
    for (int pass = 0; pass < 2; pass++) {
        for (Color side : {White, Black}) {
            ownSide = side;
            EXPECT_EQ(cachedScore(b, -EvalInfinity, EvalInfinity), expected[side]) << "pass " << pass << " own side " << side;
        }
    }

    eval.personalityActive = false;
    eval.setDefaultParameters();
    const int plain = cachedScore(b, -EvalInfinity, EvalInfinity);
    EXPECT_EQ(plain, score(fen));
    eval.setNeutralParameters();
    const int neutral = score(fen);
    ASSERT_NE(neutral, plain);
    EXPECT_EQ(cachedScore(b, -EvalInfinity, EvalInfinity), neutral);
}
