#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/core_test_support.h"
#include "core/movetext.h"

using namespace Tovrin;
using TovrinTest::boardFromFen;

namespace {

std::vector<std::string> texts(const MoveList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.size(); ++i) out.push_back(moveToLongText(list[i]));
    return out;
}

}  // namespace

TEST(MoveGenTest, StartPositionOrder) {
    ChessBoard b = boardFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    MoveList captures, quiets;
    EXPECT_EQ(b.generateCaptures(captures), 0);
    EXPECT_EQ(b.generateQuiets(quiets), 20);
    const std::vector<std::string> expected = {
        "Nb1-a3", "Nb1-c3", "Ng1-f3", "Ng1-h3", "a2-a3", "b2-b3", "c2-c3", "d2-d3", "e2-e3", "f2-f3",
        "g2-g3",  "h2-h3",  "a2-a4",  "b2-b4",  "c2-c4", "d2-d4", "e2-e4", "f2-f4", "g2-g4", "h2-h4"};
    EXPECT_EQ(texts(quiets), expected);
}

TEST(MoveGenTest, PromotionOrderAndQuiescenceVariant) {
    ChessBoard b = boardFromFen("n1n1k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    MoveList all, qs;
    b.generateCaptures(all);
    b.generateQsCaptures(qs);
    const std::vector<std::string> expected = {"b7xa8=Q", "b7xa8=R", "b7xa8=N", "b7xa8=B", "b7xc8=Q", "b7xc8=R",
                                               "b7xc8=N", "b7xc8=B", "b7-b8=Q", "b7-b8=R", "b7-b8=N", "b7-b8=B"};
    EXPECT_EQ(texts(all), expected);
    EXPECT_EQ(texts(qs), (std::vector<std::string>{"b7xa8=Q", "b7xc8=Q", "b7-b8=Q"}));
}

TEST(MoveGenTest, EvasionsAnswerOnlyTheCheck) {
    // The pawn that just moved gives check: en passant captures it.
    ChessBoard ep = boardFromFen("8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1");
    MoveList list;
    ep.generateEvasions(list);
    auto t = texts(list);
    EXPECT_NE(std::find(t.begin(), t.end(), "e4xd3"), t.end());
    // A different en-passant chance does not answer a check by another piece.
    ChessBoard other = boardFromFen("8/8/8/1k6/3Pp3/8/8/1Q2K3 b - d3 0 1");
    MoveList list2;
    other.generateEvasions(list2);
    t = texts(list2);
    EXPECT_EQ(std::find(t.begin(), t.end(), "e4xd3"), t.end());
    // Double check: only king moves.
    ChessBoard dbl = boardFromFen("4k3/8/8/8/8/3n4/4r3/R3K3 w - - 0 1");
    ASSERT_TRUE(dbl.inCheck());
    MoveList list3;
    dbl.generateEvasions(list3);
    for (int i = 0; i < list3.size(); ++i) EXPECT_EQ(Move::piece(list3[i]), King);
}

TEST(MoveGenTest, CastlingConditions) {
    struct Case {
        const char* fen;
        int castles;
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 2},
        {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", 0},
        {"r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq - 0 1", 0},  // in check
        {"r3k2r/8/8/8/8/8/8/R2QK1NR w KQkq - 0 1", 0},  // both paths blocked
        {"r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1", 1},  // f1 attacked: only O-O-O
        {"r3k2r/8/8/8/8/8/1r6/R3K2R w KQkq - 0 1", 2},  // b1 attacked: long castling still allowed
        {"4k3/8/8/8/8/8/8/5K1R w H - 0 1", 1},          // Chess960 king f1, rook h1
        {"4k3/8/8/8/8/8/8/5KNR w H - 0 1", 0},          // g1 occupied
        {"4k3/8/8/8/8/8/8/5K1R w H - 0 1", 1},
        {"4k3/8/8/8/8/8/8/RR2K3 w Q - 0 1", 0},         // a1 rook's path blocked by b1
        {"4k3/8/8/8/8/8/8/RR2K3 w B - 0 1", 1},         // b1 rook castles
    };
    for (const Case& c : cases) {
        ChessBoard b = boardFromFen(c.fen);
        MoveList list;
        b.generateLegalMoves(list);
        int n = 0;
        for (int i = 0; i < list.size(); ++i) n += Move::isCastling(list[i]);
        EXPECT_EQ(n, c.castles) << c.fen;
    }
    // Chess960 king f1 / rook h1: g1 attacked forbids it, f1 is the king's own square.
    ChessBoard attacked = boardFromFen("4k1r1/8/8/8/8/8/8/5K1R w H - 0 1");
    MoveList list;
    attacked.generateQuiets(list);
    for (int i = 0; i < list.size(); ++i) EXPECT_FALSE(Move::isCastling(list[i]));
}

TEST(MoveGenTest, QuietChecksDiscoveredAndDirect) {
    // Bishop e3 stands between the rook e1 and the king e8: every quiet bishop move discovers
    // check; none appears again as a direct check.
    ChessBoard b = boardFromFen("4k3/8/8/8/8/4B3/8/K3R3 w - - 0 1");
    MoveList list;
    b.generateQuietChecks(list);
    auto t = texts(list);
    std::vector<std::string> sorted = t;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "duplicate move";
    int bishopMoves = 0;
    for (const auto& m : t) bishopMoves += m[0] == 'B';
    EXPECT_EQ(bishopMoves, 11);
    // Every generated move really gives check, and it is never a capture or promotion.
    for (int i = 0; i < list.size(); ++i) {
        UndoRecord u;
        b.makeMove(list[i], u);
        EXPECT_TRUE(b.inCheck()) << moveToLongText(list[i]);
        b.unmakeMove(list[i], u);
        EXPECT_FALSE(Move::isCapture(list[i]) || Move::isPromotion(list[i]));
    }
    // Pawn checks: a single and a double push onto checking squares, each once.
    ChessBoard p = boardFromFen("8/8/8/3k4/8/8/2P1P3/K7 w - - 0 1");
    MoveList pl;
    p.generateQuietChecks(pl);
    EXPECT_EQ(texts(pl), (std::vector<std::string>{"c2-c4", "e2-e4"}));
}

TEST(MoveGenTest, PseudoLegalityOfForeignMoves) {
    ChessBoard b = boardFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    EXPECT_FALSE(b.isPseudoLegal(0));
    EXPECT_TRUE(b.isPseudoLegal(Move::makeCastling(4, 7)));
    EXPECT_FALSE(b.isPseudoLegal(Move::make(0, 56, Rook, King)));  // capturing a king
    EXPECT_TRUE(b.isPseudoLegal(Move::make(0, 56, Rook, Rook)));
    EXPECT_FALSE(b.isPseudoLegal(Move::make(0, 56, Rook, Queen)));  // captured piece is not there
    EXPECT_FALSE(b.isPseudoLegal(Move::make(4, 12, Knight)));
    EXPECT_FALSE(b.isPseudoLegal(Move::make(4, 5, King) | Move::EnPassantFlag));
    UndoRecord u;
    b.makeMove(Move::make(7, 6, Rook), u);  // Rh1-g1
    b.makeMove(Move::make(60, 59, King), u);
    b.makeMove(Move::make(6, 7, Rook), u);  // rook back on h1, right lost
    b.makeMove(Move::make(59, 60, King), u);
    EXPECT_FALSE(b.isPseudoLegal(Move::makeCastling(4, 7)));
    EXPECT_TRUE(b.isPseudoLegal(Move::makeCastling(4, 0)));

    // Every generated move is pseudo-legal; quiet moves of the other side are not.
    ChessBoard k = boardFromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    MoveList list;
    k.generateAllMoves(list, false);
    for (int i = 0; i < list.size(); ++i) EXPECT_TRUE(k.isPseudoLegal(list[i])) << moveToLongText(list[i]);
    ChessBoard kb = k;
    kb.sideToMove = Black;
    MoveList blackList;
    kb.generateAllMoves(blackList, false);
    for (int i = 0; i < blackList.size(); ++i) EXPECT_FALSE(k.isPseudoLegal(blackList[i]));
}

// An en-passant file from a FEN with no pawn on the victim's square: no en-passant move, since
// making it would take a "pawn" that is not there.
TEST(MoveGenTest, EnPassantNeedsAPawnToTake) {
    for (const char* fen : {"rnbqkbnr/ppp1p1pp/8/3pPn2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 1",
                            "4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", "4k3/8/8/3P4/8/8/8/4K3 w - e6 0 1",
                            "8/8/3k4/4nP2/8/8/8/4K3 w - e6 0 1"}) {
        ChessBoard b = TovrinTest::boardFromFen(fen);
        MoveList list;
        b.generateAllMoves(list, b.inCheck());
        for (int i = 0; i < list.size(); ++i) EXPECT_FALSE(Move::isEnPassant(list[i])) << fen;
    }
}
