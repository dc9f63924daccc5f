// The tablebase glue in the test process: loading and its log lines, what is never handed to
// the prober, root results under the 50-move rule, en-passant root moves, damaged tables, and
// the root probe as the search sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "book/book_test_support.h"
#include "core/movetext.h"
#include "search/search_test_support.h"
#include "search/search_types.h"
#include "search/tablebase_hooks.h"
#include "tablebases/tablebase_test_support.h"

using namespace Tovrin;
using TovrinTest::GlobalLogCapture;
using TovrinTest::LoadedTablebases;

namespace {

std::vector<std::string> longTexts(const MoveList& moves) {
    std::vector<std::string> texts;
    for (int i = 0; i < moves.end; ++i) texts.push_back(moveToLongText(moves[i]));
    return texts;
}

}  // namespace

TEST(TablebaseText, WdlValuesAndAnythingElse) {
    const std::vector<std::pair<int, std::string>> cases = {
        {-2, "loss"}, {-1, "blessed loss"}, {0, "draw"}, {1, "cursed win"}, {2, "win"}, {5, "unknown"}, {-3, "unknown"}};
    for (const auto& [wdl, text] : cases) EXPECT_EQ(wdlText(wdl), text) << wdl;
}

// The prober's position: colours and piece types as unions of both sides, the en-passant
// target on the sixth rank for White and the third for Black.
TEST(TablebasePosition, BuiltFromTheBoard) {
    initSliderTables();
    ChessBoard board;
    ASSERT_TRUE(board.setFen("8/8/4k3/3pP3/8/8/8/K7 w - d6 7 1"));
    TbPosition p = makeTbPosition(board, 0);
    EXPECT_EQ(p.white, (1ULL << 0) | (1ULL << 36));
    EXPECT_EQ(p.black, (1ULL << 44) | (1ULL << 35));
    EXPECT_EQ(p.kings, (1ULL << 0) | (1ULL << 44));
    EXPECT_EQ(p.pawns, (1ULL << 36) | (1ULL << 35));
    EXPECT_EQ(p.queens | p.rooks | p.bishops | p.knights, 0u);
    EXPECT_EQ(p.enPassant, 43u);
    EXPECT_EQ(p.halfmoveClock, 0u);
    EXPECT_TRUE(p.whiteToMove);
    EXPECT_TRUE(isProbeablePosition(p));
    EXPECT_EQ(makeTbPosition(board, board.halfmoveClock).halfmoveClock, 7u);

    ASSERT_TRUE(board.setFen("k7/8/8/8/3Pp3/4K3/8/8 b - d3 0 1"));
    p = makeTbPosition(board, 0);
    EXPECT_EQ(p.enPassant, 19u);
    EXPECT_FALSE(p.whiteToMove);

    // What the prober must never read.
    TbPosition broken = p;
    broken.kings |= 1ULL << 63;
    broken.black |= 1ULL << 63;
    EXPECT_FALSE(isProbeablePosition(broken)) << "two black kings";
    broken = p;
    broken.queens = broken.pawns;
    EXPECT_FALSE(isProbeablePosition(broken)) << "a square in two piece sets";
    broken = p;
    broken.pawns |= 1ULL << 5;
    broken.white |= 1ULL << 5;
    EXPECT_FALSE(isProbeablePosition(broken)) << "a pawn on the first rank";
}

TEST_F(LoadedTablebases, LoadingLogsWhatWasFound) {
    SKIP_IF_NO_TABLES();
    TovrinTest::TempDir empty;
    const std::string missing = empty.file("missing");
    struct Case {
        std::string path;
        int largest;
        std::vector<std::string> log;
    };
    const std::vector<Case> cases = {
        {TovrinTest::syzygyDir(), 4,
         {"INFO init tablebases from " + TovrinTest::syzygyDir(), "INFO tablebase largest = 4"}},
        {TovrinTest::syzygyFivePath(), 5,
         {"INFO init tablebases from " + TovrinTest::syzygyFivePath(), "INFO tablebase largest = 5"}},
        {"<empty>", 0, {"INFO tablebases not used"}},
        {"", 0, {"INFO tablebases not used"}},
        {empty.path().string(), 0, {"INFO tablebases not used"}},
        {missing, 0, {"WARNING tablebase folder not found : " + missing, "INFO tablebases not used"}},
        // Empty parts of the list are no folders (the prober itself would read past the path).
        {TovrinTest::syzygyDir() + ":", 4,
         {"INFO init tablebases from " + TovrinTest::syzygyDir() + ":", "INFO tablebase largest = 4"}},
        {"::" + TovrinTest::syzygyFivePath() + "::", 5,
         {"INFO init tablebases from ::" + TovrinTest::syzygyFivePath() + "::", "INFO tablebase largest = 5"}},
        {":", 0, {"INFO no tablebases found : :"}},
    };
    // Each load replaces the tables before it, whatever was loaded; releasing and loading again
    // works too (the library's own release would leave it unable to load).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        GlobalLogCapture log;
        load(c.path);
        EXPECT_EQ(largestTablebase(), c.largest);
        EXPECT_EQ(log.messages(), c.log);
        freeTablebases();
        EXPECT_EQ(largestTablebase(), 0);
    }

    load(TovrinTest::syzygyDir());
    GlobalLogCapture log;
    freeTablebases();
    freeTablebases();
    EXPECT_EQ(log.messages(), std::vector<std::string>{"INFO free tablebases"});
    int wdl = 7;
    EXPECT_EQ(probeWdlPosition(board("4k3/8/8/8/8/8/8/3QK3 w - - 0 1"), wdl), -1);
}

