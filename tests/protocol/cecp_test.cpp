// The xboard handler driven over pipes: the real binary, a script on standard input, and the
// expected lines byte for byte; the clock values a search starts with are read from the log.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <regex>
#include <set>

#include "app/app_test_helpers.h"
#include "process_runner.h"
#include "protocol/setting_test_support.h"
#include "protocol/cecp.h"
#include "test_support.h"

using TovrinTest::EngineSession;
using TovrinTest::ProcessResult;
using TovrinTest::SettingCase;
using TovrinTest::TempDir;

namespace {

const char* IdLine = "Tovrin 3.2.0 by the Tovrin developers\n";

// Runs "xboard" and the script, then end of input; "?" after a "go" waits for its move line.
ProcessResult session(const TempDir& dir, const std::string& script) {
    return TovrinTest::runProcess(TovrinTest::binaryPath(), {}, "xboard\n" + script, dir.path().string(), 60000);
}

std::string afterId(const std::string& out) {
    const size_t at = out.find(IdLine);
    return at == std::string::npos ? out : out.substr(at + std::string(IdLine).size());
}

// The "xboard search" log lines: the limits each search started with.
std::vector<std::string> searchStarts(const TempDir& dir) {
    std::vector<std::string> starts;
    for (const std::string& line : TovrinTest::splitLines(TovrinTest::readWholeFile(dir.file("logfile.txt")))) {
        const size_t at = line.find("xboard search: ");
        if (at != std::string::npos) starts.push_back(line.substr(at + 15));
    }
    return starts;
}

}  // namespace

TEST(CecpTest, FeaturesPingAndSilentCommands) {
    TempDir dir;
    // Commands the handler ignores, a second "xboard", "protover" and "ping" without a word, and
    // an unknown word all stay silent.
    ProcessResult r = session(dir,
                              "protover\nping\naccepted setboard\nrandom\ncomputer\nname someone\nxboard\n"
                              "printfen\nprotover 2\nping 7\nping x 1\nquit\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(afterId(r.out),
              "feature myname=\"Tovrin 3.2.0\"\n"
              "feature setboard=1\n"
              "feature analyze=1\n"
              "feature ping=1\n"
              "feature draw=0\n"
              "feature sigint=0\n"
              "feature sigterm=0\n"
              "feature colors=0\n"
              "feature smp=1\n"
              "feature variants=\"normal,fischerandom\"\n"
              "feature memory=1\n"
              "feature egt=\"syzygy\"\n"
              "feature option=\"Clear Hash -button\"\n"
              "feature option=\"UsePersonality -check 0\"\n"
              "feature option=\"PersonalityFile -file \"\n"
              "feature option=\"MultiPV -spin 1 1 32\"\n"
              "feature option=\"SMPMode -combo *ybwc /// lazy\"\n"
              "feature option=\"UCI_LimitStrength -check 0\"\n"
              "feature option=\"UCI_Elo -spin 3200 1000 3200\"\n"
              "feature option=\"LimitStrengthMode -combo *speed /// nodes\"\n"
              "feature option=\"DrawScore -spin 0 -100 100\"\n"
              "feature done=1\n"
              "pong 7\n"
              "pong x\n");
}

