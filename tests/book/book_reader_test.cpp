// The book reader on small books that the tests write themselves: file handling, the binary
// search, the weighted choice, the conversion of book moves and the listing layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/app_test_helpers.h"
#include "book/book.h"
#include "book/book_test_support.h"
#include "core/core_test_support.h"
#include "core/movetext.h"

using namespace Tovrin;
using TovrinTest::bookEntryBytes;
using TovrinTest::boardFromFenText;
using TovrinTest::polyglotMove;
using TovrinTest::TempDir;

namespace {

const char* const startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// A scratch folder with a book file written from records.
struct BookFile {
    TempDir dir;
    std::string path;
    explicit BookFile(const std::string& bytes) : path(dir.write("book.bin", bytes)) {}
};

std::string entries(std::initializer_list<std::string> records) {
    std::string bytes;
    for (const auto& r : records) bytes += r;
    return bytes;
}

}  // namespace

TEST(BookReader, OpenCountsWholeRecordsAndRefusesWhatIsNoFile) {
    BookFile empty("");
    ChessBook book;
    ASSERT_TRUE(book.open(empty.path));
    EXPECT_TRUE(book.isOpen());
    EXPECT_EQ(book.entryCount(), 0u);
    BookEntry entry;
    uint64_t index = 99;
    EXPECT_FALSE(book.readEntry(0, entry));
    EXPECT_FALSE(book.findFirst(0, index));
    std::mt19937_64 rng(1);
    const ChessBoard start = boardFromFenText(startFen);
    EXPECT_EQ(book.chooseMove(start, rng), 0u);
    std::string text = "stale";
    EXPECT_FALSE(book.bookMovesText(start, text));
    EXPECT_EQ(text, "");

    // 17 bytes: one record and a stray byte that is never read as a record.
    BookFile seventeen(bookEntryBytes(0x0102030405060708ULL, 0x090A, 0x0B0C, 0x0D0E0F10) + "x");
    ASSERT_TRUE(book.open(seventeen.path));
    EXPECT_EQ(book.entryCount(), 1u);
    ASSERT_TRUE(book.readEntry(0, entry));
    EXPECT_EQ(entry.key, 0x0102030405060708ULL);  // big-endian fields
    EXPECT_EQ(entry.move, 0x090A);
    EXPECT_EQ(entry.weight, 0x0B0C);
    EXPECT_EQ(entry.learn, 0x0D0E0F10u);
    EXPECT_FALSE(book.readEntry(1, entry));
    ASSERT_TRUE(book.findFirst(0x0102030405060708ULL, index));
    EXPECT_EQ(index, 0u);

    // A missing file or a folder: refused, and the book that was open is closed.
    EXPECT_FALSE(book.open(seventeen.dir.file("missing.bin")));
    EXPECT_FALSE(book.isOpen());
    EXPECT_FALSE(book.readEntry(0, entry));
    EXPECT_FALSE(book.open(seventeen.dir.path().string()));
    EXPECT_FALSE(book.open(""));
    EXPECT_FALSE(book.isOpen());
    text = "stale";
    EXPECT_FALSE(book.bookMovesText(start, text));
    EXPECT_EQ(text, "");
}

TEST(BookReader, FindFirstReturnsTheStartOfEachRun) {
    // Runs of equal keys of several lengths, the largest key at the unsigned end of the range.
    const std::vector<uint64_t> keys = {1, 1, 3, 3, 3, 4, 9, 9, 9, 9, 0x8000000000000000ULL, ~0ULL, ~0ULL};
    std::string bytes;
    for (uint64_t k : keys) bytes += bookEntryBytes(k, 0, 1);
    BookFile file(bytes);
    ChessBook book;
    ASSERT_TRUE(book.open(file.path));
    for (uint64_t probe : {0ULL, 1ULL, 2ULL, 3ULL, 4ULL, 5ULL, 9ULL, 10ULL, 0x8000000000000000ULL, ~0ULL - 1, ~0ULL}) {
        SCOPED_TRACE(probe);
        uint64_t expected = keys.size();
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == probe) {
                expected = i;
                break;
            }
        uint64_t index = 12345;
        const bool found = book.findFirst(probe, index);
        EXPECT_EQ(found, expected < keys.size());
        if (found) {
            EXPECT_EQ(index, expected);
        }
    }
}

