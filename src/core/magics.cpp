// Magic multipliers for the slider lookups, found offline by a random search with a fixed seed
// and checked collision-free against the ray walk (see tests/core/bitboard_test.cpp).
#include "core/bitboard.h"

namespace Tovrin {

namespace {

// One multiplier per square for the bishop index, entered in square order because buildMagics
// reads entry s for square s. An entry belongs to the exact mask that relevantMask yields for that
// square: if the mask changes, two blocker sets with different attacks may fall on the same table
// slot, so the multiplier has to be searched for again.
constexpr uint64_t BishopMultipliers[64] = {
    0x0DA0200A428908B0ULL, 0x0484682200420010ULL, 0x5004014405084468ULL, 0x88C8460038800000ULL,
    0x4014052000209000ULL, 0x080208020A200800ULL, 0x1184009410880004ULL, 0x0403008800C80440ULL,
    0x4900400244293201ULL, 0x0038021208020290ULL, 0x0844421092048000ULL, 0x0000044404814100ULL,
    0x4000011040020508ULL, 0x20400890100824C0ULL, 0x009405008820C802ULL, 0x1080102108080408ULL,
    0x2004002008A20800ULL, 0x000804A002408201ULL, 0x0008004108022084ULL, 0x2004042840102000ULL,
    0x4010800400A08040ULL, 0x850901220090840CULL, 0x0100414228020802ULL, 0x4080820424880809ULL,
    0x4112088440112C24ULL, 0x8010430110420200ULL, 0x0868080041084B00ULL, 0x0002080002081100ULL,
    0x2000840012802000ULL, 0x4002002002009000ULL, 0x00A0811004040200ULL, 0x0040404112120200ULL,
    0x0204642000410232ULL, 0x1404012090050400ULL, 0x0200240110100100ULL, 0x02E0020080080080ULL,
    0x0140002020820080ULL, 0x0562004100860084ULL, 0x0444080884104420ULL, 0xB000C08200208A00ULL,
    0x0200880440661012ULL, 0x0204240222800804ULL, 0x4011294150030800ULL, 0x0000020104001240ULL,
    0x8042404101040210ULL, 0x00A0020062011040ULL, 0x0002022409000400ULL, 0xC050410105028420ULL,
    0x1078840402C0C204ULL, 0x4000520801080480ULL, 0x8200020084049000ULL, 0x8001080084040300ULL,
    0x00080020424C0810ULL, 0x0001040488420204ULL, 0x2110422204241008ULL, 0x1084080810408004ULL,
    0x0400904808084825ULL, 0x0040002101109000ULL, 0x1000000201465816ULL, 0x8410050120208820ULL,
    0x0046000040104100ULL, 0x0024202082220200ULL, 0x0200081044208410ULL, 0x24D0100200540824ULL
};

// The rook counterpart, tied in the same way to the rook masks.
constexpr uint64_t RookMultipliers[64] = {
    0x0180001420804001ULL, 0x0040001000402000ULL, 0x0100200100081040ULL, 0x1080080004801000ULL,
    0x0B80080012440080ULL, 0x2100010008040002ULL, 0x0080010002000080ULL, 0x8A00090400208052ULL,
    0x0200800080204000ULL, 0x0182002200408100ULL, 0x0041004100102000ULL, 0x0441000900100020ULL,
    0x0004804800800400ULL, 0x1048808004000200ULL, 0x8201000401000200ULL, 0x2102001082240041ULL,
    0x2300828000400221ULL, 0x010B020040260080ULL, 0x0000808020001000ULL, 0x02A90A0040220010ULL,
    0x0000808008000400ULL, 0x0000808004000200ULL, 0x8A80140011280210ULL, 0x0400020000412084ULL,
    0xA080004940002000ULL, 0x8000400040201000ULL, 0x213A100080200082ULL, 0x0248210100081000ULL,
    0x0402002200041008ULL, 0x1002008080040002ULL, 0x0908214400283002ULL, 0x1000808200040041ULL,
    0x0440018042800020ULL, 0x20002001C2401001ULL, 0x0020001041002100ULL, 0x0020810804801000ULL,
    0x0064000800808004ULL, 0x1001000803000400ULL, 0x910828100400864BULL, 0x001344844A000104ULL,
    0x2140024020818000ULL, 0x2B40402010004000ULL, 0x8001004020010010ULL, 0x0008120040220008ULL,
    0x104E080004008080ULL, 0x018A000408020010ULL, 0x0280100182240048ULL, 0x8800040890420001ULL,
    0x4102228100460200ULL, 0x0040002040811100ULL, 0x2020801040220200ULL, 0x02AB001000200900ULL,
    0x2418000402004040ULL, 0x0000800400020080ULL, 0x0808288110024400ULL, 0x0203028561040200ULL,
    0x0800102041008001ULL, 0x0200290040001081ULL, 0x20050A00A0504082ULL, 0x0202201001080501ULL,
    0x0042002048051082ULL, 0x0182000804019002ULL, 0x0402580100902204ULL, 0x1100010020440082ULL
};

// Rays from the square without the square itself and without the last square of each ray:
// a piece on the edge square blocks nothing beyond it, so it need not be in the index.
constexpr Bitboard relevantMask(Square s, bool bishop) {
    // Indexed by the bishop flag: row 0 holds the rook steps and row 1 the bishop steps, each as a
    // file and rank change.
    const int dirs[2][4][2] = {{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}, {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}}};
    Bitboard mask = 0;
    for (int d = 0; d < 4; ++d) {
        int df = dirs[bishop][d][0], dr = dirs[bishop][d][1];
        int f = fileOf(s) + df, r = rankOf(s) + dr;
        // The test looks one step past (f, r), so a square is added only if the ray continues
        // beyond it. A rook on square 0 gets files 1 to 6 along its rank and ranks 1 to 6 up its
        // file, 12 squares in all; a ray that starts off the board adds nothing.
        while (f + df >= 0 && f + df < 8 && r + dr >= 0 && r + dr < 8) {
            mask |= 1ULL << makeSquare(f, r);
            f += df;
            r += dr;
        }
    }
    return mask;
}

// Evaluated at compile time. Each square gets its own block of the shared attack table, with one
// slot per subset of its mask, and start is the running sum of the block sizes.
template <bool IsBishop>
constexpr auto buildMagics() {
    struct Table { SliderMagic m[64]; } t{};
    int start = 0;
    for (Square s = 0; s < 64; ++s) {
        Bitboard mask = relevantMask(s, IsBishop);
        // The shift leaves as many top bits of a 64-bit product as the mask has squares. A bishop
        // on square 0 has 6 mask squares, so its shift is 58 and its 64 slots make square 1 start
        // at 64.
        t.m[s] = {mask, IsBishop ? BishopMultipliers[s] : RookMultipliers[s], 64 - popCount(mask), start};
        start += 1 << popCount(mask);
    }
    return t;
}

constexpr auto bishopBuilt = buildMagics<true>();
constexpr auto rookBuilt = buildMagics<false>();

// Fills each square's block by walking its blocker subsets and storing the ray-walk result at the
// slot the lookup index gives.
void fillTable(SliderMagic* magics, Bitboard* table, bool bishop) {
    for (Square s = 0; s < 64; ++s) {
        const SliderMagic& m = magics[s];
        Bitboard subset = 0;
        // The empty subset comes first and also ends the walk, hence a do loop.
        do {
            table[m.blockStart + sliderIndex(m, subset)] = slidingAttacksReference(s, subset, bishop);
            // Subtracting the mask and masking again steps to the next subset: for mask 101 the
            // order is 000, 001, 100, 101 and back to 000.
            subset = (subset - m.mask) & m.mask;
        } while (subset);
    }
}

}  // namespace

SliderMagic BishopMagics[64];
SliderMagic RookMagics[64];
// The size is the sum of all bishop blocks, and 102400 is that sum for the rook; both must follow
// any change to the masks.
Bitboard BishopAttackTable[5248];
Bitboard RookAttackTable[102400];

void initSliderTables() {
    // The function-local static runs the lambda once, even when several threads call at the same
    // time; later calls find the work done.
    static const bool filled = [] {
        for (Square s = 0; s < 64; ++s) {
            BishopMagics[s] = bishopBuilt.m[s];
            RookMagics[s] = rookBuilt.m[s];
        }
        // The magics must be copied before this, since fillTable computes its slots from them.
        fillTable(BishopMagics, BishopAttackTable, true);
        fillTable(RookMagics, RookAttackTable, false);
        return true;
    }();
    (void)filled;
}

}  // namespace Tovrin