TEST(CecpTest, ClockRules) {
    struct Case {
        const char* script;    // before the "go" (or the opponent's move) that starts the search
        const char* trigger;
        const char* expected;  // part of the logged limits of that search
    };
    const Case cases[] = {
        {"new\nlevel 40 5 0\n", "go", "mode 3 depth 8 movetime 5000 movestogo 40 wtime 300000 btime 300000 winc 0 binc 0"},
        {"new\nlevel 0 2:30 1.5\n", "go", "movestogo 0 wtime 150000 btime 300000 winc 1500 binc 1500"},
        {"new\nlevel 0 1 1.2.3\n", "go", "wtime 60000 btime 300000 winc 0 binc 0"},
        {"new\nlevel 0 1 -\n", "go", "winc 0 binc 0"},
        // The clocks follow the side to move: with the engine itself to move, "time" fills the
        // opponent's clock.
        {"new\nlevel 0 5 0\ntime 6000\notim 4500\n", "go", "wtime 45000 btime 60000"},
        // The usual case: the engine (Black) waits for White's move.
        {"new\nlevel 0 5 0\ntime 6000\notim 4500\n", "e2e4", "wtime 45000 btime 60000"},
        {"new\nlevel 0 5 0\notim x\n", "e2e4", "wtime 0 btime 300000"},
        // The first "go" counts the full moves already entered against the control.
        {"new\nlevel 40 5 0\nforce\ne2e4\ne7e5\ng1f3\nb8c6\n", "go", "movestogo 38"},
        // ... and wraps into the next control when more were entered.
        {"new\nlevel 4 5 0\nforce\ne2e4\ne7e5\ng1f3\nb8c6\nf1c4\ng8f6\nd2d3\nf8c5\nc2c3\nd7d6\n", "go",
         "movestogo 3"},
        {"new\nst 0\n", "go", "mode 2 depth 8 movetime 0 "},
        {"new\nst 3\n", "go", "mode 2 depth 8 movetime 3000 "},
        {"new\nsd 200\n", "go", "mode 0 depth 127 "},
        {"new\nsd 0\n", "go", "mode 0 depth 1 "},
        {"new\nsd x\n", "go", "mode 0 depth 1 "},
        // "new" brings back the new-game limits.
        {"new\nsd 5\nnew\n", "go", "mode 2 depth 8 movetime 5000 movestogo 30 "},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("tovrin.ini", "LogLevel=31\n");
        ProcessResult r = session(dir, std::string(c.script) + c.trigger + "\n?\nquit\n");
        EXPECT_NE(r.out.find("\nmove "), std::string::npos) << c.script << r.out;
        const std::vector<std::string> starts = searchStarts(dir);
        ASSERT_EQ(starts.size(), 1u) << c.script;
        EXPECT_NE(starts[0].find(c.expected), std::string::npos) << c.script << "\ngot: " << starts[0];
    }
}

