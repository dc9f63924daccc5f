// The xboard handler in conversation, as a GUI drives it: the test keeps its own board, answers
// the engine's moves with legal ones, and checks pondering (hits, misses, a ponder search that
// has already ended), analysis with moves, the move count of a time control and "Clear Hash".
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "app/app_test_helpers.h"
#include "core/bitboard.h"
#include "core/board.h"
#include "core/movetext.h"
#include "process_runner.h"

using TovrinTest::EngineSession;
using TovrinTest::TempDir;
using namespace Tovrin;

namespace {

// The GUI's copy of the game: every move of either side must be legal on it.
class Referee {
public:
    Referee() {
        initSliderTables();
        board.setStartPosition();
    }

    bool play(const std::string& text) {
        size_t pos = 0;
        const ChessMove move = parseCoordinateMove(board, text, pos);
        MoveList legal;
        board.generateLegalMoves(legal);
        for (int i = 0; i < legal.size(); ++i) {
            if (legal[i] == move && move != 0) {
                UndoRecord undo;
                board.makeMove(move, undo);
                return true;
            }
        }
        return false;
    }

    // A legal move other than `avoid` (the engine's hint, for a ponder miss).
    std::string moveOtherThan(const std::string& avoid) {
        MoveList legal;
        board.generateLegalMoves(legal);
        for (int i = 0; i < legal.size(); ++i) {
            const std::string text = moveToCoordinateText(legal[i], false);
            if (text != avoid) return text;
        }
        return "";
    }

private:
    ChessBoard board;
};

class Gui {
public:
    explicit Gui(const std::string& settings = "") {
        if (!settings.empty()) dir.write("tovrin.ini", settings);
        engine = std::make_unique<EngineSession>(dir.path().string());
        engine->send("xboard");
        engine->send("protover 2");
        EXPECT_GE(engine->waitFor("feature done=1"), 0);
    }

    void send(const std::string& line) { engine->send(line); }

    // Waits for the next line with the prefix and returns the rest of it ("" on timeout).
    std::string expect(const std::string& prefix, int timeoutMs = 30000) {
        const int at = engine->waitFor(prefix, timeoutMs);
        EXPECT_GE(at, 0) << "no '" << prefix << "' line";
        return at < 0 ? "" : engine->transcript()[static_cast<size_t>(at)].substr(prefix.size());
    }

    // The engine's next move, checked against the referee's board and played on it.
    std::string engineMove() {
        const std::string move = expect("move ");
        EXPECT_TRUE(referee.play(move)) << "illegal engine move " << move;
        return move;
    }

    void opponentMove(const std::string& move) {
        ASSERT_TRUE(referee.play(move)) << move;
        send(move);
    }

    // Everything answered up to a fresh "ping".
    const std::vector<std::string>& settle() {
        static int pings = 0;
        const std::string token = std::to_string(++pings);
        send("ping " + token);
        expect("pong " + token);
        return engine->transcript();
    }

    int countLines(const std::string& prefix) const { return engine->countFrom(0, prefix); }

    // For every search start in the log that matches the pattern, its captured groups joined
    // by "/".
    std::vector<std::string> loggedSearches(const std::string& pattern) const {
        std::vector<std::string> found;
        const std::regex logged("xboard search: .*" + pattern);
        for (const std::string& line : TovrinTest::splitLines(TovrinTest::readWholeFile(dir.file("logfile.txt")))) {
            std::smatch m;
            if (!std::regex_search(line, m, logged)) continue;
            std::string groups;
            for (size_t i = 1; i < m.size(); ++i) {
                if (i > 1) groups += '/';
                groups += m[i].str();
            }
            found.push_back(groups);
        }
        return found;
    }

    TempDir dir;
    std::unique_ptr<EngineSession> engine;
    Referee referee;
};

}  // namespace

TEST(CecpGameTest, PonderHitAndMissWhileThePonderSearchRuns) {
    Gui gui;
    // One second a move: the hinted move is answered long before the ponder search could end.
    gui.send("new");
    gui.send("hard");
    gui.send("nopost");
    gui.send("st 1");
    gui.send("go");
    gui.engineMove();
    const std::string hint = gui.expect("Hint: ");
    gui.opponentMove(hint);  // a hit: the ponder search goes on as the search for the move
    gui.engineMove();
    const std::string hint2 = gui.expect("Hint: ");
    gui.opponentMove(gui.referee.moveOtherThan(hint2));  // a miss
    gui.engineMove();
    gui.expect("Hint: ");
    gui.settle();
    EXPECT_EQ(gui.countLines("move "), 3);
    EXPECT_EQ(gui.countLines("Illegal"), 0);
}

TEST(CecpGameTest, APonderSearchThatHasEndedWaitsForTheOpponent) {
    Gui gui;
    // Depth 2: the ponder search ends almost at once and must hold its move.
    gui.send("new");
    gui.send("hard");
    gui.send("nopost");
    gui.send("sd 2");
    gui.send("go");
    gui.engineMove();
    const std::string hint = gui.expect("Hint: ");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    gui.send("?");  // nothing to move now while the opponent is to move
    gui.settle();
    EXPECT_EQ(gui.countLines("move "), 1);
    gui.opponentMove(hint);  // a hit on the finished ponder search
    gui.engineMove();
    gui.expect("Hint: ");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    gui.send("easy");  // ends the ponder search without a move
    gui.settle();
    EXPECT_EQ(gui.countLines("move "), 2);
    gui.opponentMove(gui.referee.moveOtherThan(""));
    gui.engineMove();
    gui.settle();
    EXPECT_EQ(gui.countLines("move "), 3);
    EXPECT_EQ(gui.countLines("Hint: "), 2);  // pondering is off after "easy"
    EXPECT_EQ(gui.countLines("Illegal"), 0);
}

