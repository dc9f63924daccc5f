// "-testsuite" and "-benchmark": the progress line, the EPD operations, and the reports of the
// real program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_test_helpers.h"
#include "core/text_format.h"
#include "process_runner.h"
#include "test_support.h"
#include "tools/chess_tools.h"

using namespace Tovrin;
using TovrinTest::runProcess;
using TovrinTest::TempDir;

namespace {

// These tests work at two levels. The info line and the EPD functions are called directly with
// small tables of cases. ToolBinaryTest instead starts the real program for each run, gives it
// files from a temporary folder, and checks the text it prints and its exit status. Most reports
// are matched by fragments, because times and speeds differ from run to run; full text is compared
// only where no search takes place. Squares count from a1 = 0 along the ranks, so e2 is 1 * 8 + 4
// = 12.
const ChessMove E2E4 = Move::make(12, 28, Pawn);
const ChessMove E7E5 = Move::make(52, 36, Pawn);

struct InfoLineCase {
    int multiPv;
    int score;
    int bound;
    const char* expected;
};

TEST(ToolInfoLine, ColumnsScoresAndBounds) {
    const ChessMove line[] = {E2E4, E7E5};
    // Scores are in hundredths of a pawn until they come near 32000. From there the rows fit
    // (32000 - |score| + 1) / 2 moves to mate: 31999 gives M1, 31997 gives M2 and -31998 gives
    // -M1, while 31743 is still printed as +317.43. Bound 1 puts "-" after the depth and bound 2
    // puts "+". With multiPv 2 the depth column is left out, but 0 and 1 keep it.
    const InfoLineCase cases[] = {
        {0, 35, 0, "  12/18  00:00:01.520        2 450 000      1 610 782    +0.35  e2-e4 e7-e5 "},
        {1, -120, 1, "  12/18- 00:00:01.520        2 450 000      1 610 782    -1.20  e2-e4 e7-e5 "},
        {0, -35, 2, "  12/18+ 00:00:01.520        2 450 000      1 610 782    -0.35  e2-e4 e7-e5 "},
        {2, 0, 0, "00:00:01.520        2 450 000      1 610 782    +0.00  e2-e4 e7-e5 "},
        {0, 31999, 0, "  12/18  00:00:01.520        2 450 000      1 610 782      +M1  e2-e4 e7-e5 "},
        {0, 31997, 0, "  12/18  00:00:01.520        2 450 000      1 610 782      +M2  e2-e4 e7-e5 "},
        {0, -31998, 0, "  12/18  00:00:01.520        2 450 000      1 610 782      -M1  e2-e4 e7-e5 "},
        {0, 31743, 0, "  12/18  00:00:01.520        2 450 000      1 610 782  +317.43  e2-e4 e7-e5 "},
    };
    for (const InfoLineCase& c : cases) {
        SearchReport report;
        report.multiPv = c.multiPv;
        report.depth = 12;
        report.selDepth = 18;
        report.score = c.score;
        report.bound = static_cast<ScoreBound>(c.bound);
        report.line = line;
        report.lineLength = 2;
        // The expected speed, 1 610 782, is 2450000 * 1000 / 1521 rounded down: it fits one
        // millisecond more than the 1520 given here. Dividing by 1520 would give 1 611 842.
        report.nodes = 2450000;
        report.timeMs = 1520;
        EXPECT_EQ(formatToolInfoLine(report), c.expected);
    }
}

struct EpdCase {
    // Appended straight to the FEN, so the first character of the text is part of the case.
    const char* line;
    const char* opcode;
    std::vector<std::string> moves;  // empty: the operation is absent
};

TEST(EpdOperations, FirstBlankDelimitedOccurrenceDecides) {
    const std::string fen = "7k/8/6K1/8/8/8/8/R7 w - -";
    // An opcode counts with a blank or ";" before it and a blank after it: ";bm e4;" is found, "
    // bmx e4;" is not. The move list drops check and comment marks, so "Nf3+" becomes "Nf3" and
    // "Qh5!?" becomes "Qh5".
    const EpdCase cases[] = {
        {" bm Nf3+; id \"x\";", "bm", {"Nf3"}},
        {" bm Qg6 Qh5!?; id \"x\";", "bm", {"Qg6", "Qh5"}},
        {" bm e4", "bm", {"", "e4"}},  // no ";": the value keeps the blank after the opcode
        {";bm e4;", "bm", {"e4"}},
        {" id \"abm\"; bm e4;", "bm", {}},  // "abm" is the first occurrence and not delimited
        {" bmx e4;", "bm", {}},
        {" am Rb1?; bm Kf6;", "am", {"Rb1"}},
        {" id \"x\";", "bm", {}},
    };
    for (const EpdCase& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string value = epdOperation(fen + c.line, c.opcode);
        // For an absent operation the raw value is checked, since an empty move list alone would
        // not prove that nothing was found.
        if (c.moves.empty())
            EXPECT_EQ(value, "");
        else
            EXPECT_EQ(epdMoves(value), c.moves);
    }
    EXPECT_EQ(epdOperation("bm e4; id \"start\";", "bm"), "") << "an opcode at the very start does not count";
}

class ToolBinaryTest : public testing::Test {
protected:
    // The checks here are EXPECTs, so a crash or timeout is reported and the caller still gets the
    // output to compare. The exit status is left to the tests, because some of them expect 1.
    TovrinTest::ProcessResult run(const std::vector<std::string>& args) {
        auto result = runProcess(TovrinTest::binaryPath(), args, "", dir.path().string(), 120000);
        EXPECT_TRUE(result.error.empty()) << result.error;
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.termSignal, 0);
        return result;
    }
    // GoogleTest builds a new fixture object for each test, so no test sees the files of another.
    TempDir dir;
};

