#include "tools/probe_tb.h"

#include "app/output.h"
#include "core/movetext.h"
#include "search/sort_util.h"
#include "tablebases/tablebases.h"
#include "tools/probe_book.h"

namespace Tovrin {

bool runProbeTbCommand(ChessEngine& engine, const ChessConfig& config, const std::vector<std::string>& args) {
    ChessBoard board;
    if (!startProbeTool(engine, args, board)) return false;
    initTablebases(config.syzygyPath);
    if (largestTablebase() == 0) {
        writeRaw(tablebaseSupport() ? "Tablebases not loaded.\n"
                                    : std::string("Tablebases not loaded: ") + noTablebaseSupportText + ".\n");
        return false;
    }
    std::string report = "Tablebases loaded = " + std::to_string(largestTablebase()) + "\n";
    report += "FEN : " + args[2] + "\n";
    int wdl = 0;
    report += "WDL = " + (probeWdlPosition(board, wdl) == 1 ? wdlText(wdl) : std::string("no result")) + "\n";
    // The tables hold only positions a game can reach; say why such a one has no result, since
    // it looks like a gap in the tables otherwise.
    if (board.leftKingAttacked()) report += "not a legal position: the side not to move is in check\n";

    MoveList moves;
    int rootWdl = 0;
    if (probeRootTablebases(board, rootWdl, moves, RootMoveFilter::Every) != 1) moves.clear();
    // Best value first; moves of equal value stay in the prober's order.
    sortByScore(moves.moves, moves.end);
    for (int i = 0; i < moves.end; ++i) report += moveToLongText(moves[i]) + " = " + wdlText(moves.moves[i].score) + "\n";
    writeRaw(report + "\n");
    return true;
}

}  // namespace Tovrin
