// The "-probetb" command line, run as the real program in a scratch folder with its own
// "tovrin.ini": the verified probes of the shared tables, and what reaches standard output
// when tables are missing or damaged.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/app_test_helpers.h"
#include "process_runner.h"
#include "tablebases/tablebase_test_support.h"

using TovrinTest::TempDir;

namespace {


struct ProbeRun {
    TempDir dir;
    TovrinTest::ProcessResult result;

    ProbeRun(const std::string& syzygyPath, const std::vector<std::string>& args) {
        // LogLevel 31: every channel, so the log tells what was loaded.
        dir.write("tovrin.ini", "LogLevel=31\n" + (syzygyPath.empty() ? "" : "SyzygyPath=" + syzygyPath + "\n"));
        result = TovrinTest::runProcess(TovrinTest::binaryPath(), args, "", dir.path().string(), 20000);
    }
    std::vector<std::string> log() const {
        std::vector<std::string> lines;
        for (const auto& line : TovrinTest::splitLines(TovrinTest::readWholeFile(dir.file("logfile.txt"))))
            lines.push_back(TovrinTest::withoutStamp(line));
        return lines;
    }
    bool logged(const std::string& message) const {
        for (const auto& line : log())
            if (line == message) return true;
        return false;
    }
};

// The probe's report: the move groups "value: move move | value: move" in the order printed.
std::string expectedReport(int largest, const std::string& fen, const std::string& wdl, const std::string& groups) {
    std::string text = "Tablebases loaded = " + std::to_string(largest) + "\nFEN : " + fen + "\nWDL = " + wdl + "\n";
    std::istringstream in(groups);
    std::string group;
    while (std::getline(in, group, '|')) {
        const size_t colon = group.find(':');
        std::istringstream value(group.substr(0, colon)), moves(group.substr(colon + 1));
        std::string valueText, word, move;
        while (value >> word) valueText += (valueText.empty() ? "" : " ") + word;
        while (moves >> move) text += move + " = " + valueText + "\n";
    }
    return text + "\n";
}

}  // namespace

