// The node procedures called directly on one position: draw rules, mate scores and the
// quiescence search's stand pat, each from the point of view the score convention fixes.
#include <gtest/gtest.h>

#include <memory>

#include "search/search_context.h"
#include "search_test_support.h"

using namespace Tovrin;

namespace {

constexpr const char* KingBishopKing = "8/8/4k3/8/8/3BK3/8/8 w - - 0 1";
// Black to move is checkmated by the queen on b7 (guarded by the king).
constexpr const char* BlackMated = "k7/1Q6/1K6/8/8/8/8/8 b - - 0 1";
// Black to move has no legal move and is not in check.
constexpr const char* BlackStalemated = "k7/2Q5/1K6/8/8/8/8/8 b - - 0 1";

class SearchNodeTest : public TovrinTest::SearchEngineTest {
protected:
    void SetUp() override {
        SearchEngineTest::SetUp();
        SearchLimits depthOnly;
        depthOnly.mode = SearchMode::Depth;  // the clock never stops these searches
        engine->timeManager().start(depthOnly, false);
        // The resources of a search of the engine's: its tables, clock and pool.
        engine->makeJob(job);
        // A thread object of its own (not started): the node procedures run on the test thread.
        thread = std::make_unique<ChessSearchThreadLazy>(0, *job.input.pool);
    }

    // A search context on the FEN position as a node at ply 1 below a root whose side to move
    // is `rootSide`, with the engine's game repetition list and DrawScore.
    std::unique_ptr<SearchContext> nodeContext(const std::string& fen, Color rootSide) {
        ChessBoard board;
        EXPECT_TRUE(board.setFen(fen)) << fen;
        input = job.input;
        input.settings.rootSide = rootSide;
        input.settings.drawScore = engine->searchSettings().drawScore;
        ContextSet& set = thread->freeContextSet();
        set.repetitions = engine->getRepetitionList();
        set.stack[0].move = Move::make(12, 28, Pawn);  // some real move led here
        return std::make_unique<SearchContext>(input, *thread, board, set);
    }

    SearchJob job;
    std::unique_ptr<ChessSearchThread> thread;
    SearchInput input;
};

struct NodeCase {
    const char* name;
    const char* fen;
    int depth;  // half plies
    int expected;
    // Razoring may stand pat in a null-window node before it sees that no move exists.
    bool nullWindowAgrees;
};

// Scores at a ply-1 node; the root side is the other side, so DrawScore 0 keeps draws at 0.
TEST_F(SearchNodeTest, DrawsAndMatesScoreByConvention) {
    const NodeCase cases[] = {
        {"bishop against bare king is a draw", KingBishopKing, 6, 0, true},
        {"fifty-move rule draws a won position", "8/8/4k3/8/8/3QK3/8/8 w - - 100 80", 6, 0, true},
        {"mate at the fifty-move limit is still mate", "k7/1Q6/1K6/8/8/8/8/8 b - - 100 80", 6, 1 - 32000, true},
        {"checkmate scores ply - 32000", BlackMated, 6, 1 - 32000, true},
        {"stalemate is a draw", BlackStalemated, 6, 0, false},
    };
    for (const NodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ChessBoard board;
        ASSERT_TRUE(board.setFen(c.fen));
        auto context = nodeContext(c.fen, board.sideToMove ^ 1);
        EXPECT_EQ(context->searchPv(-ScoreInfinity, ScoreInfinity, c.depth, 1, board.inCheck()), c.expected);
        if (c.nullWindowAgrees) {
            EXPECT_EQ(context->searchNonPv(c.expected - 1, c.expected, c.depth, 1, board.inCheck()), c.expected);
        }
    }
}

TEST_F(SearchNodeTest, WonPositionWithAFreshClockIsNotADraw) {
    auto context = nodeContext("8/8/4k3/8/8/3QK3/8/8 w - - 0 80", Black);
    EXPECT_GT(context->searchPv(-ScoreInfinity, ScoreInfinity, 4, 1, false), 500);
}

// DrawScore 30 makes draws unwelcome to the root side: -30 where the root side is to move,
// +30 where its opponent is.
TEST_F(SearchNodeTest, DrawScoreCountsAgainstTheRootSide) {
    engine->setDrawScore(30);
    EXPECT_EQ(nodeContext(KingBishopKing, White)->searchPv(-ScoreInfinity, ScoreInfinity, 4, 1, false), -30);
    EXPECT_EQ(nodeContext(KingBishopKing, Black)->searchPv(-ScoreInfinity, ScoreInfinity, 4, 1, false), 30);
}

// After Nf3 Nf6 Ng1 Ng8 the start position stands again, four plies after it first occurred.
TEST_F(SearchNodeTest, RepeatedPositionScoresTheDrawValue) {
    engine->setDrawScore(30);
    ASSERT_TRUE(engine->playMoves("g1f3 g8f6 f3g1 f6g8"));
    const std::string fen = engine->getBoard().getFen();
    EXPECT_EQ(nodeContext(fen, White)->searchPv(-ScoreInfinity, ScoreInfinity, 4, 1, false), -30);

    engine->clearGameHistory();  // the same position without its history is no repetition
    EXPECT_NE(nodeContext(fen, White)->searchPv(-ScoreInfinity, ScoreInfinity, 4, 1, false), -30);
}

TEST_F(SearchNodeTest, QuiescenceFindsMateButNotStalemate) {
    EXPECT_EQ(nodeContext(BlackMated, White)->quiescencePv(-ScoreInfinity, ScoreInfinity, 0, 3, true), 3 - 32000);
    // Stalemate is left to the main search: quiescence stands pat on the queen-down evaluation.
    const int standPat = nodeContext(BlackStalemated, White)->quiescenceNonPv(-ScoreInfinity, ScoreInfinity, 0, 1, false);
    EXPECT_LT(standPat, -500);
}

TEST_F(SearchNodeTest, PlyLimitEndsBothSearches) {
    engine->setDrawScore(30);
    const char* fen = "8/8/4k3/8/8/3QK3/8/8 w - - 0 1";
    EXPECT_EQ(nodeContext(fen, White)->quiescencePv(-ScoreInfinity, ScoreInfinity, 0, 127, false), -30);
    // The main search gives the static evaluation there: the queen up shows.
    EXPECT_GT(nodeContext(fen, White)->searchPv(-ScoreInfinity, ScoreInfinity, 6, 127, false), 500);
}

}  // namespace