TEST_F(ToolBinaryTest, TestSuiteJudgesBestAndAvoidedMoves) {
    const std::string mate = "7k/8/6K1/8/8/8/8/R7 w - -";
    const std::string avoided = mate + " am Ra8; id \"avoid\";";
    // Ra8 is mate in one, so the search plays it in every readable position with kings. Three
    // lines are judged: "bm Ra8+" is solved, "am Ra8" fails, and the third passes because Ra8 is
    // not Rb1, although its bm names Kf6. The other lines do not count, which gives the 2 / 3
    // below.
    const std::string epd = mate + " bm Ra8+; id \"mate\";\n" +           // solved
                            avoided + "\r\n" +                             // played anyway
                            mate + " bm Kf6; am Rb1; id \"am decides\";\n" +  // am alone judges
                            mate + " id \"no opcode\";\n" +                // skipped
                            "7k/8/6K1/8/8/8/8/R7 x - - bm Ra8;\n" +        // unreadable
                            "8/8/8/8/8/8/8/8 w - - bm e4;\n" +             // no kings
                            "\n";
    const auto result = run({"-testsuite", "1", "1", "depth", "3", dir.write("suite.epd", epd)});
    const std::string& out = result.out;
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(out.rfind("Tovrin version 3.2.0\nTest suite : ", 0), 0u) << out;
    EXPECT_NE(out.find(mate + " bm Ra8+; id \"mate\";\n\n"), std::string::npos) << "each line is echoed";
    EXPECT_NE(out.find("\nresult => 'Ra8' : ok\n\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nresult => 'Ra8, Ra1-a8' : bad\n\n"), std::string::npos) << out;
    // A fixed depth of 3 makes all three depth figures equal. The failed line is repeated without
    // the carriage return it has in the file.
    EXPECT_NE(out.find("Depth : min = 3, max = 3, average = 3\nScore : 2 / 3\n\nBad results : \n\n" + avoided + "\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Total nodes : "), std::string::npos);
    EXPECT_NE(out.find(" nodes/s\n"), std::string::npos);
    // Progress lines: depth/seldepth, then the mate score.
    EXPECT_NE(out.find("    3/"), std::string::npos) << out;
    EXPECT_NE(out.find("+M1  Ra1-a8 "), std::string::npos) << out;
}

TEST_F(ToolBinaryTest, TestSuiteWithoutOperationsOrFile) {
    const std::string file = dir.write("plain.epd", "7k/8/6K1/8/8/8/8/R7 w - - id \"x\";\n");
    const auto plain = run({"-testsuite", "1", "1", "time", "1", file});
    // With nothing judged, the minimum stays at 1024 and the maximum at 0. Such a suite still ends
    // with status 0, unlike one that cannot be read.
    EXPECT_NE(plain.out.find("Depth : min = 1024, max = 0, average = 1024\nScore : 0 / 0\n"), std::string::npos)
        << plain.out;
    EXPECT_EQ(plain.exitCode, 0);

    // A suite that cannot be read is a failed run: status 1, without the help text.
    const std::string missing = dir.file("missing.epd");
    const auto none = run({"-testsuite", "1", "1", "depth", "3", missing});
    EXPECT_EQ(none.out, "Tovrin version 3.2.0\nTest suite : " + missing + "\n");
    EXPECT_EQ(none.exitCode, 1);
}

