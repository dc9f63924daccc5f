// The perft, perftd and divide reports, as the command-line tools and the debug commands of
// both protocols print them.
#pragma once

#include <string>
#include <vector>

#include "core/board.h"
#include "search/engine.h"

namespace Tovrin {

enum class PerftReport { Perft, Detailed, Divide };

// The report's output lines for the position, timed (each line is sent as it is; the divide
// table is one multi-line block). The depth must not exceed MaxPly.
std::vector<std::string> perftReportLines(ChessBoard board, PerftReport kind, int depth);

// Command-line entries "-perft", "-perftd" and "-divide": args are all process arguments,
// the program path first. False when the arguments are rejected (the message is written).
bool runPerftCommand(ChessEngine& engine, const std::vector<std::string>& args);

}  // namespace Tovrin
