// The command-line probes of one position: "-probebook" lists the opening book's moves for it.
#pragma once

#include <string>
#include <vector>

#include "app/config.h"
#include "core/board.h"
#include "search/engine.h"

namespace Tovrin {

// The start shared by the probe tools: exactly one argument after the tool word (the FEN
// text), an initialised engine with a 1 MB hash table and a new game, then the position read
// into `board`. False, with "bad parameter" or "bad FEN string !" written, when the arguments
// are rejected.
bool startProbeTool(ChessEngine& engine, const std::vector<std::string>& args, ChessBoard& board);

// "-probebook" "FEN": the book listing of the position from the configured book. args are all
// process arguments, the program path first. False when the arguments are rejected or no book
// can be used ("book not loaded", "book file not found").
bool runProbeBookCommand(ChessEngine& engine, const ChessConfig& config, const std::vector<std::string>& args);

}  // namespace Tovrin
