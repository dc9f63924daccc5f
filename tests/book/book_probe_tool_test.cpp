// The "-probebook" command line, run as the real program in a scratch folder with its own
// "tovrin.ini".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_test_helpers.h"
#include "book/book_test_support.h"
#include "process_runner.h"

using TovrinTest::bookEntryBytes;
using TovrinTest::polyglotMove;
using TovrinTest::sharedBookPath;
using TovrinTest::TempDir;

namespace {

const char* const startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const helpTail = "Tovrin -probebook \"FEN_STRING\"\n";

struct ProbeRun {
    TempDir dir;
    TovrinTest::ProcessResult result;

    ProbeRun(const std::string& ini, const std::vector<std::string>& args) {
        if (!ini.empty()) dir.write("tovrin.ini", ini);
        result = TovrinTest::runProcess(TovrinTest::binaryPath(), args, "", dir.path().string(), 20000);
    }
};

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

TEST(BookProbeTool, ListsTheBookMovesOfAPosition) {
    SKIP_IF_NO_SHARED(sharedBookPath());
    const std::string ini = "Book=1\nBookFile=" + sharedBookPath() + "\n";
    ProbeRun start(ini, {"-probebook", startFen});
    EXPECT_TRUE(start.result.exitedWith(0)) << start.result.err;
    EXPECT_EQ(start.result.out, TovrinTest::startListing);

    // Black castles short, stored in the book as e8h8.
    ProbeRun castling(ini, {"-probebook", "rnbqk2r/ppp1ppbp/3p1np1/8/2PPP3/2N2N2/PP3PPP/R1BQKB1R b KQkq - 1 5"});
    EXPECT_TRUE(castling.result.exitedWith(0));
    EXPECT_EQ(castling.result.out,
              "     O-O =      1741 (98.58 %)\n"
              "  Bc8-g4 =        10 (0.57 %)\n"
              "  Nb8-d7 =         9 (0.51 %)\n"
              "   e7-e5 =         4 (0.23 %)\n"
              "   c7-c5 =         2 (0.11 %)\n");

    // Not in the book: nothing at all, and still a successful probe.
    ProbeRun absent(ini, {"-probebook", "8/8/8/4k3/8/8/8/4K3 w - - 0 1"});
    EXPECT_TRUE(absent.result.exitedWith(0));
    EXPECT_EQ(absent.result.out, "");
}

// Rejected probes write their one line, then the help text, and exit with status 0.
TEST(BookProbeTool, RejectedProbesWriteTheirMessage) {
    TempDir bookDir;
    const std::string zeroBook = bookDir.write("zero.bin", bookEntryBytes(0x463b96181691fc9cULL, polyglotMove("e2e4"), 0));
    const std::string missing = bookDir.file("missing.bin");
    struct Case {
        std::string ini;
        std::vector<std::string> args;
        std::string firstLine;
        bool success;
    };
    const std::vector<Case> cases = {
        {"Book=1\nBookFile=" + zeroBook + "\n", {"-probebook"}, "bad parameter", false},
        {"Book=1\nBookFile=" + zeroBook + "\n", {"-probebook", startFen, "extra"}, "bad parameter", false},
        {"Book=1\nBookFile=" + zeroBook + "\n", {"-probebook", "not a fen"}, "bad FEN string !", false},
        // The book switched off: no file is opened, so a missing one is not reported.
        {"Book=0\nBookFile=" + missing + "\n", {"-probebook", startFen}, "book not loaded", false},
        {"", {"-probebook", startFen}, "book not loaded", false},  // no configuration: the book is off
        {"Book=1\nBookFile=" + missing + "\n", {"-probebook", startFen}, "book file not found", false},
        {"Book=1\nBookFile=" + bookDir.path().string() + "\n", {"-probebook", startFen}, "book file not found", false},
        // Every weight 0.
        {"Book=1\nBookFile=" + zeroBook + "\n", {"-probebook", startFen}, "not found", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini + " / " + (c.args.size() > 1 ? c.args[1] : std::string("(no FEN)")));
        ProbeRun run(c.ini, c.args);
        EXPECT_TRUE(run.result.exitedWith(c.success ? 0 : 1)) << run.result.exitCode << " " << run.result.err;
        EXPECT_EQ(run.result.out.substr(0, run.result.out.find('\n')), c.firstLine) << run.result.out;
        if (c.success)
            EXPECT_EQ(run.result.out, c.firstLine + "\n");
        else
            EXPECT_TRUE(endsWith(run.result.out, helpTail)) << run.result.out;
    }
}

// Damaged books are probed like any other: the program ends normally.
TEST(BookProbeTool, DamagedBooksNeverCrashTheProbe) {
    TempDir bookDir;
    std::string noise(16 * 300 + 9, '\0');
    uint64_t x = 0x9E3779B97F4A7C15ULL;
    for (auto& b : noise) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        b = static_cast<char>(x);
    }
    // Start-position records in an unsorted file with a truncated record at the end.
    std::string unsorted = bookEntryBytes(0xFFFFFFFFFFFFFFFFULL, 1, 1) +
                           bookEntryBytes(0x463b96181691fc9cULL, polyglotMove("e2e4"), 3) +
                           bookEntryBytes(0x0000000000000001ULL, 1, 1) +
                           bookEntryBytes(0x463b96181691fc9cULL, 0xFFFF, 65535) + std::string(7, '\x46');
    for (const std::string& bytes : {noise, unsorted}) {
        const std::string path = bookDir.write("damaged.bin", bytes);
        ProbeRun run("Book=1\nBookFile=" + path + "\n", {"-probebook", startFen});
        EXPECT_TRUE(run.result.exitedWith(0)) << run.result.exitCode << " signal " << run.result.termSignal;
    }
}
