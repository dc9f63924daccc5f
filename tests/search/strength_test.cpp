// Playing below full strength: the Elo scale and its log lines, the throttle's decision at a
// node (against a made-up clock, so no test depends on how fast this machine is), and whole
// limited searches that must still end with a legal move.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/app_test_helpers.h"
#include "search/strength_limiter.h"
#include "search_test_support.h"

using namespace Tovrin;
using TovrinTest::SearchEngineTest;
using Step = ChessStrengthLimiter::Step;

namespace {

constexpr const char* Middlegame = "r1bq1rk1/pp2nppp/2n1p3/2ppP3/3P2Q1/P1PB4/2P2PPP/R1B1K1NR w KQ - 5 9";

struct EloCase {
    int requested;
    int elo;
    uint64_t budget;  // 0 at full strength
};

// The published scale: GUIs and users compare these numbers with the log line.
const EloCase EloScale[] = {
    {500, 1000, 1358},       {1000, 1000, 1358},       {1500, 1500, 10668},   {2000, 2000, 83804},
    {2500, 2500, 658339},    {3000, 3000, 5171665},    {3199, 3199, 11746601}, {3200, 3200, 0},
    {4000, 3200, 0},
};

std::string expectedLogLine(const EloCase& c, bool byNodes) {
    if (c.budget == 0) return "INFO set engine strength to maximum";
    return "INFO set engine strength to " + std::to_string(c.elo) + " ELO (" + std::to_string(c.budget) +
           (byNodes ? " nodes)" : " node/s)");
}

TEST(StrengthLimiter, EloBecomesARateOrABudgetAndIsLogged) {
    for (bool byNodes : {false, true}) {
        for (const EloCase& c : EloScale) {
            SCOPED_TRACE(std::to_string(c.requested) + (byNodes ? " nodes" : " speed"));
            TovrinTest::GlobalLogCapture log;
            ChessStrengthLimiter limiter;
            limiter.setElo(c.requested, byNodes);
            EXPECT_EQ(limiter.elo(), c.elo);
            EXPECT_EQ(limiter.byNodes(), byNodes);
            EXPECT_EQ(limiter.nodeRateLimit(), byNodes ? 0 : c.budget);
            EXPECT_EQ(limiter.nodesPerMove(), byNodes ? c.budget : 0);
            EXPECT_EQ(log.messages(), std::vector<std::string>{expectedLogLine(c, byNodes)});
        }
    }
}

// A new mode takes the place of the old limit; it never adds to it.
TEST(StrengthLimiter, SwitchingModesKeepsOnlyOneLimit) {
    ChessStrengthLimiter limiter;
    limiter.setElo(1500, true);
    limiter.setElo(limiter.elo(), false);
    EXPECT_EQ(limiter.nodeRateLimit(), 10668u);
    EXPECT_EQ(limiter.nodesPerMove(), 0u);
    limiter.setElo(limiter.elo(), true);
    EXPECT_EQ(limiter.nodeRateLimit(), 0u);
    EXPECT_EQ(limiter.nodesPerMove(), 10668u);
    limiter.setElo(ChessStrengthLimiter::MaxElo);
    EXPECT_EQ(limiter.nodesPerMove(), 0u);
    EXPECT_TRUE(limiter.byNodes());
}

struct StepCase {
    const char* name;
    uint64_t nodes;
    uint64_t elapsedMs;
    uint64_t rate;
    uint64_t deadlineMs;
    Step::Action action;
    uint64_t sleepMs;
};

constexpr uint64_t Open = ChessStrengthLimiter::NoDeadline;

TEST(StrengthThrottle, SleepsUntilTheSearchIsBackOnTheRate) {
    const StepCase cases[] = {
        // 1358 nodes per second: one node every 0.74 ms.
        {"behind the rate", 100, 100, 1358, 5000, Step::Go, 0},
        {"no rate set: never a sleep", 100000, 0, 0, 5000, Step::Go, 0},
        {"exactly on the rate", 1358, 1000, 1358, 5000, Step::Go, 0},
        {"the first nodes of a search already wait: no full-speed start", 40, 0, 1358, 5000, Step::Sleep, 29},
        {"far ahead: one long sleep, not a fixed 20 ms", 5000, 100, 1358, 5000, Step::Sleep, 3581},
        {"fast rate, slightly ahead", 700000, 1000, 658339, 5000, Step::Sleep, 63},
        {"a run of nodes between two looks is paid back in full", 5000, 2000, 1358, Open, Step::Sleep, 1681},
        // The last milliseconds before the time limit.
        {"the sleep ends 36 ms before the time limit", 5000, 100, 1358, 1000, Step::Sleep, 864},
        {"37 ms left: one more millisecond", 5000, 963, 1358, 1000, Step::Sleep, 1},
        {"36 ms left and ahead: no sleep, the allotment is spent", 5000, 964, 1358, 1000, Step::Stop, 0},
        {"36 ms left but behind the rate: search on", 1000, 964, 1358, 1000, Step::Go, 0},
        {"past the time limit", 5000, 1200, 1358, 1000, Step::Stop, 0},
        {"an allotment shorter than the margin", 5, 0, 1358, 30, Step::Stop, 0},
        {"no clock (pondering, depth, infinite): sleep as long as needed", 100000, 10, 1358, Open, Step::Sleep,
         73627},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Step step = ChessStrengthLimiter::nextStep(c.nodes, c.elapsedMs, c.rate, c.deadlineMs);
        EXPECT_EQ(step.action, c.action);
        EXPECT_EQ(step.sleepMs, c.sleepMs);
    }
}

// Speed-limited searches that end early, by a spent clock or by "stop", still give a legal
// move; with several threads every thread sleeps and wakes up again. A throttle that sleeps
// through a stop, or stops before any move is searched, fails here.
TEST_F(SearchEngineTest, LimitedSearchesEndWithALegalMove) {
    struct Case {
        const char* name;
        int elo;
        int threads;
        SMPMode smp;
        SearchMode mode;
        bool stopAtOnce;
    };
    const Case cases[] = {
        {"empty clock", 1000, 1, SMPMode::YBWC, SearchMode::TimeControl, false},
        {"empty clock, two threads", 1000, 2, SMPMode::YBWC, SearchMode::TimeControl, false},
        {"infinite, stopped", 1000, 1, SMPMode::YBWC, SearchMode::Infinite, true},
        {"infinite, two threads, stopped", 1500, 2, SMPMode::YBWC, SearchMode::Infinite, true},
        {"infinite, two Lazy SMP threads, stopped", 1500, 2, SMPMode::Lazy, SearchMode::Infinite, true},
        {"depth search, stopped", 1000, 1, SMPMode::YBWC, SearchMode::Depth, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listener.clear();
        engine->setSMPMode(c.smp);
        engine->setThreads(c.threads);
        engine->setStrength(c.elo);
        setPosition(Middlegame);
        limits.mode = c.mode;
        limits.depthLimit = 40;
        limits.timeLeft[White] = 0;
        go(false);
        if (c.stopAtOnce) engine->stopSearch();
        engine->waitForSearch();
        const auto best = listener.bestMoveEvents();
        ASSERT_EQ(best.size(), 1u);
        EXPECT_TRUE(isLegal(best[0].best));
    }
}

// In nodes mode the budget, not the clock, sets how much a move is searched: the same node
// count under every kind of "go" that leaves enough time. An infinite search, its budget spent,
// keeps its move back until it is stopped.
TEST_F(SearchEngineTest, NodesModeSearchesTheBudgetUnderEveryLimit) {
    engine->setStrengthByNodes(true);
    engine->setStrength(1500);
    for (SearchMode mode : {SearchMode::TimeControl, SearchMode::MoveTime, SearchMode::Infinite, SearchMode::Depth}) {
        SCOPED_TRACE(static_cast<int>(mode));
        listener.clear();
        setPosition(Middlegame);
        limits.mode = mode;
        limits.moveTime = 600000;
        limits.depthLimit = 60;
        limits.timeLeft[White] = 3600000;
        go(false);
        if (mode == SearchMode::Infinite) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_TRUE(listener.bestMoveEvents().empty());
            engine->stopSearch();
        }
        engine->waitForSearch();
        const auto best = listener.bestMoveEvents();
        ASSERT_EQ(best.size(), 1u);
        EXPECT_TRUE(isLegal(best[0].best));
        EXPECT_GE(best[0].nodes, 10668u);
        EXPECT_LE(best[0].nodes, 10668u * 11 / 10);
    }
}

}  // namespace
