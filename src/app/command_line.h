// Started with arguments, the program runs one tool or informational request and ends.
#pragma once

#include <string>
#include <vector>

namespace Tovrin {

class ChessModule;

// False when there is no argument after the program path (protocol mode). Otherwise runs the
// action and returns true; showHelp asks start-up for the help text (a rejected command line).
bool dispatchCommandLine(ChessModule& module, const std::vector<std::string>& arguments, bool& showHelp);
void printHelp();
std::string idLine();

}  // namespace Tovrin
