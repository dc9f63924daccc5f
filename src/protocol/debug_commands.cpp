#include "protocol/debug_commands.h"

#include <cstdio>
#include <memory>

#include "eval/pawn_hash.h"
#include "protocol/module.h"
#include "protocol/output.h"
#include "protocol/uci.h"
#include "protocol/words.h"
#include "tools/chess_tools.h"

namespace Tovrin {

namespace {

// The debug "eval" keeps a pawn hash of its own, made once, so it never shares a table with a
// search thread.
ChessPawnHash& debugPawnHash() {
    static std::unique_ptr<ChessPawnHash> hash = std::make_unique<ChessPawnHash>();
    return *hash;
}

}  // namespace

bool processDebugCommand(ChessModule& module, const std::string& word, std::istringstream& rest) {
    ChessEngine& engine = module.engine;
    const bool perftCommand = word == "perft" || word == "perftd" || word == "divide";
    const bool known = perftCommand || word == "printBoard" || word == "eval" || word == "printHashKey" ||
                       word == "printFEN" || word == "showBookMoves";
    if (!known) return false;
    // The commands read the game board and the evaluation: never while a search runs on them.
    if (engine.isSearching()) engine.stopSearch();

    if (perftCommand) {
        std::string depthWord;
        if (!nextWord(rest, depthWord)) return true;
        const int depth = uciNumber(depthWord);
        ChessTools tools(engine);
        if (word == "perft")
            tools.reportPerft(depth);
        else if (word == "perftd")
            tools.reportPerftDetailed(depth);
        else
            tools.reportDivide(depth);
    } else if (word == "printBoard") {
        writeRaw(engine.getBoard().boardDrawing());
    } else if (word == "eval") {
        const int score = engine.eval.evaluate(engine.getBoard(), debugPawnHash(), -32000, 32000);
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "eval = %.2f", score / 100.0);
        module.send(buffer);
    } else if (word == "printHashKey") {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(engine.getBoard().key));
        module.send(buffer);
    } else if (word == "printFEN") {
        module.send(engine.getBoard().getFen());
    } else {
        if (engine.book.isOpen())
            engine.book.showBookMoves(engine.getBoard());
        else
            writeRaw("book not loaded\n");
    }
    return true;
}

}  // namespace Tovrin
