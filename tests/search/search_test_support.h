// An engine ready to search, and a listener that records what the search reports.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/bitboard.h"
#include "search/engine.h"

namespace TovrinTest {

struct InfoEvent {
    int multiPv;
    int depth;
    int score;
    int bound;
    std::vector<Tovrin::ChessMove> line;
};

struct BestMoveEvent {
    Tovrin::ChessMove best;
    Tovrin::ChessMove ponder;
    int depth;
    uint64_t nodes;
};

// Events arrive on the search thread; the test reads them once the search is over.
class RecordingListener : public Tovrin::ChessEngineListener {
public:
    void onBestMove(Tovrin::ChessEngine&, const Tovrin::BestMoveReport& r) override {
        std::lock_guard<std::mutex> lock(mutex);
        bestMoves.push_back({r.best, r.ponder, r.depth, r.nodes});
    }
    void onSearchInfo(Tovrin::ChessEngine&, const Tovrin::SearchReport& r) override {
        std::lock_guard<std::mutex> lock(mutex);
        infos.push_back({r.multiPv, r.depth, r.score, static_cast<int>(r.bound),
                         std::vector<Tovrin::ChessMove>(r.line, r.line + r.lineLength)});
    }
    void onHashFull(Tovrin::ChessEngine&, uint64_t) override {}
    void onDepth(Tovrin::ChessEngine&, int) override {}
    void onCurrentMove(Tovrin::ChessEngine&, Tovrin::ChessMove, int) override {}
    void onInfoString(Tovrin::ChessEngine&, const std::string&) override {}

    std::vector<InfoEvent> infoEvents() {
        std::lock_guard<std::mutex> lock(mutex);
        return infos;
    }
    std::vector<BestMoveEvent> bestMoveEvents() {
        std::lock_guard<std::mutex> lock(mutex);
        return bestMoves;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex);
        infos.clear();
        bestMoves.clear();
    }

private:
    std::mutex mutex;
    std::vector<InfoEvent> infos;
    std::vector<BestMoveEvent> bestMoves;
};

// One engine with a small hash table and one search thread, listened to by `listener`.
class SearchEngineTest : public testing::Test {
protected:
    void SetUp() override {
        Tovrin::initSliderTables();
        engine = std::make_unique<Tovrin::ChessEngine>();
        engine->initEngine(4);
        engine->newGame();
        engine->addListener(&listener);
    }
    void TearDown() override {
        if (engine->isSearching()) engine->stopSearch();
        engine->removeListener(&listener);
        engine.reset();
    }

    void setPosition(const std::string& fen) { ASSERT_TRUE(engine->setPosition(fen)) << fen; }
    // Starts a search of the engine's position with the fixture's limits.
    void go(bool ponder) { engine->go(limits, ponder); }
    // Searches the position to a fixed depth and waits for the end.
    void searchToDepth(const std::string& fen, int depth) {
        setPosition(fen);
        limits.mode = Tovrin::SearchMode::Depth;
        limits.depthLimit = depth;
        go(false);
        engine->waitForSearch();
    }
    // The legal move with this coordinate text in the engine's position, or 0.
    Tovrin::ChessMove legalMove(const std::string& text) {
        Tovrin::MoveList list;
        Tovrin::ChessBoard copy = engine->getBoard();
        copy.generateLegalMoves(list);
        for (int i = 0; i < list.end; ++i)
            if (engine->moveToText(list[i]) == text) return list[i];
        return 0;
    }
    bool isLegal(Tovrin::ChessMove move) {
        Tovrin::MoveList list;
        Tovrin::ChessBoard copy = engine->getBoard();
        copy.generateLegalMoves(list);
        for (int i = 0; i < list.end; ++i)
            if (list[i] == move) return true;
        return false;
    }

    std::unique_ptr<Tovrin::ChessEngine> engine;
    Tovrin::SearchLimits limits;
    RecordingListener listener;
};

}  // namespace TovrinTest
