// The top-level object: owns the engine, the configuration and the protocol handler (which
// listens to the engine's events itself), and runs the input loop.
#pragma once

#include <atomic>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/config.h"
#include "search/engine.h"

namespace Tovrin {

class ChessProtocol;

// How start-up ended: the input loop is to run, a command-line tool (or the help or version
// text) has run, a tool has failed, or the command line was rejected.
enum class StartUpOutcome { RunProtocol, ToolDone, ToolFailed, CommandLineRejected };

class ChessModule {
public:
    ChessModule();
    ~ChessModule();

    // Start-up: log, configuration, tables, SMP mode, then the command line.
    StartUpOutcome startUp(const std::vector<std::string>& arguments);
    void runInputLoop();
    // Handles one input line; false ends the program.
    bool processLine(const std::string& line);
    bool selectProtocol(std::istringstream& stream);
    void shutdown();
    static void send(const std::string& line);

    ChessEngine engine;
    std::unique_ptr<ChessProtocol> protocol;
    ChessConfig config;
    int protocolType = 0;
    bool quitRequested = false;
    // OwnBook's last value (the configured book at start): the book is used while this holds and
    // the book file opens.
    bool bookWanted = false;
    bool pondering = false;
};

}  // namespace Tovrin
