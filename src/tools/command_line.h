// Started with arguments, the program runs one tool or informational request and ends.
#pragma once

#include <string>
#include <vector>

#include "app/config.h"
#include "search/engine.h"

namespace Tovrin {

enum class CommandLineResult {
    None,      // no argument after the program path: protocol mode
    Done,      // the tool ran, or the help or version text was written
    Failed,    // the tool ran and failed (its input file could not be read); the reason is logged
    Rejected,  // an unknown tool or a bad argument; the reason is written, the help is not yet
};

// Runs the action the arguments name (args: all process arguments, the program path first).
CommandLineResult dispatchCommandLine(ChessEngine& engine, const ChessConfig& config,
                                      const std::vector<std::string>& arguments);
void printHelp();
std::string idLine();

}  // namespace Tovrin
