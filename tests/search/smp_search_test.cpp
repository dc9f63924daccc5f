// Searching with several threads: the Lazy SMP vote, YBWC split points and their limits, and
// the start and end of a search with every thread taking part.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "search/search_test_support.h"
#include "search/search_thread.h"

using namespace Tovrin;

namespace {

// White to move has exactly two legal moves (Ke2, g3), and exactly three once d2 is gone too.
constexpr const char* TwoRootMoves = "rnb1kbnr/pppp1ppp/8/4p3/7q/5P2/PPPP2PP/RNBQKBNR w KQkq - 1 3";
constexpr const char* ThreeRootMoves = "rnb1kbnr/pppp1ppp/8/4p3/7q/5P2/PPP3PP/RNBQKBNR w KQkq - 1 3";
constexpr const char* Middlegame = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8";

// Records the root moves announced while the search runs: outside the first seconds of a
// search only a root split announces them.
class CurrentMoveListener : public TovrinTest::RecordingListener {
public:
    void onCurrentMove(ChessEngine&, ChessMove move, int number) override {
        std::lock_guard<std::mutex> lock(mutex);
        moves.emplace_back(move, number);
    }
    std::vector<std::pair<ChessMove, int>> currentMoves() {
        std::lock_guard<std::mutex> lock(mutex);
        return moves;
    }

private:
    std::mutex mutex;
    std::vector<std::pair<ChessMove, int>> moves;
};

class SmpSearchTest : public TovrinTest::SearchEngineTest {
protected:
    void SetUp() override {
        SearchEngineTest::SetUp();
        engine->removeListener(&listener);
        engine->addListener(&moves);
    }
    void TearDown() override {
        if (engine->isSearching()) engine->stopSearch();
        engine->removeListener(&moves);
        engine->addListener(&listener);
        SearchEngineTest::TearDown();
    }
    void useThreads(SMPMode mode, int count) {
        engine->setSMPMode(mode);
        engine->setThreads(count);
    }
    uint64_t helperNodes() {
        uint64_t nodes = 0;
        for (int i = 1; i < engine->threadPool().size(); ++i) nodes += engine->threadPool()[i].nodes();
        return nodes;
    }
    // Waits until the search has reported an iteration of at least this depth.
    void waitForDepth(int depth) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            for (const auto& info : moves.infoEvents())
                if (info.depth >= depth) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ADD_FAILURE() << "no iteration of depth " << depth;
    }
    bool allIdle() {
        for (int i = 0; i < engine->threadPool().size(); ++i)
            if (engine->threadPool()[i].isBusy()) return false;
        return true;
    }

    CurrentMoveListener moves;
};

ThreadResult vote(ChessMove move, int score, int depth) {
    ThreadResult r;
    r.bestMove = move;
    r.score = score;
    r.depth = depth;
    return r;
}

}  // namespace

