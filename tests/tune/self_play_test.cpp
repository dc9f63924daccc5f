// Self-play for training data: the end-of-game rules, the quiet-position filter and the games.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/score.h"
#include "eval/eval_test_support.h"
#include "tune/quiet_position.h"
#include "tune/self_play.h"

using namespace Tovrin;

namespace {

// Self-play is tested from its single rules up to whole games. Tables of positions and keys check
// the draw rules and the quiet filter; then one game is played twice and its recorded positions go
// through the same filter again. The fixture supplies the evaluation, the pawn hash and the boards
// that the filter needs.
class SelfPlay : public TovrinTest::EvalFixture {};

}  // namespace

TEST_F(SelfPlay, InsufficientMaterial) {
    struct Case {
        const char* fen;
        bool insufficient;
    };
    // Bare kings, a lone minor piece, or one minor piece each are insufficient. Two minor pieces
    // on one side are not, even two knights, which cannot force mate. One pawn, rook or queen is
    // enough to play on.
    const Case cases[] = {
        {"8/8/8/4k3/8/8/8/4K3 w - - 0 1", true},
        {"8/8/8/4k3/8/8/8/3NK3 w - - 0 1", true},
        {"8/8/8/2b1k3/8/8/8/3NK3 w - - 0 1", true},
        {"8/8/8/4k3/8/8/8/2NNK3 w - - 0 1", false},
        {"8/8/8/4k3/8/8/8/2BBK3 b - - 0 1", false},
        {"8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", false},
        {"8/8/8/4k3/8/8/8/3RK3 w - - 0 1", false},
        {"3q4/8/8/4k3/8/8/8/4K3 w - - 0 1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isInsufficientMaterial(board(c.fen)), c.insufficient) << c.fen;
}

TEST(SelfPlayRules, RepetitionsCountSinceTheLastIrreversibleMove) {
    // The second argument is the index where counting starts. Key 7 stands at 0, 3 and 5, so
    // starting at 1 leaves two and starting at 4 leaves one. Index 6 is the end of the list and
    // must give 0.
    const std::vector<uint64_t> keys = {7, 1, 2, 7, 3, 7};
    EXPECT_EQ(repetitionCount(keys, 0, 7), 3);
    EXPECT_EQ(repetitionCount(keys, 1, 7), 2);
    EXPECT_EQ(repetitionCount(keys, 4, 7), 1);
    EXPECT_EQ(repetitionCount(keys, 6, 7), 0);
    EXPECT_EQ(repetitionCount(keys, 0, 9), 0);
}

TEST_F(SelfPlay, QuietPositions) {
    struct Case {
        const char* fen;
        bool quiet;
    };
    // The second position offers captures such as Bxf7+, but that one loses the bishop to the
    // king: a possible capture alone does not make a position unquiet.
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", true},
        {"r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 1 5", true},
        // A queen hangs to a pawn.
        {"rnb1kbnr/pppp1ppp/8/4p3/3q4/4P3/PPPP1PPP/RNBQKBNR w KQkq - 0 1", false},
        // In check: the static score means nothing yet.
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 0 1", false},
        // A pawn promotes.
        {"8/4P1k1/8/8/8/8/6K1/8 w - - 0 1", false},
    };
    for (const Case& c : cases) {
        ChessBoard b = board(c.fen);
        EXPECT_EQ(isQuietPosition(eval, b, *pawnHash), c.quiet) << c.fen;
    }
}

// The same seed gives the same game, and every recorded position passes the quiet filter.
TEST_F(SelfPlay, GamesAreRepeatableAndRecordQuietPositions) {
    SelfPlaySettings settings;
    // A limit in nodes, unlike one in time, does not depend on the speed of the machine, which a
    // repeatable game needs.
    settings.nodesPerMove = 1500;
    settings.hashMb = 1;
    settings.maxOpeningScore = 32000;
    const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    PlayedGame first, second;
    {
        ChessSelfPlay selfPlay(settings);
        std::mt19937_64 random(9);
        first = selfPlay.playGame(start, 8, random);
    }
    {
        // Both the player and the generator are made anew. A shared generator would go on from
        // where the first game left it and choose other moves.
        ChessSelfPlay selfPlay(settings);
        std::mt19937_64 random(9);
        second = selfPlay.playGame(start, 8, random);
    }
    // Two games that were never played could also compare equal.
    ASSERT_TRUE(first.played);
    EXPECT_EQ(first.positions, second.positions);
    EXPECT_EQ(first.whiteResult, second.whiteResult);
    EXPECT_EQ(first.plies, second.plies);
    EXPECT_TRUE(first.whiteResult == 0.0 || first.whiteResult == 0.5 || first.whiteResult == 1.0);
    // With no positions the loop below would pass without checking anything.
    EXPECT_FALSE(first.positions.empty());
    EXPECT_LE(first.plies, settings.maxPlies);
    for (const RecordedPosition& p : first.positions) {
        ChessBoard b = board(p.fen);
        EXPECT_TRUE(isQuietPosition(eval, b, *pawnHash)) << p.fen;
        // A mate score ends the game before its position is recorded.
        EXPECT_FALSE(isMateScore(p.whiteScore)) << p.fen;
    }
}
