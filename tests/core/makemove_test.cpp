#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/core_test_support.h"
#include "core/movetext.h"
#include "test_support.h"

using namespace Tovrin;
using TovrinTest::boardFromFen;
using TovrinTest::findMove;

TEST(MoveEncodingTest, PackedLayoutExamples) {
    EXPECT_EQ(Move::make(12, 28, Pawn), 0x0000170Cu);                         // e2-e4
    EXPECT_EQ(Move::make(52, 36, Pawn), 0x00001934u);                         // e7-e5
    EXPECT_EQ(Move::makeCastling(4, 7), 0x002061C4u);                         // O-O, rook h1
    EXPECT_EQ(Move::make(52, 59, Pawn, Rook, Queen), 0x00161EF4u);            // e7xd8=Q
    EXPECT_EQ(Move::makeEnPassant(36, 43), 0x00409AE4u);                      // e5xd6 e.p.
    EXPECT_TRUE(Move::isIrreversible(Move::makeCastling(4, 7)));
    EXPECT_FALSE(Move::isIrreversible(Move::make(6, 21, Knight)));
    EXPECT_EQ(PieceLetters[0], ' ');
    EXPECT_EQ(PieceLetters[8], ' ');
    EXPECT_EQ(PieceLetters[5], 'q');
    EXPECT_EQ(PieceLetters[13], 'Q');
}

TEST(MakeMoveTest, StateChangesOfSpecialMoves) {
    // e2-e4 always sets the en-passant file, and that changes the key.
    ChessBoard b = boardFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    UndoRecord u;
    b.makeMove(findMove(b, "e2-e4"), u);
    EXPECT_EQ(b.epFile, 5);
    ChessBoard same = boardFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_NE(b.key, same.key);

    // Capturing the h8 rook removes Black's short right, whatever captures it.
    for (const char* capture : {"Rh1xh8", "Ng6xh8"}) {
        ChessBoard c = boardFromFen("r3k2r/8/6N1/8/8/8/8/R3K2R w KQkq - 0 1");
        c.makeMove(findMove(c, capture), u);
        EXPECT_EQ(c.castlingRights & (BlackShort | BlackLong), BlackLong) << capture;
        EXPECT_TRUE(c.isConsistent());
    }
    // Moving the a1 rook removes only White's long right; any king move removes both.
    ChessBoard r = boardFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 1");
    r.makeMove(findMove(r, "Ra1-b1"), u);
    EXPECT_EQ(r.castlingRights, WhiteShort | BlackShort | BlackLong);
    EXPECT_EQ(r.halfmoveClock, 6);
    ChessBoard k = boardFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 1");
    k.makeMove(findMove(k, "O-O"), u);
    EXPECT_EQ(k.castlingRights, BlackShort | BlackLong);
    EXPECT_EQ(k.halfmoveClock, 6);  // castling is neither a pawn move nor a capture
    EXPECT_EQ(k.pieceOn(6), makePiece(White, King));
    EXPECT_EQ(k.pieceOn(5), makePiece(White, Rook));

    // Promotions: phase weight and material follow the new piece, the clock resets.
    ChessBoard p = boardFromFen("4k3/1P6/8/8/8/8/8/4K3 w - - 9 1");
    const int materialBefore = p.material[White];
    ChessBoard q = p;
    p.makeMove(findMove(p, "b7-b8=N"), u);
    EXPECT_EQ(p.phaseWeight[White], 1);
    EXPECT_EQ(p.material[White] - materialBefore, BoardMaterial[Knight] - BoardMaterial[Pawn]);
    EXPECT_EQ(p.halfmoveClock, 0);
    q.makeMove(findMove(q, "b7-b8=Q"), u);
    EXPECT_EQ(q.phaseWeight[White], 4);
    EXPECT_TRUE(q.isConsistent());
}

TEST(MakeMoveTest, NullMoveClearsEnPassantAndClock) {
    ChessBoard b = boardFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 7 1");
    const ChessBoard before = b;
    UndoRecord u;
    b.makeNullMove(u);
    EXPECT_EQ(b.epFile, 0);
    EXPECT_EQ(b.halfmoveClock, 0);
    EXPECT_EQ(b.sideToMove, White);
    EXPECT_EQ(b.key, b.computeKey());
    b.unmakeNullMove(u);
    EXPECT_TRUE(b == before);
}

