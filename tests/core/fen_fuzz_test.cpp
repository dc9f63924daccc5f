// Random and mutated FEN texts: the reader never crashes, and every text it accepts gives a
// board whose invariants hold; playable ones survive a checked perft walk.
#include <gtest/gtest.h>

#include <random>

#include "core/core_test_support.h"
#include "core/perft.h"

using namespace Tovrin;

TEST(FenFuzzTest, MutatedAndRandomTexts) {
    initSliderTables();
    // The seeds bring in castling rights, Chess960 file letters and an en-passant square, so small
    // edits land close to those rules.
    const std::string seeds[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "nrbbqkrn/pppppppp/8/8/8/8/PPPPPPPP/NRBBQKRN w GBgb - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    };
    // Mixes characters that FEN uses with ones it does not, such as a tab and a byte above ASCII.
    const std::string alphabet = "pnbrqkPNBRQK12345678/ wb-KQkqABCHacegh0936\t\xff";
    // The fixed seed makes a failing text come up again on the next run.
    std::mt19937 rng(20261216);
#ifdef TOVRIN_SANITIZED
    const int rounds = 3000;
#else
    const int rounds = 20000;
#endif
    int accepted = 0, walked = 0;
    for (int i = 0; i < rounds; ++i) {
        std::string text;
        if (i % 4 == 3) {
            const size_t length = rng() % 80;
            for (size_t k = 0; k < length; ++k) text += alphabet[rng() % alphabet.size()];
        } else {
            text = seeds[rng() % 4];
            const int edits = 1 + static_cast<int>(rng() % 4);
            // Erasing can empty the text, and the remainder by text.size() below would then divide
            // by zero.
            for (int e = 0; e < edits && !text.empty(); ++e) {
                const size_t at = rng() % text.size();
                switch (rng() % 3) {
                    case 0: text[at] = alphabet[rng() % alphabet.size()]; break;
                    case 1: text.erase(at, 1 + rng() % 3); break;
                    default: text.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
                }
            }
        }
        ChessBoard board;
        if (!board.setFen(text)) continue;
        ++accepted;
        ASSERT_TRUE(board.isConsistent()) << text;
        ASSERT_EQ(board.getFen().empty(), false);
        // Accepted boards may lack a king, so only playable ones go on to move generation.
        if (!board.isPlayable()) continue;
        ++walked;
        uint64_t nodes = 0;
        ASSERT_TRUE(perftChecked(board, 2, nodes)) << text;
    }
    // Without these floors the test would pass even if the reader refused every text.
    EXPECT_GT(accepted, 100);
    EXPECT_GT(walked, 50);
}
