// Whole searches through the engine: go on the search thread, the reports, the best move, and
// the ways a search ends (depth, clock, stop, ponderhit).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "app/app_test_helpers.h"
#include "search/search_thread.h"
#include "search_test_support.h"

using namespace Tovrin;
using TovrinTest::SearchEngineTest;

namespace {

constexpr const char* WhiteMatesInOne = "7k/8/6K1/8/8/8/8/R7 w - - 0 1";
// Black's only move is Kg8, and Ra8 mates.
constexpr const char* BlackIsMated = "7k/8/6K1/8/8/8/8/R7 b - - 0 1";
constexpr const char* Middlegame = "r1bq1rk1/pp2nppp/2n1p3/2ppP3/3P2Q1/P1PB4/2P2PPP/R1B1K1NR w KQ - 5 9";

using Clock = std::chrono::steady_clock;

long long millisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

struct ScoreCase {
    const char* name;
    const char* fen;
    int depth;
    int drawScore;
    int expectedScore;
    const char* expectedMove;
};

TEST_F(SearchEngineTest, FinalScoreAndMoveFollowTheScoreConvention) {
    const ScoreCase cases[] = {
        {"mate in one", WhiteMatesInOne, 4, 0, 31999, "a1a8"},
        {"mated in one", BlackIsMated, 4, 0, -31998, "h8g8"},
        {"mate beats the fifty-move rule", "7k/8/6K1/8/8/8/8/R7 w - - 99 80", 4, 0, 31999, "a1a8"},
        {"draw seen by the root side with DrawScore 30", "8/8/4k3/8/8/3BK3/8/8 w - - 0 1", 4, 30, -30, nullptr},
    };
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        listener.clear();
        engine->setDrawScore(c.drawScore);
        searchToDepth(c.fen, c.depth);
        const auto infos = listener.infoEvents();
        const auto best = listener.bestMoveEvents();
        ASSERT_FALSE(infos.empty());
        ASSERT_EQ(best.size(), 1u);
        EXPECT_EQ(infos.back().score, c.expectedScore);
        EXPECT_EQ(infos.back().depth, c.depth);
        EXPECT_EQ(best[0].depth, c.depth);
        if (c.expectedMove) {
            EXPECT_EQ(engine->moveToText(best[0].best), c.expectedMove);
        }
        EXPECT_TRUE(isLegal(best[0].best));
    }
}

TEST_F(SearchEngineTest, NoLegalMoveReportsAnEmptyBestMove) {
    for (const char* fen : {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", "k7/2Q5/1K6/8/8/8/8/8 b - - 0 1"}) {
        listener.clear();
        searchToDepth(fen, 5);
        const auto best = listener.bestMoveEvents();
        ASSERT_EQ(best.size(), 1u) << fen;
        EXPECT_EQ(best[0].best, 0u);
        EXPECT_EQ(best[0].ponder, 0u);
        EXPECT_TRUE(listener.infoEvents().empty());
    }
}

// Nothing of one search may leak into the next after a new game: the same search gives the
// same tree.
TEST_F(SearchEngineTest, SearchIsReproducibleAcrossNewGame) {
    searchToDepth(Middlegame, 7);
    engine->newGame();
    searchToDepth(Middlegame, 7);
    const auto best = listener.bestMoveEvents();
    ASSERT_EQ(best.size(), 2u);
    EXPECT_GT(best[0].nodes, 1000u);
    EXPECT_EQ(best[0].nodes, best[1].nodes);
    EXPECT_EQ(best[0].best, best[1].best);
}

TEST_F(SearchEngineTest, MultiPvReportsEachDepthsLinesBestFirst) {
    engine->setMultiPv(3);
    searchToDepth(Middlegame, 5);
    const auto infos = listener.infoEvents();
    ASSERT_EQ(infos.size(), 15u);
    for (int depth = 1; depth <= 5; ++depth) {
        SCOPED_TRACE(depth);
        const TovrinTest::InfoEvent* group = &infos[(depth - 1) * 3];
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(group[i].multiPv, i + 1);
            EXPECT_EQ(group[i].depth, depth);
            EXPECT_EQ(group[i].bound, 0);
            ASSERT_FALSE(group[i].line.empty());
        }
        EXPECT_GE(group[0].score, group[1].score);
        EXPECT_GE(group[1].score, group[2].score);
        EXPECT_NE(group[0].line[0], group[1].line[0]);
        EXPECT_NE(group[1].line[0], group[2].line[0]);
        EXPECT_NE(group[0].line[0], group[2].line[0]);
    }
    EXPECT_EQ(listener.bestMoveEvents().at(0).best, infos[12].line[0]);
}

