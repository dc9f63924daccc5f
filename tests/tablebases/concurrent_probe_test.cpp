// Search threads probe the tables at the same time. The prober opens a table the first time a
// probe needs it, without a lock of its own, so the probes start from a fresh load: the
// threads meet unopened tables together. Run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tablebases/tablebase_test_support.h"

using namespace Tovrin;
using TovrinTest::LoadedTablebases;

TEST_F(LoadedTablebases, ConcurrentProbesAgreeWithOneThread) {
    SKIP_IF_NO_TABLES();
    const std::vector<std::string> fens = {
        "4k3/8/8/8/8/8/8/3QK3 w - - 0 1",   "8/8/8/4k3/8/8/8/R3K3 w - - 0 1",
        "8/4k3/8/4K3/4P3/8/8/8 b - - 0 1",  "k7/8/8/PK6/8/8/8/8 w - - 0 1",
        "8/8/8/4k3/8/8/8/1NB1K3 w - - 0 1", "1n2k3/8/8/8/8/8/8/2B1K3 w - - 0 1",
        "7K/7N/8/3k4/8/p7/8/8 b - - 0 1",   "4k3/8/8/8/8/2p5/8/1N2K3 w - - 0 1",
        "2b1k3/8/8/8/8/8/8/R3K3 w - - 0 1", "r3k3/8/8/8/8/8/8/3QK3 w - - 0 1",
        "8/8/4k3/3pP3/8/8/8/K7 w - d6 0 1", "4k3/8/8/8/8/8/8/QR2K2r w - - 0 1",
    };
    std::vector<ChessBoard> boards;
    for (const auto& fen : fens) boards.push_back(board(fen));

    load(TovrinTest::syzygyFivePath());
    std::vector<int> expected, expectedRoot;
    for (const auto& b : boards) {
        int wdl = 9, rootWdl = 9;
        MoveList moves;
        ASSERT_EQ(probeWdlPosition(b, wdl), 1);
        ASSERT_EQ(probeRootTablebases(b, rootWdl, moves, RootMoveFilter::Every), 1);
        expected.push_back(wdl);
        expectedRoot.push_back(moves.end);
    }

    load(TovrinTest::syzygyFivePath());  // every table closed again
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 40; ++round) {
                for (size_t k = 0; k < boards.size(); ++k) {
                    const size_t i = (k + static_cast<size_t>(t) * 3) % boards.size();
                    int wdl = 9;
                    if (probeWdlPosition(boards[i], wdl) != 1 || wdl != expected[i]) wrong.fetch_add(1);
                    // One thread also asks the root probe, as the main search thread does.
                    if (t == 0 && round % 10 == 0) {
                        MoveList moves;
                        int rootWdl = 9;
                        if (probeRootTablebases(boards[i], rootWdl, moves, RootMoveFilter::Every) != 1 || moves.end != expectedRoot[i])
                            wrong.fetch_add(1);
                    }
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}