TEST_F(ToolBinaryTest, ToolsRejectBadParameters) {
    // Each row breaks one rule: no file, an unknown limit word, a word for a number, no limit
    // value, a fraction, one argument too many. The file x.epd is never created, so the arguments
    // must be refused before it matters.
    const std::vector<std::vector<std::string>> bad = {
        {"-testsuite", "1", "1", "depth", "3"},
        {"-testsuite", "1", "1", "nodes", "3", "x.epd"},
        {"-testsuite", "one", "1", "depth", "3", "x.epd"},
        {"-benchmark", "1", "1", "depth"},
        {"-benchmark", "1", "1", "depth", "3.5"},
        {"-benchmark", "1", "1", "depth", "3", "x.epd", "extra"},
    };
    for (const auto& args : bad) {
        const auto result = run(args);
        EXPECT_EQ(result.out.rfind("bad parameter\n", 0), 0u) << args[0] << " " << result.out;
        // "Position" begins the benchmark's progress text, so its absence shows that no run was
        // started.
        EXPECT_EQ(result.out.find("Position"), std::string::npos);
        EXPECT_EQ(result.exitCode, 1);
    }
}

TEST_F(ToolBinaryTest, BenchmarkReportsFromAFile) {
    const std::string epd = "7k/8/6K1/8/8/8/8/R7 w - - bm Ra8;\nnot a position\n8/8/8/8/8/8/8/8 w - - \n";
    const auto result = run({"-benchmark", "1", "1", "depth", "2", dir.write("bench.epd", epd)});
    const std::string& out = result.out;
    // The counter covers all three lines, even though two of them hold no position that can be
    // searched.
    EXPECT_NE(out.find("Position 1 / 3\nPosition 2 / 3\nPosition 3 / 3\n\nTime : "), std::string::npos) << out;
    EXPECT_NE(out.find("Nodes : "), std::string::npos);
    EXPECT_EQ(out.find("Nodes : 0\n"), std::string::npos) << "the readable position was searched";
    EXPECT_EQ(out.find("Average depth"), std::string::npos) << "no depth statistics for a depth run";
    EXPECT_NE(out.find(" nodes/s\nHash table size : 1 Mb\nSearch depth : 2\nNumber of threads : 1\n"),
              std::string::npos)
        << out;
    // Progress lines pad their columns with runs of blanks, so a single double blank anywhere
    // would give one away.
    EXPECT_EQ(out.find("  "), std::string::npos) << "quiet: no progress lines";
}

TEST_F(ToolBinaryTest, BenchmarkOfAnEmptyFile) {
    const auto result = run({"-benchmark", "1", "1", "time", "1", dir.write("empty.epd", "")});
    // No position is searched, so the time is exactly zero and the text can be compared whole. The
    // speed must come out as 0 in spite of the zero time, and the depth figures keep 128 and 1.
    EXPECT_NE(result.out.find("\nTime : 0.00 s (00:00:00.000)\nNodes : 0\nAverage speed : 0 nodes/s\n"
                              "Average depth = 128, min = 128, max = 1\n"
                              "Hash table size : 1 Mb\nSearch time : 1 s\nNumber of threads : 1\n"),
              std::string::npos)
        << result.out;
}

// The "Nodes : " line of a benchmark report, or empty.
std::string nodesLine(const std::string& out) {
    // The leading newline ties the match to the start of a line. With it at index 10 and the next
    // newline at 20, substr(11, 9) returns the characters between them. If no newline follows, the
    // length is too large and substr stops at the end of the text.
    const size_t at = out.find("\nNodes : ");
    return at == std::string::npos ? std::string() : out.substr(at + 1, out.find('\n', at + 1) - at - 1);
}

// The node count of a fixed-depth benchmark is the search's signature: it must not vary.
TEST_F(ToolBinaryTest, BuiltInBenchmarkIsDeterministic) {
    // Two separate processes, so nothing in memory carries over from the first run to the second.
    const auto first = run({"-benchmark", "1", "1", "depth", "5"});
    const auto second = run({"-benchmark", "1", "1", "depth", "5"});
    EXPECT_NE(first.out.find("Position 24 / 24\n"), std::string::npos);
    // Without this check, two reports lacking the line would compare equal as empty strings.
    ASSERT_FALSE(nodesLine(first.out).empty()) << first.out;
    EXPECT_EQ(nodesLine(first.out), nodesLine(second.out));
}

// The node count of "-benchmark 64 1 depth 10". A commit that changes the search on purpose
// updates it here and says "Bench: N" with the new count in its message; any other change of the
// count is a fault.
constexpr uint64_t BenchmarkNodes = 8888922;

TEST_F(ToolBinaryTest, BuiltInBenchmarkNodeCountIsPinned) {
    // The pinned count belongs to exactly these arguments; another depth or hash size can give
    // another count.
    const auto result = run({"-benchmark", "64", "1", "depth", "10"});
    EXPECT_EQ(nodesLine(result.out), "Nodes : " + formatGrouped(BenchmarkNodes)) << result.out;
}

}  // namespace
