// A long scripted session inside the process: after a warm-up, thousands more commands must not
// leave the heap any larger (nothing accumulates per command). Leaks at exit are the sanitizer
// build's job.
#include <gtest/gtest.h>
#include <malloc.h>

#include <filesystem>

#include "app/app_test_helpers.h"
#include "protocol/module.h"

using namespace Tovrin;

namespace {

const char* Script[] = {
    "isready",
    "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6",
    "printFEN",
    "eval",
    "printHashKey",
    "perft 2",
    "setoption name MultiPV value 2",
    "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1 moves e1g1",
    "go depth 2",
    "isready",
    "stop",
    "position startpos moves e2e4 e7e9",
    "setoption name Clear Hash",
    "ucinewgame",
    "garbage words here",
};

}  // namespace

TEST(SteadyStateTest, ThousandsOfCommandsDoNotGrowTheHeap) {
    TovrinTest::TempDir dir;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    {
        TovrinTest::SilencedStdout silence;
        ChessModule module;
        ASSERT_EQ(module.startUp({"tovrin"}), StartUpOutcome::RunProtocol);
        ASSERT_TRUE(module.processLine("uci"));
        auto runRounds = [&](int rounds) {
            for (int i = 0; i < rounds; ++i)
                for (const char* line : Script) module.processLine(line);
            if (module.engine.isSearching()) module.engine.stopSearch();
        };
        runRounds(20);
        const size_t before = mallinfo2().uordblks;
        runRounds(200);
        const size_t after = mallinfo2().uordblks;
#ifndef TOVRIN_SANITIZED
        // A few kilobytes of slack for buffers that settle at a larger size.
        EXPECT_LT(after, before + 64 * 1024) << "heap grew from " << before << " to " << after;
#else
        (void)before;
        (void)after;
#endif
        module.shutdown();
    }
    std::filesystem::current_path(previous);
}