// Every pseudo-legal move of positions rich in special moves (castling both ways, en passant,
// promotions with and without capture, Chess960 castlings where king and rook swap squares)
// keeps the keys exact and is undone bit for bit.
TEST(MakeMoveTest, EveryPseudoLegalMoveRoundTrips) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "nrbbqkrn/pppppppp/8/8/8/8/PPPPPPPP/NRBBQKRN w GBgb - 0 1",
        "1r3k1r/pppq1ppp/2nbbn2/3pp3/3PP3/2NBBN2/PPPQ1PPP/1R3K1R w HBhb - 0 1",
        "r5kr/ppp2ppp/8/7b/8/8/PPP2PPP/R5KR w HAha - 0 1",
    };
    for (const char* fen : fens) {
        ChessBoard b = boardFromFen(fen);
        for (Color side : {White, Black}) {
            b.sideToMove = side;
            b.epFile = side == White ? b.epFile : 0;
            b.key = b.computeKey();
            if (!b.isPlayable()) continue;  // the other side would be in check
            MoveList list;
            b.generateAllMoves(list, b.inCheck());
            for (int i = 0; i < list.size(); ++i) {
                const ChessBoard before = b;
                const uint64_t predicted = b.keyAfter(list[i]);
                UndoRecord u;
                b.makeMove(list[i], u);
                EXPECT_TRUE(b.isConsistent()) << fen << " " << moveToLongText(list[i]);
                // The prefetch key is exact but for the moves with side effects it leaves out.
                if (!Move::isCastling(list[i]) && !Move::isEnPassant(list[i]) && b.epFile == 0 &&
                    b.castlingRights == before.castlingRights) {
                    EXPECT_EQ(predicted, b.key) << fen << " " << moveToLongText(list[i]);
                }
                b.unmakeMove(list[i], u);
                EXPECT_TRUE(b == before) << fen << " " << moveToLongText(list[i]);
            }
        }
    }
}

namespace {

struct QuietMoveTally {
    int illegal = 0;
    int checks = 0;
};

// Every quiet move (no capture, promotion or castling) of every position not in check, down to
// `depth` plies: what the board tells of it unmade must be what making it shows.
void compareQuietMoveAnswers(ChessBoard& b, int depth, QuietMoveTally& tally) {
    MoveList list;
    const bool inCheck = b.inCheck();
    b.generateAllMoves(list, inCheck);
    for (int i = 0; i < list.size(); ++i) {
        const ChessMove m = list[i];
        const bool quiet = !Move::isCapture(m) && !Move::isPromotion(m) && !Move::isCastling(m);
        const bool leavesKingAttacked = !inCheck && quiet && b.quietMoveLeavesKingAttacked(m);
        const bool givesCheck = !inCheck && quiet && b.quietMoveGivesCheck(m);
        UndoRecord u;
        b.makeMove(m, u);
        const bool illegal = b.leftKingAttacked();
        if (!inCheck && quiet) {
            EXPECT_EQ(leavesKingAttacked, illegal) << b.getFen() << " after " << moveToLongText(m);
            if (!illegal) {
                EXPECT_EQ(givesCheck, b.inCheck()) << b.getFen() << " after " << moveToLongText(m);
            }
            tally.illegal += illegal;
            tally.checks += !illegal && b.inCheck();
        }
        if (!illegal && depth > 1) compareQuietMoveAnswers(b, depth - 1, tally);
        b.unmakeMove(m, u);
    }
}

}  // namespace

// Pins along ranks, files and diagonals, king steps into and along a slider's line, discovered
// checks by every slider and direct checks by every piece: the perft positions three plies deep
// hold them all.
TEST(MakeMoveTest, QuietMoveLegalityAndCheckWithoutMakingIt) {
    const std::string path = TovrinTest::sharedPath("perft/positions.epd");
    SKIP_IF_NO_SHARED(path);
    std::ifstream file(path);
    QuietMoveTally tally;
    for (std::string line; std::getline(file, line);) {
        if (line.empty()) continue;
        ChessBoard b = boardFromFen(line.substr(0, line.find(" ;")));
        compareQuietMoveAnswers(b, 3, tally);
    }
    EXPECT_GT(tally.illegal, 100);
    EXPECT_GT(tally.checks, 100);
}
