// Searches with several threads through the UCI handler, as a GUI drives them: commands that
// arrive while all threads search, many threads on few cores, and "quit" in the middle.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_test_helpers.h"
#include "process_runner.h"

using TovrinTest::EngineSession;
using TovrinTest::TempDir;

namespace {

using Clock = std::chrono::steady_clock;

// How long an answer may take: generous, since 64 threads under a sanitizer on a busy machine
// can take seconds to get through one short search. A hang still fails.
constexpr int Patience = 60000;

long long msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// An engine after "uci" with the given mode and thread count.
void startEngine(EngineSession& engine, const std::string& mode, int threads) {
    engine.send("uci");
    ASSERT_GE(engine.waitFor("uciok", Patience), 0);
    engine.send("setoption name SMPMode value " + mode);
    engine.send("setoption name Threads value " + std::to_string(threads));
    engine.send("isready");
    ASSERT_GE(engine.waitFor("readyok", Patience), 0);
}

// "quit" during a search ends the program at once: its output closes within a few
// milliseconds on a quiet machine; the bound leaves room for load and sanitizers.
void expectQuitEndsAtOnce(EngineSession& engine) {
#ifdef TOVRIN_SANITIZED
    constexpr int limitMs = 20000;
#else
    constexpr int limitMs = 3000;
#endif
    engine.send("quit");
    const auto start = Clock::now();
    EXPECT_EQ(engine.waitFor("no such line", limitMs + 1000), -1);
    EXPECT_LT(msSince(start), limitMs);
}

int roundsToRun() {
    const char* text = std::getenv("TOVRIN_SMP_ROUNDS");
    return text ? std::max(1, std::atoi(text)) : 200;
}

}  // namespace

// Every command a GUI may send while the threads search: each "go" still ends in exactly one
// "bestmove", and nothing else is written in between but search reports and "readyok".
TEST(SmpProtocolTest, CommandsDuringAThreadedSearch) {
    for (const char* mode : {"ybwc", "lazy"}) {
        for (int threads : {2, 4, 8}) {
            SCOPED_TRACE(std::string(mode) + ", " + std::to_string(threads) + " threads");
            TempDir dir;
            EngineSession engine(dir.path().string());
            ASSERT_TRUE(engine.started());
            startEngine(engine, mode, threads);
            const size_t from = engine.transcript().size();

            engine.send("position startpos moves e2e4 e7e5");
            engine.send("go infinite");
            engine.send("isready");
            ASSERT_GE(engine.waitFor("readyok", Patience), 0);
            engine.send("stop");
            ASSERT_GE(engine.waitFor("bestmove", Patience), 0);

            engine.send("go ponder wtime 2000 btime 2000");
            engine.send("ponderhit");
            ASSERT_GE(engine.waitFor("bestmove", Patience), 0);

            engine.send("go infinite");
            engine.send("position startpos moves d2d4");  // stops the search first
            ASSERT_GE(engine.waitFor("bestmove", Patience), 0);
            engine.send("go infinite");
            engine.send("setoption name Hash value 8");  // likewise
            ASSERT_GE(engine.waitFor("bestmove", Patience), 0);
            engine.send("go depth 6");
            ASSERT_GE(engine.waitFor("bestmove", Patience), 0);

            engine.send("go infinite");
            engine.drain(50);
            EXPECT_EQ(engine.countFrom(from, "bestmove"), 5);
            for (size_t i = from; i < engine.transcript().size(); ++i) {
                const std::string& line = engine.transcript()[i];
                EXPECT_TRUE(line.rfind("info ", 0) == 0 || line.rfind("bestmove ", 0) == 0 || line == "readyok")
                    << line;
            }
            expectQuitEndsAtOnce(engine);
        }
    }
}

// 64 threads on this machine's few cores: every "go" then "stop" round and every short timed
// search gives exactly one "bestmove", promptly; the slowest stop is printed. TOVRIN_SMP_ROUNDS sets the number of rounds
// (200 by default).
TEST(SmpProtocolTest, SixtyFourThreadsStartAndStopPromptly) {
    const int rounds = roundsToRun();
    for (const char* mode : {"ybwc", "lazy"}) {
        SCOPED_TRACE(mode);
        TempDir dir;
        EngineSession engine(dir.path().string());
        ASSERT_TRUE(engine.started());
        startEngine(engine, mode, 64);
        engine.send("position startpos moves e2e4 c7c5 g1f3");
        const size_t from = engine.transcript().size();
        long long slowest = 0;
        for (int round = 0; round < rounds; ++round) {
            engine.send("go infinite");
            engine.send("stop");
            const auto stopped = Clock::now();
            ASSERT_GE(engine.waitFor("bestmove", Patience), 0) << "round " << round;
            slowest = std::max(slowest, msSince(stopped));
        }
        for (int round = 0; round < rounds; ++round) {
            engine.send("go movetime 20");
            ASSERT_GE(engine.waitFor("bestmove", Patience), 0) << "timed round " << round;
        }
        engine.send("isready");
        ASSERT_GE(engine.waitFor("readyok", Patience), 0);
        EXPECT_EQ(engine.countFrom(from, "bestmove"), 2 * rounds);
        // On a quiet machine the slowest stop takes a few milliseconds; the bound leaves room
        // for other programs on the cores (and sanitizers) and still catches a thread that
        // does not see the stop until its iteration ends.
        EXPECT_LE(slowest, 1500) << "slowest stop, ms";
        std::printf("[ %s ] slowest stop after %lld ms over %d rounds\n", mode, slowest, rounds);
        engine.send("go infinite");
        engine.drain(100);
        expectQuitEndsAtOnce(engine);
    }
}

// A timed search with 64 threads on this machine's few cores ends at its time, not when thread
// 0 next gets a turn on a core: any thread that runs sees the clock run out, and the move does
// not wait until every helper has noticed the stop. The median of a few 200 ms searches stays
// well inside 300 ms, where a search whose clock only thread 0 watches took twice the time.
TEST(SmpProtocolTest, SixtyFourThreadsKeepToTheMovetime) {
#ifdef TOVRIN_SANITIZED
    GTEST_SKIP() << "the sanitizers' slowdown swamps the timing";
#endif
    for (const char* mode : {"ybwc", "lazy"}) {
        SCOPED_TRACE(mode);
        TempDir dir;
        EngineSession engine(dir.path().string());
        ASSERT_TRUE(engine.started());
        startEngine(engine, mode, 64);
        std::vector<long long> took;
        for (int round = 0; round < 7; ++round) {
            engine.send("position startpos moves e2e4 c7c5 g1f3");
            const auto start = Clock::now();
            engine.send("go movetime 200");
            ASSERT_GE(engine.waitFor("bestmove", Patience), 0);
            took.push_back(msSince(start));
        }
        std::sort(took.begin(), took.end());
        EXPECT_LT(took[took.size() / 2], 300) << "median of go movetime 200, ms";
        std::printf("[ %s ] go movetime 200 with 64 threads: median %lld ms, slowest %lld ms\n", mode,
                    took[took.size() / 2], took.back());
        expectQuitEndsAtOnce(engine);
    }
}
