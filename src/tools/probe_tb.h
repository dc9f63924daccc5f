// The command-line probe of the tablebases: "-probetb" prints the tablebase value of one
// position and of each of its moves.
#pragma once

#include <string>
#include <vector>

#include "app/config.h"
#include "search/engine.h"

namespace Tovrin {

// "-probetb" "FEN": loads the tables of the configured SyzygyPath and prints the position's
// value (a WDL probe, so "no result" with a non-zero half-move clock) and every legal move with
// its value, best first. args are all process arguments, the program path first. False when
// the arguments are rejected or no table is found ("Tablebases not loaded.").
bool runProbeTbCommand(ChessEngine& engine, const ChessConfig& config, const std::vector<std::string>& args);

}  // namespace Tovrin
