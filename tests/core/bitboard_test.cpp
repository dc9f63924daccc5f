#include <gtest/gtest.h>

#include <random>

#include "core/bitboard.h"

using namespace Tovrin;

namespace {

// Turns names into bits with a1 as 0 and h8 as 63: "b3" gives 2 * 8 + 1 = 17. Names are not
// checked, so each must be a lower-case file letter followed by a rank digit.
Bitboard squares(std::initializer_list<const char*> names) {
    Bitboard b = 0;
    for (const char* n : names) b |= 1ULL << ((n[1] - '1') * 8 + (n[0] - 'a'));
    return b;
}

}  // namespace

// Every occupancy subset of every square's mask must give the ray walk's answer: a magic
// collision shows up here as a wrong attack set.
TEST(BitboardTest, MagicLookupsMatchTheRayWalkForEveryMaskSubset) {
    initSliderTables();
    for (Square s = 0; s < 64; ++s) {
        for (bool bishop : {true, false}) {
            const SliderMagic& m = bishop ? BishopMagics[s] : RookMagics[s];
            // The lookup index has one bit for each mask square, so a corner rook with 12 mask
            // squares needs a shift of 64 - 12 = 52.
            EXPECT_EQ(m.shift, 64 - popCount(m.mask));
            Bitboard subset = 0;
            do {
                const Bitboard expected = slidingAttacksReference(s, subset, bishop);
                ASSERT_EQ(bishop ? bishopAttacks(s, subset) : rookAttacks(s, subset), expected) << s;
                // Steps to the next subset of the mask by letting the borrow run through the bits
                // outside it. For mask 101 the order is 000, 001, 100, 101 and then 000 again,
                // which ends the loop; the do-while form is needed because the empty subset comes
                // first.
                subset = (subset - m.mask) & m.mask;
            } while (subset);
        }
    }
    // Bits outside the mask (edges, the square itself) must not change the answer.
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        Square s = static_cast<Square>(rng() % 64);
        // ANDing two draws leaves each bit set with a chance of one in four, about 16 occupied
        // squares, which is closer to a real board than a single draw with about 32.
        Bitboard occ = rng() & rng();
        ASSERT_EQ(bishopAttacks(s, occ), slidingAttacksReference(s, occ, true));
        ASSERT_EQ(rookAttacks(s, occ), slidingAttacksReference(s, occ, false));
        ASSERT_EQ(queenAttacks(s, occ), bishopAttacks(s, occ) | rookAttacks(s, occ));
    }
}

TEST(BitboardTest, LayoutOfMasksShiftsAndBlocks) {
    initSliderTables();
    EXPECT_EQ(RookMagics[0].mask, 0x000101010101017EULL);
    EXPECT_EQ(BishopMagics[0].mask, 0x0040201008040200ULL);
    EXPECT_EQ(BishopMagics[0].multiplier, 0x0DA0200A428908B0ULL);
    EXPECT_EQ(RookMagics[0].multiplier, 0x0180001420804001ULL);
    EXPECT_EQ(BishopMagics[0].shift, 58);
    EXPECT_EQ(RookMagics[0].shift, 52);
    EXPECT_EQ(RookMagics[1].shift, 53);
    EXPECT_EQ(RookMagics[9].shift, 54);
    // The end of the last square's block is the size of the whole table. With a shift of 58 the h8
    // bishop owns 64 entries, so its block starts at 5184.
    EXPECT_EQ(BishopMagics[63].blockStart + (1 << (64 - BishopMagics[63].shift)), 5248);
    EXPECT_EQ(RookMagics[63].blockStart + (1 << (64 - RookMagics[63].shift)), 102400);
}

