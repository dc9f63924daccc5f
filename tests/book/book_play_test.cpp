// The book in play: the real program driven over UCI as a GUI drives it, one command after the
// answer to the last. Book moves come at once ("bestmove" with no search info), vary from run to
// run, and give way to a search where the book must not be used or cannot be trusted.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/app_test_helpers.h"
#include "book/book.h"
#include "book/book_test_support.h"
#include "core/movetext.h"
#include "process_runner.h"

using namespace Tovrin;
using TovrinTest::boardAfterMoves;
using TovrinTest::EngineSession;
using TovrinTest::sharedBookPath;
using TovrinTest::TempDir;

namespace {

// What one "go" produced.
struct Reply {
    std::string bestMoveLine;  // empty when none came in time
    int infoLines = 0;         // "info" lines between "go" and "bestmove", "info string" excluded
    long long elapsedMs = 0;
};

class BookInPlay : public testing::Test {
protected:
    void SetUp() override {
        SKIP_IF_NO_SHARED(sharedBookPath());
        dir.write("tovrin.ini", "LogLevel=7\n");
    }

    // Starts the program as a UCI engine with the given book switched on.
    void startEngine(EngineSession& engine, const std::string& bookFile) {
        ASSERT_TRUE(engine.started());
        engine.send("uci");
        ASSERT_GE(engine.waitFor("uciok", 10000), 0);
        engine.send("setoption name Book value " + bookFile);
        engine.send("setoption name OwnBook value true");
        engine.send("isready");
        ASSERT_GE(engine.waitFor("readyok"), 0);
    }

    Reply go(EngineSession& engine, const std::string& position, const std::string& goCommand,
             int timeoutMs = 30000) {
        Reply reply;
        engine.send(position);
        const size_t from = engine.transcript().size();
        const auto start = std::chrono::steady_clock::now();
        engine.send(goCommand);
        const int at = engine.waitFor("bestmove", timeoutMs);
        reply.elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                              .count();
        if (at < 0) return reply;
        reply.bestMoveLine = engine.transcript()[at];
        for (size_t i = from; i < static_cast<size_t>(at); ++i) {
            const std::string& line = engine.transcript()[i];
            reply.infoLines += line.rfind("info", 0) == 0 && line.rfind("info string", 0) != 0;
        }
        return reply;
    }

    // The book's moves of a position in coordinate text, read with the reader under test.
    std::set<std::string> bookMoves(const ChessBoard& board) {
        ChessBook book;
        std::set<std::string> moves;
        uint64_t index;
        if (!book.open(sharedBookPath()) || !book.findFirst(ChessBook::key(board), index)) return moves;
        BookEntry entry;
        while (book.readEntry(index++, entry) && entry.key == ChessBook::key(board))
            moves.insert(moveToCoordinateText(ChessBook::toMove(board, entry.move), false));
        return moves;
    }

    static std::string positionCommand(const std::string& moves) {
        return moves.empty() ? "position startpos" : "position startpos moves " + moves;
    }

    TempDir dir;
};

}  // namespace

// Starts the engine and leaves the test when it failed to start.
#define START_ENGINE(engine, bookFile)   \
    do {                                 \
        startEngine(engine, bookFile);   \
        if (HasFatalFailure()) return;   \
    } while (0)

// A game from the start position: as long as the position is in the book, each reply is one of
// its moves, written at once, with no search behind it and no ponder move.
TEST_F(BookInPlay, GameOpensWithInstantBookMoves) {
    EngineSession engine(dir.path().string());
    START_ENGINE(engine, sharedBookPath());
    std::string moves;
    int bookPlies = 0;
    for (int ply = 0; ply < 12; ++ply) {
        const ChessBoard board = boardAfterMoves(moves);
        const std::set<std::string> expected = bookMoves(board);
        if (expected.empty()) break;
        SCOPED_TRACE("after: " + moves);
        const Reply reply = go(engine, positionCommand(moves), "go wtime 60000 btime 60000");
        ASSERT_EQ(reply.bestMoveLine.rfind("bestmove ", 0), 0u) << "no best move";
        const std::string move = reply.bestMoveLine.substr(9);
        EXPECT_TRUE(expected.count(move)) << reply.bestMoveLine;
        EXPECT_EQ(reply.infoLines, 0);
        EXPECT_LT(reply.elapsedMs, 1000);
        moves += (moves.empty() ? "" : " ") + move;
        ++bookPlies;
    }
    EXPECT_GE(bookPlies, 4) << moves;
}