// Positions the prober is never asked about: too many pieces for the largest table, castling
// rights, and (for the WDL probe) a half-move clock other than 0. A table that is simply
// missing is asked about and fails.
TEST_F(LoadedTablebases, UnprobeablePositionsNeverReachTheProber) {
    SKIP_IF_NO_TABLES();
    load(TovrinTest::syzygyFivePath());
    ASSERT_EQ(largestTablebase(), 5);
    struct Case {
        std::string fen;
        int rootResult, wdlResult;
        bool probed;
    };
    const std::vector<Case> cases = {
        {"1K6/1P1k4/8/8/8/r7/2R5/7B w - - 0 1", 0, 0, false},  // six pieces
        {"r3k3/8/8/8/8/8/8/3QK3 b q - 0 1", 0, 0, false},      // castling right
        {"r3k3/8/8/8/8/8/8/R2QK3 w Q - 0 1", 0, 0, false},      // castling right, five pieces
        {"1K6/1P1k4/8/8/8/8/r7/2R5 w - - 0 1", 0, 0, true},     // KRPvKR: no such table
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        const ChessBoard b = board(c.fen);
        const uint64_t before = tablebaseLibraryProbes();
        MoveList moves;
        moves.add(1);
        int wdl = 9;
        EXPECT_EQ(probeRootTablebases(b, wdl, moves, RootMoveFilter::Every), c.rootResult);
        EXPECT_EQ(probeWdlPosition(b, wdl), c.wdlResult);
        EXPECT_FALSE(probeWdl(b, wdl));
        EXPECT_FALSE(probeRoot(b, moves, false));
        EXPECT_EQ(moves.end, 1) << "a failed root probe leaves the search's list alone";
        EXPECT_EQ(tablebaseLibraryProbes() - before, c.probed ? 4u : 0u);
    }

    const ChessBoard clocked = board("8/8/8/4k3/8/8/8/1NB1K3 w - - 43 80");
    const uint64_t before = tablebaseLibraryProbes();
    int wdl = 9;
    EXPECT_EQ(probeWdlPosition(clocked, wdl), 0);
    EXPECT_EQ(tablebaseLibraryProbes(), before);
}

// The root's value follows the half-move clock: a win whose distance to the next capture or
// pawn move reaches past move 50 is a cursed win, and the root list keeps the moves that keep
// at least that. Checkmate and stalemate at the root have no moves.
TEST_F(LoadedTablebases, RootValueUnderTheFiftyMoveRule) {
    SKIP_IF_NO_TABLES();
    load(TovrinTest::syzygyDir());
    struct Case {
        std::string fen;
        int rootWdl;
        int kept;      // moves kept for the search (a win keeps the fastest way to zeroing only)
        int keptWdl;   // the lowest value among them
    };
    const std::vector<Case> cases = {
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 2, 5, 2},
        {"4k3/8/8/8/8/8/8/3QK3 w - - 90 1", 1, 19, 1},    // DTZ 15: 90 + 15 > 100
        {"8/8/8/4k3/8/8/8/1NB1K3 w - - 42 80", 2, 8, 2},  // DTZ 58: 42 + 58 = 100 still wins
        {"8/8/8/4k3/8/8/8/1NB1K3 w - - 43 80", 1, 14, 1},
        {"4k3/8/8/8/8/8/8/3QK3 b - - 0 1", -2, 3, -2},
        {"8/8/8/8/8/8/3k4/3Q3K b - - 0 1", 0, 1, 0},
        {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", -2, 0, 0},  // checkmated: lost, not won
        {"k7/8/1QK5/8/8/8/8/8 b - - 0 1", 0, 0, 0},    // stalemate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        const ChessBoard b = board(c.fen);
        MoveList moves;
        int wdl = 9;
        ASSERT_EQ(probeRootTablebases(b, wdl, moves, RootMoveFilter::ShortestWin), 1);
        EXPECT_EQ(wdl, c.rootWdl);
        EXPECT_EQ(moves.end, c.kept);
        for (int i = 0; i < moves.end; ++i) {
            EXPECT_GE(moves.moves[i].score, c.keptWdl) << moveToLongText(moves[i]);
            EXPECT_TRUE(TovrinTest::isLegalIn(b, moves[i])) << moveToLongText(moves[i]);
        }
    }
}

