// The reader against a real Polyglot book (GNU Chess's, in the shared data folder): keys,
// listings and weights of the reference probes, and book lines that stay legal move by move.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "book/book.h"
#include "book/book_test_support.h"
#include "core/movetext.h"

using namespace Tovrin;
using TovrinTest::startListing;
using TovrinTest::boardAfterMoves;
using TovrinTest::sharedBookPath;

namespace {

class BookShared : public testing::Test {
protected:
    void SetUp() override {
        SKIP_IF_NO_SHARED(sharedBookPath());
        ASSERT_TRUE(book.open(sharedBookPath()));
    }
    ChessBook book;
};

// The verified listings of the book's reference probes (the start position's is shared).
const char* const afterE4Listing =
    "   c7-c5 =     14550 (41.71 %)\n"
    "   e7-e5 =     10621 (30.45 %)\n"
    "   e7-e6 =      3913 (11.22 %)\n"
    "   c7-c6 =      2340 (6.71 %)\n"
    "   d7-d6 =      1135 (3.25 %)\n"
    "   g7-g6 =       922 (2.64 %)\n"
    "  Ng8-f6 =       860 (2.47 %)\n"
    "   d7-d5 =       303 (0.87 %)\n"
    "  Nb8-c6 =       167 (0.48 %)\n"
    "   b7-b6 =        48 (0.14 %)\n"
    "   g7-g5 =        12 (0.03 %)\n"
    "   a7-a6 =         8 (0.02 %)\n"
    "   h7-h6 =         5 (0.01 %)\n";

// The (move text, weight) pairs of a listing, in order.
std::vector<std::pair<std::string, int>> parseListing(const std::string& text) {
    std::vector<std::pair<std::string, int>> entries;
    std::istringstream in(text);
    std::string move, equals, weight;
    std::string rest;
    while (in >> move >> equals >> weight) {
        std::getline(in, rest);
        entries.emplace_back(move, std::stoi(weight));
    }
    return entries;
}

}  // namespace

TEST_F(BookShared, FileFactsAndTheStartPositionRun) {
    EXPECT_EQ(book.entryCount(), 180358u);
    uint64_t index = 0;
    ASSERT_TRUE(book.findFirst(0x463b96181691fc9cULL, index));
    EXPECT_EQ(index, 49435u);
    BookEntry first, last;
    ASSERT_TRUE(book.readEntry(0, first));
    ASSERT_TRUE(book.readEntry(book.entryCount() - 1, last));
    EXPECT_EQ(first.key, 0x00002913395f747cULL);
    EXPECT_EQ(last.key, 0xfffff2fbfd5e5704ULL);
    BookEntry entry;
    ASSERT_TRUE(book.readEntry(index, entry));
    EXPECT_EQ(entry.move, 0x031c);  // e2e4
    EXPECT_EQ(entry.weight, 12135);
    EXPECT_FALSE(book.readEntry(book.entryCount(), entry));
}

TEST_F(BookShared, ListingsMatchTheVerifiedProbes) {
    std::string text;
    ASSERT_TRUE(book.bookMovesText(boardAfterMoves(""), text));
    EXPECT_EQ(text, startListing);
    ASSERT_TRUE(book.bookMovesText(boardAfterMoves("e2e4"), text));
    EXPECT_EQ(text, afterE4Listing);
}

// The further probes: the key of the position reached, the number of entries and the leading
// moves with their weights, castling included for both colours.
TEST_F(BookShared, FurtherProbesIncludingCastlingEntries) {
    struct Probe {
        const char* moves;
        uint64_t key;
        size_t entries;
        std::vector<std::pair<std::string, int>> leading;
    };
    const Probe probes[] = {
        {"d2d4", 0x830eb9b20758d1deULL, 11, {{"Ng8-f6", 11326}, {"d7-d5", 3320}, {"e7-e6", 669}}},
        {"e2e4 c7c5", 0x644d4afe02564aebULL, 12, {{"Ng1-f3", 12254}, {"Nb1-c3", 969}, {"c2-c3", 642}}},
        {"e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6",
         0xf309fde4ccbb2e7dULL,
         6,
         {{"O-O", 7424}, {"d2-d3", 239}, {"Qd1-e2", 175}, {"d2-d4", 166}, {"Nb1-c3", 136}, {"Ba4xc6", 29}}},
        {"d2d4 g8f6 c2c4 g7g6 b1c3 f8g7 e2e4 d7d6 g1f3", 0xd08513f3fa99752dULL, 5, {{"O-O", 1741}}},
    };
    for (const auto& probe : probes) {
        SCOPED_TRACE(probe.moves);
        ChessBoard board = boardAfterMoves(probe.moves);
        EXPECT_EQ(ChessBook::key(board), probe.key);
        std::string text;
        ASSERT_TRUE(book.bookMovesText(board, text));
        const auto entries = parseListing(text);
        ASSERT_EQ(entries.size(), probe.entries) << text;
        for (size_t i = 0; i < probe.leading.size(); ++i) EXPECT_EQ(entries[i], probe.leading[i]) << text;
        // The castling entries are stored as the king taking its rook; they must be playable.
        std::mt19937_64 rng(17);
        MoveList rootMoves;
        board.generateLegalMoves(rootMoves);
        for (int i = 0; i < 20; ++i) EXPECT_NE(book.rootMove(board, rootMoves, rng), 0u);
    }
}

// Random book lines, followed as far as the book goes: every chosen move must be legal where it
// is played (castling, en passant and promotions included), and the lines must vary.
TEST_F(BookShared, BookLinesAreLegalMoveByMove) {
    std::mt19937_64 rng(1234);
    int bookMoves = 0;
    std::set<std::string> openings;
    for (int game = 0; game < 200; ++game) {
        ChessBoard board = boardAfterMoves("");
        std::string line;
        for (int ply = 0; ply < 40; ++ply) {
            const ChessMove move = book.chooseMove(board, rng);
            if (move == 0) break;
            ASSERT_TRUE(TovrinTest::isLegalIn(board, move)) << "after" << line << ": " << moveToLongText(move);
            line += ' ';
            line += moveToLongText(move);
            if (ply < 4) openings.insert(line);
            UndoRecord undo;
            board.makeMove(move, undo);
            ++bookMoves;
        }
    }
    EXPECT_GT(bookMoves, 200 * 8);
    EXPECT_GT(openings.size(), 40u);
}