// The tree of a MultiPV search is as fixed as that of a single line (the benchmark's node count):
// a line's re-search after its window failed starts with that line's own best move, so the
// node counts of these searches, in which the second or third line fails high on a move that is
// not first in the list, show a change in that order.
TEST_F(SearchEngineTest, MultiPvReSearchesStartWithTheirLinesMove) {
    struct Case {
        const char* fen;
        uint64_t nodes;
    };
    const Case cases[] = {
        {"r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - - 0 1", 111125},
        {"r3nrk1/2p2p1p/p1p1b1p1/2NpPq2/3R4/P1N1Q3/1PP2PPP/4R1K1 w - - 0 1", 175996},
    };
    engine->setMultiPv(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        listener.clear();
        engine->newGame();
        searchToDepth(c.fen, 8);
        const auto best = listener.bestMoveEvents();
        ASSERT_EQ(best.size(), 1u);
        EXPECT_EQ(best[0].nodes, c.nodes);
    }
}

// A node limit that ends the first iteration part way still reports its line, as depth 1: a
// depth 0 line is no search depth a GUI can show.
TEST_F(SearchEngineTest, LinesOfTheFirstIterationAreDepthOne) {
    for (const uint64_t nodes : {2u, 10u, 100u}) {
        SCOPED_TRACE(nodes);
        listener.clear();
        engine->newGame();
        setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
        limits.mode = SearchMode::Nodes;
        limits.nodeLimit = nodes;
        go(false);
        engine->waitForSearch();
        const auto infos = listener.infoEvents();
        ASSERT_FALSE(infos.empty());
        for (const TovrinTest::InfoEvent& info : infos) EXPECT_GE(info.depth, 1);
    }
}

TEST_F(SearchEngineTest, UnderAClockOnlyOneLineIsSearched) {
    engine->setMultiPv(3);
    setPosition(Middlegame);
    limits.mode = SearchMode::TimeControl;
    limits.timeLeft[White] = 3000;
    limits.movesToGo = 0;
    go(false);
    engine->waitForSearch();
    const auto infos = listener.infoEvents();
    ASSERT_FALSE(infos.empty());
    for (const TovrinTest::InfoEvent& info : infos) EXPECT_EQ(info.multiPv, 0);
}

TEST_F(SearchEngineTest, SingleLegalMoveUnderAClockStopsAfterDepthOne) {
    setPosition(BlackIsMated);
    limits.mode = SearchMode::TimeControl;
    limits.timeLeft[Black] = 60000;
    go(false);
    engine->waitForSearch();
    const auto best = listener.bestMoveEvents();
    ASSERT_EQ(best.size(), 1u);
    EXPECT_EQ(best[0].depth, 1);
    EXPECT_EQ(engine->moveToText(best[0].best), "h8g8");
}