TEST(CecpGameTest, AnalysisFollowsMovesUndoAndNew) {
    Gui gui;
    const std::regex whiteLine(R"(\d+ -?\d+ \d+ \d+ [a-h][12][a-h][1-8].*)");
    const std::regex blackLine(R"(\d+ -?\d+ \d+ \d+ [a-h][78][a-h][1-8].*)");
    auto nextAnalysisLine = [&](const std::regex& side) {
        for (int i = 0; i < 50; ++i) {
            const std::string line = "1 " + gui.expect("1 ");
            if (std::regex_match(line, side)) return true;
        }
        return false;
    };
    gui.send("new");
    gui.send("post");
    gui.send("analyze");
    EXPECT_TRUE(nextAnalysisLine(whiteLine));
    gui.send("e2e4");  // the analysis moves on to the new position
    EXPECT_TRUE(nextAnalysisLine(blackLine));
    gui.send("undo");
    EXPECT_TRUE(nextAnalysisLine(whiteLine));
    gui.send("e2e4");
    EXPECT_TRUE(nextAnalysisLine(blackLine));
    gui.send("new");
    EXPECT_TRUE(nextAnalysisLine(whiteLine));
    EXPECT_EQ(gui.countLines("move "), 0);
    // "exit" ends the analysis without a word: a "move" would be played into the user's game.
    gui.send("exit");
    gui.send("printFEN");
    gui.expect("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    gui.settle();
    EXPECT_EQ(gui.countLines("move "), 0);
    // After an analysis the game's limits hold again: "go" thinks under them and plays a move.
    gui.send("sd 2");
    gui.send("analyze");
    EXPECT_TRUE(nextAnalysisLine(whiteLine));
    gui.send("exit");
    gui.send("go");
    gui.expect("move ");
    gui.settle();
    EXPECT_EQ(gui.countLines("move "), 1);
}

TEST(CecpGameTest, EveryMoveWrittenCountsDownToTheNextControl) {
    Gui gui("LogLevel=31\n");
    gui.send("new");
    gui.send("level 2 5 0");
    gui.send("sd 2");
    gui.send("nopost");
    for (int i = 0; i < 4; ++i) {
        gui.opponentMove(gui.referee.moveOtherThan(""));
        gui.engineMove();
    }
    gui.settle();
    EXPECT_EQ(gui.loggedSearches(" movestogo (\\d+) "), (std::vector<std::string>{"2", "1", "2", "1"}));
}

TEST(CecpGameTest, ClearHashMakesTheSearchStartAfresh) {
    Gui gui;
    // The same search three times: the second profits from the hash table, the third, after
    // "option Clear Hash", visits exactly the nodes of the first.
    std::vector<std::string> lastLines;
    for (const char* before : {"", "", "option Clear Hash"}) {
        if (*before) gui.send(before);
        gui.send("post");
        gui.send("sd 6");
        gui.send("go");
        gui.expect("move ");
        const auto& lines = gui.settle();
        std::string last;
        for (const std::string& line : lines)
            if (line.rfind("6 ", 0) == 0) last = line;
        lastLines.push_back(last);
        gui.send("force");
        gui.send("undo");
    }
    auto nodes = [](const std::string& line) {
        std::istringstream in(line);
        std::string depth, score, time, count;
        in >> depth >> score >> time >> count;
        return count;
    };
    ASSERT_FALSE(lastLines[0].empty());
    EXPECT_NE(nodes(lastLines[1]), nodes(lastLines[0]));
    EXPECT_EQ(nodes(lastLines[2]), nodes(lastLines[0]));
}

TEST(CecpGameTest, FischerRandomCastlingIsWrittenOO) {
    // Only castling mates: the king on b1 stands between the rook and d1, and a move written as
    // a king move to c1 would be no castling at all.
    Gui gui;
    gui.send("new");
    gui.send("variant fischerandom");
    gui.send("setboard 2rkr3/2p1p3/8/8/8/8/8/RK6 w Q - 0 1");
    gui.send("post");
    gui.send("sd 3");
    gui.send("go");
    EXPECT_EQ(gui.expect("move "), "O-O-O");
    int castlingLines = 0;
    for (const std::string& line : gui.settle())
        castlingLines += std::regex_match(line, std::regex(R"(\d+ \d+ \d+ \d+ O-O-O)"));
    EXPECT_GT(castlingLines, 0);  // the thinking output spells it the same way
}

TEST(CecpGameTest, ClocksSentWhilePonderingFollowTheGameNotTheHint) {
    // While Tovrin (White) ponders, the hinted move stands on its board; "time" is still the
    // clock of White, the side not to move in the game.
    Gui gui("LogLevel=31\n");
    gui.send("new");
    gui.send("hard");
    gui.send("nopost");
    gui.send("level 0 5 0");
    gui.send("sd 2");
    gui.send("go");
    gui.engineMove();
    const std::string hint = gui.expect("Hint: ");
    gui.send("time 6000");
    gui.send("otim 4500");
    gui.opponentMove(gui.referee.moveOtherThan(hint));
    gui.engineMove();
    gui.settle();
    const std::vector<std::string> clocks = gui.loggedSearches(" wtime (\\d+) btime (\\d+) ");
    ASSERT_EQ(clocks.size(), 2u);
    EXPECT_EQ(clocks[1], "60000/45000");
}
