/*
 * Checks how ChessBoard reads FEN text, what state it derives from it and how it writes that state
 * back. Tests of acceptance call setFen directly, while the others go through boardFromFen, which
 * builds the slider tables and reports a failure if the text is refused. Being accepted and being
 * playable are separate questions: setFen takes boards that isPlayable turns down.
 */
#include <gtest/gtest.h>

#include "core/core_test_support.h"

using namespace Tovrin;
using TovrinTest::boardFromFen;

namespace {
// Also compared with the output of getFen, so it must stay exactly in the form the board writes.
const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
}

TEST(BoardFenTest, StartPositionTextEqualsSetStartPosition) {
    initSliderTables();
    ChessBoard fromFen, start;
    ASSERT_TRUE(fromFen.setFen(StartFen));
    start.setStartPosition();
    EXPECT_TRUE(fromFen == start);
    EXPECT_EQ(start.getFen(), StartFen);
    EXPECT_EQ(start.phaseWeight[White], 12);
    EXPECT_EQ(start.phaseWeight[Black], 12);
    EXPECT_EQ(start.castleRookSquare[ShortSide][White], 7);
    EXPECT_EQ(start.castlePath[ShortSide][White], (1ULL << 5) | (1ULL << 6));
    // The path holds the squares that must be empty, b8, c8 and d8. The king never crosses b8, but
    // the rook does.
    EXPECT_EQ(start.castlePath[LongSide][Black], (1ULL << 57) | (1ULL << 58) | (1ULL << 59));
    EXPECT_TRUE(start.isConsistent());
}

TEST(BoardFenTest, AcceptanceAndRejection) {
    struct Case {
        const char* fen;
        bool accepted;
    };
    // Some accepted texts are looser than strict FEN: e3 passes with Black to move although no
    // pawn stands on e4, and "K-" passes as a castling field. Ranks below the first pass while
    // they are empty, but a king placed there is refused. The en-passant rank must fit the side to
    // move, so the same e3 fails with White to move.
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0", true},   // no full-move number
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", false},    // ends after en passant
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1", false},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq e3 0 1", true},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkqK - 0 1", false},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w K- - 0 1", true},
        {"8/8/8/8/8/8/8/8 w - - 0 1", true},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1", false},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN0 w KQkq - 0 1", false},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR9 w KQkq - 0 1", false},
        {"rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false},  // ninth file
        {"8/8/8/8/8/8/8/8/K7 w - - 0 1", false},                               // below rank 1
        {"8/8/8/8/8/8/8/8/8/8 w - - 0 1", true},                               // extra empty ranks
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", false},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR wKQkq - 0 1", false},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkz - 0 1", false},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq i6 0 1", false},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e6x 0 1", false},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", false},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", false},
        {"", false},
    };
    initSliderTables();
    for (const Case& c : cases) {
        // A fresh board for each case keeps a refused text from affecting the next one.
        ChessBoard board;
        EXPECT_EQ(board.setFen(c.fen), c.accepted) << c.fen;
    }
}

