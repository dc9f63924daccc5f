#include "protocol/module.h"

#include <iostream>

#include "app/logger.h"
#include "app/output.h"
#include "protocol/cecp.h"
#include "protocol/protocol.h"
#include "protocol/uci.h"
#include "tablebases/tablebases.h"

namespace Tovrin {

ChessModule::ChessModule() = default;

ChessModule::~ChessModule() {
    // Without a shutdown (a test, a fuzz run): the handler goes before the engine it listens to.
    if (protocol) engine.removeListener(protocol.get());
    if (engine.isSearching()) engine.stopSearch();
    protocol.reset();
}

void ChessModule::send(const std::string& line) { sendLine(line); }

void ChessModule::runInputLoop() {
    std::string line;
    while (!quitRequested) {
        // End of input means the GUI has gone: leave as on "quit" rather than spin.
        if (!std::getline(std::cin, line)) break;
        if (!processLine(line)) quitRequested = true;
    }
}

bool ChessModule::processLine(const std::string& rawLine) {
    std::string line = rawLine;
    // GUIs on other systems end lines with CR LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (guiLogChannel >= 0) LogLine(guiLogChannel) << "<< " << line;
    if (line.empty()) return true;
    std::istringstream stream(line);
    if (protocolType == 0) return selectProtocol(stream);
    return protocol->processCommand(stream);
}

bool ChessModule::selectProtocol(std::istringstream& stream) {
    std::string word;
    if (!std::getline(stream, word, ' ')) return true;
    std::unique_ptr<ChessProtocol> chosen;
    if (word == "uci") {
        protocolType = 1;
        LogLine(LogInfo) << "using protocol UCI";
        chosen = std::make_unique<ChessProtocolUCI>(engine, *this);
    } else if (word == "xboard") {
        protocolType = 2;
        LogLine(LogInfo) << "using protocol CECP";
        chosen = std::make_unique<ChessProtocolCECP>(engine, *this);
    }
    if (chosen) {
        protocol = std::move(chosen);
        // Once the handler exists, and before it applies the configuration: what the engine
        // reports then (a tablebase path that this build cannot read) reaches the GUI.
        engine.addListener(protocol.get());
        protocol->initialize();
        return true;
    }
    if (word == "quit") return false;
    LogLine(LogError) << "unknown protocol '" << word << "'";
    return false;
}

void ChessModule::shutdown() {
    // The handler stops listening first: the search stopped next reports nothing to the GUI.
    if (protocol) engine.removeListener(protocol.get());
    if (engine.isSearching()) engine.stopSearch();
    freeTablebases();
    // The search threads and the hash table go with the engine when the module is destroyed.
    LogLine(LogInfo) << "End.";
    logger.closeLogFile();
}

}  // namespace Tovrin
