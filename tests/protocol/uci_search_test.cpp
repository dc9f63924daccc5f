// Searching through the UCI handler: limits, reports, stop, ponder and quit, over pipes with a
// real conversation (each step may wait for an answer, as a GUI does).
#include <gtest/gtest.h>

#include <memory>
#include <regex>

#include "app/app_test_helpers.h"
#include "process_runner.h"

using TovrinTest::EngineSession;
using TovrinTest::TempDir;

namespace {

struct Step {
    std::string command;
    std::string waitFor;  // a line prefix to wait for after sending, or empty
};

// Sends each step's command and waits for its answer.
void takeSteps(EngineSession& engine, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        engine.send(step.command);
        if (!step.waitFor.empty()) {
            EXPECT_GE(engine.waitFor(step.waitFor, 30000), 0) << step.command;
        }
    }
}

// Runs the steps after "uci" and returns everything written after "uciok", one line each.
std::string converse(const std::vector<Step>& steps) {
    TempDir dir;
    EngineSession engine(dir.path().string());
    engine.send("uci");
    EXPECT_GE(engine.waitFor("uciok"), 0);
    const size_t start = engine.transcript().size();
    takeSteps(engine, steps);
    engine.closeInput();
    engine.drain(300);
    std::string out;
    for (size_t i = start; i < engine.transcript().size(); ++i) out += engine.transcript()[i] + "\n";
    return out;
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(UciSearchTest, DepthLimitsAndReports) {
    std::string out = converse({{"position startpos", ""}, {"go depth 4", "bestmove"}});
    const std::regex info(
        R"(info depth 4 seldepth \d+ score cp -?\d+ time \d+ nodes \d+ nps \d+ tbhits 0 pv( [a-h][1-8][a-h][1-8][nbrq]?)+\n)");
    EXPECT_TRUE(std::regex_search(out, info)) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex(R"(bestmove [a-h][1-8][a-h][1-8]( ponder \S+)?\n)"))) << out;
    EXPECT_EQ(count(out, "info depth 5 "), 0);

    // Depth below 1 and a word that is not a number both search one ply.
    for (const char* go : {"go depth 0", "go depth x"}) {
        out = converse({{"position startpos", ""}, {go, "bestmove"}});
        EXPECT_EQ(count(out, "info depth 1 "), 1) << go;
        EXPECT_EQ(count(out, "info depth 2 "), 0) << go;
    }

    // Mate in one and mate scores in moves; no legal move gives the all-zero move.
    out = converse({{"position fen 7k/8/6K1/8/8/8/8/R7 w - - 0 1", ""}, {"go depth 3", "bestmove"}});
    EXPECT_NE(out.find(" score mate 1 "), std::string::npos) << out;
    EXPECT_NE(out.find("bestmove a1a8\n"), std::string::npos);
    out = converse({{"position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", ""}, {"go depth 3", "bestmove"}});
    EXPECT_NE(out.find("bestmove 0000\n"), std::string::npos) << out;

    // A clock: the move comes well within the time left.
    out = converse({{"ucinewgame", ""}, {"position startpos", ""},
                    {"go wtime 300 btime 300 winc 100 binc 100", "bestmove"}});
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(time (\d+) nodes \d+ nps \d+ tbhits 0 pv \S+[^\n]*\nbestmove)")))
        << out;
    EXPECT_LT(std::stoi(m[1]), 300);
}

TEST(UciSearchTest, StopIsreadyAndQuitDuringASearch) {
    // "isready" is answered while the search runs; "stop" ends it with exactly one best move.
    std::string out = converse({{"position startpos", ""}, {"go infinite", "info depth 3"}, {"isready", "readyok"},
                                {"stop", "bestmove"}, {"isready", "readyok"}});
    EXPECT_EQ(count(out, "bestmove "), 1);
    EXPECT_LT(out.find("readyok\n"), out.find("bestmove "));

    // "quit" during a search ends the program without a best move; so does the end of input.
    out = converse({{"position startpos", ""}, {"go infinite", "info depth 3"}, {"quit", ""}});
    EXPECT_EQ(count(out, "bestmove "), 0) << out;
    out = converse({{"position startpos", ""}, {"go infinite", "info depth 3"}});
    EXPECT_EQ(count(out, "bestmove "), 0) << out;

    // A new "position" or "go" during a search stops it first: one best move per search.
    out = converse({{"position startpos", ""}, {"go infinite", "info depth 3"},
                    {"position startpos moves e2e4", "bestmove"}, {"go depth 2", "bestmove"}});
    EXPECT_EQ(count(out, "bestmove "), 2) << out;
}

