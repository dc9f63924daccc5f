// The top-level object: owns the engine, the configuration and the protocol handler, runs the
// input loop, and forwards the engine's events to the handler.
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

class ChessModule : public ChessEngineListener {
public:
    ChessModule();
    ~ChessModule() override;

    // Start-up: log, configuration, tables, SMP mode, then the command line.
    StartUpOutcome startUp(const std::vector<std::string>& arguments);
    void runInputLoop();
    // Handles one input line; false ends the program.
    bool processLine(const std::string& line);
    bool selectProtocol(std::istringstream& stream);
    void shutdown();
    static void send(const std::string& line);

    void onBestMove(ChessEngine&, ChessMove best, ChessMove ponder, int depth, int selDepth, uint64_t nodes,
                    uint64_t timeMs) override;
    void onSearchInfo(ChessEngine&, const SearchReport& report) override;
    void onHashFull(ChessEngine&, uint64_t permille) override;
    void onDepth(ChessEngine&, int depth) override;
    void onCurrentMove(ChessEngine&, ChessMove move, int number) override;
    void onInfoString(ChessEngine&, const std::string& text) override;

    ChessEngine engine;
    std::unique_ptr<ChessProtocol> protocol;
    ChessConfig config;
    int protocolType = 0;
    int movesLeft = 0;
    bool quitRequested = false;
    bool ponderEnabled = false;
    bool pondering = false;

private:
    // Set first at shutdown: from then on no search report reaches the GUI, so the running
    // search can be stopped while the module still listens (the listener list is never changed
    // under a search thread that is walking it).
    std::atomic<bool> silenced{false};
};

}  // namespace Tovrin