TEST_F(SearchEngineTest, StopEndsAnInfiniteSearchWithOneLegalMove) {
    setPosition(Middlegame);
    limits.mode = SearchMode::Infinite;
    go(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(engine->isSearching());
    engine->stopSearch();
    EXPECT_FALSE(engine->isSearching());
    const auto best = listener.bestMoveEvents();
    ASSERT_EQ(best.size(), 1u);
    EXPECT_TRUE(isLegal(best[0].best));
}

// A stop may arrive before the search thread has even prepared the search: it must still end
// the search, and the move reported is a legal one (the first root move if nothing else).
TEST_F(SearchEngineTest, StopRightAfterGoStillEndsTheSearch) {
    setPosition(Middlegame);
    limits.mode = SearchMode::MoveTime;
    limits.moveTime = 5000;  // a lost stop shows as a search running its full time
    for (int i = 0; i < 20; ++i) {
        const auto start = Clock::now();
        go(false);
        engine->stopSearch();
        EXPECT_LT(millisecondsSince(start), 2500);
        EXPECT_FALSE(engine->isSearching());
    }
    const auto best = listener.bestMoveEvents();
    ASSERT_EQ(best.size(), 20u);
    for (const auto& b : best) EXPECT_TRUE(isLegal(b.best));
}

// A clock with no time left (or a negative one, as some GUIs send after a flag fall with
// increment) still gives a prompt, legal move.
TEST_F(SearchEngineTest, ExhaustedClockStillStopsWithALegalMove) {
    for (int timeLeft : {-5000, 0, 1}) {
        SCOPED_TRACE(timeLeft);
        listener.clear();
        setPosition(Middlegame);
        limits.mode = SearchMode::TimeControl;
        limits.timeLeft[White] = timeLeft;
        limits.increment[White] = timeLeft < 0 ? -100 : 0;
        const auto start = Clock::now();
        go(false);
        engine->waitForSearch();
        EXPECT_LT(millisecondsSince(start), 2000);
        const auto best = listener.bestMoveEvents();
        ASSERT_EQ(best.size(), 1u);
        EXPECT_TRUE(isLegal(best[0].best));
    }
}

TEST_F(SearchEngineTest, NodeLimitOfZeroStillGivesALegalMove) {
    setPosition(Middlegame);
    limits.mode = SearchMode::Nodes;
    limits.nodeLimit = 0;
    go(false);
    engine->waitForSearch();
    const auto best = listener.bestMoveEvents();
    ASSERT_EQ(best.size(), 1u);
    EXPECT_TRUE(isLegal(best[0].best));
}

// Pondering ignores the clock until ponderhit; then the clock computed at go applies, measured
// from go, so a search whose time is used up ends at once.
TEST_F(SearchEngineTest, PonderSearchWaitsForPonderHit) {
    setPosition(Middlegame);
    limits.mode = SearchMode::TimeControl;
    limits.timeLeft[White] = 1000;  // about 60 ms for this move
    go(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(engine->isSearching());
    EXPECT_TRUE(listener.bestMoveEvents().empty());

    const auto hit = Clock::now();
    engine->ponderHit();
    engine->waitForSearch();
    EXPECT_LT(millisecondsSince(hit), 1000);
    const auto best = listener.bestMoveEvents();
    ASSERT_EQ(best.size(), 1u);
    EXPECT_TRUE(isLegal(best[0].best));
    EXPECT_FALSE(engine->isPondering());
}

// A ponder search that reaches its depth holds the move back until told (without spinning).
// A ponder search goes past its depth limit until ponderhit or stop; the hit applies the limit
// to what is done by then, so the move comes at once.
TEST_F(SearchEngineTest, PonderSearchIgnoresItsDepthLimitUntilTheHit) {
    for (bool hit : {false, true}) {
        SCOPED_TRACE(hit ? "ponderhit" : "stop");
        listener.clear();
        setPosition(Middlegame);
        limits.mode = SearchMode::Depth;
        limits.depthLimit = 2;
        go(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_TRUE(engine->isSearching());
        EXPECT_TRUE(listener.bestMoveEvents().empty());
        if (hit) {
            engine->ponderHit();
            engine->waitForSearch();
        } else {
            engine->stopSearch();
        }
        ASSERT_EQ(listener.bestMoveEvents().size(), 1u);
        EXPECT_GT(listener.bestMoveEvents()[0].depth, 2);
        EXPECT_TRUE(isLegal(listener.bestMoveEvents()[0].best));
    }
}

// xboard starts the next search from inside onBestMove, on the search thread itself.
class RestartingListener : public TovrinTest::RecordingListener {
public:
    void onBestMove(ChessEngine& engine, const BestMoveReport& report) override {
        RecordingListener::onBestMove(engine, report);
        if (++calls == 1) engine.go(engine.searchLimits(), false);
    }
    int calls = 0;
};

TEST_F(SearchEngineTest, GoFromOnBestMoveStartsTheNextSearch) {
    RestartingListener restarting;
    engine->addListener(&restarting);
    searchToDepth(Middlegame, 3);
    engine->removeListener(&restarting);
    EXPECT_EQ(restarting.bestMoveEvents().size(), 2u);
    EXPECT_FALSE(engine->isSearching());
}

// The count is bounded by the Threads option (EngineOptionsTest.ValuesSetAreAnnounced), not here.
TEST_F(SearchEngineTest, ThreadCountIsTheOneSet) {
    engine->setThreads(1);
    EXPECT_EQ(engine->threadPool().size(), 1);
    engine->setThreads(ThreadPool::MaxThreads);
    EXPECT_EQ(engine->threadPool().size(), ThreadPool::MaxThreads);
    engine->setThreads(2);
    EXPECT_EQ(engine->threadPool().size(), 2);
    searchToDepth(WhiteMatesInOne, 3);
    EXPECT_EQ(listener.bestMoveEvents().size(), 1u);
}

// Threads of the right number and kind outlive a re-initialisation and a repeated Threads
// option: a kept thread still shows the node count of its last search until the next one
// starts, a new thread shows none.
TEST_F(SearchEngineTest, ThreadsAreKeptUnlessTheirNumberOrKindChanges) {
    const auto searchedAndKept = [&](const std::function<void()>& change) {
        searchToDepth(Middlegame, 3);
        change();
        return engine->threadPool()[0].nodes() > 0;
    };
    EXPECT_TRUE(searchedAndKept([&] { engine->initEngine(4); }));
    EXPECT_TRUE(searchedAndKept([&] { engine->setThreads(1); }));
    EXPECT_FALSE(searchedAndKept([&] { engine->setThreads(2); }));
    EXPECT_FALSE(searchedAndKept([&] {
        engine->setSMPMode(SMPMode::Lazy);
        engine->setThreads(2);
    }));
    EXPECT_EQ(engine->threadPool().size(), 2);
}

// What a kept thread remembers (its pawn hash above all) must not change the next search: after
// a search under the built-in evaluation, a re-initialisation and a personality that changes
// the pawn terms, the engine searches node for node as a fresh one does.
TEST_F(SearchEngineTest, KeptThreadsSearchLikeNewOnes) {
    const TovrinTest::TempDir dir;
    const std::string personality = dir.write("pawns.ini", "PawnValueMid=60\nPawnValueEnd=140\nPassedPawns=200\n");
    const auto searchWithPersonality = [&](ChessEngine& target) {
        target.initEngine(4);
        target.loadPersonality(personality);
        target.newGame();
        ASSERT_TRUE(target.setPosition(Middlegame));
        limits.mode = SearchMode::Depth;
        limits.depthLimit = 6;
        target.go(limits, false);
        target.waitForSearch();
    };
    searchToDepth(Middlegame, 6);
    searchWithPersonality(*engine);
    ChessEngine fresh;
    TovrinTest::RecordingListener freshListener;
    fresh.addListener(&freshListener);
    searchWithPersonality(fresh);
    fresh.removeListener(&freshListener);
    ASSERT_EQ(listener.bestMoveEvents().size(), 2u);
    ASSERT_EQ(freshListener.bestMoveEvents().size(), 1u);
    EXPECT_EQ(listener.bestMoveEvents()[1].nodes, freshListener.bestMoveEvents()[0].nodes);
    EXPECT_EQ(listener.bestMoveEvents()[1].best, freshListener.bestMoveEvents()[0].best);
}

}  // namespace

// A stop in the middle of an iteration leaves that depth unfinished: the best move reports the
// depth last completed (the one the last line showed), never the cut-short one, and a ponder
// search repeats that finished line, not one with the window's bound as its score.
TEST_F(SearchEngineTest, AStoppedIterationDoesNotCount) {
    for (int round = 0; round < 3; ++round) {
        listener.clear();
        setPosition(Middlegame);
        limits.mode = SearchMode::Infinite;
        go(false);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (listener.infoEvents().size() < static_cast<size_t>(6 + round) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        engine->stopSearch();
        const auto infos = listener.infoEvents();
        const auto best = listener.bestMoveEvents();
        ASSERT_FALSE(infos.empty());
        ASSERT_EQ(best.size(), 1u);
        EXPECT_EQ(best[0].depth, infos.back().depth);
        EXPECT_TRUE(isLegal(best[0].best));
    }
}
