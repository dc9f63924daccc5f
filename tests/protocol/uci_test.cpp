// The UCI handler driven over pipes: the real binary, a script on standard input, and the
// expected lines byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <regex>
#include <sstream>

#include "app/app_test_helpers.h"
#include "process_runner.h"
#include "protocol/setting_test_support.h"
#include "test_support.h"

using TovrinTest::ProcessResult;
using TovrinTest::SettingCase;
using TovrinTest::TempDir;

namespace {

const char* IdLine = "Tovrin 3.2.0 by the Tovrin developers\n";

std::string optionLines(const std::string& hash = "32", const std::string& threads = "1") {
    return "id name Tovrin 3.2.0\n"
           "id author the Tovrin developers\n"
           "option name Hash type spin default " + hash + " min 1 max 65536\n"
           "option name Ponder type check default false\n"
           "option name OwnBook type check default false\n"
           "option name Book type string default tovrinbook-30.bin\n"
           "option name Clear Hash type button\n"
           "option name UsePersonality type check default false\n"
           "option name PersonalityFile type string default \n"
           "option name UCI_Chess960 type check default false\n"
           "option name MultiPV type spin default 1 min 1 max 32\n"
           "option name NullMovePruning type check default true\n"
           "option name LateMoveReduction type check default true\n"
           "option name Threads type spin default " + threads + " min 1 max 64\n"
           "option name SMPMode type combo default ybwc var ybwc var lazy\n"
           "option name UCI_LimitStrength type check default false\n"
           "option name UCI_Elo type spin default 3200 min 1000 max 3200\n"
           "option name LimitStrengthMode type combo default speed var speed var nodes\n"
           "option name DrawScore type spin default 0 min -100 max 100\n"
           "option name SyzygyPath type string default \n"
           "option name SyzygyProbeDepth type spin default 1 min 1 max 100\n"
           "option name Syzygy50MoveRule type check default true\n"
           "option name SyzygyProbeLimit type spin default 6 min 0 max 6\n"
           "uciok\n";
}

ProcessResult session(const TempDir& dir, const std::string& script, int timeoutMs = 60000) {
    return TovrinTest::runProcess(TovrinTest::binaryPath(), {}, script, dir.path().string(), timeoutMs);
}

// The lines a session wrote after "uciok".
std::string afterUciOk(const std::string& out) {
    const size_t at = out.find("uciok\n");
    return at == std::string::npos ? out : out.substr(at + 6);
}

}  // namespace

