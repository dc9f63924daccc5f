// The engine: the game (position, moves played, repetition keys), the shared search resources
// and the search threads. Protocols, debug commands and tools play chess only through it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/board.h"
#include "search/engine_listener.h"

namespace Tovrin {

enum class SearchMode : int { Depth = 0, Nodes = 1, MoveTime = 2, TimeControl = 3, Infinite = 4 };

struct SearchLimits {
    SearchMode mode = SearchMode::MoveTime;
    int32_t depthLimit = 0;
    uint64_t nodeLimit = 2000;
    uint64_t moveTime = 5000;
    int32_t movesToGo = 30;
    int32_t increment[2] = {0, 0};
    int32_t timeLeft[2] = {0, 0};
    int32_t defaultClock = 0;
    uint64_t timeLimit = 20;
    int32_t maxDepth = 127;
    uint64_t checkInterval = 4096;
    uint64_t checkCounter = 0;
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
};

class ChessEngine : public ChessEngineNotifier {
public:
    ChessEngine();
    ~ChessEngine();
    ChessEngine(const ChessEngine&) = delete;
    ChessEngine& operator=(const ChessEngine&) = delete;

    void initEngine(int hashMb);
    void newGame();
    void clearGameHistory();
    bool playMove(ChessMove move);
    bool playMoves(const std::string& text);
    bool undoMove();
    int legalMoveCount();
    std::string moveToText(ChessMove move) const;
    std::string lineToText(const ChessMove* moves, int count) const;

    ChessBoard& getBoard() { return board; }
    const ChessBoard& getBoard() const { return board; }
    const std::vector<ChessMove>& getGameMoves() const { return gameMoves; }
    const RepetitionList& getRepetitionList() const { return repetitions; }
    bool isInitialized() const { return initialized; }

    // Reports from outside a search (rejected moves).
    void raiseInfoString(const std::string& text) { notifyInfoString(text); }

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
    ChessBoard board;
    RepetitionList repetitions;
    std::vector<ChessMove> gameMoves;
    std::vector<UndoRecord> undoRecords;
    bool initialized = false;
};

}  // namespace Tovrin
