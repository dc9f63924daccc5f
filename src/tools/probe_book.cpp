#include "tools/probe_book.h"

#include "app/output.h"
#include "book/book.h"

namespace Tovrin {

bool startProbeTool(ChessEngine& engine, const std::vector<std::string>& args, ChessBoard& board) {
    if (args.size() != 3) {
        writeRaw("bad parameter\n");
        return false;
    }
    // A probe searches nothing: the smallest hash table will do.
    engine.initEngine(1);
    engine.newGame();
    if (!board.setFen(args[2])) {
        writeRaw("bad FEN string !\n");
        return false;
    }
    return true;
}

bool runProbeBookCommand(ChessEngine& engine, const ChessConfig& config, const std::vector<std::string>& args) {
    ChessBoard board;
    if (!startProbeTool(engine, args, board)) return false;
    if (config.book == 0) {
        writeRaw("book not loaded\n");
        return false;
    }
    ChessBook book;
    if (!book.open(config.bookFile)) {
        writeRaw("book file not found\n");
        return false;
    }
    // A position that is not in the book prints nothing: the probe itself still succeeded.
    std::string text;
    book.bookMovesText(board, text);
    writeRaw(text);
    return true;
}

}  // namespace Tovrin
