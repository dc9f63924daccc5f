// Inputs a GUI or a user may send that once broke the engine: extreme option values and
// personality files, debug commands during a search, configured values outside the announced
// ranges, a missing configured book. Each runs against the real binary over pipes.
#include <gtest/gtest.h>

#include <regex>

#include "app/app_test_helpers.h"
#include "process_runner.h"

using TovrinTest::EngineSession;
using TovrinTest::TempDir;

namespace {

// A drawn position (bishop against bare king) and one where White is a queen up.
constexpr const char* DrawnFen = "8/8/4k3/8/8/3BK3/8/8 w - - 0 1";
constexpr const char* QueenUpFen = "4k3/8/8/8/8/8/3QP3/4K3 w - - 0 1";

// The scores of the "info" lines of a transcript, as written ("cp N" or "mate N").
std::vector<std::string> scores(const std::vector<std::string>& lines) {
    std::vector<std::string> found;
    const std::regex score(R"( score (cp|mate) (-?\d+))");
    std::smatch m;
    for (const std::string& line : lines)
        if (std::regex_search(line, m, score)) found.push_back(m[1].str() + " " + m[2].str());
    return found;
}

class ReliabilityTest : public testing::Test {
protected:
    // Starts the engine in the test folder (after its files are written) and waits for uciok.
    EngineSession& start() {
        session = std::make_unique<EngineSession>(dir.path().string());
        session->send("uci");
        EXPECT_GE(session->waitFor("uciok"), 0);
        return *session;
    }
    // Lines written since line `from`.
    std::vector<std::string> since(size_t from) const {
        const auto& all = session->transcript();
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())),
                                        all.end());
    }
    TempDir dir;
    std::unique_ptr<EngineSession> session;
};

// Every DrawScore a GUI may send is kept to -100..100: the search ends, reports, and scores a
// draw as a small centipawn value (the extremes overflowed negations and the hash score).
TEST_F(ReliabilityTest, DrawScoreExtremesAreClamped) {
    EngineSession& engine = start();
    for (const char* value : {"-2147483648", "2147483647", "100000", "32000", "-100"}) {
        SCOPED_TRACE(value);
        const size_t from = engine.transcript().size();
        engine.send(std::string("setoption name DrawScore value ") + value);
        engine.send(std::string("position fen ") + DrawnFen);
        engine.send("go depth 5");
        ASSERT_GE(engine.waitFor("bestmove", 20000), 0);
        const auto found = scores(since(from));
        ASSERT_FALSE(found.empty());
        for (const std::string& s : found) {
            ASSERT_EQ(s.rfind("cp ", 0), 0u) << s;
            EXPECT_LE(std::abs(std::stoi(s.substr(3))), 100) << s;
        }
    }
}

// A personality at the parameters' limits changes the play, never the meaning of a score.
TEST_F(ReliabilityTest, ExtremePersonalityStaysBelowTheMateRange) {
    const std::string file = dir.write("wild.txt", "Randomness=1000\nQueenValueMid=32000\nQueenValueEnd=32000\n");
    EngineSession& engine = start();
    engine.send("setoption name PersonalityFile value " + file);
    engine.send("setoption name UsePersonality value true");
    for (const char* depth : {"2", "6"}) {
        const size_t from = engine.transcript().size();
        engine.send(std::string("position fen ") + QueenUpFen);
        engine.send(std::string("go depth ") + depth);
        ASSERT_GE(engine.waitFor("bestmove", 20000), 0) << "depth " << depth;
        for (const std::string& s : scores(since(from))) EXPECT_EQ(s.rfind("cp ", 0), 0u) << s;
    }
}

