// Pawn structure terms, passed-pawn bonuses and the pawn hash.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "eval/eval_terms.h"
#include "eval/eval_test_support.h"

using namespace Tovrin;

namespace {

constexpr Bitboard bit(Square s) { return Bitboard{1} << s; }
constexpr Square sq(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

class PawnStructure : public TovrinTest::EvalFixture {
protected:
    EvalScore pawns(const std::string& fen, Color c, Bitboard* passedOut = nullptr) {
        Bitboard passed = 0;
        const EvalScore s = evaluatePawns(eval, board(fen), c, passed);
        if (passedOut) *passedOut = passed;
        return s;
    }
    EvalScore passedBonus(const std::string& fen, Color c) {
        const ChessBoard b = board(fen);
        EvalInfo info{};
        evaluatePawns(eval, b, c, info.passedPawns[c]);
        return evaluatePassedPawns(eval, b, c, info);
    }
};

class PawnHash : public TovrinTest::EvalFixture {};

}  // namespace

TEST_F(PawnStructure, DoubledAndIsolatedPenaltiesAddUp) {
    // e2 is behind e3: it pays for doubling; both are isolated.
    const EvalScore expected = eval.pieces_score[Pawn] * 2 + eval.psqt[makePiece(White, Pawn)][sq("e2")] +
                               eval.psqt[makePiece(White, Pawn)][sq("e3")] + eval.doubled_pawn +
                               eval.isolated_pawn * 2;
    EXPECT_EQ(pawns("4k3/8/8/8/8/4P3/4P3/4K3 w - - 0 1", White), expected);
    // The mirrored structure costs Black the same.
    EXPECT_EQ(pawns("4k3/4p3/4p3/8/8/8/8/4K3 w - - 0 1", Black), expected);
}

TEST_F(PawnStructure, BackwardPawnNeedsAnAttackedStopSquare) {
    // d3 trails c4 and e4; a black pawn on e5 (or c5) controls d4.
    const EvalScore attacked = pawns("4k3/8/8/4p3/2P1P3/3P4/8/4K3 w - - 0 1", White);
    const EvalScore free = pawns("4k3/4p3/8/8/2P1P3/3P4/8/4K3 w - - 0 1", White);
    EXPECT_EQ(attacked - free, eval.backward_pawn);
    // With a neighbour level with it the pawn can still be supported.
    const EvalScore supported = pawns("4k3/8/8/4p3/2P5/3PP3/8/4K3 w - - 0 1", White);
    const EvalScore supportedFree = pawns("4k3/4p3/8/8/2P5/3PP3/8/4K3 w - - 0 1", White);
    EXPECT_EQ(supported, supportedFree);
}

TEST_F(PawnStructure, PassedSets) {
    struct Case {
        const char* fen;
        Bitboard whitePassed;
        Bitboard blackPassed;
    };
    const Case cases[] = {
        // A pawn level with it on the next file does not stop e5.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", bit(sq("e5")), bit(sq("d5"))},
        // One step ahead on the next file does, and that stops the black pawn as well.
        {"4k3/8/3p4/4P3/8/8/8/4K3 w - - 0 1", 0, 0},
        // Of two passed pawns on a file only the front one is kept.
        {"4k3/8/8/4P3/4P3/8/8/4K3 w - - 0 1", bit(sq("e5")), 0},
        // Blocked on its own file.
        {"4k3/8/4p3/4P3/8/8/8/4K3 w - - 0 1", 0, 0},
        // Rook pawns have only one neighbouring file.
        {"4k3/8/8/8/P6p/8/7P/4K3 w - - 0 1", bit(sq("a4")), 0},
    };
    for (const Case& c : cases) {
        Bitboard white = 0, black = 0;
        pawns(c.fen, White, &white);
        pawns(c.fen, Black, &black);
        EXPECT_EQ(white, c.whitePassed) << c.fen;
        EXPECT_EQ(black, c.blackPassed) << c.fen;
    }
}

TEST_F(PawnStructure, PassedPawnBonus) {
    // Third rank: file and base only, however far the kings are.
    EXPECT_EQ(passedBonus("k7/8/8/8/8/4P3/8/7K w - - 0 1", White), eval.passed_file[4] + eval.passed_base[2]);
    // Fifth rank, stop square free, both kings four squares away:
    // (-4,-10) + (-11,47) + (13,35) + 3 * (-6,26) - 3 * (-13,22).
    EXPECT_EQ(passedBonus("k7/8/8/4P3/8/8/8/4K3 w - - 0 1", White), EvalScore(19, 84));
    // An own piece on the stop square takes away only the free-path part.
    EXPECT_EQ(passedBonus("k7/8/4N3/4P3/8/8/8/4K3 w - - 0 1", White), EvalScore(6, 49));
    // The same for Black, mirrored.
    EXPECT_EQ(passedBonus("4k3/8/8/8/4p3/8/8/K7 b - - 0 1", Black), EvalScore(19, 84));
    // The king next to its pawn costs nothing; a king standing on the pawn's square cannot occur.
    EXPECT_EQ(passedBonus("k7/8/8/3KP3/8/8/8/8 w - - 0 1", White),
              eval.passed_file[4] + eval.passed_base[4] + eval.passed_free[4] + eval.passed_king_opp[4] * 3);
}

TEST_F(PawnHash, PositionWithoutPawnsLeavesTheTableAlone) {
    score("4k3/8/8/3n4/8/8/8/R3K3 w - - 0 1");
    score("r3k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    for (const PawnHashEntry& e : pawnHash->entries) ASSERT_EQ(e.key, 0u);
}

TEST_F(PawnHash, StoresAndReusesTheEntry) {
    const std::string fen = "r1bqkb1r/pp3ppp/2n1pn2/2pp4/3P4/2PBPN2/PP3PPP/RNBQK2R w KQkq - 0 1";
    const ChessBoard b = board(fen);
    const int first = score(fen);
    const PawnHashEntry& entry = pawnHash->slot(b.pawnKey);
    ASSERT_EQ(entry.key, b.pawnKey);
    EXPECT_EQ(score(fen), first);

    // A hit is taken on trust: a planted score shows up in the result, a different key does not.
    PawnHashEntry& planted = pawnHash->slot(b.pawnKey);
    planted.score += EvalScore(240, 240);
    EXPECT_EQ(score(fen), first + 240);
    planted.key ^= Bitboard{1} << 40;  // same slot, other configuration
    EXPECT_EQ(score(fen), first);
    EXPECT_EQ(pawnHash->slot(b.pawnKey).key, b.pawnKey);
}

// The entry keeps each king's shelter for the square it was computed on: a king that moves over
// the same pawns must get its new square's shelter, never the cached one of the old square.
TEST_F(PawnHash, ShelterFollowsTheKingOverTheSamePawns) {
    const char* const fens[] = {
        "r1bq1rk1/pp3ppp/2n1pn2/2pp4/3P4/2PBPN2/PP3PPP/RNBQ1RK1 w - - 0 1",
        "r1bq1r1k/pp3ppp/2n1pn2/2pp4/3P4/2PBPN2/PP3PPP/RNBQ1R1K w - - 0 1",  // both kings to the corner
        "r1bq1rk1/pp3ppp/2n1pn2/2pp4/3P4/2PBPN2/PP3PPP/RNBQ1R1K w - - 0 1",  // Black's back on g8
        "r1bq1r2/pp3ppp/2n1pnk1/2pp4/3P4/2PBPN2/PP3PPP/RNBQ1RK1 w - - 0 1",  // a king in front of its pawns
        "r1bq1rk1/pp3ppp/2n1pn2/2pp4/3P4/2PBPN2/PP3PPP/RNBQ1RK1 w - - 0 1",  // back to the first
    };
    const ChessBoard first = board(fens[0]);
    for (const char* fen : fens) {
        const ChessBoard b = board(fen);
        ASSERT_EQ(b.pawnKey, first.pawnKey) << fen;
        const int warm = score(fen);  // the fixture's hash holds the entry of the previous king squares
        const PawnHashEntry& entry = pawnHash->slot(b.pawnKey);
        EXPECT_EQ(entry.shelterKing[White], b.kingSquare[White]) << fen;
        EXPECT_EQ(entry.shelterKing[Black], b.kingSquare[Black]) << fen;
        const auto cold = std::make_unique<ChessPawnHash>();
        EXPECT_EQ(eval.evaluate<false>(b, *cold, -EvalInfinity, EvalInfinity, White), warm) << fen;
    }
}

// A personality or eval data file changes the terms between searches while each search thread
// keeps its pawn hash: the entries scored with the old terms must not be used any more.
TEST_F(PawnHash, NewParametersDropTheEntriesOfTheOldOnes) {
    const char* const fen = "4k3/pp3p1p/8/8/2P5/2P5/P4PPP/4K3 w - - 0 1";  // doubled c-pawns
    const int before = score(fen);
    eval.doubled_pawn = EvalScore(eval.doubled_pawn.mid - 40, eval.doubled_pawn.end - 40);
    eval.deriveTables();
    const int after = score(fen);  // the fixture's hash holds the entry of the old terms
    const auto cold = std::make_unique<ChessPawnHash>();
    EXPECT_EQ(after, eval.evaluate<false>(board(fen), *cold, -EvalInfinity, EvalInfinity, White));
    EXPECT_NE(after, before);
}
