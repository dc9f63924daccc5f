// Piece and king terms: outposts, rook files and the seventh rank, trapped pieces, mobility,
// attacks on the king zone and the pawn shelter.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "eval/eval_terms.h"
#include "eval/eval_test_support.h"

using namespace Tovrin;

namespace {

constexpr Square sq(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

// Runs the piece terms in evaluation order and keeps what they return and leave in EvalInfo.
struct PieceTerms {
    EvalInfo info;
    EvalScore knights[2], bishops[2], rooks[2], queens[2], king[2], shelter[2];
};

// FEN text of a position given piece by piece, White to move.
std::string fenOf(std::initializer_list<std::pair<Square, char>> pieces) {
    char grid[64] = {};
    for (const auto& [square, letter] : pieces) grid[square] = letter;
    std::string fen;
    for (int r = 7; r >= 0; r--) {
        int empty = 0;
        for (int f = 0; f < 8; f++) {
            const char p = grid[r * 8 + f];
            if (!p) {
                empty++;
                continue;
            }
            if (empty) fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += p;
        }
        if (empty) fen += static_cast<char>('0' + empty);
        if (r) fen += '/';
    }
    return fen + " w - - 0 1";
}

class EvalPieces : public TovrinTest::EvalFixture {
protected:
    PieceTerms terms(const std::string& fen) {
        const ChessBoard b = board(fen);
        PieceTerms t{};
        t.info.pawnAttacks[White] = pawnAttackSet(b.pieces(White, Pawn), White);
        t.info.pawnAttacks[Black] = pawnAttackSet(b.pieces(Black, Pawn), Black);
        for (Color c : {Black, White}) t.knights[c] = evaluateKnights(eval, b, c, t.info);
        for (Color c : {Black, White}) t.bishops[c] = evaluateBishops(eval, b, c, t.info);
        for (Color c : {Black, White}) t.rooks[c] = evaluateRooks(eval, b, c, t.info);
        for (Color c : {Black, White}) t.queens[c] = evaluateQueens(eval, b, c, t.info);
        for (Color c : {Black, White}) t.king[c] = evaluateKing(eval, b, c, t.info);
        // The evaluation takes the four piece types of a colour in one call: the same sum.
        EvalInfo together{};
        together.pawnAttacks[White] = t.info.pawnAttacks[White];
        together.pawnAttacks[Black] = t.info.pawnAttacks[Black];
        for (Color c : {Black, White}) {
            EXPECT_EQ(evaluatePieces(eval, b, c, together), t.knights[c] + t.bishops[c] + t.rooks[c] + t.queens[c])
                << fen;
            EXPECT_EQ(together.mobility[c], t.info.mobility[c]) << fen;
        }
        for (Color c : {Black, White}) t.shelter[c] = evaluateKingShelter(eval, b, c);
        return t;
    }
    // A single rook's extras beyond its material and square value.
    EvalScore rookExtras(const std::string& fen, Color c, Square rook) {
        return terms(fen).rooks[c] - eval.pieces_score[Rook] - eval.psqt[makePiece(c, Rook)][rook];
    }
};

}  // namespace

TEST_F(EvalPieces, KnightOutpostNeedsPawnSupportAndNoEnemyPawnAttack) {
    const EvalScore outpost = terms("4k3/8/8/4N3/3P4/8/8/4K3 w - - 0 1").knights[White];
    const EvalScore chased = terms("4k3/8/3p4/4N3/3P4/8/8/4K3 w - - 0 1").knights[White];
    const EvalScore unsupported = terms("4k3/8/8/4N3/8/3P4/8/4K3 w - - 0 1").knights[White];
    EXPECT_EQ(outpost - chased, eval.outpost_knight[White][sq("e5")]);
    EXPECT_EQ(unsupported, chased);
    EXPECT_NE(eval.outpost_knight[White][sq("e5")], EvalScore());
    // The black knight on the mirrored square earns the mirrored bonus.
    const EvalScore blackOutpost = terms("4k3/8/8/3p4/4n3/8/8/4K3 w - - 0 1").knights[Black];
    EXPECT_EQ(blackOutpost, outpost);
}

TEST_F(EvalPieces, RookFiles) {
    struct Case {
        const char* fen;
        EvalScore ChessEval::*bonus;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", &ChessEval::rook_open_file},
        {"4k3/p7/8/8/8/8/8/R3K3 w - - 0 1", &ChessEval::rook_semiopen_file},
        {"4k3/8/8/8/8/8/P7/R3K3 w - - 0 1", nullptr},
        {"4k3/p7/8/8/8/8/P7/R3K3 w - - 0 1", nullptr},  // pawns of both colours: nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(rookExtras(c.fen, White, sq("a1")), c.bonus ? eval.*c.bonus : EvalScore()) << c.fen;
}

TEST_F(EvalPieces, RookOnTheSeventh) {
    // Closed d-file so only the seventh-rank rule can add anything.
    const std::string withKing = "4k3/3R4/3p4/8/8/8/3P4/4K3 w - - 0 1";
    const std::string kingOut = "8/3R1k2/3p4/8/8/8/3P4/4K3 w - - 0 1";
    const std::string pawnOnSeventh = "8/p2R1k2/3p4/8/8/8/3P4/4K3 w - - 0 1";
    EXPECT_EQ(rookExtras(withKing, White, sq("d7")), eval.rook_7th);
    EXPECT_EQ(rookExtras(kingOut, White, sq("d7")), EvalScore());
    EXPECT_EQ(rookExtras(pawnOnSeventh, White, sq("d7")), eval.rook_7th);
    EXPECT_EQ(rookExtras("4k3/3p4/8/8/8/3P4/3r4/4K3 w - - 0 1", Black, sq("d2")), eval.rook_7th);
}

TEST_F(EvalPieces, RookShutInByItsOwnKing) {
    struct Case {
        const char* rook;
        const char* king;
        bool trapped;
    };
    const Case cases[] = {
        {"h1", "g1", true},  {"h1", "f1", true},  {"g1", "f1", true},  {"g1", "h1", false},
        {"h1", "e1", false}, {"a1", "b1", true},  {"a1", "c1", true},  {"b1", "c1", true},
        {"b1", "a1", false}, {"c1", "b1", false}, {"c1", "d1", false}, {"a1", "d1", false},
    };
    for (const Case& c : cases) {
        for (Color colour : {White, Black}) {
            // The mirrored squares for Black; a pawn on the rook's file keeps the file bonuses
            // out of the picture.
            const int flip = colour == White ? 0 : 56;
            const Square rook = sq(c.rook) ^ flip;
            const bool white = colour == White;
            const std::string fen = fenOf({{rook, white ? 'R' : 'r'},
                                           {sq(c.king) ^ flip, white ? 'K' : 'k'},
                                           {(rook & 7) + (white ? 8 : 48), white ? 'P' : 'p'},
                                           {sq("e8") ^ flip, white ? 'k' : 'K'}});
            EXPECT_EQ(rookExtras(fen, colour, rook), c.trapped ? eval.trapped_rook : EvalScore()) << fen;
        }
    }
}

TEST_F(EvalPieces, TrappedMinorPieces) {
    const EvalScore knightTrapped = terms("4k3/Np6/p7/8/8/8/8/4K3 w - - 0 1").knights[White];
    const EvalScore knightFree = terms("4k3/Np6/8/p7/8/8/8/4K3 w - - 0 1").knights[White];
    EXPECT_EQ(knightTrapped - knightFree, eval.trapped_knight);
    const EvalScore blackKnight = terms("4k3/8/8/8/8/P7/nP6/4K3 w - - 0 1").knights[Black];
    EXPECT_EQ(blackKnight, knightTrapped);

    const EvalScore bishopTrapped = terms("4k3/7B/6p1/8/8/8/8/4K3 w - - 0 1").bishops[White];
    const EvalScore bishopFree = terms("4k3/7B/8/6p1/8/8/8/4K3 w - - 0 1").bishops[White];
    EXPECT_EQ(bishopTrapped - bishopFree, eval.trapped_bishop);
}

TEST_F(EvalPieces, MobilityCountsReachTheEndOfTheTables) {
    // A queen in the centre of an otherwise open board sees 27 squares.
    PieceTerms t = terms("8/8/8/8/3Q4/8/K7/7k w - - 0 1");
    EXPECT_EQ(t.info.mobility[White], eval.mobility_queen[27] + EvalScore());
    // Own pieces and squares covered by enemy pawns are not counted.
    t = terms("8/8/2p5/8/3N4/1P6/K7/7k w - - 0 1");
    EXPECT_EQ(t.info.mobility[White], eval.mobility_knight[6]);
}

TEST_F(EvalPieces, KingAttackGrowsWithTheSquareOfTheWeightedCount) {
    // Queen on h5 hits f7, h7 and h8 around g8: h = 3 * 5 = 15.
    EXPECT_EQ(terms("6k1/8/8/7Q/8/8/8/K7 w - - 0 1").info.kingAttack[Black], EvalScore(-112, 0));
    // Rook on f1 hits f7 and f8: h = 2 * 3 = 6.
    EXPECT_EQ(terms("6k1/8/8/8/8/8/8/K4R2 w - - 0 1").info.kingAttack[Black], EvalScore(-18, 0));
    // Knight (h7) and bishop (f7) together: h = 2 + 2 = 4 -> (-8, 0).
    EXPECT_EQ(terms("6k1/8/5N2/8/8/8/B7/K7 w - - 0 1").info.kingAttack[Black], EvalScore(-8, 0));
    // Two knights on h7, one of them also on f7: h7 counts once, h = 4 -> (-8, 0).
    EXPECT_EQ(terms("6k1/8/5N2/6N1/8/8/8/K7 w - - 0 1").info.kingAttack[Black], EvalScore(-8, 0));
    // Long enough for the endgame half to move: queen and rook on five squares, h = 3*5 + 2*3.
    EXPECT_EQ(terms("6k1/8/8/7Q/8/8/8/K4R2 w - - 0 1").info.kingAttack[Black], EvalScore(-220, -1));
    // The king term itself returns the square value.
    EXPECT_EQ(terms("6k1/8/8/7Q/8/8/8/K7 w - - 0 1").king[White], EvalScore(7, -81));
}

TEST_F(EvalPieces, KingShelter) {
    // Full shield on f2, g2, h2: shield entries of files c, b, a at rank 2, no storm.
    const EvalScore full = terms("6k1/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1").shelter[White];
    EXPECT_EQ(full, EvalScore(71, -64));
    EXPECT_EQ(terms("6k1/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1").shelter[Black], full);
    // A corner king is sheltered like one on the knight file.
    EXPECT_EQ(terms("6k1/8/8/8/8/8/5PPP/7K w - - 0 1").shelter[White], full);
    EXPECT_EQ(terms("1k6/ppp5/8/8/8/8/8/6K1 w - - 0 1").shelter[Black],
              terms("k7/ppp5/8/8/8/8/8/6K1 w - - 0 1").shelter[Black]);
    // An enemy pawn right in front of a shield pawn is a closed storm; one square further it is
    // open.
    const EvalScore blocked = terms("6k1/8/8/8/8/6p1/5PPP/6K1 w - - 0 1").shelter[White];
    const EvalScore open = terms("6k1/8/8/8/6p1/8/5PPP/6K1 w - - 0 1").shelter[White];
    EXPECT_EQ(blocked - full, eval.pawn_storm[1][1][2]);
    EXPECT_EQ(open - full, eval.pawn_storm[0][1][3]);
    // Pawns behind the king's rank are not part of the window.
    EXPECT_EQ(terms("6k1/8/8/8/8/6K1/5PPP/8 w - - 0 1").shelter[White],
              eval.pawn_shield[2][0] + eval.pawn_shield[1][0] + eval.pawn_shield[0][0]);
}
