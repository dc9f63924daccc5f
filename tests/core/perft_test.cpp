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

}  // namespace

// The reference counts (standard and Chess960), walked in checking mode: after every move the
// board invariants and keys hold, and unmaking restores the board exactly. Depths are taken
// while their counts stay within the node budget; the deep counts belong to the benchmark.
TEST(PerftTest, ReferenceCountsWithCheckedBoards) {
    const std::string path = TovrinTest::sharedPath("perft/positions.epd");
    SKIP_IF_NO_SHARED(path);
    const auto lines = readPerftFile(path);
    ASSERT_GE(lines.size(), 15u);
    for (const PerftLine& line : lines) {
        ChessBoard board = boardFromFen(line.fen);
        for (size_t d = 1; d <= line.counts.size() && line.counts[d - 1] <= CountBudget; ++d) {
            const int depth = static_cast<int>(d);
            EXPECT_EQ(perftCount(board, depth), line.counts[d - 1]) << line.fen << " depth " << d;
            if (line.counts[d - 1] > CheckedBudget) continue;
            uint64_t nodes = 0;
            ASSERT_TRUE(perftChecked(board, depth, nodes)) << line.fen << " depth " << d;
            EXPECT_EQ(nodes, line.counts[d - 1]) << line.fen << " depth " << d;
        }
    }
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
