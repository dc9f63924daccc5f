// The abstract protocol handler that the module feeds with input lines and engine events.
#pragma once

#include <sstream>
#include <string>

#include "core/types.h"
#include "search/search_report.h"

namespace Tovrin {

class ChessEngine;
class ChessModule;

class ChessProtocol {
public:
    ChessProtocol(ChessEngine& engine, ChessModule& module) : engine(&engine), module(&module) {}
    virtual ~ChessProtocol() = default;
    virtual void initialize() = 0;
    // One non-empty input line; false ends the program.
    virtual bool processCommand(std::istringstream& stream) = 0;
    virtual void onBestMove(ChessMove best, ChessMove ponder, int depth, int selDepth, uint64_t nodes,
                            uint64_t timeMs) = 0;
    virtual void onSearchInfo(const SearchReport& report) = 0;
    virtual void onHashFull(uint64_t permille) = 0;
    virtual void onDepth(int depth) = 0;
    virtual void onCurrentMove(ChessMove move, int number) = 0;
    virtual void onInfoString(const std::string& text) = 0;

protected:
    ChessEngine* engine;
    ChessModule* module;
};

}  // namespace Tovrin