TEST(UciTest, IdentificationAndOptionList) {
    TempDir dir;
    ProcessResult r = session(dir, "uci\nisready\nuci\nquit\n");
    EXPECT_TRUE(r.exitedWith(0));
    EXPECT_EQ(r.out, IdLine + optionLines() + "readyok\n");

    // Configured values are the printed defaults.
    dir.write("tovrin.ini", "Hash=64\nMaxThreads=2\nBook=1\nBookFile=missing.bin\nUseStrength=1\nStrengthELO=1500\n"
                            "UCILimitMode=1\nDrawScore=-20\nSyzygyPath=/tb\nSyzygy50MoveRule=2\nSMPMode=lazy\n");
    r = session(dir, "uci\nquit\n");
    EXPECT_NE(r.out.find("option name Hash type spin default 64 min 1 max 65536\n"), std::string::npos);
    EXPECT_NE(r.out.find("option name Threads type spin default 2 min 1 max 64\n"), std::string::npos);
    // The book cannot be opened, so the engine has none and says so.
    EXPECT_NE(r.out.find("option name OwnBook type check default false\n"), std::string::npos);
    EXPECT_NE(r.out.find("option name Book type string default missing.bin\n"), std::string::npos);
    EXPECT_NE(r.out.find("option name UCI_LimitStrength type check default true\n"), std::string::npos);
    EXPECT_NE(r.out.find("option name UCI_Elo type spin default 1500 min 1000 max 3200\n"), std::string::npos);
    EXPECT_NE(r.out.find("option name LimitStrengthMode type combo default nodes var speed var nodes\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("option name DrawScore type spin default -20 min -100 max 100\n"), std::string::npos);
    EXPECT_NE(r.out.find("option name SyzygyPath type string default /tb\n"), std::string::npos);
    EXPECT_NE(r.out.find("option name Syzygy50MoveRule type check default true\n"), std::string::npos);
    EXPECT_NE(r.out.find("option name SMPMode type combo default lazy var ybwc var lazy\n"), std::string::npos);
}

TEST(UciTest, ProtocolSelection) {
    TempDir dir;
    struct Case {
        std::string script;
        std::string out;
        std::string logged;
    };
    const Case cases[] = {
        {"quit\nuci\n", IdLine, ""},
        {"UCI\nuci\n", IdLine, "ERROR unknown protocol 'UCI'"},
        {"perft 3\n", IdLine, "ERROR unknown protocol 'perft'"},
        {"\n\nuci extra words\nquit\n", IdLine + optionLines(), "INFO using protocol UCI"},
    };
    for (const Case& c : cases) {
        ProcessResult r = session(dir, c.script);
        EXPECT_TRUE(r.exitedWith(0));
        EXPECT_EQ(r.out, c.out) << c.script;
        if (!c.logged.empty()) {
            EXPECT_NE(TovrinTest::readWholeFile(dir.file("logfile.txt")).find(c.logged), std::string::npos);
        }
    }
}

TEST(UciTest, PositionCommands) {
    TempDir dir;
    struct Case {
        std::string commands;
        std::string out;
    };
    const Case cases[] = {
        {"position startpos moves e2e4 e7e5 g1f3\nprintFEN\n",
         "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 1\n"},
        {"position startpos moves\nprintFEN\n", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"},
        {"position fen 4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1 moves\nprintFEN\n", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1\n"},
        {"position fen 4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1 moves e1g1\nprintFEN\n",
         "4k3/8/8/8/8/8/8/R4RK1 b - - 1 1\n"},
        {"position fen 4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1 moves e1c1\nprintFEN\n",
         "4k3/8/8/8/8/8/8/2KR3R b - - 1 1\n"},
        // With UCI_Chess960 the king takes its rook; e1h1 is castling in both modes.
        {"setoption name UCI_Chess960 value true\nposition fen 4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1 moves e1h1\nprintFEN\n",
         "4k3/8/8/8/8/8/8/R4RK1 b - - 1 1\n"},
        {"setoption name UCI_Chess960 value true\nposition fen 4k3/8/8/8/8/8/8/RK5R w HA - 0 1 moves b1a1\nprintFEN\n",
         "4k3/8/8/8/8/8/8/2KR3R b - - 1 1\n"},
        {"position fen rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1 moves d4e3\nprintFEN\n",
         "rnbqkbnr/ppp1pppp/8/8/8/4p3/PPPP1PPP/RNBQKBNR w KQkq - 0 1\n"},
        {"position fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1 moves b7b8n\nprintFEN\n", "1N2k3/8/8/8/8/8/8/4K3 b - - 0 1\n"},
        // An illegal move stops the list; the moves before it stay played.
        {"position startpos moves e2e4 e7e9 g1f3\nprintFEN\n",
         "info string Illegal move: e2e4 e7e9 g1f3\n"
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n"},
        {"position startpos moves e2e4 e7e5 e1e2 e8e7 e2e1 e7e8 x\nprintFEN\n",
         "info string Illegal move: e2e4 e7e5 e1e2 e8e7 e2e1 e7e8 x\n"
         "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w - - 4 1\n"},
        // A rejected FEN plays nothing and says why; the start position stands instead.
        {"position startpos moves e2e4\nposition fen 8/8/8/8/8/8/8/8 w KQ e3 0 1 moves e2e4\nprintFEN\n",
         "info string Illegal position: the FEN cannot be read\n"
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"},
        {"position fen 8/8/8/8/8/8/8/8 w - - 0 1\nprintFEN\n",
         "info string Illegal position: each side needs exactly one king\n"
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"},
        {"position startpos moves e2e4\nposition\nposition nonsense\nprintFEN\n",
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n"},
        {"position startpos moves e2e4\nucinewgame\nprintFEN\n",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"},
    };
    for (const Case& c : cases) {
        ProcessResult r = session(dir, "uci\n" + c.commands + "quit\n");
        EXPECT_TRUE(r.exitedWith(0));
        EXPECT_EQ(afterUciOk(r.out), c.out) << c.commands;
    }
}

TEST(UciTest, DebugCommands) {
    TempDir dir;
    struct Case {
        std::string commands;
        std::string out;
    };
    const Case cases[] = {
        {"perft\nprintfen\nPrintFEN\n", ""},
        {"printHashKey\n", ""},  // checked separately below
        {"showBookMoves\n", "book not loaded\n"},
        {"position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1\nperft 1\n", "Depth 1\nNodes = 5\n"},
        {"position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1\nperft x\n", "Depth 0\nNodes = 0\n"},
        {"position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1\ndivide 1\n", "    Ke1-d1 : 1\n"},
        {"eval\n", "eval = 0.10\n"},
        {"position fen 4k3/8/8/8/8/8/8/4K3 b - - 0 1\neval\n", "eval = 0.00\n"},
    };
    for (const Case& c : cases) {
        ProcessResult r = session(dir, "uci\n" + c.commands + "quit\n");
        const std::string out = afterUciOk(r.out);
        if (c.commands == "printHashKey\n") {
            EXPECT_EQ(out.size(), 17u);
            EXPECT_EQ(out.find_first_not_of("0123456789abcdef"), 16u);
        } else {
            EXPECT_EQ(out.substr(0, c.out.size()), c.out) << c.commands;
        }
    }
    // printBoard goes straight to standard output, without the log echo.
    dir.write("tovrin.ini", "LogLevel=31\n");
    ProcessResult r = session(dir, "uci\nprintBoard\nshowBookMoves\nprintFEN\nquit\n");
    EXPECT_NE(afterUciOk(r.out).find("| R | N | B | Q | K | B | N | R |\n"), std::string::npos);
    const std::string log = TovrinTest::readWholeFile(dir.file("logfile.txt"));
    EXPECT_EQ(log.find(">> |"), std::string::npos);
    EXPECT_EQ(log.find(">> book not loaded"), std::string::npos);
    EXPECT_NE(log.find(">> rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), std::string::npos);
}

TEST(UciTest, SetOption) {
    TempDir dir;
    dir.write("tovrin.ini", "LogLevel=31\n");
    ProcessResult r = session(dir,
                              "uci\n"
                              "setoption name Threads value 1\n"
                              "setoption name Threads value 3\n"
                              "setoption name SMPMode value YBWC\n"
                              "setoption name SMPMode value lazy\n"
                              "setoption name Clear Hash\n"
                              "setoption name Hash value 0\n"
                              "setoption name OwnBook value true\n"
                              "setoption name Book value no such.bin\n"
                              "setoption name MultiPV value 50\n"
                              "setoption name Nonsense value 1\n"
                              "setoption Threads value 2\n"
                              "setoption name UCI_Chess960 value true\n"
                              "setoption name Threads value 100\n"
                              "setoption name Threads value 0\n"
                              "position fen 4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1 moves e1h1\nprintFEN\n"
                              "quit\n");
    EXPECT_EQ(afterUciOk(r.out), "info string book file not found\n4k3/8/8/8/8/8/8/R4RK1 b - - 1 1\n");
    const std::string log = TovrinTest::readWholeFile(dir.file("logfile.txt"));
    // Threads equal to the configured count does nothing; 3 re-creates the threads. A count
    // beyond 1..64 is clamped before it is stored and logged: "Using 1 threads" once at start-up,
    // then the engine's and the handler's line for the clamped 0; the repeated configured count
    // adds nothing.
    size_t ones = 0;
    for (size_t at = log.find("INFO Using 1 threads\n"); at != std::string::npos;
         at = log.find("INFO Using 1 threads\n", at + 1))
        ++ones;
    EXPECT_EQ(ones, 3u);
    EXPECT_NE(log.find("INFO Using 3 threads\n"), std::string::npos);
    EXPECT_NE(log.find("INFO Using 64 threads\n"), std::string::npos);
    EXPECT_EQ(log.find("INFO Using 100 threads\n"), std::string::npos);
    EXPECT_EQ(log.find("INFO Using 0 threads\n"), std::string::npos);
    EXPECT_EQ(log.find("SMPMode = YBWC"), std::string::npos);
    EXPECT_NE(log.find("INFO SMPMode = lazy\n"), std::string::npos);
    EXPECT_NE(log.find("INFO using Lazy SMP\n"), std::string::npos);
}

// What GUIs and operators do to a pipe: CR LF line ends, end of input without "quit", very
// long lines and binary garbage.
TEST(UciTest, RobustInput) {
    TempDir dir;
    ProcessResult r = session(dir, "uci\r\nisready\r\nposition startpos moves e2e4\r\nprintFEN\r\n");
    EXPECT_TRUE(r.exitedWith(0));
    EXPECT_EQ(afterUciOk(r.out), "readyok\nrnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n");

    std::string garbage = "uci\n" + std::string(1 << 20, 'x') + "\n";
    garbage += "position startpos moves " + std::string(100000, 'e') + "\n";
    std::mt19937 rng(99);
    for (int i = 0; i < 2000; ++i) garbage += static_cast<char>(rng() % 256);
    garbage += "\nisready\n";
    r = session(dir, garbage);
    EXPECT_FALSE(r.timedOut);
    EXPECT_TRUE(r.exitedWith(0));
    EXPECT_NE(r.out.find("readyok\n"), std::string::npos);

    // A hash request beyond the machine's memory fails cleanly and the engine goes on.
    dir.write("tovrin.ini", "LogLevel=7\n");
    r = session(dir, "uci\nsetoption name Hash value 65536\nisready\nquit\n");
    EXPECT_TRUE(r.exitedWith(0));
    EXPECT_NE(r.out.find("readyok\n"), std::string::npos);
    EXPECT_NE(TovrinTest::readWholeFile(dir.file("logfile.txt")).find("hash table : out of memory"), std::string::npos);
}

namespace {

// A session in `dir` that has answered "uci"; the engine's log is dir/logfile.txt.
std::unique_ptr<TovrinTest::EngineSession> startedSession(const TempDir& dir) {
    auto engine = std::make_unique<TovrinTest::EngineSession>(dir.path().string());
    engine->send("uci");
    EXPECT_GE(engine->waitFor("uciok"), 0);
    return engine;
}

// Sends the lines and waits until the engine has read them all.
void sendAndSync(TovrinTest::EngineSession& engine, const std::string& lines) {
    for (const std::string& line : TovrinTest::splitLines(lines)) engine.send(line);
    engine.send("isready");
    EXPECT_GE(engine.waitFor("readyok", 30000), 0);
}

// Ends the session, then its log must hold `logged` and not `unlogged` (either may be empty).
void endAndCheckLog(TovrinTest::EngineSession& engine, const TempDir& dir, const std::string& logged,
                    const std::string& unlogged) {
    engine.send("quit");
    engine.drain(300);
    TovrinTest::expectLog(dir, logged, unlogged);
}

// The node count of the last "info" line with one.
std::string lastNodes(const std::vector<std::string>& lines) {
    std::string nodes;
    const std::regex pattern(R"( nodes (\d+) )");
    std::smatch m;
    for (const std::string& line : lines)
        if (std::regex_search(line, m, pattern)) nodes = m[1].str();
    return nodes;
}

// The setting's commands after "uci"; the line to be written may come from a search.
void checkSetting(const SettingCase& c) {
    SCOPED_TRACE(c.commands);
    TempDir dir;
    TovrinTest::prepareSettingFolder(dir, "Style.txt");
    auto engine = startedSession(dir);
    const size_t from = engine->transcript().size();
    sendAndSync(*engine, c.commands);
    // "readyok" may come before or after the search's "bestmove".
    if (c.commands.find("go ") != std::string::npos && engine->countFrom(from, "bestmove") == 0) {
        ASSERT_GE(engine->waitFor("bestmove", 30000), 0);
    }
    if (!c.written.empty()) {
        const auto& lines = engine->transcript();
        bool found = false;
        for (size_t i = from; i < lines.size(); ++i) found |= lines[i].rfind(c.written, 0) == 0;
        EXPECT_TRUE(found) << c.written;
    }
    endAndCheckLog(*engine, dir, c.logged, c.unlogged);
}

}  // namespace

// GUIs spell option names their own way (scid sends "MultiPv"): names match whatever their case,
// values keep theirs (a file name, the SMPMode words).
TEST(UciTest, OptionNamesIgnoreCase) {
    const SettingCase cases[] = {
        {"setoption name MultiPv value 3\nposition startpos\ngo depth 3", "info multipv 3 depth 3", "", ""},
        {"setoption name multipv value 2\nposition startpos\ngo depth 3", "info multipv 2 depth 3", "", ""},
        {"setoption name hash value 2", "", "main hash table size : 2 Mb", ""},
        {"setoption name HASH value 3", "", "main hash table size : 3 Mb", ""},
        {"setoption name threads value 2", "", "Using 2 threads", ""},
        {"setoption name smpmode value lazy", "", "using Lazy SMP", ""},
        {"setoption name SMPMODE value LAZY", "", "", "SMPMode = "},
        {"setoption name usepersonality value true\nsetoption name personalityfile value Style.txt", "",
         "load personality Style.txt", ""},
        {"setoption name UCI_LIMITSTRENGTH value true\nsetoption name uci_elo value 1500", "",
         "set engine strength to 1500 ELO", ""},
        {"setoption name limitstrengthmode value nodes\nsetoption name uci_limitstrength value true\n"
         "setoption name uci_elo value 2000",
         "", "set engine strength to 2000 ELO (83804 nodes)", ""},
        {"setoption name ownbook value true\nsetoption name BOOK value Missing.bin", "info string book file not found",
         "", ""},
    };
    for (const SettingCase& c : cases) checkSetting(c);

    // "Clear Hash" in any case empties the table: the search after it takes as many nodes as
    // the one after the exact name, fewer when the table is kept.
    auto secondSearchNodes = [](const std::string& between) {
        TempDir dir;
        auto engine = startedSession(dir);
        engine->send("position fen r1bq1rk1/pp2nppp/2n1p3/2ppP3/3P2Q1/P1PB4/2P2PPP/R1B1K1NR w KQ - 5 9");
        engine->send("go depth 9");
        EXPECT_GE(engine->waitFor("bestmove", 30000), 0);
        if (!between.empty()) engine->send(between);
        const size_t from = engine->transcript().size();
        engine->send("go depth 9");
        EXPECT_GE(engine->waitFor("bestmove", 30000), 0);
        const auto& all = engine->transcript();
        return lastNodes(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(from), all.end()));
    };
    const std::string cleared = secondSearchNodes("setoption name Clear Hash");
    EXPECT_EQ(secondSearchNodes("setoption name CLEAR HASH"), cleared);
    EXPECT_EQ(secondSearchNodes("setoption name clear hash"), cleared);
    EXPECT_NE(secondSearchNodes(""), cleared);
}

// The tablebase folder's option name in another case; it needs the shared tables.
TEST(UciTest, SyzygyPathNameIgnoresCase) {
    const std::string tables = TovrinTest::sharedPath("syzygy");
    SKIP_IF_NO_SHARED(tables);
    checkSetting({"setoption name syzygypath value " + tables, "", "tablebase largest = 4", ""});
}

// What "uci" announces is what the engine does: a GUI shows these defaults and sends them back,
// so a default the engine is not using would change its play behind the user's back.
TEST(UciTest, AnnouncedDefaultsAreWhatTheEngineUses) {
    struct Case {
        std::string ini;
        std::string announced;  // an option line of the list
        std::string commands;   // sent after "uciok"
        std::string logged;     // a log text that shows what the engine uses, or empty
        std::string unlogged;   // a log text that must not appear, or empty
    };
    const Case cases[] = {
        // The configured strength mode holds for a strength limit the GUI switches on later.
        {"UCILimitMode=1\nUseStrength=0\n", "option name LimitStrengthMode type combo default nodes var speed var nodes",
         "setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 1500",
         "set engine strength to 1500 ELO (10668 nodes)", "node/s"},
        {"UCILimitMode=0\nUseStrength=0\n", "option name LimitStrengthMode type combo default speed var speed var nodes",
         "setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 1500",
         "set engine strength to 1500 ELO (10668 node/s)", "nodes)"},
        {"UCILimitMode=2\nUseStrength=1\nStrengthELO=1500\n",
         "option name LimitStrengthMode type combo default nodes var speed var nodes", "",
         "set engine strength to 1500 ELO (10668 nodes)", ""},
        // Every value but 0 keeps the fifty-move rule, as the engine reads it.
        {"Syzygy50MoveRule=2\n", "option name Syzygy50MoveRule type check default true", "", "", ""},
        {"Syzygy50MoveRule=-1\n", "option name Syzygy50MoveRule type check default true", "", "", ""},
        {"Syzygy50MoveRule=0\n", "option name Syzygy50MoveRule type check default false", "", "", ""},
        // A personality is used only for UsePersonality=1, and only when its file loads.
        {"UsePersonality=2\nPersonalityFile=style.txt\n", "option name UsePersonality type check default false", "",
         "", "load personality"},
        {"UsePersonality=1\nPersonalityFile=style.txt\n", "option name UsePersonality type check default true", "",
         "load personality style.txt", ""},
        {"UsePersonality=1\nPersonalityFile=missing.txt\n", "option name UsePersonality type check default false",
         "", "error loading personality file", ""},
        // A book that cannot be opened is off.
        {"Book=1\nBookFile=missing.bin\n", "option name OwnBook type check default false", "", "book file not found",
         ""},
        // Values beyond the range are announced and used clamped.
        {"SyzygyProbeDepth=0\n", "option name SyzygyProbeDepth type spin default 1 min 1 max 100", "", "", ""},
        {"MaxThreads=99\n", "option name Threads type spin default 64 min 1 max 64", "", "Using 64 threads", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        TempDir dir;
        dir.write("tovrin.ini", "LogLevel=31\n" + c.ini);
        dir.write("style.txt", "PawnValueMid=90\n");
        auto engine = startedSession(dir);
        const auto& lines = engine->transcript();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.announced), lines.end());
        sendAndSync(*engine, c.commands);
        endAndCheckLog(*engine, dir, c.logged, c.unlogged);
    }
}

// GUIs send OwnBook before Book (the order of the option list), while Book still names the
// default file; a script may send them the other way round. Either way the book is used.
TEST(UciTest, BookIsUsedWhateverTheOrderOfItsOptions) {
    const std::string book = TovrinTest::sharedPath("books/gnuchess-book.bin");
    SKIP_IF_NO_SHARED(book);
    const std::string ownBook = "setoption name OwnBook value true";
    const std::string bookFile = "setoption name Book value " + book;
    for (const std::string& options : {ownBook + "\n" + bookFile, bookFile + "\n" + ownBook}) {
        SCOPED_TRACE(options);
        TempDir dir;
        auto engine = startedSession(dir);
        const size_t from = engine->transcript().size();
        sendAndSync(*engine, options + "\nshowBookMoves\nposition startpos\ngo depth 1");
        const auto& lines = engine->transcript();
        EXPECT_NE(std::find(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end(),
                            "   e2-e4 =     12135 (39.40 %)"),
                  lines.end());
        // "readyok" may come before or after the "bestmove".
        if (engine->countFrom(from, "bestmove") == 0) {
            ASSERT_GE(engine->waitFor("bestmove", 30000), 0);
        }
        const auto best = std::find_if(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end(),
                                       [](const std::string& line) { return line.rfind("bestmove ", 0) == 0; });
        ASSERT_NE(best, lines.end());
        // A book move is played without a search, so without a search report; it is one of the
        // moves of the listing.
        EXPECT_EQ(engine->countFrom(from, "info depth"), 0);
        const std::string move = best->substr(9, 4);
        const std::string bookMoves[] = {"e2e4", "d2d4", "g1f3", "c2c4", "g2g3", "b2b3", "f2f4",
                                         "b1c3", "b2b4", "e2e3", "d2d3", "g2g4", "a2a3"};
        EXPECT_NE(std::find(std::begin(bookMoves), std::end(bookMoves), move), std::end(bookMoves)) << move;
        engine->send("quit");
        engine->drain(300);
    }
}

// A refused position leaves the engine without the GUI's position: any move it gave would be
// one of another board. Every "go" until a position is accepted answers with the null move.
TEST(UciTest, RefusedPositionGivesNoMove) {
    struct Case {
        std::string fen;
        std::string reason;
    };
    const Case cases[] = {
        {"4k2P/8/8/8/8/8/8/4K3 w - - 0 1", "a pawn on the first or last rank"},
        {"4k3/8/8/8/8/8/8/4K2K w - - 0 1", "each side needs exactly one king"},
        {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "the side not to move is in check"},
        // The side to move and the castling rights are not optional.
        {"4k3/8/8/8/8/8/8/4K3", "the FEN cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        TempDir dir;
        auto engine = startedSession(dir);
        const size_t from = engine->transcript().size();
        sendAndSync(*engine, "position fen " + c.fen + " moves e2e4\ngo depth 3\nucinewgame\ngo ponder depth 1");
        const std::vector<std::string> expected = {"info string Illegal position: " + c.reason, "bestmove 0000",
                                                   "bestmove 0000", "readyok"};
        const auto& lines = engine->transcript();
        EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end()), expected);
        // An accepted position ends it.
        engine->send("position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1");
        engine->send("go depth 1");
        const int best = engine->waitFor("bestmove", 30000);
        ASSERT_GE(best, 0);
        EXPECT_NE(lines[static_cast<size_t>(best)], "bestmove 0000");
        engine->send("quit");
        engine->drain(300);
    }
}
