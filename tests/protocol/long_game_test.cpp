// Games longer than the repetition list: more than 256 reversible plies in a row fill the list,
// which then keeps only the newest keys. The game must go on past 300 plies with the board and
// the repetition draws still right.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/app_test_helpers.h"
#include "core/movetext.h"
#include "protocol/module.h"

using namespace Tovrin;

namespace {

// Records the last search's best move and the score of its last complete line.
class LastSearch : public ChessEngineListener {
public:
    ChessMove best = 0;
    int score = 0;
    void onBestMove(ChessEngine&, const BestMoveReport& report) override { best = report.best; }
    void onSearchInfo(ChessEngine&, const SearchReport& report) override {
        if (report.bound == ScoreBound::Exact) score = report.score;
    }
    void onHashFull(ChessEngine&, uint64_t) override {}
    void onDepth(ChessEngine&, int) override {}
    void onCurrentMove(ChessEngine&, ChessMove, int) override {}
    void onInfoString(ChessEngine&, const std::string&) override {}
};

// The knights of both sides out and back: four reversible plies that return to the same position.
std::string knightShuffles(int cycles) {
    std::string moves;
    for (int i = 0; i < cycles; ++i) moves += " g1f3 g8f6 f3g1 f6g8";
    return moves;
}


class LongGameTest : public testing::Test {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        TovrinTest::SilencedStdout silence;
        ASSERT_EQ(module.startUp({"tovrin"}), StartUpOutcome::RunProtocol);
        module.processLine("uci");
        module.processLine("setoption name Hash value 1");
        module.engine.addListener(&last);
    }
    void TearDown() override {
        module.engine.removeListener(&last);
        module.shutdown();
        std::filesystem::current_path(previous);
    }
    void send(const std::string& line) {
        TovrinTest::SilencedStdout silence;
        module.processLine(line);
        module.engine.waitForSearch();
    }
    // Searches the current position to `depth` and waits for the best move (which is then
    // played into the game).
    void search(int depth) { send("go depth " + std::to_string(depth)); }
    std::string bestMoveText() const { return moveToCoordinateText(last.best, false); }

    TovrinTest::TempDir dir;
    std::filesystem::path previous;
    ChessModule module;
    LastSearch last;
};

// 75 knight cycles: 300 reversible plies. The list holds the newest 256 keys (the start position
// every fourth one) and the board is the start position; its 8-bit clock has wrapped to 44. The
// repetition test still looks back those 44 plies: with a draw worth 100 to the engine
// (DrawScore -100), the knight move that repeats is best and scores exactly the draw.
TEST_F(LongGameTest, RepetitionDrawsCountWithAFullList) {
    send("setoption name DrawScore value -100");
    send("position startpos moves" + knightShuffles(75));
    const ChessEngine& engine = module.engine;
    ChessBoard start;
    start.setStartPosition();
    EXPECT_EQ(engine.getBoard().key, start.key);
    EXPECT_EQ(engine.getBoard().getFen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 44 1");
    const RepetitionList& list = engine.getRepetitionList();
    ASSERT_EQ(list.count, RepetitionList::Capacity);
    for (int back = 4; back <= list.count; back += 4) EXPECT_EQ(list.keys[list.count - back], start.key) << back;

    search(4);
    EXPECT_EQ(bestMoveText(), "g1f3");
    EXPECT_EQ(last.score, 100);
}

// After a full list, a pawn move starts a new one: 300 shuffled plies, 1.e4 e5, then three more
// knight cycles (314 plies in all), and the repeating knight move is again the draw.
TEST_F(LongGameTest, RepetitionDrawsStillCountAfterAFullList) {
    send("setoption name DrawScore value -100");
    send("position startpos moves" + knightShuffles(75) + " e2e4 e7e5" + knightShuffles(3));
    EXPECT_EQ(module.engine.getBoard().halfmoveClock, 12);
    search(4);
    EXPECT_EQ(bestMoveText(), "g1f3");
    EXPECT_EQ(last.score, 100);
}

}  // namespace