// Play keeps only the fastest wins of a won root; analysis keeps every winning move, so that a
// MultiPV analysis can show as many lines as asked; the probe tool keeps every move.
TEST_F(LoadedTablebases, RootFilterForPlayAnalysisAndTheProbeTool) {
    SKIP_IF_NO_TABLES();
    load(TovrinTest::syzygyDir());
    const ChessBoard b = board("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    const struct {
        RootMoveFilter filter;
        int kept;
    } cases[] = {{RootMoveFilter::ShortestWin, 5}, {RootMoveFilter::BestValue, 19}, {RootMoveFilter::Every, 21}};
    for (const auto& c : cases) {
        MoveList moves;
        int wdl = 9;
        ASSERT_EQ(probeRootTablebases(b, wdl, moves, c.filter), 1);
        EXPECT_EQ(wdl, 2);
        EXPECT_EQ(moves.end, c.kept) << static_cast<int>(c.filter);
    }
    for (bool analysis : {false, true}) {
        MoveList moves;
        ASSERT_TRUE(probeRoot(b, moves, analysis));
        EXPECT_EQ(moves.end, analysis ? 19 : 5);
        for (int i = 0; i < moves.end; ++i) EXPECT_EQ(moves.moves[i].score, 2);
    }
}

// The one drawing move of rows 22 and 24 is an en-passant capture: it reaches the search as
// one, and playing it removes the pawn that moved two squares.
TEST_F(LoadedTablebases, EnPassantRootMovePlaysAsEnPassant) {
    SKIP_IF_NO_TABLES();
    load(TovrinTest::syzygyDir());
    for (const auto& [fen, capturedSquare] : {std::pair<std::string, Square>{"8/8/4k3/3pP3/8/8/8/K7 w - d6 0 1", 35},
                                              {"k7/8/8/8/3Pp3/4K3/8/8 b - d3 0 1", 27}}) {
        SCOPED_TRACE(fen);
        ChessBoard b = board(fen);
        MoveList moves;
        ASSERT_TRUE(probeRoot(b, moves, false));
        ASSERT_EQ(moves.end, 1);
        const ChessMove move = moves[0];
        EXPECT_EQ(moves.moves[0].score, 0);
        EXPECT_TRUE(Move::isEnPassant(move));
        EXPECT_EQ(Move::captured(move), Pawn);
        EXPECT_TRUE(TovrinTest::isLegalIn(b, move));
        UndoRecord undo;
        b.makeMove(move, undo);
        EXPECT_EQ(b.pieceOn(capturedSquare), 0);
        EXPECT_TRUE(b.isConsistent());
    }
}