TEST(SelectBestThreadTest, VotesWeighDepthAndScore) {
    const ChessMove a = Move::make(12, 28, Pawn), b = Move::make(11, 27, Pawn), c = Move::make(6, 21, Knight);
    struct Case {
        const char* name;
        std::vector<ThreadResult> results;
        int expected;
    };
    const Case cases[] = {
        {"one thread", {vote(a, -50, 3)}, 0},
        // Lowest score 0: a gets (10+1)*8 + (10+1)*8 = 176 against c's (60+1)*2 = 122.
        {"two on one move outweigh a third", {vote(a, 10, 8), vote(a, 10, 8), vote(c, 60, 2)}, 0},
        // c's own vote (100+1)*8 = 808 beats a's 2*(10+1)*8 = 176; (21+1)*8 = 176 only ties.
        {"a third wins with more than their sum", {vote(a, 10, 8), vote(a, 10, 8), vote(c, 100, 8)}, 2},
        {"a third that only ties loses", {vote(a, 10, 8), vote(a, 10, 8), vote(c, 21, 8)}, 0},
        // Scores are lifted by the lowest one (-30): a 1*6 + 21*6, b (60+30+1)*5 = 455.
        {"negative scores are lifted", {vote(a, -30, 6), vote(b, 60, 5), vote(a, -10, 6)}, 1},
        // A thread without a finished iteration adds nothing, even to the move it holds.
        {"no finished iteration votes 0", {vote(a, 5, 4), vote(0, 500, 0), vote(b, 5, 4)}, 0},
        {"a tie keeps the earlier thread", {vote(a, 0, 4), vote(b, 0, 4)}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(selectBestThread(c.results.data(), static_cast<int>(c.results.size())), c.expected) << c.name;
}

// The split-point chain a thread works under: a cut-off at one split point stops the threads
// there and at every split point below it, and nobody above or beside.
TEST_F(SmpSearchTest, CutoffStopsThreadsAtAndBelowTheSplitPoint) {
    ThreadPool pool;
    ChessSearchThreadYBWC worker(1, pool);  // never started
    SplitPoint top, middle, bottom, beside;
    middle.parent = &top;
    bottom.parent = &middle;
    beside.parent = &top;
    middle.cutoff = true;
    const struct {
        SplitPoint* at;
        bool stopped;
    } cases[] = {{nullptr, false}, {&top, false}, {&middle, true}, {&bottom, true}, {&beside, false}};
    for (const auto& c : cases) {
        worker.enterSplitPoint(c.at);
        EXPECT_EQ(worker.cutoffOccurred(), c.stopped);
    }
}

TEST_F(SmpSearchTest, OneThreadSearchesAlikeInBothModes) {
    uint64_t nodes[2];
    ChessMove best[2];
    for (SMPMode mode : {SMPMode::YBWC, SMPMode::Lazy}) {
        useThreads(mode, 1);
        engine->clearHash();
        listener.clear();
        moves.clear();
        searchToDepth(Middlegame, 7);
        const auto events = moves.bestMoveEvents();
        ASSERT_EQ(events.size(), 1u);
        nodes[static_cast<int>(mode)] = events[0].nodes;
        best[static_cast<int>(mode)] = events[0].best;
    }
    EXPECT_EQ(nodes[0], nodes[1]);
    EXPECT_EQ(best[0], best[1]);
}

// MinSplitDepth 4: a search of 4 plies has no node deeper than 8 half plies, so the helper
// never gets work; one more ply and the root is split.
TEST_F(SmpSearchTest, NoSplitAtOrBelowTheMinimumDepth) {
    useThreads(SMPMode::YBWC, 2);
    engine->setMinSplitDepth(4);
    searchToDepth(Middlegame, 4);
    EXPECT_EQ(helperNodes(), 0u);
    // A helper searches only once the system has run its thread: on a loaded machine a short
    // search may end before that, so deepen until a split above the minimum has used it.
    size_t searches = 1;
    for (int depth = 6; depth <= 12 && helperNodes() == 0; ++depth, ++searches) searchToDepth(Middlegame, depth);
    EXPECT_GT(helperNodes(), 0u);
    EXPECT_EQ(moves.bestMoveEvents().size(), searches);
}

// Two legal moves: after the first only one is left, which is not worth sharing. Three: the
// last two are searched at a root split. With MinSplitDepth 4 and a search of 5 plies only the
// root is deep enough to split (its replies are not checks).
TEST_F(SmpSearchTest, RootSplitNeedsTwoMovesLeft) {
    useThreads(SMPMode::YBWC, 2);
    engine->setMinSplitDepth(4);
    const auto mainThreadSplit = [&] {
        return static_cast<const ChessSearchThreadYBWC&>(engine->threadPool()[0]).mostSplitPointsOwned() > 0;
    };
    searchToDepth(TwoRootMoves, 5);
    EXPECT_FALSE(mainThreadSplit());

    searchToDepth(ThreeRootMoves, 5);
    EXPECT_TRUE(mainThreadSplit());
    const auto events = moves.bestMoveEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(isLegal(events[1].best));
}

// With every node deep enough to split, threads nest split points, never more than eight deep
// (their context sets run out after that); the search still ends with one legal move.
TEST_F(SmpSearchTest, NoThreadOwnsMoreThanEightSplitPoints) {
    useThreads(SMPMode::YBWC, 4);
    engine->setMinSplitDepth(1);
    searchToDepth(Middlegame, 9);
    int most = 0;
    for (int i = 0; i < engine->threadPool().size(); ++i)
        most = std::max(most, static_cast<const ChessSearchThreadYBWC&>(engine->threadPool()[i]).mostSplitPointsOwned());
    EXPECT_GE(most, 1);
    EXPECT_LE(most, ChessSearchThreadYBWC::MaxSplitPoints);
    ASSERT_EQ(moves.bestMoveEvents().size(), 1u);
    EXPECT_TRUE(isLegal(moves.bestMoveEvents()[0].best));
}

// "stop" ends every thread's work and gives one best move; so does changing the thread count
// or the mode while a search runs.
TEST_F(SmpSearchTest, StopEndsEveryThreadWithOneBestMove) {
    for (SMPMode mode : {SMPMode::YBWC, SMPMode::Lazy}) {
        for (int threads : {2, 4}) {
            useThreads(mode, threads);
            moves.clear();
            setPosition(Middlegame);
            limits.mode = SearchMode::Infinite;
            go(false);
            waitForDepth(6);  // deep enough for root splits
            // On a loaded machine the helpers may not have been run yet: the search is infinite,
            // so give them the time to join before stopping.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (helperNodes() == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            engine->stopSearch();
            const auto events = moves.bestMoveEvents();
            ASSERT_EQ(events.size(), 1u) << threads;
            EXPECT_TRUE(isLegal(events[0].best));
            EXPECT_TRUE(allIdle());
            EXPECT_GT(helperNodes(), 0u) << "mode " << static_cast<int>(mode) << ", " << threads << " threads";
        }
        go(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        engine->setThreads(3);
        EXPECT_FALSE(engine->isSearching());
        EXPECT_EQ(moves.bestMoveEvents().size(), 2u);
        EXPECT_EQ(engine->threadPool().size(), 3);
        go(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        engine->setSMPMode(mode);
        EXPECT_FALSE(engine->isSearching());
        EXPECT_EQ(moves.bestMoveEvents().size(), 3u);
    }
}

// A node budget holds whatever the threads: every thread's nodes count, and every thread (a
// helper deep in a split point too) stops once it is spent. A warm hash table, which makes the
// threads race through the early iterations, must not change that.
TEST_F(SmpSearchTest, NodeBudgetHoldsWithEveryThreadCount) {
    constexpr uint64_t Budget = 10000;
    for (SMPMode mode : {SMPMode::YBWC, SMPMode::Lazy}) {
        for (int threads : {2, 4}) {
            useThreads(mode, threads);
            engine->setMinSplitDepth(1);  // split points everywhere: the hardest case
            for (const char* fen : {Middlegame, Middlegame, TwoRootMoves}) {
                SCOPED_TRACE(std::string(fen) + ", mode " + std::to_string(static_cast<int>(mode)) + ", " +
                             std::to_string(threads) + " threads");
                moves.clear();
                setPosition(fen);
                limits.mode = SearchMode::Nodes;
                limits.nodeLimit = Budget;
                go(false);
                engine->waitForSearch();
                const auto events = moves.bestMoveEvents();
                ASSERT_EQ(events.size(), 1u);
                EXPECT_TRUE(isLegal(events[0].best));
                EXPECT_GE(events[0].nodes, Budget);
                EXPECT_LE(events[0].nodes, Budget + Budget / 100);
            }
        }
    }
}

// Every setter that changes what a running search reads ends that search itself (with its one
// best move) before it changes anything, whoever calls it; listeners come and go while the
// search threads raise reports.
TEST_F(SmpSearchTest, SettersAndListenersDuringASearch) {
    useThreads(SMPMode::YBWC, 2);
    const std::vector<std::pair<const char*, std::function<void()>>> setters = {
        {"hash size", [&] { engine->setHashSize(8); }},
        {"clear hash", [&] { engine->clearHash(); }},
        {"personality", [&] { engine->loadPersonality(""); }},
        {"strength", [&] { engine->setStrength(2000); }},
        {"strength by nodes", [&] { engine->setStrengthByNodes(false); }},
        {"draw score", [&] { engine->setDrawScore(10); }},
        {"tablebase path", [&] { engine->setTablebasePath(""); }},
        {"threads", [&] { engine->setThreads(3); }},
    };
    for (const auto& [name, set] : setters) {
        SCOPED_TRACE(name);
        moves.clear();
        setPosition(Middlegame);
        limits.mode = SearchMode::Infinite;
        go(false);
        TovrinTest::RecordingListener passing;
        for (int i = 0; i < 200; ++i) {
            engine->addListener(&passing);
            engine->removeListener(&passing);
        }
        waitForDepth(3);
        set();
        EXPECT_FALSE(engine->isSearching());
        ASSERT_EQ(moves.bestMoveEvents().size(), 1u);
        EXPECT_TRUE(isLegal(moves.bestMoveEvents()[0].best));
    }
}

// What the one-thread benchmark cannot check: threads change how a tree is searched, never what
// it finds. Mates in two and a tactic with one winning move, each searched to a fixed depth with
// one thread, four YBWC threads and four Lazy SMP threads: the same move, and the same mate
// score where there is a mate.
TEST_F(SmpSearchTest, ThreadsFindTheSameMoveAndMate) {
    struct Case {
        const char* fen;
        const char* best;
        bool mate;
    };
    const Case cases[] = {
        {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", "g3g6", true},
        {"r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - - 0 1", "h6h7", true},
        {"5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - - 0 1", "c6c4", true},
        {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", "d5f6", true},
        {"5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1", "e3g3", false},
    };
    const std::pair<SMPMode, int> setups[] = {{SMPMode::YBWC, 1}, {SMPMode::YBWC, 4}, {SMPMode::Lazy, 4}};
    for (const Case& c : cases) {
        int mateScore = 0;
        for (const auto& [mode, threads] : setups) {
            SCOPED_TRACE(std::string(c.fen) + ", mode " + std::to_string(static_cast<int>(mode)) + ", " +
                         std::to_string(threads) + " threads");
            useThreads(mode, threads);
            engine->clearHash();
            moves.clear();
            searchToDepth(c.fen, 9);
            const auto best = moves.bestMoveEvents();
            ASSERT_EQ(best.size(), 1u);
            EXPECT_EQ(engine->moveToText(best[0].best), c.best);
            const auto infos = moves.infoEvents();
            ASSERT_FALSE(infos.empty());
            const int score = infos.back().score;
            if (!c.mate) continue;
            EXPECT_TRUE(isMateScore(score)) << score;
            if (mateScore == 0) mateScore = score;
            EXPECT_EQ(score, mateScore);
        }
    }
}