// Every successful open seeds the choice from the random device: separate runs open differently.
TEST_F(BookInPlay, BookChoiceVariesBetweenRuns) {
    std::set<std::string> firstMoves;
    // The two most frequent first moves have shares of 39% and 37%: twelve runs that all agree
    // happen about once in twenty thousand.
    for (int run = 0; run < 12; ++run) {
        EngineSession engine(dir.path().string());
        START_ENGINE(engine, sharedBookPath());
        const Reply reply = go(engine, "position startpos", "go wtime 60000 btime 60000");
        ASSERT_FALSE(reply.bestMoveLine.empty());
        EXPECT_EQ(reply.infoLines, 0);
        firstMoves.insert(reply.bestMoveLine);
    }
    EXPECT_GE(firstMoves.size(), 2u);
}

// The same position from the book's main line: set up by FEN the book answers, reached by 20
// moves of game history it does not; after 19 moves it still does.
TEST_F(BookInPlay, BookStopsAfterTwentyGameMoves) {
    ChessBook book;
    ASSERT_TRUE(book.open(sharedBookPath()));
    ChessBoard board = boardAfterMoves("");
    std::vector<std::string> line;
    for (int ply = 0; ply < 20; ++ply) {
        uint64_t index;
        BookEntry entry;
        ASSERT_TRUE(book.findFirst(ChessBook::key(board), index) && book.readEntry(index, entry)) << "ply " << ply;
        const ChessMove move = ChessBook::toMove(board, entry.move);
        line.push_back(moveToCoordinateText(move, false));
        UndoRecord undo;
        board.makeMove(move, undo);
    }
    ASSERT_FALSE(bookMoves(board).empty()) << "the main line leaves the book before move 20";
    std::string nineteen = line[0];
    for (int i = 1; i < 19; ++i) nineteen += " " + line[i];
    const std::string twenty = nineteen + " " + line[19];

    EngineSession engine(dir.path().string());
    START_ENGINE(engine, sharedBookPath());
    const Reply byFen = go(engine, "position fen " + board.getFen(), "go depth 3");
    ASSERT_EQ(byFen.bestMoveLine.rfind("bestmove ", 0), 0u) << "no best move";
    EXPECT_EQ(byFen.infoLines, 0) << byFen.bestMoveLine;
    EXPECT_TRUE(bookMoves(board).count(byFen.bestMoveLine.substr(9))) << byFen.bestMoveLine;

    const Reply after19 = go(engine, positionCommand(nineteen), "go depth 3");
    EXPECT_EQ(after19.infoLines, 0) << after19.bestMoveLine;

    const Reply after20 = go(engine, positionCommand(twenty), "go depth 3");
    EXPECT_FALSE(after20.bestMoveLine.empty());
    EXPECT_GT(after20.infoLines, 0) << "a book move after 20 game moves: " << after20.bestMoveLine;
}

// Infinite analysis and pondering search even in a book position: no best move until "stop".
TEST_F(BookInPlay, NoBookMoveInInfiniteAnalysisOrWhilePondering) {
    EngineSession engine(dir.path().string());
    START_ENGINE(engine, sharedBookPath());
    engine.send("setoption name Ponder value true");
    for (const char* goCommand : {"go infinite", "go ponder wtime 60000 btime 60000"}) {
        SCOPED_TRACE(goCommand);
        engine.send("position startpos moves e2e4");
        const size_t from = engine.transcript().size();
        engine.send(goCommand);
        engine.drain(400);
        EXPECT_EQ(engine.countFrom(from, "bestmove"), 0) << "answered from the book";
        engine.send("stop");
        ASSERT_GE(engine.waitFor("bestmove"), 0);
        EXPECT_GT(engine.countFrom(from, "info"), 0);
    }
}