TEST(UciSearchTest, Pondering) {
    // Ponder option off: a ponder search still ends with exactly one best move (a GUI waits for
    // it after "stop" or "ponderhit"), without a ponder move.
    std::string out = converse({{"position startpos moves e2e4", ""}, {"go ponder infinite", "info depth 3"},
                                {"stop", "bestmove"}, {"isready", "readyok"}});
    EXPECT_EQ(count(out, "bestmove "), 1) << out;
    EXPECT_EQ(count(out, " ponder "), 0) << out;
    out = converse({{"position startpos moves e2e4", ""}, {"go ponder movetime 200", "info depth 2"},
                    {"ponderhit", "bestmove"}, {"isready", "readyok"}});
    EXPECT_EQ(count(out, "bestmove "), 1) << out;

    // Ponder on: after ponderhit the search ends by its own limits and writes its best move.
    out = converse({{"setoption name Ponder value true", ""}, {"position startpos moves e2e4", ""},
                    {"go ponder movetime 200", "info depth 2"}, {"ponderhit", "bestmove"}});
    EXPECT_EQ(count(out, "bestmove "), 1) << out;

    // A normal search names its ponder move and plays its best move on the engine's board.
    out = converse({{"setoption name Ponder value true", ""}, {"position startpos", ""},
                    {"go depth 5", "bestmove"}, {"printFEN", "rnbqkbnr"}});
    EXPECT_NE(out.find(" ponder "), std::string::npos) << out;
    EXPECT_EQ(count(out, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), 0) << out;
}

TEST(UciSearchTest, MultiPvAndReproducibleNodeCounts) {
    std::string out = converse({{"setoption name MultiPV value 3", ""}, {"position startpos", ""},
                                {"go depth 3", "bestmove"}});
    EXPECT_EQ(count(out, "info multipv 1 depth 3 "), 1) << out;
    EXPECT_EQ(count(out, "info multipv 3 depth 3 "), 1);
    EXPECT_LT(out.find("info multipv 1 depth 3 "), out.find("info multipv 2 depth 3 "));

    // The same node-limited search twice, with a new game between: the same tree, so no state
    // leaks from one game into the next.
    out = converse({{"position startpos", ""}, {"go nodes 20000", "bestmove"}, {"ucinewgame", ""},
                    {"position startpos", ""}, {"go nodes 20000", "bestmove"}});
    const std::regex report(R"(info depth \d+ [^\n]* nodes \d+ )");
    const size_t split = out.find("bestmove ");
    std::vector<std::string> firstRun, secondRun;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), report); it != std::sregex_iterator(); ++it) {
        // Times differ from run to run; depth, score, nodes and PV must not.
        std::string line = std::regex_replace(it->str(), std::regex(R"( time \d+)"), "");
        (static_cast<size_t>(it->position()) < split ? firstRun : secondRun).push_back(line);
    }
    ASSERT_FALSE(firstRun.empty());
    EXPECT_EQ(firstRun, secondRun);
}

namespace {

// Starts "uci", then sends the commands; the session stays open for what the test does next.
void startSession(EngineSession& engine, const std::vector<std::string>& commands) {
    engine.send("uci");
    ASSERT_GE(engine.waitFor("uciok"), 0);
    for (const std::string& command : commands) engine.send(command);
}

}  // namespace