// The 28 verified probes of the shared tables' notes: the position's value, then every move
// with its value, best first and in the prober's order within one value. Rows 27 and 28 need
// the five-piece folder on the path.
TEST(TablebaseProbeTool, VerifiedProbesOfTheSharedTables) {
    SKIP_IF_NO_TABLES();
    const std::string IllegalPosition = "no result\nnot a legal position: the side not to move is in check";
    struct Row {
        int number;
        std::string fen;
        bool fivePiece;
        std::string wdl;
        std::string moves;
    };
    const std::vector<Row> rows = {
        {1, "4k3/8/8/8/8/8/8/3QK3 w - - 0 1", false, "win",
         "win: Ke1-f1 Ke1-d2 Ke1-e2 Ke1-f2 Qd1-a1 Qd1-b1 Qd1-c1 Qd1-c2 Qd1-d2 Qd1-e2 Qd1-b3 Qd1-d3 Qd1-f3 Qd1-a4 Qd1-d4 Qd1-g4 Qd1-d5 Qd1-h5 Qd1-d6 | draw: Qd1-d7 Qd1-d8"},
        {2, "4k3/8/8/8/8/8/8/3QK3 b - - 0 1", false, "loss",
         "loss: Ke8-e7 Ke8-f7 Ke8-f8"},
        {3, "8/8/8/8/8/8/3k4/3Q3K b - - 0 1", false, "draw",
         "draw: Kd2xd1 | loss: Kd2-c3 Kd2-e3"},
        {4, "k7/8/1QK5/8/8/8/8/8 b - - 0 1", false, "draw",
         ""},
        {5, "k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", false, "loss",
         ""},
        {6, "8/8/8/4k3/8/8/8/R3K3 w - - 0 1", false, "win",
         "win: Ke1-d1 Ke1-f1 Ke1-d2 Ke1-e2 Ke1-f2 Ra1-b1 Ra1-c1 Ra1-d1 Ra1-a2 Ra1-a3 Ra1-a4 Ra1-a5 Ra1-a6 Ra1-a7 Ra1-a8"},
        {7, "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", false, "win",
         "win: Ke6-d6 Ke6-f6 | draw: Ke6-d5 Ke6-f5"},
        {8, "4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", false, "loss",
         "loss: Ke8-d8 Ke8-f8"},
        {9, "8/4k3/8/4K3/4P3/8/8/8 w - - 0 1", false, "draw",
         "draw: Ke5-d4 Ke5-f4 Ke5-d5 Ke5-f5"},
        {10, "8/4k3/8/4K3/4P3/8/8/8 b - - 0 1", false, "loss",
         "loss: Ke7-d7 Ke7-f7 Ke7-d8 Ke7-e8 Ke7-f8"},
        {11, "k7/8/8/PK6/8/8/8/8 w - - 0 1", false, "draw",
         "draw: Kb5-a4 Kb5-b4 Kb5-c4 Kb5-c5 Kb5-a6 Kb5-b6 Kb5-c6 a5-a6"},
        {12, "8/4P3/8/8/8/8/k7/4K3 w - - 0 1", false, "win",
         "win: Ke1-d1 Ke1-f1 Ke1-d2 Ke1-e2 Ke1-f2 e7-e8=Q e7-e8=R | draw: e7-e8=N e7-e8=B"},
        {13, "8/8/8/4k3/8/8/8/1NB1K3 w - - 0 1", false, "win",
         "win: Ke1-d1 Ke1-f1 Ke1-d2 Ke1-e2 Ke1-f2 Bc1-b2 Bc1-d2 Bc1-a3 Bc1-e3 Bc1-g5 Bc1-h6 Nb1-d2 Nb1-a3 Nb1-c3 | draw: Bc1-f4"},
        {14, "8/8/8/4k3/8/8/8/1NB1K3 w - - 42 80", false, "no result",
         "win: Ke1-d2 Ke1-e2 Bc1-b2 Bc1-e3 Bc1-h6 Nb1-d2 Nb1-a3 Nb1-c3 | cursed win: Ke1-d1 Ke1-f1 Ke1-f2 Bc1-d2 Bc1-a3 Bc1-g5 | draw: Bc1-f4"},
        {15, "8/8/8/4k3/8/8/8/1NB1K3 w - - 43 80", false, "no result",
         "cursed win: Ke1-d1 Ke1-f1 Ke1-d2 Ke1-e2 Ke1-f2 Bc1-b2 Bc1-d2 Bc1-a3 Bc1-e3 Bc1-g5 Bc1-h6 Nb1-d2 Nb1-a3 Nb1-c3 | draw: Bc1-f4"},
        {16, "1n2k3/8/8/8/8/8/8/2B1K3 w - - 0 1", false, "draw",
         "draw: Ke1-d1 Ke1-f1 Ke1-d2 Ke1-e2 Ke1-f2 Bc1-b2 Bc1-d2 Bc1-a3 Bc1-e3 Bc1-f4 Bc1-g5 Bc1-h6"},
        {17, "7K/7N/8/3k4/8/p7/8/8 b - - 0 1", false, "win",
         "win: Kd5-c4 Kd5-d4 Kd5-e4 Kd5-c5 Kd5-e5 Kd5-c6 Kd5-d6 Kd5-e6 a3-a2"},
        {18, "4k3/8/8/8/8/2p5/8/1N2K3 w - - 0 1", false, "draw",
         "draw: Ke1-d1 Nb1-d2 Nb1-a3 Nb1xc3 | loss: Ke1-f1 Ke1-e2 Ke1-f2"},
        {19, "2b1k3/8/8/8/8/8/8/R3K3 w - - 0 1", false, "draw",
         "draw: Ke1-d1 Ke1-f1 Ke1-d2 Ke1-e2 Ke1-f2 Ra1-b1 Ra1-c1 Ra1-d1 Ra1-a2 Ra1-a3 Ra1-a4 Ra1-a5 Ra1-a6 Ra1-a7 Ra1-a8"},
        {20, "r3k3/8/8/8/8/8/8/3QK3 w - - 0 1", false, "win",
         "win: Ke1-f1 Ke1-e2 Ke1-f2 Qd1-b1 Qd1-c1 Qd1-c2 Qd1-d2 Qd1-e2 Qd1-b3 Qd1-d3 Qd1-f3 Qd1-d4 Qd1-g4 Qd1-d5 Qd1-h5 Qd1-d6 | draw: Ke1-d2 | loss: Qd1-a1 Qd1-a4 Qd1-d7 Qd1-d8"},
        {21, "r3k3/8/8/8/8/8/8/3QK3 b - - 0 1", false, "loss",
         "loss: Ke8-e7 Ke8-f7 Ke8-f8 Ra8-a1 Ra8-a2 Ra8-a3 Ra8-a4 Ra8-a5 Ra8-a6 Ra8-a7 Ra8-b8 Ra8-c8 Ra8-d8"},
        {22, "8/8/4k3/3pP3/8/8/8/K7 w - d6 0 1", false, "draw",
         "draw: e5xd6 | loss: Ka1-b1 Ka1-a2 Ka1-b2"},
        {23, "8/8/4k3/3pP3/8/8/8/K7 w - - 0 1", false, "loss",
         "loss: Ka1-b1 Ka1-a2 Ka1-b2"},
        {24, "k7/8/8/8/3Pp3/4K3/8/8 b - d3 0 1", false, "draw",
         "draw: e4xd3 | loss: Ka8-a7 Ka8-b7 Ka8-b8"},
        {25, "k7/8/8/8/3Pp3/4K3/8/8 b - - 0 1", false, "loss",
         "loss: Ka8-a7 Ka8-b7 Ka8-b8"},
        {26, "r3k3/8/8/8/8/8/8/3QK3 b q - 0 1", false, "no result",
         ""},
        {27, "4k3/8/8/8/8/8/8/QR2K2r w - - 0 1", true, "win",
         "win: Ke1-d2 Ke1-e2 Ke1-f2"},
        {28, "1K6/1P1k4/8/8/8/8/r7/2R5 w - - 0 1", true, "no result",
         ""},
        // Not from the table: FENs whose side not to move is in check. The prober aborts the
        // program on such a position, so it is never asked, and the report says why it has no
        // result. The second (its queen pinned, its rook attacked) looks like a gap in the
        // tables; one file over, or with the black king a file away, it is legal and probes.
        {29, "k7/8/8/8/8/8/8/4K2Q w - - 0 1", false, IllegalPosition, ""},
        {30, "8/8/8/8/8/1k6/8/KQ5r w - - 0 1", false, IllegalPosition, ""},
        {31, "8/8/8/8/8/2k5/8/KQ5r w - - 0 1", false, "win",
         "win: Qb1xh1 | draw: Ka1-a2 | loss: Qb1-c1 Qb1-d1 Qb1-e1 Qb1-f1 Qb1-g1"},
        {32, "8/8/8/8/8/1k6/8/1KQ4r w - - 0 1", false, "win",
         "win: Qc1xh1 | loss: Kb1-a1 Qc1-d1 Qc1-e1 Qc1-f1 Qc1-g1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("row " + std::to_string(row.number) + ": " + row.fen);
        ProbeRun run(row.fivePiece ? TovrinTest::syzygyFivePath() : TovrinTest::syzygyDir(), {"-probetb", row.fen});
        EXPECT_TRUE(run.result.exitedWith(0)) << run.result.exitCode;
        EXPECT_EQ(run.result.out, expectedReport(row.fivePiece ? 5 : 4, row.fen, row.wdl, row.moves));
        EXPECT_EQ(run.result.err, "");
    }
}

// Nothing to probe with: the one line, then the help text, and exit status 0. The log tells why.
TEST(TablebaseProbeTool, WithoutTablesTheProbeIsRejected) {
    const std::string fen = "4k3/8/8/8/8/8/8/3QK3 w - - 0 1";
    TempDir empty;
    const std::string missing = empty.file("missing");
    struct Case {
        std::string path;  // "": no SyzygyPath line, so it stays "<empty>"
        std::string logLine;
    };
    const std::vector<Case> cases = {
        {"", "INFO tablebases not used"},
        {"<empty>", "INFO tablebases not used"},
        {empty.path().string(), "INFO tablebases not used"},
        {missing, "WARNING tablebase folder not found : " + missing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ProbeRun run(c.path, {"-probetb", fen});
        EXPECT_TRUE(run.result.exitedWith(1)) << run.result.exitCode;
        EXPECT_EQ(run.result.out, "Tablebases not loaded.\n" + TovrinTest::HelpText);
        EXPECT_EQ(run.result.err, "");
        EXPECT_TRUE(run.logged(c.logLine));
    }

    for (const std::vector<std::string>& args : {std::vector<std::string>{"-probetb"},
                                                 std::vector<std::string>{"-probetb", fen, "extra"}}) {
        ProbeRun run(empty.path().string(), args);
        EXPECT_TRUE(run.result.exitedWith(1));
        EXPECT_EQ(run.result.out, "bad parameter\n" + TovrinTest::HelpText);
    }
    ProbeRun badFen(empty.path().string(), {"-probetb", "not a fen"});
    EXPECT_EQ(badFen.result.out, "bad FEN string !\n" + TovrinTest::HelpText);
}

// Damaged files never reach the prober: the good tables still answer, the damaged ones fail
// like missing tables, each is named in the log, and standard output carries the report only.
TEST(TablebaseProbeTool, DamagedTablesFailCleanly) {
    SKIP_IF_NO_TABLES();
    TovrinTest::DamagedTables damaged;
    const std::string krvk = "8/8/8/4k3/8/8/8/R3K3 w - - 0 1";
    ProbeRun good(damaged.path(), {"-probetb", krvk});
    EXPECT_TRUE(good.result.exitedWith(0));
    EXPECT_EQ(good.result.out,
              expectedReport(3, krvk, "win",
                             "win: Ke1-d1 Ke1-f1 Ke1-d2 Ke1-e2 Ke1-f2 Ra1-b1 Ra1-c1 Ra1-d1 Ra1-a2 Ra1-a3 Ra1-a4 "
                             "Ra1-a5 Ra1-a6 Ra1-a7 Ra1-a8"));
    EXPECT_EQ(good.result.err, "");
    for (const auto& [file, problem] : {std::pair<std::string, std::string>{"KQvK.rtbw", "truncated"},
                                        {"KBvK.rtbw", "not a Syzygy table"},
                                        {"KNvK.rtbw", "not a regular file"},
                                        {"KPvK.rtbz", "truncated"}})
        EXPECT_TRUE(good.logged("WARNING tablebase file skipped (" + problem + ") : " + damaged.dir.file(file))) << file;
    EXPECT_TRUE(good.logged("INFO tablebase largest = 3"));

    // KPvK keeps its WDL table: the position's value is known, the moves need the DTZ table.
    const std::vector<std::pair<std::string, std::string>> failing = {
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", "no result"},
        {"4k3/8/8/8/8/8/8/3BK3 w - - 0 1", "no result"},
        {"4k3/8/8/8/8/8/8/3NK3 w - - 0 1", "no result"},
        {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", "win"},
    };
    for (const auto& [fen, wdl] : failing) {
        SCOPED_TRACE(fen);
        ProbeRun run(damaged.path(), {"-probetb", fen});
        EXPECT_TRUE(run.result.exitedWith(0));
        EXPECT_EQ(run.result.out, expectedReport(3, fen, wdl, ""));
        EXPECT_EQ(run.result.err, "");
    }

    // Nothing usable at all.
    TempDir onlyDamaged;
    onlyDamaged.write("KQvK.rtbw", TovrinTest::noiseBytes(272));
    onlyDamaged.write("KQvK.rtbz", "short");
    ProbeRun none(onlyDamaged.path().string(), {"-probetb", "4k3/8/8/8/8/8/8/3QK3 w - - 0 1"});
    EXPECT_TRUE(none.result.exitedWith(1));
    EXPECT_EQ(none.result.out, "Tablebases not loaded.\n" + TovrinTest::HelpText);
    EXPECT_EQ(none.result.err, "");
    EXPECT_TRUE(none.logged("INFO tablebases not used"));
}