// A weight-0 entry before one of weight 5 is played only when the second entry draws 0, which
// happens once in six draws; after it, a weight-0 entry is never played.
TEST(BookReader, WeightZeroEntryIsChosenOnlyOnAZeroDraw) {
    const uint64_t key = ChessBook::key(boardFromFenText(startFen));
    const ChessBoard start = boardFromFenText(startFen);
    const ChessMove e4 = ChessBook::toMove(start, polyglotMove("e2e4"));
    const ChessMove d4 = ChessBook::toMove(start, polyglotMove("d2d4"));
    const ChessMove nf3 = ChessBook::toMove(start, polyglotMove("g1f3"));
    BookFile zeroFirst(entries({bookEntryBytes(key - 1, polyglotMove("a2a3"), 9),
                                bookEntryBytes(key, polyglotMove("e2e4"), 0), bookEntryBytes(key, polyglotMove("d2d4"), 5),
                                bookEntryBytes(key + 1, polyglotMove("h2h3"), 9)}));
    BookFile zeroLast(entries({bookEntryBytes(key, polyglotMove("d2d4"), 5), bookEntryBytes(key, polyglotMove("g1f3"), 0)}));

    ChessBook book;
    std::mt19937_64 rng(20240611);
    const int draws = 60000;
    ASSERT_TRUE(book.open(zeroFirst.path));
    int zeroChosen = 0;
    for (int i = 0; i < draws; ++i) {
        const ChessMove move = book.chooseMove(start, rng);
        ASSERT_TRUE(move == e4 || move == d4) << moveToLongText(move);
        zeroChosen += move == e4;
    }
    // 1/6 of 60000 is 10000; the standard deviation is about 91.
    EXPECT_NEAR(zeroChosen, draws / 6, 500);

    ASSERT_TRUE(book.open(zeroLast.path));
    for (int i = 0; i < 2000; ++i) ASSERT_NE(book.chooseMove(start, rng), nf3);
}

// With a fixed seed the choice is reproducible; with the generator reseeded by open it is not.
TEST(BookReader, OpenReseedsTheAttachedGenerator) {
    const ChessBoard start = boardFromFenText(startFen);
    const uint64_t key = ChessBook::key(start);
    std::string bytes;
    for (const char* move : {"a2a3", "b2b3", "c2c3", "d2d3", "e2e3", "f2f3", "g2g3", "h2h3"})
        bytes += bookEntryBytes(key, polyglotMove(move), 1000);
    BookFile file(bytes);
    auto sequence = [&](ChessBook& book, std::mt19937_64& rng) {
        std::string moves;
        for (int i = 0; i < 40; ++i) moves += moveToLongText(book.chooseMove(start, rng)) + " ";
        return moves;
    };
    ChessBook book;
    std::mt19937_64 a(7), b(7);
    ASSERT_TRUE(book.open(file.path));
    EXPECT_EQ(sequence(book, a), sequence(book, b));

    std::mt19937_64 attached(7), reference(7);
    book.setGenerator(&attached);
    ASSERT_TRUE(book.open(file.path));
    EXPECT_NE(sequence(book, attached), sequence(book, reference));
}

TEST(BookReader, AllWeightsZeroChoosesTheFirstEntryAndListsNotFound) {
    const ChessBoard start = boardFromFenText(startFen);
    const uint64_t key = ChessBook::key(start);
    BookFile file(entries({bookEntryBytes(key, polyglotMove("c2c4"), 0), bookEntryBytes(key, polyglotMove("e2e4"), 0)}));
    ChessBook book;
    ASSERT_TRUE(book.open(file.path));
    std::mt19937_64 rng(3);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(moveToLongText(book.chooseMove(start, rng)), "c2-c4");
    std::string text;
    EXPECT_TRUE(book.bookMovesText(start, text));
    EXPECT_EQ(text, "not found\n");
}

