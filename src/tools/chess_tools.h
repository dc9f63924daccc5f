// The command-line and debug tools' object: perft reports now, test suites and the benchmark
// later. It listens to the engine while it lives.
#pragma once

#include <string>
#include <vector>

#include "core/perft.h"
#include "search/engine.h"

namespace Tovrin {

class ChessTools : public ChessEngineListener {
public:
    explicit ChessTools(ChessEngine& engine);
    ~ChessTools() override;

    void onBestMove(ChessEngine&, ChessMove, ChessMove, int, int, uint64_t, uint64_t) override {}
    void onSearchInfo(ChessEngine&, int, int, int, const ChessMove*, int, uint64_t, uint64_t, int, int,
                      uint64_t) override {}
    void onHashFull(ChessEngine&, uint64_t) override {}
    void onDepth(ChessEngine&, int) override {}
    void onCurrentMove(ChessEngine&, ChessMove, int) override {}
    void onInfoString(ChessEngine&, const std::string&) override {}

    // The three reports on the engine's current board.
    void reportPerft(int depth);
    void reportPerftDetailed(int depth);
    void reportDivide(int depth);

private:
    ChessEngine* engine;
    ChessBoard* board;
    DivideEntry divideEntries[256];
    int divideCount = 0;
    PerftCounters counters;
};

// Command-line entries "-perft", "-perftd" and "-divide": args are all process arguments,
// the program path first. False when the arguments are rejected (the message is written).
bool runPerftCommand(ChessEngine& engine, const std::vector<std::string>& args);

}  // namespace Tovrin