TEST(CecpTest, ForceModeAndPositionsWithoutALegalMove) {
    TempDir dir;
    // Force mode plays both sides silently; "go" leaves it and searches for the side to move. A
    // move that mates the engine starts nothing; "go" when mated writes no move at all (the
    // all-zero square pair would be no move a GUI can play).
    ProcessResult r = session(dir,
                              "new\nsd 2\nnopost\nforce\ne2e4\ne7e5\nprintFEN\ngo\n?\nforce\n"
                              "setboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1\nsd 2\nnopost\na1a8\nprintFEN\n"
                              "go\n?\nquit\n");
    const std::string out = afterId(r.out);
    const std::string afterE5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 1\n";
    ASSERT_EQ(out.rfind(afterE5, 0), 0u) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("^move [a-h][1-8][a-h][1-8]\n", std::regex::multiline))) << out;
    EXPECT_NE(out.find("R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 1 1\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("a1a1"), std::string::npos) << out;
    EXPECT_EQ(out.find("Illegal"), std::string::npos) << out;
}

TEST(CecpTest, RejectedSetboardKeepsThePositionAndRefusesMoves) {
    TempDir dir;
    ProcessResult r = session(dir,
                              "new\nforce\ne2e4\nsetboard 4k2P/8/8/8/8/8/8/4K3 w - - 0 1\ne7e5\nprintFEN\ngo\nundo\n"
                              "printFEN\nforce\nsetboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\n"
                              "e7e5\nprintFEN\nsetboard nonsense\nnew\nforce\nd2d4\nprintFEN\nquit\n");
    EXPECT_EQ(r.exitCode, 0);
    // The program goes on; "go" and "undo" leave the kept position alone until a valid
    // "setboard" or "new".
    EXPECT_EQ(afterId(r.out),
              "tellusererror Illegal position\n"
              "Illegal move: e7e5\n"
              "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n"
              "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n"
              "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 1\n"
              "tellusererror Illegal position\n"
              "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1\n");
}

// pychess parks an analysing engine with an empty board after "exit" and shows a
// tellusererror as a dialog: the empty board is taken silently, and with nothing on it to search
// "analyze" and "go" give no move. A board that is really illegal keeps its error.
TEST(CecpTest, EmptyBoardIsTakenQuietly) {
    struct Case {
        std::string script;
        std::string out;
    };
    const std::string empty = "setboard 8/8/8/8/8/8/8/8 w - - 0 1\n";
    const Case cases[] = {
        {"post\nanalyze\nexit\n" + empty + "analyze\nping 1\nexit\ngo\nping 2\n", "pong 1\npong 2\n"},
        {"force\n" + empty + "e2e4\nping 1\n", "Illegal move: e2e4\npong 1\n"},
        // A position after it is searched as ever (Black's only move is Kg8).
        {empty + "setboard 7k/8/6K1/8/8/8/8/R7 b - - 0 1\ngo\n?\n", "move h8g8\n"},
        {"setboard 8/8/8/8/8/8/8/4K3 w - - 0 1\nping 1\n", "tellusererror Illegal position\npong 1\n"},
        {"setboard 4k2P/8/8/8/8/8/8/4K3 w - - 0 1\nping 1\n", "tellusererror Illegal position\npong 1\n"},
        {"setboard 8/8/8/8/8/8/8/8\nping 1\n", "tellusererror Illegal position\npong 1\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        ProcessResult r = session(dir, "new\n" + c.script + "quit\n");
        EXPECT_TRUE(r.exitedWith(0)) << c.script;
        // Thinking lines come or not as the search's timing has it (a slow build may finish an
        // iteration before "?"): the replies are what is compared.
        std::string replies;
        for (const std::string& line : TovrinTest::splitLines(afterId(r.out)))
            if (!line.empty() && !std::isdigit(static_cast<unsigned char>(line[0]))) replies += line + "\n";
        EXPECT_EQ(replies, c.out) << c.script;
    }
}

TEST(CecpTest, CastlingIsReadAsOOInBothVariants) {
    // Fischer random chess: the king on b1 castles long with the rook on a1 (X-FEN and
    // Shredder-FEN rights); "new" ends the variant.
    for (const char* rights : {"Q", "A"}) {
        TempDir dir;
        ProcessResult r = session(dir, std::string("new\nvariant fischerandom\nforce\nsetboard 2rkr3/2p1p3/8/8/8/8/8/RK6 w ") +
                                           rights + " - 0 1\nO-O-O\nprintFEN\nnew\nforce\ne2e4\nprintFEN\nquit\n");
        EXPECT_EQ(afterId(r.out),
                  "2rkr3/2p1p3/8/8/8/8/8/2KR4 b - - 1 1\n"
                  "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n")
            << rights;
    }
    // Standard chess keeps the king's destination.
    TempDir dir;
    ProcessResult r = session(dir, "new\nforce\nsetboard r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1\ne1g1\nO-O-O\nprintFEN\nquit\n");
    EXPECT_NE(afterId(r.out).find("2kr4/8/8/8/8/8/8/5RK1 w - - 2 1\n"), std::string::npos) << r.out;
}

TEST(CecpTest, CoresSetsTheThreadCount) {
    TempDir dir;
    dir.write("tovrin.ini", "LogLevel=31\n");
    // A running search is stopped first (its move is written); out-of-range counts are clamped.
    ProcessResult r = session(dir, "new\nst 30\nnopost\ngo\ncores 3\ncores 0\ncores 999\ncores\nquit\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(std::regex_search(afterId(r.out), std::regex("^move \\S+\n$"))) << r.out;
    const std::string log = TovrinTest::readWholeFile(dir.file("logfile.txt"));
    const size_t three = log.find("Using 3 threads");
    const size_t one = log.find("Using 1 threads", three);
    const size_t many = log.find("Using 64 threads", one);
    EXPECT_NE(three, std::string::npos) << log;
    EXPECT_NE(one, std::string::npos) << log;
    EXPECT_NE(many, std::string::npos) << log;
}

// GUIs send "cores" again at every game; the count the engine already uses changes nothing, so
// a search for the engine's move goes on (a changed count would stop it and play at once).
TEST(CecpTest, UnchangedCoresLeaveTheSearchRunning) {
    TempDir dir;
    TovrinTest::EngineSession engine(dir.path().string());
    for (const char* command : {"xboard", "protover 2", "new", "st 30", "nopost", "cores 1", "go", "cores 1"})
        engine.send(command);
    engine.drain(500);
    EXPECT_EQ(engine.countFrom(0, "move"), 0);
    engine.send("?");
    EXPECT_GE(engine.waitFor("move ", 5000), 0);
}

// An analysis never writes "move": xboard would play it on the user's board. It keeps thinking
// (silently, once a forced mate has run it out of depth) until "exit", which ends it without a
// word; a mate shows in the thinking output in xboard's mate notation.
TEST(CecpTest, AnalysisNeverPlaysAMove) {
    struct Case {
        const char* fen;
        const char* score;  // the score field of the deepest thinking line
    };
    for (const Case& c : {Case{"7k/8/6K1/8/8/8/8/R7 w - - 0 1", "100001"},
                          Case{"k7/8/1K6/8/8/8/8/7R b - - 0 1", "-100001"}}) {
        SCOPED_TRACE(c.fen);
        TempDir dir;
        EngineSession engine(dir.path().string());
        for (const char* command : {"xboard", "protover 2", "new", "force", "post"}) engine.send(command);
        engine.send(std::string("setboard ") + c.fen);
        engine.send("analyze");
        const int deepest = engine.waitFor("127 ");
        ASSERT_GE(deepest, 0);
        EXPECT_EQ(engine.transcript()[deepest].substr(4, std::string(c.score).size() + 1), std::string(c.score) + " ");
        engine.drain(500);
        engine.send("exit");
        engine.send("ping 1");
        ASSERT_GE(engine.waitFor("pong 1"), 0);
        EXPECT_EQ(engine.countFrom(0, "move"), 0);
    }

    // A strength limit in nodes mode spends its budget within milliseconds: the analysis still
    // waits for "exit".
    TempDir dir;
    EngineSession engine(dir.path().string());
    for (const char* command : {"xboard", "protover 2", "new", "force", "post", "option UCI_LimitStrength=1",
                                "option UCI_Elo=1500", "option LimitStrengthMode=nodes", "analyze"})
        engine.send(command);
    ASSERT_GE(engine.waitFor("1 "), 0);
    engine.drain(700);
    engine.send("exit");
    engine.send("ping 2");
    ASSERT_GE(engine.waitFor("pong 2"), 0);
    EXPECT_EQ(engine.countFrom(0, "move"), 0);
}

TEST(CecpTest, ThinkingScoresInXboardNotation) {
    struct Case {
        int score;
        int shown;
    };
    for (const Case& c : {Case{0, 0}, Case{-250, -250}, Case{Tovrin::TablebaseWin - 3, Tovrin::TablebaseWin - 3},
                          Case{Tovrin::MateScore - 1, 100001}, Case{Tovrin::MateScore - 3, 100002},
                          Case{-(Tovrin::MateScore - 2), -100001}, Case{-(Tovrin::MateScore - 4), -100002}})
        EXPECT_EQ(Tovrin::xboardScore(c.score), c.shown) << c.score;
}

// The option features show the configured values, as the UCI option list does.
TEST(CecpTest, OptionFeaturesShowTheConfiguration) {
    TempDir dir;
    dir.write("tovrin.ini", "UsePersonality=1\nPersonalityFile=style.txt\nSMPMode=lazy\nUseStrength=1\nStrengthELO=1800\n"
                            "UCILimitMode=1\nDrawScore=-300\n");
    dir.write("style.txt", "PawnValueMid=90\n");
    ProcessResult r = session(dir, "protover 2\nquit\n");
    for (const char* line : {"feature option=\"UsePersonality -check 1\"", "feature option=\"PersonalityFile -file style.txt\"",
                             "feature option=\"SMPMode -combo ybwc /// *lazy\"",
                             "feature option=\"UCI_LimitStrength -check 1\"", "feature option=\"UCI_Elo -spin 1800 1000 3200\"",
                             "feature option=\"LimitStrengthMode -combo speed /// *nodes\"",
                             "feature option=\"DrawScore -spin -100 -100 100\""})
        EXPECT_NE(r.out.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << r.out;
}

// An option set is announced with its new value by the next "protover 2".
TEST(CecpTest, OptionFeaturesShowTheValuesSet) {
    struct Case {
        std::string commands;
        std::string announced;  // a feature line after the second "protover 2"
    };
    const Case cases[] = {
        {"option LimitStrengthMode=nodes", "feature option=\"LimitStrengthMode -combo speed /// *nodes\""},
        {"option LimitStrengthMode=nodes\noption LimitStrengthMode=speed",
         "feature option=\"LimitStrengthMode -combo *speed /// nodes\""},
        {"option UCI_LimitStrength=1\noption UCI_Elo=1500", "feature option=\"UCI_Elo -spin 1500 1000 3200\""},
        {"option DrawScore=-30", "feature option=\"DrawScore -spin -30 -100 100\""},
        {"option DrawScore=-300", "feature option=\"DrawScore -spin -100 -100 100\""},
        {"option MultiPV=3", "feature option=\"MultiPV -spin 3 1 32\""},
        {"option MultiPV=99", "feature option=\"MultiPV -spin 32 1 32\""},
        {"option SMPMode=lazy\noption SMPMode=YBWC", "feature option=\"SMPMode -combo ybwc /// *lazy\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands);
        TempDir dir;
        ProcessResult r = session(dir, "protover 2\n" + c.commands + "\nprotover 2\nquit\n");
        const std::string second = r.out.substr(r.out.rfind("feature myname="));
        EXPECT_NE(second.find(c.announced + "\n"), std::string::npos) << second;
    }
}

namespace {

// The setting's commands after "protover 2".
void checkSetting(const SettingCase& c) {
    SCOPED_TRACE(c.commands);
    TempDir dir;
    TovrinTest::prepareSettingFolder(dir, "my style.txt");
    ProcessResult r = session(dir, "protover 2\n" + c.commands + "\nquit\n");
    EXPECT_TRUE(r.exitedWith(0));
    EXPECT_NE(r.out.find(c.written), std::string::npos) << r.out;
    TovrinTest::expectLog(dir, c.logged, c.unlogged);
}

}  // namespace

// "memory", "egtpath syzygy" and "option NAME=VALUE" reach the engine; names the features do
// not offer are ignored, as are other tablebase formats.
TEST(CecpTest, MemoryEgtpathAndOptionsSetTheEngine) {
    const SettingCase cases[] = {
        {"memory 64", "", "main hash table size : 64 Mb", ""},
        {"memory 0", "", "main hash table size : 1 Mb", ""},
        {"egtpath nalimov " + TovrinTest::sharedPath("syzygy"), "", "", "init tablebases from"},
        {"option UCI_LimitStrength=1\noption UCI_Elo=1500", "", "set engine strength to 1500 ELO (10668 node/s)", ""},
        {"option LimitStrengthMode=nodes\noption UCI_LimitStrength=1\noption UCI_Elo=900", "",
         "set engine strength to 1000 ELO (1358 nodes)", ""},
        {"option UsePersonality=1\noption PersonalityFile=my style.txt", "", "load personality my style.txt", ""},
        {"option SMPMode=lazy", "", "using Lazy SMP", ""},
        {"option Threads=4\noption Hash=7\noption Nonsense=1\noption =\noption", "", "", "Using 4 threads"},
    };
    for (const SettingCase& c : cases) checkSetting(c);
}

// "egtpath syzygy" loads the tables of the folder; it needs the shared tables.
TEST(CecpTest, EgtpathSyzygyLoadsTheTables) {
    const std::string tables = TovrinTest::sharedPath("syzygy");
    SKIP_IF_NO_SHARED(tables);
    checkSetting({"egtpath syzygy " + tables, "", "tablebase largest = 4", ""});
}

// MultiPV over xboard: each line of the last depth is a thinking line of its own.
TEST(CecpTest, MultiPvOptionGivesSeveralThinkingLines) {
    auto firstMovesAtDepth = [](const std::string& option) {
        TempDir dir;
        TovrinTest::EngineSession engine(dir.path().string());
        for (const std::string& line : {std::string("xboard"), std::string("protover 2"), std::string("new"),
                                        std::string("post"), std::string("sd 4"), option, std::string("go")})
            if (!line.empty()) engine.send(line);
        EXPECT_GE(engine.waitFor("move ", 30000), 0);
        std::set<std::string> moves;
        const std::regex thinking(R"(^4 -?\d+ \d+ \d+ (\S+))");
        std::smatch m;
        for (const std::string& line : engine.transcript())
            if (std::regex_search(line, m, thinking)) moves.insert(m[1].str());
        return moves.size();
    };
    EXPECT_LT(firstMovesAtDepth(""), 3u);
    EXPECT_GE(firstMovesAtDepth("option MultiPV=3"), 3u);
}

// A setting that a running search reads stops it first: a search for the engine's move plays
// its move, an analysis goes on with the new setting.
TEST(CecpTest, SettingsStopTheRunningSearchFirst) {
    TempDir dir;
    dir.write("tovrin.ini", "LogLevel=31\n");
    TovrinTest::EngineSession engine(dir.path().string());
    engine.send("xboard");
    engine.send("protover 2");
    ASSERT_GE(engine.waitFor("feature done=1"), 0);
    engine.send("new");
    engine.send("st 30");
    engine.send("nopost");
    engine.send("go");
    engine.send("memory 16");
    ASSERT_GE(engine.waitFor("move ", 5000), 0);

    engine.send("new");
    engine.send("post");
    engine.send("analyze");
    engine.send("option MultiPV=2");
    engine.send("ping 1");
    ASSERT_GE(engine.waitFor("pong 1", 5000), 0);
    const size_t from = engine.transcript().size();
    engine.drain(500);
    EXPECT_GT(engine.transcript().size(), from) << "the analysis did not go on";
    engine.send("exit");
    engine.send("quit");
    engine.drain(300);
    const std::string log = TovrinTest::readWholeFile(dir.file("logfile.txt"));
    EXPECT_NE(log.find("main hash table size : 16 Mb"), std::string::npos) << log;
}

// "egtpath syzygy" hands the folder to the tablebases, and the search then plays by them: in this
// knight-against-pawn ending only three king moves win, and a two-ply search without the tables
// walks into a draw.
TEST(CecpTest, EgtpathTablebasesDecideTheMove) {
    const std::string tables = TovrinTest::sharedPath("syzygy");
    SKIP_IF_NO_SHARED(tables + "/KNvKP.rtbw");
    auto engineMove = [&](const std::string& egtpath) {
        TempDir dir;
        TovrinTest::EngineSession engine(dir.path().string());
        for (const std::string& line : {std::string("xboard"), std::string("protover 2"), egtpath, std::string("new"),
                                        std::string("force"), std::string("setboard 8/2P5/5n2/1k6/4K3/8/8/8 w - - 0 1"),
                                        std::string("nopost"), std::string("sd 2"), std::string("go")})
            if (!line.empty()) engine.send(line);
        const int at = engine.waitFor("move ", 30000);
        return at < 0 ? std::string() : engine.transcript()[static_cast<size_t>(at)];
    };
    const std::string withTables = engineMove("egtpath syzygy " + tables);
    EXPECT_TRUE(withTables == "move e4d3" || withTables == "move e4f3" || withTables == "move e4d4") << withTables;
    const std::string without = engineMove("");
    EXPECT_TRUE(without == "move e4e3" || without == "move e4f4" || without == "move e4e5" || without == "move e4f5")
        << without;
}
