// The abstract protocol handler: the module feeds it the input lines, and it listens to the
// engine's events itself.
#pragma once

#include <sstream>
#include <string>

#include "core/types.h"
#include "search/engine_listener.h"
#include "search/search_report.h"

namespace Tovrin {

class ChessEngine;
class ChessModule;

class ChessProtocol : public ChessEngineListener {
public:
    ChessProtocol(ChessEngine& engine, ChessModule& module) : engine(&engine), module(&module) {}
    virtual ~ChessProtocol() = default;
    virtual void initialize() = 0;
    // One non-empty input line; false ends the program.
    virtual bool processCommand(std::istringstream& stream) = 0;

protected:
    ChessEngine* engine;
    ChessModule* module;
};

}  // namespace Tovrin
