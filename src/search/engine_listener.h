// The engine's events and the list of listeners that receive them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"

namespace Tovrin {

class ChessEngine;

// Receives the engine's reports; called on whichever thread raises them (search threads for
// search reports, the caller's thread for onInfoString).
class ChessEngineListener {
public:
    virtual ~ChessEngineListener() = default;
    virtual void onBestMove(ChessEngine& engine, ChessMove best, ChessMove ponder, int depth, int selDepth,
                            uint64_t nodes, uint64_t timeMs) = 0;
    // bound: 0 exact, 1 upper bound, 2 lower bound.
    virtual void onSearchInfo(ChessEngine& engine, int multiPv, int depth, int score, const ChessMove* line,
                              int lineLength, uint64_t nodes, uint64_t timeMs, int selDepth, int bound,
                              uint64_t tbHits) = 0;
    virtual void onHashFull(ChessEngine& engine, uint64_t permille) = 0;
    virtual void onDepth(ChessEngine& engine, int depth) = 0;
    virtual void onCurrentMove(ChessEngine& engine, ChessMove move, int number) = 0;
    virtual void onInfoString(ChessEngine& engine, const std::string& text) = 0;
};

class ChessEngineNotifier {
public:
    void addListener(ChessEngineListener* listener) { listeners.push_back(listener); }
    void removeListener(ChessEngineListener* listener) {
        listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
    }

protected:
    void notifyBestMove(ChessMove best, ChessMove ponder, int depth, int selDepth, uint64_t nodes, uint64_t timeMs);
    void notifySearchInfo(int multiPv, int depth, int score, const ChessMove* line, int lineLength, uint64_t nodes,
                          uint64_t timeMs, int selDepth, int bound, uint64_t tbHits);
    void notifyHashFull(uint64_t permille);
    void notifyDepth(int depth);
    void notifyCurrentMove(ChessMove move, int number);
    void notifyInfoString(const std::string& text);

    std::vector<ChessEngineListener*> listeners;
};

}  // namespace Tovrin
