#include "search/see.h"

#include <gtest/gtest.h>

#include <string>

#include "core/core_test_support.h"
#include "core/movetext.h"
#include "search/move_ordering_tables.h"
#include "tools/benchmark_positions.h"

namespace Tovrin {
namespace {

ChessMove coordinateMove(const ChessBoard& board, const std::string& text) {
    size_t pos = 0;
    return parseCoordinateMove(board, text, pos);
}

struct SeeCase {
    const char* what;
    const char* fen;
    const char* move;
    // Net gain for the side that moves, whichever colour: the black row expects 500 for the rook
    // minus 100 for the pawn lost to the queen, +400.
    int expected;
};

TEST(SeeTest, ExchangeOutcomes) {
    // The totals are material won minus material lost. In the knight and queen row, 100 for the
    // pawn minus 500 for the rook gives -400, as bishop takes knight and queen takes bishop cancel
    // out.
    const SeeCase cases[] = {
        {"queen takes a pawn defended by a pawn", "4k3/8/2p5/3p4/8/8/3Q4/4K3 w - - 0 1", "d2d5", -875},
        {"pawn takes a defended pawn, bishop behind the pawn recaptures",
         "4k3/8/5p2/4p3/3P4/2B5/8/4K3 w - - 0 1", "d4e5", 100},
        {"pawn takes a defended pawn, nothing behind", "4k3/8/5p2/4p3/3P4/8/8/4K3 w - - 0 1", "d4e5", 0},
        {"quiet move to a square no enemy attacks", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         "g1f3", 0},
        {"quiet move to a square a pawn attacks", "4k3/8/8/8/3p4/8/8/1N2K3 w - - 0 1", "b1c3", -325},
        {"undefended rook taken by a queen", "4k3/8/8/3r4/8/8/3Q4/4K3 w - - 0 1", "d2d5", 500},
        // Defenders must recapture cheapest first: knight, then queen after the bishop.
        {"rook takes a pawn defended by knight and queen, bishop helps",
         "3qk3/8/5n2/3p4/8/1B6/8/3RK3 w - - 0 1", "d1d5", -400},
        // The captured pawn leaves d5, opening the d-file for the rook behind.
        {"en passant opens a file for a rook behind", "3rk3/8/8/3pP3/8/8/8/3RK3 w - d6 0 1", "e5d6", 100},
        {"promotion on a free square", "8/1P6/8/8/8/8/k7/4K3 w - - 0 1", "b7b8q", 875},
        // The rook takes the new queen, not a pawn: the promotion loses the pawn.
        {"promotion on a square a rook guards", "r7/1P6/8/8/8/8/k7/4K3 w - - 0 1", "b7b8q", -100},
        {"black pawn takes a rook defended by a queen", "4k3/8/8/3p4/2R5/8/8/2Q1K3 b - - 0 1", "d5c4", 400},
    };
    for (const SeeCase& c : cases) {
        const ChessBoard board = TovrinTest::boardFromFen(c.fen);
        const ChessMove move = coordinateMove(board, c.move);
        // A move of 0 ends the whole test here, leaving later rows unchecked, whereas a wrong
        // value below lets the loop go on.
        ASSERT_NE(move, 0u) << c.what;
        EXPECT_EQ(see(board, move), c.expected) << c.what;
    }
}

// The threshold form stops the exchange early; it must agree with the full swap list for every
// move, both sides, promotions and king recaptures included. Walks a pseudo-random game from
// each benchmark position so that crowded and thinned-out boards are both seen.
TEST(SeeTest, ThresholdAgreesWithFullExchange) {
    const int thresholds[] = {-976, -500, -326, -101, -100, -1, 0, 1, 99, 100, 101, 325, 500, 875};
    uint64_t random = 0x9E3779B97F4A7C15ull;
    int compared = 0;
    for (const char* fen : BenchmarkPositions) {
        ChessBoard board = TovrinTest::boardFromFen(fen);
        for (int ply = 0; ply < 40; ++ply) {
            MoveList moves;
            board.generateLegalMoves(moves);
            if (moves.size() == 0) break;
            for (int i = 0; i < moves.size(); ++i) {
                const int full = see(board, moves[i]);
                for (int t : thresholds) {
                    ASSERT_EQ(seeAtLeast(board, moves[i], t), full >= t)
                        << board.getFen() << " move " << i << " threshold " << t << " full " << full;
                    ++compared;
                }
            }
            random = random * 6364136223846793005ull + 1442695040888963407ull;
            UndoRecord undo;
            board.makeMove(moves[static_cast<int>((random >> 33) % moves.size())], undo);
        }
    }
    EXPECT_GT(compared, 100000);
}

TEST(MvvLvaTest, BetterVictimFirstThenCheaperMover) {
    struct Case {
        PieceType victim, mover;
        int expected;
    };
    // A row with NoPiece on either side must read 0. Pawn takes knight (191) ranks just above
    // knight takes bishop (189).
    const Case cases[] = {
        {Queen, Pawn, 575}, {Pawn, Queen, 55}, {Rook, King, 288}, {NoPiece, Pawn, 0}, {Pawn, NoPiece, 0},
        {Knight, Pawn, 191}, {Bishop, Knight, 189},
    };
    // The victim is the first index; swapping the two would read queen takes pawn (55) for pawn
    // takes queen (575).
    for (const Case& c : cases) EXPECT_EQ(mvvLva[c.victim][c.mover], c.expected) << c.victim << "x" << c.mover;
}

}  // namespace
}  // namespace Tovrin
