// The engine: the game (position, moves played, repetition keys), the shared search resources
// and the search threads. Protocols, debug commands and tools play chess only through it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "book/book.h"
#include "core/board.h"
#include "eval/eval.h"
#include "search/engine_listener.h"
#include "search/hash_table.h"
#include "search/thread_pool.h"

namespace Tovrin {

struct ChessConfig;

enum class SearchMode : int { Depth = 0, Nodes = 1, MoveTime = 2, TimeControl = 3, Infinite = 4 };

// A 64-bit value that the search thread and the input thread both touch while a search runs
// ("stop" and "ponderhit" ask for an early clock check; "ponderhit" runs one itself). Relaxed
// atomic accesses: a lost update only delays the next check by one interval. Copies and
// assignments behave like a plain integer.
class SharedCounter {
public:
    SharedCounter(uint64_t v = 0) : value(v) {}
    SharedCounter(const SharedCounter& other) : value(other.load()) {}
    SharedCounter& operator=(const SharedCounter& other) {
        store(other.load());
        return *this;
    }
    SharedCounter& operator=(uint64_t v) {
        store(v);
        return *this;
    }
    operator uint64_t() const { return load(); }
    uint64_t load() const { return value.load(std::memory_order_relaxed); }
    void store(uint64_t v) { value.store(v, std::memory_order_relaxed); }
    // Not an atomic add: the search thread does nearly all the counting, a lost update only
    // delays a check, and a plain load and store keeps the per-node check free of a locked
    // instruction.
    uint64_t increment() {
        const uint64_t next = load() + 1;
        store(next);
        return next;
    }

private:
    std::atomic<uint64_t> value;
};

struct SearchLimits {
    SearchMode mode = SearchMode::MoveTime;
    int32_t depthLimit = 0;
    uint64_t nodeLimit = 2000;
    uint64_t moveTime = 5000;
    int32_t movesToGo = 30;
    int32_t increment[2] = {0, 0};
    int32_t timeLeft[2] = {0, 0};
    int32_t defaultClock = 0;
    SharedCounter timeLimit = 20;
    int32_t maxDepth = 127;
    SharedCounter checkInterval = 4096;
    SharedCounter checkCounter = 0;
};

// Keys of the positions since the last irreversible move, for the repetition test.
struct RepetitionList {
    static constexpr int Capacity = 256;
    int32_t count = 0;
    uint64_t keys[Capacity];

    void clear() { count = 0; }
    // Past its room the list keeps the newest keys: the oldest ones can only matter for a
    // repetition more than 256 reversible plies back.
    void push(uint64_t key) {
        if (count == Capacity) {
            for (int i = 1; i < Capacity; ++i) keys[i - 1] = keys[i];
            --count;
        }
        keys[count++] = key;
    }
    void pop() {
        if (count > 0) --count;
    }
};

class ChessEngine : public ChessEngineNotifier {
public:
    ChessEngine();
    // Ends any running search and the search threads.
    ~ChessEngine();
    ChessEngine(const ChessEngine&) = delete;
    ChessEngine& operator=(const ChessEngine&) = delete;

    // --- set-up (engine.cpp) ---
    void initEngine(int hashMb);
    void setThreads(int count);
    void setSMPMode(int type);
    void setStrength(int eloValue);
    // The configuration applied when a protocol handler starts (engine_settings.cpp).
    void applySettings(ChessConfig& config, int movesLeft);

    // --- the game (engine.cpp) ---
    void newGame();
    void clearGameHistory();
    bool playMove(ChessMove move);
    bool playMoves(const std::string& text);
    bool undoMove();
    int legalMoveCount();
    std::string moveToText(ChessMove move) const;
    std::string lineToText(const ChessMove* moves, int count) const;

    // --- searching (engine_search.cpp) ---
    // Hands the current position and limits to the main search thread and returns at once
    // (after waiting for a search still running). ponderSearch: ignore the clock until
    // ponderHit or stopSearch.
    void go(bool ponderSearch);
    bool isSearching() const;
    void waitForSearch();
    void stopSearch();
    void ponderHit();
    // Called at every node of the main search thread: false once the search has to end.
    bool checkTime();
    // Slows the main search thread down to the node rate of a limited strength.
    void throttleSpeed();
    // Run by the main search thread before it searches: root moves, book, tablebases, time.
    // False when the request ended without a search (onBestMove already raised).
    bool prepareSearch(MoveList& rootMoves);
    // Milliseconds since the start of the running (or last) search.
    uint64_t elapsedMs() const;
    ThreadPool& threadPool() { return pool; }

    ChessBoard& getBoard() { return board; }
    const ChessBoard& getBoard() const { return board; }
    const std::vector<ChessMove>& getGameMoves() const { return gameMoves; }
    const RepetitionList& getRepetitionList() const { return repetitions; }
    bool isInitialized() const { return initialized; }

    // Reports from outside a search (rejected moves).
    void raiseInfoString(const std::string& text) { notifyInfoString(text); }

    // The search threads raise the search reports through these.
    using ChessEngineNotifier::notifyBestMove;
    using ChessEngineNotifier::notifyCurrentMove;
    using ChessEngineNotifier::notifyDepth;
    using ChessEngineNotifier::notifyHashFull;
    using ChessEngineNotifier::notifySearchInfo;

    ChessEval eval;
    ChessHashTable hashTable;
    ChessBook book;
    std::mt19937_64 bookRandom;

    SearchLimits limits;
    int multiPv = 1;
    int rootSide = White;

    // Strength limit.
    int elo = 3200;
    bool strengthLimited = false;
    uint64_t nodeRateLimit = 0;
    uint64_t nodeLimitPerMove = 0;
    bool limitStrengthByNodes = false;

    // Flags.
    std::atomic<bool> ponder{false};
    bool nullMovePruning = true;
    bool lateMoveReduction = true;
    bool toolMode = false;
    bool bookEnabled = true;

    // Tablebases.
    int tbProbeDepth = 1;
    int tbProbeLimit = 5;
    int tbProbeLimitInForce = 5;
    bool tb50MoveRule = true;

    int threadType = 0;
    int minSplitDepth = 8;
    int searchCount = 0;

private:
    void recreateThreads();

    ChessBoard board;
    RepetitionList repetitions;
    std::vector<ChessMove> gameMoves;
    std::vector<UndoRecord> undoRecords;
    ThreadPool pool;
    std::chrono::steady_clock::time_point searchStart = std::chrono::steady_clock::now();
    unsigned throttleCalls = 0;
    bool initialized = false;
};

}  // namespace Tovrin
