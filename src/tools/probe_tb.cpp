#include "tools/probe_tb.h"

#include <algorithm>

#include "core/movetext.h"
#include "protocol/output.h"
#include "tablebases/tablebases.h"
#include "tools/probe_book.h"

namespace Tovrin {

bool runProbeTbCommand(ChessEngine& engine, const ChessConfig& config, const std::vector<std::string>& args) {
    if (!startProbeTool(engine, args)) return false;
    engine.tbProbeDepth = config.syzygyProbeDepth;
    engine.tb50MoveRule = config.syzygy50MoveRule != 0;
    engine.tbProbeLimit = config.syzygyProbeLimit;
    initTablebases(config.syzygyPath);
    if (largestTablebase() == 0) {
        writeRaw("Tablebases not loaded.\n");
        return false;
    }
    const ChessBoard& board = engine.getBoard();
    std::string report = "Tablebases loaded = " + std::to_string(largestTablebase()) + "\n";
    report += "FEN : " + args[2] + "\n";
    int wdl = 0;
    report += "WDL = " + (probeWdlPosition(board, wdl) == 1 ? wdlText(wdl) : std::string("no result")) + "\n";

    MoveList moves;
    int rootWdl = 0;
    if (probeRootTablebases(board, rootWdl, moves, true) != 1) moves.clear();
    // Best value first; moves of equal value stay in the prober's order.
    std::stable_sort(moves.moves, moves.moves + moves.end,
                     [](const MoveEntry& a, const MoveEntry& b) { return a.score > b.score; });
    for (int i = 0; i < moves.end; ++i) report += moveToLongText(moves[i]) + " = " + wdlText(moves.moves[i].score) + "\n";
    writeRaw(report + "\n");
    return true;
}

}  // namespace Tovrin