TEST(BookReader, ListingLayout) {
    // Captures, a promotion with capture, zero weights left out, shares of the non-zero weights.
    const ChessBoard board = boardFromFenText("3q3k/4P3/8/8/8/8/8/4K2R w K - 0 1");
    const uint64_t key = ChessBook::key(board);
    BookFile file(entries({bookEntryBytes(key, polyglotMove("e7d8q"), 60000), bookEntryBytes(key, polyglotMove("e1h1"), 3),
                           bookEntryBytes(key, polyglotMove("h1h7"), 0), bookEntryBytes(key, polyglotMove("e7e8n"), 1)}));
    ChessBook book;
    ASSERT_TRUE(book.open(file.path));
    std::string text;
    ASSERT_TRUE(book.bookMovesText(board, text));
    EXPECT_EQ(text,
              " e7xd8=Q =     60000 (99.99 %)\n"
              "     O-O =         3 (0.00 %)\n"
              " e7-e8=N =         1 (0.00 %)\n");
}

// Book moves become the engine's packed moves: castling in both written forms, en passant,
// promotions, and anything else taken literally.
TEST(BookReader, ToMoveBuildsTheEnginesMove) {
    struct Case {
        const char* fen;
        const char* bookMove;
        const char* expected;  // long algebraic text of the legal move, "" for the value 0
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1h1", "O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1a1", "O-O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", "O-O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8h8", "O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", "O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8a8", "O-O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "O-O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1", "Ke1-f1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h8", "Rh1xh8"},
        // A queen on e1 going to c1 is no castling.
        {"4k3/8/8/8/8/8/8/4Q1K1 w - - 0 1", "e1c1", "Qe1-c1"},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5f6", "e5xf6"},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5e6", "e5-e6"},
        {"rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3", "b4c3", "b4xc3"},
        {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8q", "a7xb8=Q"},
        {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8r", "a7-a8=R"},
        {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8b", "a7-a8=B"},
        {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n", "a7-a8=N"},
        // No piece of the side to move on the origin: no move at all.
        {startFen, "e4e5", ""},
        {startFen, "e7e5", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.bookMove);
        ChessBoard board = boardFromFenText(c.fen);
        const ChessMove move = ChessBook::toMove(board, polyglotMove(c.bookMove));
        if (c.expected[0] == '\0') {
            EXPECT_EQ(move, 0u);
        } else {
            const ChessMove legal = TovrinTest::findMove(board, c.expected);
            ASSERT_NE(legal, 0u) << "no legal move " << c.expected;
            EXPECT_EQ(move, legal);
        }
    }
    // Promotion codes above 4 name no piece.
    const ChessBoard promotionBoard = boardFromFenText("1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(ChessBook::toMove(promotionBoard, polyglotMove("a7a8") | (5 << 12)), 0u);
}

TEST(BookReader, MayConsultOnlyEarlyInNormalSearches) {
    BookFile file(bookEntryBytes(1, 0, 1));
    ChessBook open, closed;
    ASSERT_TRUE(open.open(file.path));
    struct Case {
        bool ponder;
        size_t moves;
        bool infinite, expected;
    };
    const Case cases[] = {
        {false, 0, false, true},  {false, 19, false, true}, {false, 20, false, false},
        {false, 57, false, false}, {true, 0, false, false},  {false, 0, true, false},
    };
    // The book is switched on by being open: the closed book never answers.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "ponder " << c.ponder << " moves " << c.moves << " infinite " << c.infinite);
        EXPECT_EQ(open.mayConsult(c.ponder, c.moves, c.infinite), c.expected);
        EXPECT_FALSE(closed.mayConsult(c.ponder, c.moves, c.infinite));
    }
}

// A book move must be one of the root's legal moves: a castling entry after the king's rook has
// moved away and back (the right is gone) is refused with the warning, the same entry is
// played while the right is held.
TEST(BookReader, RootMoveRefusesAnIllegalEntryWithTheWarning) {
    const char* const fens[2] = {
        "r1bqkb1r/pppp1ppp/2n2n2/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",  // right held
        "r1bqkb1r/pppp1ppp/2n2n2/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w Qkq - 8 6",   // right lost
    };
    uint64_t keys[2] = {ChessBook::key(boardFromFenText(fens[0])), ChessBook::key(boardFromFenText(fens[1]))};
    BookFile file(bookEntryBytes(std::min(keys[0], keys[1]), polyglotMove("e1h1"), 10) +
                  bookEntryBytes(std::max(keys[0], keys[1]), polyglotMove("e1h1"), 10));
    ChessBook book;
    ASSERT_TRUE(book.open(file.path));
    std::mt19937_64 rng(5);

    TovrinTest::GlobalLogCapture log;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(fens[i]);
        ChessBoard board = boardFromFenText(fens[i]);
        MoveList rootMoves;
        board.generateLegalMoves(rootMoves);
        EXPECT_EQ(moveToLongText(book.rootMove(board, rootMoves, rng)), i == 0 ? "O-O" : "");
        MoveList none;
        EXPECT_EQ(book.rootMove(board, none, rng), 0u);  // no legal move: the book is not asked
    }
    const std::vector<std::string> messages = log.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "WARNING invalid book move : O-O");
}