TEST(BitboardTest, ListedAttackAndGeometryCases) {
    initSliderTables();
    EXPECT_EQ(rookAttacks(0, 0), 0x01010101010101FEULL);
    EXPECT_EQ(popCount(bishopAttacks(27, 0)), 13);
    // The first blocker on each ray belongs to the attack set, and the rook's own square in the
    // occupancy changes nothing.
    EXPECT_EQ(rookAttacks(0, squares({"a1", "a3", "c1"})), squares({"a2", "a3", "b1", "c1"}));
    EXPECT_EQ(Between[0][63], squares({"b2", "c3", "d4", "e5", "f6", "g7"}));
    EXPECT_EQ(Between[0][17], 0u);  // a1-b3 not aligned
    EXPECT_EQ(Between[4][12], 0u);  // e1-e2 adjacent
    EXPECT_EQ(Between[4][4], 0u);
    EXPECT_EQ(PawnAttacks[White][8], squares({"b3"}));
    EXPECT_EQ(PawnAttacks[Black][55], squares({"g6"}));
    EXPECT_EQ(PawnAttacks[White][60], 0u);
    // Both diagonal masks contain the square they are indexed by, unlike the attack sets.
    EXPECT_EQ(DiagonalMask[0], 0x8040201008040201ULL);
    EXPECT_EQ(AntiDiagonalMask[7], 0x0102040810204080ULL);
    EXPECT_EQ(AdjacentFilesMask[0], 0x0202020202020202ULL);
    EXPECT_EQ(AdjacentFilesMask[7], 0x4040404040404040ULL);
    EXPECT_EQ(AdjacentFilesMask[1], 0x0505050505050505ULL);
    EXPECT_EQ(popCount(KnightAttacks[0]), 2);
    EXPECT_EQ(popCount(KingAttacks[27]), 8);
    EXPECT_EQ(popCount(0xFFFFFFFFFFFFFFFFULL), 64);
    EXPECT_EQ(msb(squares({"b2", "g7"})), 54);
    for (Square s = 0; s < 64; ++s) {
        ASSERT_EQ(BishopRays[s], bishopAttacks(s, 0)) << s;
        ASSERT_EQ(RookRays[s], rookAttacks(s, 0)) << s;
    }
}

// The count made at run time (by POPCNT where the processor has it) agrees with one bit at a
// time, and with the count the compiler makes when it folds a constant.
TEST(BitboardTest, BitCountAtRunTimeAgreesWithCountingEachBit) {
    std::mt19937_64 random(36);
    for (int i = 0; i < 2000; ++i) {
        const Bitboard b = random() & random();  // sparse sets as well as dense ones
        int expected = 0;
        for (int s = 0; s < 64; ++s) expected += static_cast<int>((b >> s) & 1);
        ASSERT_EQ(popCount(b), expected) << b;
    }
    constexpr int folded = popCount(0x00FF00000000F00FULL);
    volatile Bitboard atRunTime = 0x00FF00000000F00FULL;
    EXPECT_EQ(popCount(atRunTime), folded);
}

// Set-wise moves must drop what leaves the board instead of wrapping to the other edge.
TEST(BitboardTest, SetShiftsAndForwardRanksStayOnTheBoard) {
    EXPECT_EQ(shiftWest(squares({"a4", "b4"})), squares({"a4"}));
    EXPECT_EQ(shiftEast(squares({"h4", "g4"})), squares({"h4"}));
    // Up means forward for the given colour, so Black's e7 goes to e6 and the e1 bit falls off.
    EXPECT_EQ(shiftUp(squares({"e8", "e2"}), White), squares({"e3"}));
    EXPECT_EQ(shiftUp(squares({"e1", "e7"}), Black), squares({"e6"}));
    EXPECT_EQ(pawnAttackSet(squares({"a2", "h2", "d8"}), White), squares({"b3", "g3"}));
    EXPECT_EQ(pawnAttackSet(squares({"a7", "h7", "d1"}), Black), squares({"b6", "g6"}));
    for (Square s = 0; s < 64; ++s)
        for (Color c : {Black, White}) ASSERT_EQ(pawnAttackSet(SquareBit[s], c), PawnAttacks[c][s]) << s;
    EXPECT_EQ(ForwardRanks[White][0], ~RankMask[0]);
    EXPECT_EQ(ForwardRanks[White][7], 0u);
    // Ranks are numbered from White's side for both colours and the rank itself is left out: index
    // 3 for Black covers ranks 1 to 3.
    EXPECT_EQ(ForwardRanks[Black][3], RankMask[0] | RankMask[1] | RankMask[2]);
    EXPECT_EQ(ForwardRanks[Black][0], 0u);
}

TEST(BitboardTest, DistanceAndRelativeSquares) {
    // Distance counts king steps, the larger of the file and rank differences; adding them would
    // give 14 here.
    EXPECT_EQ(distance(0, 63), 7);   // a1-h8
    EXPECT_EQ(distance(7, 56), 7);   // h1-a8
    EXPECT_EQ(distance(12, 30), 2);  // e2-g4
    EXPECT_EQ(distance(27, 27), 0);
    EXPECT_EQ(relativeRank(White, 12), 1);
    EXPECT_EQ(relativeRank(Black, 12), 6);
    EXPECT_EQ(relativeSquare(Black, 12), 52);  // e2 seen from Black is e7
    EXPECT_EQ(relativeSquare(White, 12), 12);
}
