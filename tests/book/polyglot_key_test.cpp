// The Polyglot position key: the constant table and the published example keys, reached both
// from FEN text and by playing the moves, plus the en-passant rule at the board's edges.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "book/book.h"
#include "book/book_test_support.h"
#include "book/polyglot_random.h"

using namespace Tovrin;
using TovrinTest::boardAfterMoves;
using TovrinTest::boardFromFenText;

namespace {

struct KeyExample {
    const char* moves;
    const char* fen;
    uint64_t key;
};

// The published test list of the book format.
const KeyExample publishedExamples[] = {
    {"", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0x463b96181691fc9cULL},
    {"e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823c9b50fd114196ULL},
    {"e2e4 d7d5", "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0x0756b94461c50fb0ULL},
    {"e2e4 d7d5 e4e5", "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", 0x662fafb965db29d4ULL},
    {"e2e4 d7d5 e4e5 f7f5", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 0x22a48b5a8e47ff78ULL},
    {"e2e4 d7d5 e4e5 f7f5 e1e2", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 0 3",
     0x652a607ca3f242c1ULL},
    {"e2e4 d7d5 e4e5 f7f5 e1e2 e8f7", "rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4",
     0x00fdd303c946bdd9ULL},
    {"a2a4 b7b5 h2h4 b5b4 c2c4", "rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3",
     0x3c8123ea7b067637ULL},
    {"a2a4 b7b5 h2h4 b5b4 c2c4 b4c3 a1a3", "rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4",
     0x5c3f9b829b279560ULL},
};

}  // namespace

TEST(PolyglotKey, PublishedExamplesFromFenAndFromPlayedMoves) {
    for (const auto& example : publishedExamples) {
        SCOPED_TRACE(example.fen);
        EXPECT_EQ(ChessBook::key(boardFromFenText(example.fen)), example.key);
        EXPECT_EQ(ChessBook::key(boardAfterMoves(example.moves)), example.key) << "moves: " << example.moves;
    }
}

// The en-passant constant counts only when a pawn of the side to move stands beside the pawn
// that has just advanced two squares; a pin on that pawn does not matter, and squares across the
// board's edge (a5 and h4 are neighbours in square numbering) must not count.
TEST(PolyglotKey, EnPassantFileCountsOnlyWithACapturerBeside) {
    struct Case {
        const char* withEp;
        const char* withoutEp;
        int file;  // -1: the key must not change
    };
    const Case cases[] = {
        // White pawn on b5 beside c5 (pinned against the king on a5 by the rook on h5): counted.
        {"4k3/8/8/KPp4r/8/8/8/8 w - c6 0 2", "4k3/8/8/KPp4r/8/8/8/8 w - - 0 2", 2},
        // Pawn pushed to a5, a white pawn on h4 (the square before a5 in numbering): not beside.
        {"4k3/8/8/p7/7P/8/8/4K3 w - a6 0 2", "4k3/8/8/p7/7P/8/8/4K3 w - - 0 2", -1},
        // Pawn pushed to h4, a black pawn on a5 (the square after h4 in numbering): not beside.
        {"4k3/8/8/p7/7P/8/8/4K3 b - h3 0 2", "4k3/8/8/p7/7P/8/8/4K3 b - - 0 2", -1},
        // Black to move, black pawn on g4 beside h4: counted.
        {"4k3/8/8/8/6pP/8/8/4K3 b - h3 0 2", "4k3/8/8/8/6pP/8/8/4K3 b - - 0 2", 7},
        // A pawn of the side that pushed, beside its own pawn: not counted.
        {"4k3/8/8/8/3PP3/8/8/4K3 b - e3 0 2", "4k3/8/8/8/3PP3/8/8/4K3 b - - 0 2", -1},
        // A capturer on a neighbouring file but the wrong rank: not counted.
        {"4k3/8/3P4/4p3/8/8/8/4K3 w - e6 0 2", "4k3/8/3P4/4p3/8/8/8/4K3 w - - 0 2", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.withEp);
        const uint64_t expected = ChessBook::key(boardFromFenText(c.withoutEp)) ^
                                  (c.file >= 0 ? PolyglotRandom64[PolyglotEnPassantBase + c.file] : 0);
        EXPECT_EQ(ChessBook::key(boardFromFenText(c.withEp)), expected);
    }
}

// Castling constants mean "right held", not "castling possible now": a start position with
// every piece between king and rook still in place has all four.
TEST(PolyglotKey, EachCastlingRightHasItsOwnConstant) {
    const char* const fens[] = {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w K - 0 1",
                                "r3k2r/8/8/8/8/8/8/R3K2R w Q - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w k - 0 1",
                                "r3k2r/8/8/8/8/8/8/R3K2R w q - 0 1"};
    const uint64_t none = ChessBook::key(boardFromFenText(fens[0]));
    for (int right = 0; right < 4; ++right)
        EXPECT_EQ(ChessBook::key(boardFromFenText(fens[right + 1])) ^ none,
                  PolyglotRandom64[PolyglotCastlingBase + right])
            << fens[right + 1];
}

// The program carries the constants itself; this compares the transcription with the reference
// list, line by line.
TEST(PolyglotKey, ConstantTableMatchesTheReferenceList) {
    const std::string path = TovrinTest::sharedPath("polyglot/random64.txt");
    SKIP_IF_NO_SHARED(path);
    std::ifstream in(path);
    std::string line;
    int index = 0;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        ASSERT_LT(index, PolyglotRandomCount);
        EXPECT_EQ(PolyglotRandom64[index], std::stoull(line, nullptr, 16)) << "line " << index + 1;
        ++index;
    }
    EXPECT_EQ(index, PolyglotRandomCount);
}