// An infinite or ponder search answers only when the GUI asks: not when a forced mate runs the
// search out of depth, not when a node budget is spent. The answer comes at once after "stop"
// or "ponderhit", exactly once.
TEST(UciSearchTest, BestMoveWaitsForStopOrPonderhit) {
    const std::string mateInOne = "position fen 7k/8/6K1/8/8/8/8/R7 w - - 0 1";
    const std::vector<std::string> strengthByNodes = {"setoption name UCI_LimitStrength value true",
                                                      "setoption name UCI_Elo value 1500",
                                                      "setoption name LimitStrengthMode value nodes"};
    struct Case {
        const char* name;
        std::vector<std::string> setup;
        std::string go;
        std::string release;
    };
    const std::vector<Case> cases = {
        {"infinite, out of depth", {mateInOne}, "go infinite", "stop"},
        {"infinite, strength by nodes", strengthByNodes, "go infinite", "stop"},
        {"ponder, out of depth", {mateInOne}, "go ponder", "ponderhit"},
        {"ponder with a node limit", {"position startpos moves e2e4"}, "go ponder nodes 2000", "ponderhit"},
        {"ponder, strength by nodes", strengthByNodes, "go ponder wtime 60000 btime 60000", "ponderhit"},
        {"ponder, stopped", {"position startpos moves e2e4"}, "go ponder nodes 2000", "stop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        EngineSession engine(dir.path().string());
        std::vector<std::string> commands = c.setup;
        if (c.setup.size() > 1) commands.push_back("position startpos moves e2e4");
        commands.push_back(c.go);
        startSession(engine, commands);
        EXPECT_GE(engine.waitFor("info depth"), 0);
        EXPECT_LT(engine.waitFor("bestmove", 700), 0) << "a best move before \"" << c.release << "\"";
        engine.send(c.release);
        EXPECT_GE(engine.waitFor("bestmove", 5000), 0);
        engine.send("isready");
        EXPECT_GE(engine.waitFor("readyok"), 0);
        EXPECT_EQ(engine.countFrom(0, "bestmove"), 1);
    }
}

// After "ponderhit" the search is the one for our move: its best move is played on the game
// board, not taken back as the end of a ponder search would be. A search with nothing left to do
// at the hit (here a mate found long before) still writes its line before the move, for the
// GUI's record of that move.
TEST(UciSearchTest, PonderhitPlaysTheMoveAndReportsItsLine) {
    TempDir dir;
    EngineSession engine(dir.path().string());
    startSession(engine, {"setoption name Ponder value true", "position fen 7k/8/6K1/8/8/8/8/R7 w - - 0 1",
                          "go ponder"});
    ASSERT_GE(engine.waitFor("info depth 127"), 0);
    engine.drain(300);
    const size_t hit = engine.transcript().size();
    engine.send("ponderhit");
    const int best = engine.waitFor("bestmove");
    ASSERT_GE(best, 0);
    EXPECT_EQ(engine.transcript()[best], "bestmove a1a8");
    EXPECT_EQ(engine.countFrom(hit, "info depth 127 seldepth 1 score mate 1 "), 1);
    engine.send("printFEN");
    EXPECT_GE(engine.waitFor("R6k/8/6K1/8/8/8/8/8 b - - 1 1"), 0);
}

// A line cut short by a hash hit is lengthened from the hash table: the second search of the
// same position, with the first one's table, shows lines as long as their depth, not one move.
TEST(UciSearchTest, LinesAfterAHashHitKeepTheirLength) {
    TempDir dir;
    EngineSession engine(dir.path().string());
    startSession(engine, {"position startpos moves e2e4 e7e5 g1f3", "go depth 9"});
    ASSERT_GE(engine.waitFor("bestmove", 30000), 0);
    const size_t second = engine.transcript().size();
    engine.send("position startpos moves e2e4 e7e5 g1f3");
    engine.send("go depth 9");
    ASSERT_GE(engine.waitFor("bestmove", 30000), 0);
    const std::regex line(R"(^info depth (\d+) .* pv (.*)$)");
    int checked = 0;
    for (size_t i = second; i < engine.transcript().size(); ++i) {
        std::smatch m;
        if (!std::regex_match(engine.transcript()[i], m, line)) continue;
        const int depth = std::stoi(m[1]);
        const int moves = count(m[2].str() + " ", " ");
        if (depth >= 4) {
            EXPECT_GE(moves, std::min(depth, 4)) << engine.transcript()[i];
            ++checked;
        }
    }
    EXPECT_GE(checked, 5);
}

// Each "go" names its own limits: after a "go infinite" one without a limit of its own (a bare
// "go", "go mate N" and "go searchmoves", whose words are read past) takes a new game's time a
// move. None may wait for a "stop". (In a mate in one the timed searches end early, once every
// depth is searched.)
TEST(UciSearchTest, GoForgetsTheLimitsOfTheLastGo) {
    struct Case {
        std::string go;
        std::string bestMove;  // the move expected, or empty
        std::string deepest;   // a report depth the search must not reach, or empty
    };
    const Case cases[] = {
        {"go mate 1", "bestmove a1a8", ""},
        {"go mate 2", "bestmove a1a8", ""},
        {"go searchmoves a1a8 a1a7", "", ""},
        {"go", "", ""},
    };
    // One session each, all at once: a search that waits for a "stop" fails the case after the
    // same 30 seconds as the others.
    std::vector<std::unique_ptr<EngineSession>> sessions;
    std::vector<std::unique_ptr<TempDir>> dirs;
    for (const Case& c : cases) {
        dirs.push_back(std::make_unique<TempDir>());
        sessions.push_back(std::make_unique<EngineSession>(dirs.back()->path().string()));
        takeSteps(*sessions.back(), {{"uci", "uciok"},
                                     {"position fen 7k/8/6K1/8/8/8/8/R7 w - - 0 1", ""},
                                     {"go infinite", "info depth 3"},
                                     {"stop", "bestmove"},
                                     {c.go, ""}});
    }
    for (size_t i = 0; i < sessions.size(); ++i) {
        SCOPED_TRACE(cases[i].go);
        EngineSession& engine = *sessions[i];
        const size_t from = engine.transcript().size();
        const int best = engine.waitFor("bestmove", 30000);
        ASSERT_GE(best, 0);
        if (!cases[i].bestMove.empty()) {
            EXPECT_EQ(engine.transcript()[static_cast<size_t>(best)].substr(0, cases[i].bestMove.size()),
                      cases[i].bestMove);
        }
        if (!cases[i].deepest.empty()) {
            EXPECT_EQ(engine.countFrom(from, cases[i].deepest), 0);
        }
        engine.send("quit");
    }
}
