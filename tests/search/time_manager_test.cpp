// Time allotment under a clock, the search count that scales it, and the aspiration windows.
#include <gtest/gtest.h>

#include "search/search_types.h"
#include "search/time_manager.h"
#include "search_test_support.h"

using namespace Tovrin;

namespace {

struct AllotCase {
    const char* name;
    int timeLeft;
    int increment;
    int movesToGo;
    int searchCount;
    uint64_t expected;
};

TEST(TimeAllotment, SharesTheClockAndNeverOverstepsIt) {
    const AllotCase cases[] = {
        {"first search of a game gets 1.9 times the share", 60000, 0, 0, 1, 3800},
        {"ninth search gets 1.1 times", 60000, 0, 0, 9, 2200},
        {"tenth search gets the plain share", 60000, 0, 0, 10, 2000},
        {"movestogo 1 divides by 2", 60000, 0, 1, 10, 30000},
        {"movestogo 40", 60000, 0, 40, 10, 1500},
        {"increment is added", 60000, 500, 0, 10, 2500},
        {"little time, large increment: capped below the clock", 100, 100, 0, 10, 50},
        {"same early in the game, where 1.9 times would give 196", 100, 100, 0, 1, 50},
        {"last move before the control keeps the safety margin", 1000, 0, 1, 1, 950},
        {"less than the margin left: move at once", 30, 1000, 0, 5, 0},
        {"just above the margin", 70, 20, 0, 20, 20},
        {"empty clock", 0, 0, 0, 1, 0},
        {"negative clock counts as empty", -500, 100, 0, 10, 0},
        {"negative increment counts as none", 60000, -100, 0, 10, 2000},
    };
    for (const AllotCase& c : cases) {
        SCOPED_TRACE(c.name);
        SearchLimits limits;
        limits.timeLeft[Black] = c.timeLeft;
        limits.increment[Black] = c.increment;
        limits.timeLeft[White] = 1;  // the other side's clock does not matter
        limits.movesToGo = c.movesToGo;
        EXPECT_EQ(allotTime(limits, Black, c.searchCount), c.expected);
    }
}

// A long game on a short clock with a small increment: even when every move overruns its
// allotment by a few milliseconds of latency, the clock settles above the margin.
TEST(TimeAllotment, ShortClockSettlesAboveTheMargin) {
    SearchLimits limits;
    limits.timeLeft[White] = 2000;
    limits.increment[White] = 20;
    const int64_t latency = 10;
    int64_t lowest = limits.timeLeft[White];
    for (int move = 1; move <= 300; ++move) {
        const int64_t used = static_cast<int64_t>(allotTime(limits, White, move)) + latency;
        limits.timeLeft[White] = static_cast<int32_t>(limits.timeLeft[White] - used + limits.increment[White]);
        lowest = std::min<int64_t>(lowest, limits.timeLeft[White]);
    }
    EXPECT_GE(lowest, ClockSafetyMargin);
}

// The engine counts the searches of a game (not ponder searches) and restarts at a new game.
class SearchCountTest : public TovrinTest::SearchEngineTest {};

TEST_F(SearchCountTest, AllotmentShrinksOverTheFirstTenSearches) {
    limits.mode = SearchMode::TimeControl;
    limits.timeLeft[White] = 60000;
    limits.movesToGo = 0;
    ChessTimeManager& time = engine->timeManager();
    SearchJob job;
    const uint64_t expected[10] = {3800, 3600, 3400, 3200, 3000, 2800, 2600, 2400, 2200, 2000};
    for (int i = 0; i < 10; ++i) {
        // A ponder search before the ninth is not counted: the ninth still gets 1.1 times.
        if (i == 8) {
            time.start(limits, true);
            engine->makeJob(job);
        }
        time.start(limits, false);
        engine->makeJob(job);
        EXPECT_EQ(time.timeLimitMs(), expected[i]) << "search " << i + 1;
    }
    EXPECT_EQ(job.rootMoves.end, 20);

    engine->newGame();
    time.start(limits, false);
    engine->makeJob(job);
    EXPECT_EQ(time.timeLimitMs(), 3800u);
}

TEST(AspirationWindow, FullWindowBeforeDepthSix) {
    const AspirationWindow w = AspirationWindow::around(55, 5);
    EXPECT_EQ(w.alpha, -ScoreInfinity);
    EXPECT_EQ(w.beta, ScoreInfinity);
    const AspirationWindow narrow = AspirationWindow::around(55, 6);
    EXPECT_EQ(narrow.alpha, 25);
    EXPECT_EQ(narrow.beta, 85);
}

// Each fail low widens alpha by 30, 60, 120, 240, 480 in total steps from the first bound;
// the fifth opens it fully. Fail highs mirror it on beta.
TEST(AspirationWindow, RepeatedFailuresWidenThenOpen) {
    AspirationWindow low = AspirationWindow::around(0, 8);
    const int lowAlphas[] = {-60, -120, -240, -480, -ScoreInfinity};
    for (int expected : lowAlphas) {
        EXPECT_EQ(low.update(low.alpha), 1);
        EXPECT_EQ(low.alpha, expected);
        EXPECT_EQ(low.beta, 30);
    }

    AspirationWindow high = AspirationWindow::around(0, 8);
    const int highBetas[] = {60, 120, 240, 480, ScoreInfinity};
    for (int expected : highBetas) {
        EXPECT_EQ(high.update(high.beta), 2);
        EXPECT_EQ(high.beta, expected);
        EXPECT_EQ(high.alpha, -30);
    }

    AspirationWindow inside = AspirationWindow::around(0, 8);
    EXPECT_EQ(inside.update(10), 0);
    EXPECT_EQ(inside.alpha, -30);
}

TEST(AspirationWindow, MateScoreOpensTheWholeWindow) {
    AspirationWindow w = AspirationWindow::around(31000, 8);
    EXPECT_EQ(w.update(31990), 2);
    EXPECT_EQ(w.alpha, -ScoreInfinity);
    EXPECT_EQ(w.beta, ScoreInfinity);
}

}  // namespace
