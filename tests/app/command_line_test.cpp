// The real binary started with arguments: exact texts, exit statuses, and no reading of input.
#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "app/app_test_helpers.h"
#include "process_runner.h"
#include "test_support.h"

using TovrinTest::ProcessResult;
using TovrinTest::TempDir;

namespace {

using TovrinTest::HelpText;

// The scratch directory becomes the child's working directory, which is why tests can drop a
// tovrin.ini there before a run and read logfile.txt from it afterwards. Two runs sharing one
// TempDir therefore also share these files.
ProcessResult run(const TempDir& dir, const std::vector<std::string>& args, const std::string& input = "") {
    return TovrinTest::runProcess(TovrinTest::binaryPath(), args, input, dir.path().string(), 60000);
}

// Replaces the varying figures of a report (time and speed) so the rest compares byte for byte.
std::string masked(const std::string& text) {
    // The pattern asks for one or more blanks before "=", so it fits both "Time  =" of -perft and
    // the wider column of -perftd. The captured label is put back with its padding, which keeps
    // the alignment under test: "Time  = 00:00:00.012" becomes "Time  = T".
    static const std::regex time(R"((Time +=) \d\d:\d\d:\d\d\.\d\d\d)");
    // Speeds are printed in groups parted by blanks, so the class takes digits and blanks
    // together. It holds no line feed and so stops at the end of the line.
    static const std::regex speed(R"((Speed +=) [0-9 ]+)");
    return std::regex_replace(std::regex_replace(text, time, "$1 T"), speed, "$1 S");
}

}  // namespace

