// The king-and-pawn bitbase against the real Syzygy tables, probed through Fathom.
#include <gtest/gtest.h>

#include <string>

#include "eval/eval_test_support.h"
#include "eval/kpk_bitbase.h"
#include "test_support.h"

#ifdef TOVRIN_HAVE_FATHOM
#include <tbprobe.h>
#endif

using namespace Tovrin;

namespace {

bool touching(Square a, Square b) {
    const int df = (a & 7) - (b & 7), dr = (a >> 3) - (b >> 3);
    return df >= -1 && df <= 1 && dr >= -1 && dr <= 1;
}

}  // namespace

TEST(KpkBitbase, ImpossiblePositionsAreNeverWins) {
    const KpkBitbase& kpk = kpkBitbase();
    for (int stm = 0; stm < 2; stm++)
        for (int file = 0; file < 4; file++)
            for (Square sk = 0; sk < 64; sk++)
                for (Square wk = 0; wk < 64; wk++) {
                    // Pawns on the first and last ranks.
                    ASSERT_FALSE(kpk.isWin(kpkIndex(stm, 0, file, sk, wk)));
                    ASSERT_FALSE(kpk.isWin(kpkIndex(stm, 7, file, sk, wk)));
                    // Kings on the same square or touching.
                    if (touching(sk, wk)) {
                        ASSERT_FALSE(kpk.isWin(kpkIndex(stm, 3, file, sk, wk)));
                    }
                }
    // The example win: pawn a6, its king b7, lone king h1, pawn side to move.
    EXPECT_TRUE(kpk.isWin(((1 * 32 + 5 * 4 + 0) * 64 + 49) * 64 + 7));
}

#ifdef TOVRIN_HAVE_FATHOM
namespace {

bool whitePawnAttacks(Square pawn, Square s) {
    return (s >> 3) == (pawn >> 3) + 1 && ((s & 7) - (pawn & 7) == 1 || (pawn & 7) - (s & 7) == 1);
}

}  // namespace

// Every legal position with a white pawn on files a-d, ranks 2 to 7, either side to move: a win
// in the tablebase is a win in the bitbase, and a draw a draw. (Fathom takes a1 as bit 0, as we
// do; KPK has no positions that the fifty-move rule spoils.)
TEST(KpkBitbase, AgreesWithSyzygy) {
    const std::string path = TovrinTest::sharedPath("syzygy");
    SKIP_IF_NO_SHARED(path + "/KPvK.rtbw");
    ASSERT_TRUE(tb_init(path.c_str()));
    ASSERT_GE(TB_LARGEST, 3u);
    const KpkBitbase& kpk = kpkBitbase();
    int positions = 0, wins = 0;
    for (int stm = 0; stm < 2; stm++)
        for (int rank = 1; rank <= 6; rank++)
            for (int file = 0; file < 4; file++) {
                const Square pawn = rank * 8 + file;
                for (Square sk = 0; sk < 64; sk++)
                    for (Square wk = 0; wk < 64; wk++) {
                        if (sk == wk || sk == pawn || wk == pawn || touching(sk, wk)) continue;
                        if (stm == 1 && whitePawnAttacks(pawn, wk)) continue;  // side not to move in check
                        const uint64_t white = (1ULL << sk) | (1ULL << pawn);
                        const uint64_t black = 1ULL << wk;
                        const unsigned wdl = tb_probe_wdl(white, black, (1ULL << sk) | (1ULL << wk), 0, 0, 0, 0,
                                                          1ULL << pawn, 0, 0, 0, stm == 1);
                        ASSERT_NE(wdl, TB_RESULT_FAILED) << stm << " " << pawn << " " << sk << " " << wk;
                        const bool tableWin = stm == 1 ? wdl == TB_WIN : wdl == TB_LOSS;
                        ASSERT_EQ(kpk.isWin(kpkIndex(stm, rank, file, sk, wk)), tableWin)
                            << "stm " << stm << " pawn " << pawn << " king " << sk << " lone king " << wk
                            << " wdl " << wdl;
                        positions++;
                        wins += tableWin;
                    }
            }
    // The tables stay mapped until the process ends; Fathom's release only complains about it.
    EXPECT_GT(positions, 150000);
    EXPECT_GT(wins, positions / 2);
}
#else
TEST(KpkBitbase, AgreesWithSyzygy) { GTEST_SKIP() << "built without the Fathom tablebase prober"; }
#endif
