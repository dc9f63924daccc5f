#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/core_test_support.h"
#include "core/perft.h"
#include "core/text_format.h"
#include "test_support.h"

using namespace Tovrin;
using TovrinTest::boardFromFen;

namespace {

struct PerftLine {
    std::string fen;
    std::vector<uint64_t> counts;  // counts[d - 1] is depth d
};

std::vector<PerftLine> readPerftFile(const std::string& path) {
    std::vector<PerftLine> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t semi = line.find(" ;");
        if (semi == std::string::npos) continue;
        PerftLine entry{line.substr(0, semi), {}};
        std::istringstream rest(line.substr(semi));
        std::string field;
        uint64_t value;
        while (rest >> field >> value) entry.counts.push_back(value);
        lines.push_back(entry);
    }
    return lines;
}

// Checking every node is slow; plain counting is cheap enough for deeper trees.
#ifdef TOVRIN_SANITIZED
constexpr uint64_t CheckedBudget = 50000;
constexpr uint64_t CountBudget = 1000000;
#else
constexpr uint64_t CheckedBudget = 200000;
constexpr uint64_t CountBudget = 20000000;
#endif

// Walks one position's reference counts in order while they stay within the node budget, and
// in checking mode while they stay within its smaller budget: after every move the board
// invariants and keys hold, and unmaking restores the board exactly.
void expectPerftCounts(const PerftLine& line) {
    SCOPED_TRACE(line.fen);
    ChessBoard board = boardFromFen(line.fen);
    for (size_t d = 1; d <= line.counts.size() && line.counts[d - 1] <= CountBudget; ++d) {
        const int depth = static_cast<int>(d);
        EXPECT_EQ(perftCount(board, depth), line.counts[d - 1]) << "depth " << d;
        if (line.counts[d - 1] > CheckedBudget) continue;
        uint64_t nodes = 0;
        ASSERT_TRUE(perftChecked(board, depth, nodes)) << "depth " << d;
        EXPECT_EQ(nodes, line.counts[d - 1]) << "depth " << d;
    }
}

}  // namespace

// The shared reference suite (standard and Chess960): the long check. The deep counts belong
// to the benchmark.
TEST(PerftTest, ReferenceCountsWithCheckedBoards) {
    const std::string path = TovrinTest::sharedPath("perft/positions.epd");
    SKIP_IF_NO_SHARED(path);
    const auto lines = readPerftFile(path);
    ASSERT_GE(lines.size(), 15u);
    for (const PerftLine& line : lines) expectPerftCounts(line);
}

// A small table that needs no shared data: the standard positions that catch the usual move
// generator faults (castling through check, en passant that uncovers a check along the rank,
// promotions with capture and into check), one of them also from Black's side, and Chess960
// castling where king and rook swap or land on each other's start squares, where castling is
// barred by an attacked square, and where the castling letter names one of two rooks on a side.
// Counts from the shared perft suite, to depths that keep the table fast under the sanitizers.
TEST(PerftTest, InlineCountsWithCheckedBoards) {
    const PerftLine lines[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {20, 400, 8902, 197281}},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", {48, 2039, 97862}},  // "Kiwipete"
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238}},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467}},
        {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", {6, 264, 9467}},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379}},
        {"nrbbqkrn/pppppppp/8/8/8/8/PPPPPPPP/NRBBQKRN w GBgb - 0 1", {19, 361, 7737, 165231}},
        {"rk3r2/ppp2ppp/2n1bn2/3pp3/3PP3/2N1BN2/PPP2PPP/RK3R2 w FAfa - 0 1", {34, 1156, 38735}},
        {"1r3k1r/pppq1ppp/2nbbn2/3pp3/3PP3/2NBBN2/PPPQ1PPP/1R3K1R w HBhb - 0 1", {41, 1678, 68698}},
        {"r5kr/ppp2ppp/8/7b/8/8/PPP2PPP/R5KR w HAha - 0 1", {19, 449, 8784, 214940}},
        {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", {21, 528, 12189}},
        {"4k3/8/8/8/8/8/8/RR2K3 w Q - 0 1", {21, 93, 2576, 14576}},
        {"4k3/8/8/8/8/8/8/R2RK2R w KQ - 0 1", {32, 91, 3235, 16377}},
        {"4k3/8/8/8/8/8/8/RR2K3 w B - 0 1", {22, 96, 2645, 14954}},
    };
    for (const PerftLine& line : lines) expectPerftCounts(line);
}

TEST(PerftTest, DetailedCountersAndDivide) {
    ChessBoard board = boardFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    PerftCounters c;
    perftDetailed(board, 4, c);
    EXPECT_EQ(c.nodes, 197281u);
    EXPECT_EQ(c.captures, 1576u);
    EXPECT_EQ(c.enPassant, 0u);
    EXPECT_EQ(c.checks, 469u);
    EXPECT_EQ(c.mates, 8u);
    EXPECT_EQ(c.promotions, 0u);
    EXPECT_EQ(c.castles, 0u);

    DivideEntry entries[256];
    ASSERT_EQ(divide(board, 2, entries), 20);
    EXPECT_EQ(entries[0].text, "Nb1-a3");
    for (int i = 0; i < 20; ++i) EXPECT_EQ(entries[i].count, 20u);
    for (int depth : {0, 1}) {
        ASSERT_EQ(divide(board, depth, entries), 20);
        EXPECT_EQ(entries[5].count, 1u);
    }
    EXPECT_EQ(perftCount(board, 0), 0u);
    EXPECT_EQ(perftCount(board, -3), 0u);
}

TEST(PerftTest, NumberAndTimeFormats) {
    EXPECT_EQ(formatGrouped(0), "0");
    EXPECT_EQ(formatGrouped(20), "20");
    EXPECT_EQ(formatGrouped(1000), "1 000");
    EXPECT_EQ(formatGrouped(1234567), "1 234 567");
    EXPECT_EQ(formatGrouped(18446744073709551615ULL), "18 446 744 073 709 551 615");
    EXPECT_EQ(formatElapsed(0), "00:00:00.000");
    EXPECT_EQ(formatElapsed(1234), "00:00:01.234");
    EXPECT_EQ(formatElapsed(90061001), "25:01:01.001");
}