// The line "uci" waits on standard input during the first run; the exact comparison of the output
// would fail if the program answered it.
TEST(CommandLineTest, PerftReportsExactly) {
    TempDir dir;
    ProcessResult r = run(dir, {"-perft", "3"}, "uci\n");
    EXPECT_TRUE(r.exitedWith(0));
    EXPECT_EQ(masked(r.out), "Depth 3\nNodes = 8 902\nTime  = T\nSpeed = S\n");

    r = run(dir, {"-perftd", "4"});
    EXPECT_TRUE(r.exitedWith(0));
    EXPECT_EQ(masked(r.out),
              "Depth 4\n"
              "Nodes           = 197 281\n"
              "Nodes captures  = 1 576\n"
              "Nodes e.p       = 0\n"
              "Nodes check     = 469\n"
              "Nodes mate      = 8\n"
              "Nodes promotion = 0\n"
              "Nodes castle    = 0\n"
              "Time            = T\n"
              "Speed           = S\n");

    r = run(dir, {"-divide", "2"});
    EXPECT_TRUE(r.exitedWith(0));
    // Twenty first moves with twenty replies each give the total of 400. Moves are right-aligned
    // in ten columns, so the first 20 characters are four blanks, "Nb1-a3", " : 20", a line feed
    // and the four blanks that open the next line.
    const std::string out = masked(r.out);
    EXPECT_EQ(out.substr(0, 20), "    Nb1-a3 : 20\n    ");
    EXPECT_NE(out.find("     h2-h4 : 20\n\ntotal : 400\nTime  = T\nSpeed = S\n"), std::string::npos) << out;

    // The FEN holds blanks but is passed as a single argument, as a quoted string in a shell would
    // be. This position has castling on both sides, which the starting position cannot reach at
    // such a depth.
    r = run(dir, {"-perft", "2", "-fen", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"});
    EXPECT_NE(r.out.find("Nodes = 2 039\n"), std::string::npos);
    // At depth 1 a root move counts itself, so both castling moves show 1, right-aligned in the
    // same ten columns as the other moves.
    r = run(dir, {"-divide", "1", "-fen", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1"});
    EXPECT_NE(r.out.find("       O-O : 1\n     O-O-O : 1\n"), std::string::npos) << r.out;

    // The deepest walk the engine allows: in a stalemate it ends at once.
    r = run(dir, {"-perft", "128", "-fen", "k7/2Q5/1K6/8/8/8/8/8 b - - 0 1"});
    // Finding no move is a valid result, not an error: zero nodes and status 0. Depth 128 is the
    // highest accepted value; the rejection table below holds 129 with the same position, so that
    // refusal can come only from the depth.
    EXPECT_TRUE(r.exitedWith(0));
    EXPECT_EQ(masked(r.out), "Depth 128\nNodes = 0\nTime  = T\nSpeed = S\n");
}

TEST(CommandLineTest, RejectedArgumentsPrintTheErrorAndHelp) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Messages are compared byte for byte, including the capital in "Bad FEN string !" for -perft
    // and -perftd against the small letter for -divide. The FEN that stops after "w KQkq" lacks
    // its last fields and is refused too.
    const Case cases[] = {
        {{"-perft"}, "bad parameter\n"},
        {{"-perft", "x"}, "bad parameter\n"},
        {{"-perft", "3", "-fem", "8/8/8/8/8/8/8/8 w - - 0 1"}, "bad parameter\n"},
        {{"-perft", "3", "extra"}, "bad parameter\n"},
        // Deeper than the engine's deepest ply: refused before the stack could overflow.
        {{"-perft", "5000"}, "bad parameter\n"},
        {{"-divide", "129", "-fen", "k7/2Q5/1K6/8/8/8/8/8 b - - 0 1"}, "bad parameter\n"},
        {{"-perft", "3", "-fen", "not a fen"}, "Bad FEN string !\n"},
        {{"-perftd", "3", "-fen", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq"}, "Bad FEN string !\n"},
        {{"-divide", "3", "-fen", "not a fen"}, "bad FEN string !\n"},
        // Positions the generator cannot walk: no kings, the side not to move in check.
        {{"-perft", "3", "-fen", "8/8/8/8/8/8/8/8 w - - 0 1"}, "Bad FEN string !\n"},
        {{"-perft", "3", "-fen", "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1"}, "Bad FEN string !\n"},
        {{"-HELP"}, "Unknown command line parameter '-HELP'\n"},
        {{"-foo", "bar"}, "Unknown command line parameter '-foo'\n"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // The waiting input would start a protocol session if a rejected command line fell through
        // to the main loop, and its replies would then break the exact comparison below.
        ProcessResult r = run(dir, c.args, "uci\nquit\n");
        EXPECT_TRUE(r.exitedWith(1)) << c.args[0];
        // Both the message and the help are expected on standard output, with nothing between or
        // after them.
        EXPECT_EQ(r.out, c.message + HelpText) << c.args[0];
    }
}

TEST(CommandLineTest, HelpVersionAndProtocolMode) {
    TempDir dir;
    for (const char* word : {"-help", "-h", "--help"}) {
        // The first word alone decides: the trailing "-perft" has no depth and would be a bad
        // parameter if it were looked at.
        ProcessResult r = run(dir, {word, "ignored", "-perft"});
        EXPECT_TRUE(r.exitedWith(0));
        EXPECT_EQ(r.out, HelpText);
    }
    // No tovrin.ini exists in this directory, so the default log level applies and the INFO lines
    // checked below are written.
    ProcessResult version = run(dir, {"--version"});
    EXPECT_TRUE(version.exitedWith(0));
    EXPECT_EQ(version.out, "Tovrin 3.2.0 by the Tovrin developers\n\n");
    const std::string log = TovrinTest::readWholeFile(dir.file("logfile.txt"));
    EXPECT_NE(log.find("INFO Tovrin 3.2.0 64 bits \n"), std::string::npos);
    EXPECT_NE(log.find("INFO End.\n"), std::string::npos);

    // No arguments: the id line, then input until "quit" or the end of input.
    for (const char* input : {"quit\n", "", "\n\nquit\r\n"}) {
        // The three inputs cover a plain "quit", an input that ends at once, and blank lines
        // before a "quit" with a Windows line end. The greeting ends in one line feed here, where
        // --version writes two.
        ProcessResult r = run(dir, {}, input);
        EXPECT_TRUE(r.exitedWith(0));
        EXPECT_EQ(r.out, "Tovrin 3.2.0 by the Tovrin developers\n");
    }
}

TEST(CommandLineTest, StartUpLogAndConfiguration) {
    // The same directory serves the four runs of this test, so each later run starts with the log
    // of the one before it. The order matters: the empty log after the second run shows truncation
    // only because the first run left text there.
    TempDir dir;
    run(dir, {}, "quit\n");
    std::string log = TovrinTest::readWholeFile(dir.file("logfile.txt"));
    // The stamp changes from run to run, so its shape is matched, together with the full warning
    // that follows it.
    const std::regex stamped(R"(^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3} WARNING Config file tovrin.ini not found, using default parameters\n)");
    EXPECT_TRUE(std::regex_search(log, stamped)) << log;
    EXPECT_NE(log.find("INFO Compiled on "), std::string::npos);
    EXPECT_NE(log.find("INFO Compiled by "), std::string::npos);
    EXPECT_NE(log.find("INFO using YBWC\n"), std::string::npos);

    dir.write("tovrin.ini", "LogLevel=0\n");
    run(dir, {}, "quit\n");
    // The existence check is needed beside the text check, because readWholeFile gives an empty
    // string for a missing file as well.
    EXPECT_TRUE(std::filesystem::exists(dir.file("logfile.txt")));
    EXPECT_EQ(TovrinTest::readWholeFile(dir.file("logfile.txt")), "");

    // "Lazy" with a capital is not a known mode and leads to YBWC; the last run shows that "lazy"
    // selects the other one. Level 31 also lets the GUI lines through.
    dir.write("tovrin.ini", "LogLevel=31\nSMPMode=Lazy\n");
    run(dir, {}, "quit\n");
    log = TovrinTest::readWholeFile(dir.file("logfile.txt"));
    EXPECT_NE(log.find("INFO using YBWC\n"), std::string::npos);
    EXPECT_NE(log.find("GUI >> Tovrin 3.2.0 by the Tovrin developers\n"), std::string::npos);
    EXPECT_NE(log.find("GUI << quit\n"), std::string::npos);

    dir.write("tovrin.ini", "LogLevel=7\nSMPMode=lazy\n");
    run(dir, {}, "quit\n");
    EXPECT_NE(TovrinTest::readWholeFile(dir.file("logfile.txt")).find("INFO using Lazy SMP\n"), std::string::npos);
}

// Random command lines never crash or hang the program; every run ends with status 0 or 1.
TEST(CommandLineTest, FuzzedArguments) {
    TempDir dir;
    // The fixed seed makes the same command lines come up on each run, so a failure can be
    // repeated.
    std::mt19937 rng(1234);
    const std::vector<std::string> words = {"-perft", "-perftd", "-divide", "-fen", "1", "2", "-1", "0",
                                            "99999999999", "+2", "8/8/8/8/8/8/8/8 w - - 0 1", "",
                                            "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "rnbqkbnr/pppppppp w", "-", "\x01\xff"};
    for (int i = 0; i < 25; ++i) {
        std::vector<std::string> args;
        // One to five words, so args[0] exists below and the run without arguments, which is the
        // protocol mode, is left to the other tests.
        const int n = 1 + static_cast<int>(rng() % 5);
        for (int k = 0; k < n; ++k) args.push_back(words[rng() % words.size()]);
        if (args[0] == "-perft" || args[0] == "-perftd" || args[0] == "-divide")
            if (args.size() > 1 && args[1] == "99999999999") args[1] = "2";  // keep runs short
        // Standard input is empty here, so a run that did enter the protocol loop would end at
        // once with status 0.
        ProcessResult r = run(dir, args);
        EXPECT_FALSE(r.timedOut);
        EXPECT_TRUE(r.exitedWith(0) || r.exitedWith(1)) << args[0];
    }
}