// The read-only debug commands answer from the game position while the search goes on; the
// perft commands are refused; "stop" still gives exactly one best move.
TEST_F(ReliabilityTest, DebugCommandsDuringASearch) {
    EngineSession& engine = start();
    engine.send("position startpos moves e2e4");
    engine.send("go infinite");
    ASSERT_GE(engine.waitFor("info depth 2"), 0);
    const size_t from = engine.transcript().size();
    engine.send("printFEN");
    ASSERT_GE(engine.waitFor("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"), 0);
    engine.send("printHashKey");
    engine.send("eval");
    ASSERT_GE(engine.waitFor("eval = "), 0);
    engine.send("perft 3");
    ASSERT_GE(engine.waitFor("info string perft is not available during a search"), 0);
    engine.send("isready");
    ASSERT_GE(engine.waitFor("readyok"), 0);
    for (const std::string& line : since(from)) EXPECT_NE(line.rfind("bestmove", 0), 0u) << "the search went on";
    engine.send("stop");
    ASSERT_GE(engine.waitFor("bestmove"), 0);
    engine.send("isready");
    ASSERT_GE(engine.waitFor("readyok"), 0);
    int bestMoves = 0;
    for (const std::string& line : since(from)) bestMoves += line.rfind("bestmove", 0) == 0;
    EXPECT_EQ(bestMoves, 1);
    // Outside a search perft runs; a depth beyond the deepest ply is ignored.
    engine.send("perft 100000");
    engine.send("perft 1");
    ASSERT_GE(engine.waitFor("Nodes = 20"), 0);
    for (const std::string& line : since(from)) EXPECT_NE(line, "Depth 100000");
}

// Configured values outside an option's range are announced clamped; a configured book that
// cannot be opened is reported once the protocol runs; blanks after "moves" play nothing.
TEST_F(ReliabilityTest, ConfiguredValuesOutOfRange) {
    dir.write("tovrin.ini",
              "Hash=0\nDrawScore=500\nUseStrength=1\nStrengthELO=900\nSyzygyProbeLimit=9\nBook=1\nBookFile=missing.bin\n");
    EngineSession& engine = start();
    const auto& lines = engine.transcript();
    auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("option name Hash type spin default 1 min 1 max 65536"));
    EXPECT_TRUE(has("option name DrawScore type spin default 100 min -100 max 100"));
    EXPECT_TRUE(has("option name UCI_Elo type spin default 1000 min 1000 max 3200"));
    EXPECT_TRUE(has("option name SyzygyProbeLimit type spin default 6 min 0 max 6"));
    ASSERT_GE(engine.waitFor("info string book file not found"), 0);

    const size_t from = engine.transcript().size();
    engine.send("position startpos moves   ");
    engine.send("printFEN");
    ASSERT_GE(engine.waitFor("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), 0);
    for (const std::string& line : since(from)) EXPECT_EQ(line.find("Illegal move"), std::string::npos) << line;
}

// NullMovePruning=0 in the configuration is what the option list announces, so the search must
// not prune with the null move: the same search then visits a different tree.
TEST_F(ReliabilityTest, ConfiguredPruningSwitchesApply) {
    auto nodesOfSearch = [&](const std::string& ini) {
        dir.write("tovrin.ini", ini);
        EngineSession& engine = start();
        engine.send("position fen r1bq1rk1/pp2nppp/2n1p3/2ppP3/3P2Q1/P1PB4/2P2PPP/R1B1K1NR w KQ - 5 9");
        engine.send("go depth 8");
        EXPECT_GE(engine.waitFor("bestmove", 30000), 0);
        std::string nodes;
        const std::regex pattern(R"( nodes (\d+) )");
        std::smatch m;
        for (const std::string& line : engine.transcript())
            if (std::regex_search(line, m, pattern)) nodes = m[1].str();
        return nodes;
    };
    const std::string pruning = nodesOfSearch("UseNullMovePruning=1\n");
    const std::string noNullMove = nodesOfSearch("UseNullMovePruning=0\n");
    ASSERT_FALSE(pruning.empty());
    EXPECT_NE(pruning, noNullMove);
    EXPECT_NE(session->transcript().end(),
              std::find(session->transcript().begin(), session->transcript().end(),
                        "option name NullMovePruning type check default false"));
}

// A folder named tovrin.ini is no configuration: the defaults hold and the log says so.
TEST_F(ReliabilityTest, ConfigurationFolderCountsAsMissing) {
    std::filesystem::create_directory(dir.file("tovrin.ini"));
    start();
    session->send("quit");
    session->drain(300);
    const std::string log = TovrinTest::readWholeFile(dir.file("logfile.txt"));
    EXPECT_NE(log.find("Config file tovrin.ini not found, using default parameters"), std::string::npos) << log;
}

}  // namespace