TEST(BoardFenTest, FieldsReadFromText) {
    ChessBoard b = boardFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 150 1");
    // Files count from 1 here, so the e-file is 5.
    EXPECT_EQ(b.epFile, 5);
    EXPECT_EQ(b.halfmoveClock, 150);
    EXPECT_EQ(b.getFen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 150 1");
    // The clock keeps only the low eight bits: 300 - 256 = 44.
    EXPECT_EQ(boardFromFen("8/8/8/8/8/8/8/K6k w - - 300 77").halfmoveClock, 44);
    // The clock is kept only when a blank follows it.
    EXPECT_EQ(boardFromFen("8/8/8/8/8/8/8/K6k w - - 12").halfmoveClock, 0);
    // The full-move number is not kept; 40 is read and 1 is written back.
    EXPECT_EQ(boardFromFen("8/8/8/8/8/8/8/K6k w - - 12 40").getFen(), "8/8/8/8/8/8/8/K6k w - - 12 1");
}

TEST(BoardFenTest, CastlingRightsFollowTheRooks) {
    struct Case {
        const char* fen;
        uint8_t rights;
        // Expected rook squares even where the right is missing: they then hold the defaults 7 and
        // 0, so only castlingRights tells whether a right exists.
        int whiteShortRook, whiteLongRook;
        const char* written;
    };
    const Case cases[] = {
        // Chess960: king b1, rooks a1 and h1, Shredder letters.
        {"4k3/8/8/8/8/8/8/RK5R w HA - 0 1", WhiteShort | WhiteLong, 7, 0, "KQ"},
        // No rook beyond the king: the right is dropped.
        {"4k3/8/8/8/8/8/8/R3K3 w KQ - 0 1", WhiteLong, 7, 0, "Q"},
        // King off its back rank: both rights dropped.
        {"4k3/8/8/8/8/8/4K3/R6R w KQ - 0 1", 0, 7, 0, "-"},
        // Two rooks on one side: "Q" names the outermost, a1, not the b1 rook next to it.
        {"4k3/8/8/8/8/8/8/RR2K3 w Q - 0 1", WhiteLong, 7, 0, "Q"},
        // A file letter names exactly that rook.
        {"4k3/8/8/8/8/8/8/RR2K3 w B - 0 1", WhiteLong, 7, 1, "Q"},
        {"4k3/8/8/8/8/8/8/R2RK2R w KQ - 0 1", WhiteShort | WhiteLong, 7, 0, "KQ"},
        // A file letter with no rook of that colour on it: dropped.
        {"4k3/8/8/8/8/8/8/R3K3 w C - 0 1", 0, 7, 0, "-"},
    };
    for (const Case& c : cases) {
        ChessBoard b = boardFromFen(c.fen);
        EXPECT_EQ(b.castlingRights, c.rights) << c.fen;
        EXPECT_EQ(b.castleRookSquare[ShortSide][White], c.whiteShortRook) << c.fen;
        EXPECT_EQ(b.castleRookSquare[LongSide][White], c.whiteLongRook) << c.fen;
        // The blanks on both sides make the match cover a whole field, so "Q" is not found inside
        // "KQ". Rights read from file letters are still written as K and Q.
        EXPECT_NE(b.getFen().find(std::string(" ") + c.written + " "), std::string::npos) << b.getFen();
    }
    // Without a right the castling king square keeps its default.
    ChessBoard none = boardFromFen("4k3/8/8/8/8/8/8/1K6 w - - 0 1");
    // The king stands on b1, square 1, yet the value stays at e1.
    EXPECT_EQ(none.castleKingSquare[White], 4);
    EXPECT_EQ(none.castleKingSquare[Black], 60);
}

TEST(BoardFenTest, KeysCoverEveryField) {
    // Each neighbouring pair differs in one field: a and b in the en-passant file, b and c in the
    // side to move, b and d in White's long castling right.
    ChessBoard a = boardFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    ChessBoard b = boardFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    ChessBoard c = boardFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1");
    ChessBoard d = boardFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b Kkq - 0 1");
    EXPECT_NE(a.key, b.key);
    EXPECT_NE(b.key, c.key);
    EXPECT_NE(b.key, d.key);
    // The pawn key leaves out the en-passant file, so boards with the same pawns share it.
    EXPECT_EQ(a.pawnKey, b.pawnKey);
    // The index is a four-bit set of rights, and the entry for all four is the XOR of the single
    // ones. The empty set is zero, so it leaves a key unchanged.
    EXPECT_EQ(Zobrist.castling[15], Zobrist.castling[1] ^ Zobrist.castling[2] ^ Zobrist.castling[4] ^ Zobrist.castling[8]);
    EXPECT_EQ(Zobrist.castling[0], 0u);
    EXPECT_EQ(Zobrist.enPassant[0], 0u);
}

TEST(BoardFenTest, DrawingAndPlayability) {
    ChessBoard b = boardFromFen("4k3/8/8/8/8/8/8/4K2R b K - 0 1");
    const std::string drawing = b.boardDrawing();
    // The 35 characters are a newline, the 33-character ruler and another newline.
    EXPECT_EQ(drawing.substr(0, 35), "\n|---|---|---|---|---|---|---|---|\n");
    EXPECT_NE(drawing.find("|   |   |   |   | k |   |   |   |\n"), std::string::npos);
    EXPECT_NE(drawing.find("|   |   |   |   | K |   |   | R |\n"), std::string::npos);
    EXPECT_EQ(drawing.substr(drawing.size() - 14), "Black to play\n");
    EXPECT_TRUE(b.isPlayable());
    // These boards are all accepted by setFen but are not playable: no kings at all, then two
    // white kings, then a pawn on the first rank.
    EXPECT_FALSE(boardFromFen("8/8/8/8/8/8/8/8 w - - 0 1").isPlayable());
    EXPECT_FALSE(boardFromFen("4k3/8/8/8/8/8/8/K3K3 w - - 0 1").isPlayable());
    EXPECT_FALSE(boardFromFen("4k3/8/8/8/8/8/8/P3K3 w - - 0 1").isPlayable());
    EXPECT_FALSE(boardFromFen("4k3/8/8/8/8/8/8/4R1K1 w - - 0 1").isPlayable());  // Black in check, White to move
}
