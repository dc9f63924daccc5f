// Inspection commands that both protocols accept: perft reports, the board, the evaluation, the
// hash key, the FEN and the book moves of the current position.
#pragma once

#include <sstream>
#include <string>

namespace Tovrin {

class ChessModule;

// True when the word is one of the debug commands (also when its argument is missing). The
// read-only commands answer from the game position while a search runs and leave it running;
// the perft commands are refused then.
bool processDebugCommand(ChessModule& module, const std::string& word, std::istringstream& rest);

}  // namespace Tovrin