// A book file that is damaged while the engine has it open: every read past the new end fails,
// and lookups answer "no book move" instead of hanging or inventing one.
TEST(BookReader, FileShrunkWhileOpenGivesNoMove) {
    const ChessBoard start = boardFromFenText(startFen);
    const uint64_t key = ChessBook::key(start);
    std::string bytes;
    for (int i = 0; i < 64; ++i) bytes += bookEntryBytes(i < 40 ? key - 1 : key, polyglotMove("e2e4"), 1);
    BookFile file(bytes);
    ChessBook book;
    ASSERT_TRUE(book.open(file.path));
    std::filesystem::resize_file(file.path, 16 * 50 + 3);
    std::mt19937_64 rng(9);
    EXPECT_EQ(book.chooseMove(start, rng), 0u);
    std::string text;
    EXPECT_FALSE(book.bookMovesText(start, text));
    EXPECT_EQ(text, "");
    std::filesystem::resize_file(file.path, 16 * 20);
    uint64_t index;
    EXPECT_FALSE(book.findFirst(key, index));
    EXPECT_EQ(book.chooseMove(start, rng), 0u);
}

// Random, unsorted and odd-sized books, some with records planted for the probed positions so
// that random move codes reach the conversion: nothing may crash or hang, and a root move, when
// the book gives one, is always legal.
TEST(BookReader, FuzzedBooksNeverBreakTheReader) {
    const char* const fens[] = {startFen, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
                                "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
                                "1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/4K3 b - - 0 1"};
    std::vector<ChessBoard> boards;
    for (const char* fen : fens) boards.push_back(boardFromFenText(fen));
    std::mt19937_64 fuzz(0xB00C);
    std::mt19937_64 rng(11);
    TempDir dir;
    TovrinTest::GlobalLogCapture log;  // keeps the warnings of illegal planted moves out of the way
    ChessBook book;
    for (int round = 0; round < 300; ++round) {
        const size_t size = fuzz() % 1200;
        std::string bytes(size, '\0');
        for (auto& b : bytes) b = static_cast<char>(fuzz());
        // Plant records of the probed positions at random places (the file stays unsorted).
        for (size_t at = 0; at + 16 <= size; at += 16) {
            if (fuzz() % 3) continue;
            const std::string record =
                bookEntryBytes(ChessBook::key(boards[fuzz() % boards.size()]), static_cast<uint16_t>(fuzz()),
                               static_cast<uint16_t>(fuzz() % 4 ? fuzz() : 0));
            bytes.replace(at, 16, record);
        }
        ASSERT_TRUE(book.open(dir.write("fuzz.bin", bytes)));
        EXPECT_EQ(book.entryCount(), size / 16);
        for (ChessBoard& board : boards) {
            MoveList rootMoves;
            board.generateLegalMoves(rootMoves);
            const ChessMove move = book.rootMove(board, rootMoves, rng);
            if (move) {
                EXPECT_TRUE(TovrinTest::isLegalIn(board, move)) << moveToLongText(move);
            }
            std::string text;
            book.bookMovesText(board, text);
            book.chooseMove(board, rng);
        }
    }
}
