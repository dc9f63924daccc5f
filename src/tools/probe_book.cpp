#include "tools/probe_book.h"

#include "protocol/output.h"

namespace Tovrin {

bool startProbeTool(ChessEngine& engine, const std::vector<std::string>& args) {
    if (args.size() != 3) {
        writeRaw("bad parameter\n");
        return false;
    }
    engine.initEngine(1);
    engine.setThreads(1);
    engine.newGame();
    engine.clearGameHistory();
    if (!engine.getBoard().setFen(args[2])) {
        writeRaw("bad FEN string !\n");
        engine.getBoard().setStartPosition();
        return false;
    }
    return true;
}

bool runProbeBookCommand(ChessEngine& engine, const ChessConfig& config, const std::vector<std::string>& args) {
    if (!startProbeTool(engine, args)) return false;
    if (config.book == 0) {
        writeRaw("book not loaded\n");
        return false;
    }
    engine.bookEnabled = engine.book.open(config.bookFile);
    if (!engine.bookEnabled) {
        writeRaw("book file not found\n");
        return false;
    }
    // A position that is not in the book prints nothing: the probe itself still succeeded.
    engine.book.showBookMoves(engine.getBoard());
    return true;
}

}  // namespace Tovrin
