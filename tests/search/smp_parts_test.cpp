// The pieces the parallel searches are made of: the lock of their short critical sections and
// the depths a Lazy SMP helper leaves to the others.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "search/lazy_depths.h"
#include "search/spin_lock.h"

using namespace Tovrin;

// More threads than a small machine has cores, so that waiters reach the yielding path while the
// holder waits for a core.
TEST(SmpSpinLockTest, KeepsEveryOtherThreadOut) {
    SpinLock lock;
    long counter = 0;  // plain on purpose: only the lock orders the threads' increments
    constexpr int Threads = 8, Rounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < Rounds; ++i) {
                lock.lock();
                ++counter;
                lock.unlock();
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, long{Threads} * Rounds);

    ASSERT_TRUE(lock.try_lock());
    EXPECT_FALSE(lock.try_lock());
    std::thread([&] { EXPECT_FALSE(lock.try_lock()); }).join();
    lock.unlock();
    EXPECT_TRUE(lock.try_lock());
    lock.unlock();
}

TEST(SmpLazyDepthsTest, HelpersLeaveOutBlocksOfDepthsByTheirIndex) {
    const struct {
        int thread, depth;
        bool skipped;
    } cases[] = {
        // The main thread searches every depth.
        {0, 1, false}, {0, 2, false}, {0, 127, false},
        // Helpers 1 and 2: every other depth, the two out of step.
        {1, 1, true}, {1, 2, false}, {1, 3, true}, {2, 1, false}, {2, 2, true},
        // Helper 3: pairs of depths, 2-3 and 6-7 left out.
        {3, 1, false}, {3, 2, true}, {3, 3, true}, {3, 4, false}, {3, 6, true},
        // Helper 21 takes the pattern of helper 1 again.
        {21, 1, true}, {21, 2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lazyHelperSkipsDepth(c.thread, c.depth), c.skipped) << "thread " << c.thread << " depth " << c.depth;
}

TEST(SmpLazyDepthsTest, EveryHelperKeepsSearchingAndEveryDepthHasHelpers) {
    for (int thread = 1; thread < 64; ++thread) {
        // No helper leaves out more than a block of four depths in a row, and each searches
        // about half of them.
        int run = 0, searched = 0;
        for (int depth = 1; depth <= 120; ++depth) {
            const bool skipped = lazyHelperSkipsDepth(thread, depth);
            run = skipped ? run + 1 : 0;
            searched += skipped ? 0 : 1;
            EXPECT_LE(run, 4) << "thread " << thread << " depth " << depth;
        }
        EXPECT_NEAR(searched, 60, 4) << "thread " << thread;
    }
    // With 14 threads, several helpers search each depth beside the main thread.
    for (int depth = 1; depth <= 64; ++depth) {
        int helpers = 0;
        for (int thread = 1; thread < 14; ++thread) helpers += lazyHelperSkipsDepth(thread, depth) ? 0 : 1;
        EXPECT_GE(helpers, 4) << "depth " << depth;
    }
}