// Damaged files are named in the log and left out; their tables fail like missing ones while
// the good tables beside them answer, and nothing reaches standard output or error.
TEST_F(LoadedTablebases, DamagedTablesAreLeftOut) {
    SKIP_IF_NO_TABLES();
    TovrinTest::DamagedTables damaged;
    GlobalLogCapture log;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    load(damaged.path());
    EXPECT_EQ(largestTablebase(), 3);
    const auto messages = log.messages();
    for (const std::string& line : std::vector<std::string>{
             "WARNING tablebase file skipped (truncated) : " + damaged.dir.file("KQvK.rtbw"),
          "WARNING tablebase file skipped (not a Syzygy table) : " + damaged.dir.file("KBvK.rtbw"),
          "WARNING tablebase file skipped (not a regular file) : " + damaged.dir.file("KNvK.rtbw"),
          "WARNING tablebase file skipped (truncated) : " + damaged.dir.file("KPvK.rtbz"),
          "INFO init tablebases from " + damaged.path(), "INFO tablebase largest = 3"})
        EXPECT_NE(std::find(messages.begin(), messages.end(), line), messages.end()) << line;

    struct Case {
        std::string fen;
        int wdlResult, wdl, rootResult;
    };
    const std::vector<Case> cases = {
        {"8/8/8/4k3/8/8/8/R3K3 w - - 0 1", 1, 2, 1},
        {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", 1, 2, 0},  // its DTZ file is the damaged one
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 0, 0, 0},
        {"4k3/8/8/8/8/8/8/3BK3 w - - 0 1", 0, 0, 0},
        {"4k3/8/8/8/8/8/8/3NK3 w - - 0 1", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        const ChessBoard b = board(c.fen);
        int wdl = 0;
        EXPECT_EQ(probeWdlPosition(b, wdl), c.wdlResult);
        if (c.wdlResult == 1) {
            EXPECT_EQ(wdl, c.wdl);
        }
        MoveList moves;
        EXPECT_EQ(probeRootTablebases(b, wdl, moves, RootMoveFilter::Every), c.rootResult);
    }
    // The prober says nothing, loading, probing or releasing.
    freeTablebases();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

class TablebaseRootSearchTest : public TovrinTest::SearchEngineTest {
protected:
    void TearDown() override {
        SearchEngineTest::TearDown();
        freeTablebases();
    }
};

// The search's root: the list shrinks to the moves that keep the table's value (when won, only
// the fastest way to the next zeroing move), they count as tablebase hits, and no probe is made
// inside the tree afterwards. A root with castling rights or more pieces than the tables keeps
// every legal move.
TEST_F(TablebaseRootSearchTest, RootProbeNarrowsTheRootMoves) {
    SKIP_IF_NO_TABLES();
    initTablebases(TovrinTest::syzygyFivePath());
    struct Case {
        std::string fen;
        std::vector<std::string> moves;  // empty: all legal moves, no probe
    };
    const std::vector<Case> cases = {
        // Won: of the sixteen winning moves only the fork that wins the rook at once is kept.
        {"r3k3/8/8/8/8/8/8/3QK3 w - - 0 1", {"Qd1-h5"}},
        // Won, far from zeroing: the king moves that shorten the way to mate (56 plies).
        {"8/8/8/4k3/8/8/8/2B1KN2 w - - 0 1", {"Ke1-d2", "Ke1-e2"}},
        {"4k3/8/8/8/8/2p5/8/1N2K3 w - - 0 1", {"Ke1-d1", "Nb1-d2", "Nb1-a3", "Nb1xc3"}},
        {"r3k3/8/8/8/8/8/8/3QK3 b q - 0 1", {}},
        {"1K6/1P1k4/8/8/8/r7/2R5/7B w - - 0 1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        const uint64_t probesBefore = tablebaseLibraryProbes();
        SearchJob job;
        engine->makeJob(job);
        const MoveList& rootMoves = job.rootMoves;
        if (c.moves.empty()) {
            MoveList legal;
            ChessBoard position = engine->getBoard();
            EXPECT_EQ(rootMoves.end, position.generateLegalMoves(legal));
            EXPECT_EQ(tablebaseLibraryProbes(), probesBefore);
            EXPECT_EQ(job.rootTbHits, 0u);
        } else {
            EXPECT_EQ(longTexts(rootMoves), c.moves);
            EXPECT_EQ(job.rootTbHits, c.moves.size());
            EXPECT_EQ(job.input.settings.tbProbeLimit, 0) << "no probes below a probed root";
        }
    }
}

// Inside the tree: a five-piece root (one piece more than the tables) is not probed, but after
// the rook is taken the tables know the win; a six-piece position that can never shed a piece
// (pawns locked and guarded) is searched without a probe when the largest table has five.
TEST_F(TablebaseRootSearchTest, SearchProbesOnlyWhatTheTablesCover) {
    SKIP_IF_NO_TABLES();
    initTablebases(TovrinTest::syzygyDir());
    searchToDepth("4k3/8/8/8/8/8/P2r4/3QK3 w - - 0 1", 6);
    auto infos = listener.infoEvents();
    ASSERT_FALSE(infos.empty());
    EXPECT_GE(infos.back().score, TablebaseWin - 10);
    EXPECT_LE(infos.back().score, TablebaseWin);
    EXPECT_GT(engine->threadPool().totalTbHits(), 0u);

    initTablebases(TovrinTest::syzygyFivePath());
    const uint64_t before = tablebaseLibraryProbes();
    searchToDepth("k7/8/1p6/pP6/P7/8/8/K7 w - - 0 1", 10);
    EXPECT_EQ(tablebaseLibraryProbes(), before);
    EXPECT_EQ(engine->threadPool().totalTbHits(), 0u);
}
