/*
 * Checks the text forms of packed moves in both directions: writing them as coordinate, long and
 * SAN text, and reading coordinate text back. Coordinate and long text need only the move, so
 * those checks use hand-built values. SAN also depends on the other legal moves, so its table
 * generates them from a board first. Reading needs a board too, and its result counts only once
 * the board accepts it as pseudo-legal.
 */
#include <gtest/gtest.h>

#include "core/core_test_support.h"
#include "core/movetext.h"

using namespace Tovrin;
using TovrinTest::boardFromFen;
using TovrinTest::findMove;

TEST(MoveTextTest, TheThreeFormsOfSpecialMoves) {
    // The zero move has both squares 0, which is a1, so coordinate text still prints them while
    // long text and SAN give an empty string.
    EXPECT_EQ(moveToCoordinateText(0, false), "a1a1");
    EXPECT_EQ(moveToLongText(0), "");
    MoveList none;
    EXPECT_EQ(moveToSan(0, none), "");

    // Castling is packed as the king's square and the rook's square, here 4 (e1) and 7 (h1). The
    // flag picks the written target: false gives the king's destination g1, true the rook's own
    // square.
    const ChessMove shortCastle = Move::makeCastling(4, 7);
    EXPECT_EQ(moveToCoordinateText(shortCastle, false), "e1g1");
    EXPECT_EQ(moveToCoordinateText(shortCastle, true), "e1h1");
    EXPECT_EQ(moveToCoordinateText(Move::makeCastling(60, 56), false), "e8c8");
    EXPECT_EQ(moveToLongText(shortCastle), "O-O");
    EXPECT_EQ(moveToLongText(Move::makeCastling(4, 0)), "O-O-O");
    // A Chess960 castling onto a rook off the corner keeps the rook's square.
    EXPECT_EQ(moveToCoordinateText(Move::makeCastling(2, 1), false), "c1b1");

    // Squares count from a1 = 0 along the ranks, so 52 = 6 * 8 + 4 is e7 and 60 is e8.
    const ChessMove underPromotion = Move::make(52, 60, Pawn, 0, Knight);
    EXPECT_EQ(moveToCoordinateText(underPromotion, false), "e7e8n");
    EXPECT_EQ(moveToLongText(underPromotion), "e7-e8=N");
    EXPECT_EQ(moveToSan(underPromotion, none), "e8=N");
    EXPECT_EQ(moveToLongText(Move::makeEnPassant(36, 43)), "e5xd6");
    EXPECT_EQ(moveToLongText(Move::make(33, 42, Bishop, Knight)), "Bb5xc6");
}

TEST(MoveTextTest, SanDisambiguation) {
    struct Case {
        const char* fen;
        const char* longText;
        const char* san;
    };
    // The file letter is preferred when it settles the matter (rooks a1 and h1 give Rad1); rooks
    // a1 and a5 share a file, so the rank is used (R1a3).
    const Case cases[] = {
        {"4k3/8/8/8/8/8/K7/R6R w - - 0 1", "Ra1-d1", "Rad1"},
        {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "Ra1-a3", "R1a3"},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4xd5", "exd5"},
        {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "Nb1-d2", "Nbd2"},
        {"4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", "Ng1-f3", "Nf3"},
        // Three knights reach d4: one shares our file (b5), one shares nothing (f5): the rank
        // alone tells ours apart once the file-sharing knight has been met first.
        {"4k3/8/8/1N3N2/8/1N6/8/4K3 w - - 0 1", "Nb3-d4", "N3d4"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "O-O-O", "O-O-O"},
    };
    for (const Case& c : cases) {
        ChessBoard b = boardFromFen(c.fen);
        MoveList legal;
        b.generateLegalMoves(legal);
        const ChessMove m = findMove(b, c.longText);
        // Stops the whole test, since move 0 would only compare an empty SAN.
        ASSERT_NE(m, 0u) << c.longText;
        EXPECT_EQ(moveToSan(m, legal), c.san) << c.fen;
    }
}

TEST(MoveTextTest, ReadingCoordinateText) {
    struct Case {
        const char* fen;
        int chess960;
        const char* text;
        const char* expectLong;  // nullptr: not a usable move on this board
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 0, "e1g1", "O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 0, "e1h1", "O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 1, "e1h1", "O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 0, "O-O-O", "O-O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 0, "e1g1n", nullptr},  // no promotion letter on a king move
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 1, "e1h1q", nullptr},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 0, "O-O", "O-O"},
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", 0, "d5e6", "d5xe6"},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", 0, "b7b8q", "b7-b8=Q"},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", 0, "b7b8Q", nullptr},  // upper case is not a promotion letter
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", 0, "b7b8", nullptr},   // a promotion must name the piece
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, "e1i1", nullptr},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, "e1", nullptr},
    };
    for (const Case& c : cases) {
        ChessBoard b = boardFromFen(c.fen);
        b.chess960 = c.chess960;
        size_t pos = 0;
        const ChessMove m = parseCoordinateMove(b, c.text, pos);
        // A refusal may come from either step: the parser returns 0, or the board rejects the move
        // it built.
        const bool usable = m != 0 && b.isPseudoLegal(m);
        if (c.expectLong) {
            ASSERT_TRUE(usable) << c.text;
            EXPECT_EQ(moveToLongText(m), c.expectLong) << c.text;
        } else {
            EXPECT_FALSE(usable) << c.text;
        }
    }
}