// A castling entry where White may no longer castle short: logged, and the engine searches.
TEST_F(BookInPlay, IllegalBookEntryIsLoggedAndTheEngineSearches) {
    const std::string fen = "r1bqkb1r/pppp1ppp/2n2n2/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w Qkq - 8 6";
    const std::string bookFile = dir.write(
        "castle.bin", TovrinTest::bookEntryBytes(ChessBook::key(TovrinTest::boardFromFenText(fen)),
                                                 TovrinTest::polyglotMove("e1h1"), 100));
    {
        EngineSession engine(dir.path().string());
        START_ENGINE(engine, bookFile);
        const Reply reply = go(engine, "position fen " + fen, "go depth 3");
        ASSERT_FALSE(reply.bestMoveLine.empty());
        EXPECT_GT(reply.infoLines, 0);
        engine.send("quit");
    }
    const std::string log = TovrinTest::readWholeFile(dir.file("logfile.txt"));
    EXPECT_NE(log.find("WARNING invalid book move : O-O"), std::string::npos) << log;
}

// Damaged books: random bytes, and the real book cut off in the middle of the start position's
// run of records (an odd size). The engine answers every "go" and stays responsive.
TEST_F(BookInPlay, DamagedBooksNeverStopTheEngine) {
    std::string noise(16 * 4000 + 5, '\0');
    std::mt19937_64 fill(77);
    for (auto& b : noise) b = static_cast<char>(fill());
    std::string truncated(790960 + 3 * 16 + 7, '\0');
    {
        std::ifstream in(sharedBookPath(), std::ios::binary);
        in.read(truncated.data(), static_cast<std::streamsize>(truncated.size()));
    }
    for (const std::string& bytes : {noise, truncated}) {
        const std::string bookFile = dir.write("damaged.bin", bytes);
        EngineSession engine(dir.path().string());
        START_ENGINE(engine, bookFile);
        for (const char* moves : {"", "e2e4", "d2d4 d7d5"}) {
            SCOPED_TRACE(moves);
            const Reply reply = go(engine, positionCommand(moves), "go depth 3");
            ASSERT_EQ(reply.bestMoveLine.rfind("bestmove ", 0), 0u) << "no answer";
            EXPECT_NE(reply.bestMoveLine, "bestmove a1a1");
        }
        engine.send("isready");
        EXPECT_GE(engine.waitFor("readyok"), 0);
    }
}

// The OwnBook and Book options, and the "showBookMoves" listing they control.
TEST_F(BookInPlay, OptionsOpenTheBookAndShowBookMovesListsIt) {
    EngineSession engine(dir.path().string());
    ASSERT_TRUE(engine.started());
    engine.send("uci");
    ASSERT_GE(engine.waitFor("uciok", 10000), 0);
    auto answer = [&](const std::string& command) {
        const size_t from = engine.transcript().size();
        engine.send(command);
        engine.send("isready");
        const int at = engine.waitFor("readyok");
        EXPECT_GE(at, 0) << command;
        std::string text;
        for (size_t i = from; at >= 0 && i < static_cast<size_t>(at); ++i) text += engine.transcript()[i] + "\n";
        return text;
    };
    EXPECT_EQ(answer("showBookMoves"), "book not loaded\n");
    // A missing file while the book is off is only remembered; switching the book on reports it.
    EXPECT_EQ(answer("setoption name Book value " + dir.file("missing.bin")), "");
    EXPECT_EQ(answer("setoption name OwnBook value true"), "info string book file not found\n");
    EXPECT_EQ(answer("showBookMoves"), "book not loaded\n");
    // OwnBook stays wanted, so naming the real book opens it (GUIs send OwnBook first).
    EXPECT_EQ(answer("setoption name Book value " + sharedBookPath()), "");
    EXPECT_EQ(answer("showBookMoves"), TovrinTest::startListing);
    EXPECT_EQ(answer("setoption name OwnBook value true"), "");
    answer("position startpos moves e2e4");
    const std::string listing = answer("showBookMoves");
    EXPECT_EQ(listing.substr(0, listing.find('\n', 0) + 1), "   c7-c5 =     14550 (41.71 %)\n") << listing;
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 13) << listing;
    EXPECT_EQ(answer("position fen 8/8/8/4k3/8/8/8/4K3 w - - 0 1\nshowBookMoves"), "");
    // With the book on, a missing file named by Book is reported and switches the book off.
    EXPECT_EQ(answer("setoption name Book value " + dir.file("missing.bin")), "info string book file not found\n");
    EXPECT_EQ(answer("showBookMoves"), "book not loaded\n");
    EXPECT_EQ(answer("setoption name OwnBook value false"), "");
    EXPECT_EQ(answer("showBookMoves"), "book not loaded\n");
}
