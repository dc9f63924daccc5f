/*
 * Answers inspection words for the current game and tells the caller whether the word was one of
 * them. The word is tested before the rest of the line is touched, so an unknown one leaves the
 * stream as it was. Perft words need a depth and an idle engine; the board, hash key and FEN come
 * from a locked copy of the game position.
 */
#include "protocol/debug_commands.h"

#include <cstdio>

#include "app/config.h"
#include "app/output.h"
#include "core/score.h"
#include "protocol/module.h"
#include "protocol/protocol.h"
#include "protocol/words.h"
#include "tools/perft_tool.h"

namespace Tovrin {

bool processDebugCommand(ChessModule& module, const std::string& word, std::istringstream& rest) {
    ChessEngine& engine = module.engine;
    const bool perftCommand = word == "perft" || word == "perftd" || word == "divide";
    const bool known = perftCommand || word == "printBoard" || word == "eval" || word == "printHashKey" ||
                       word == "printFEN" || word == "showBookMoves";
    if (!known) return false;

    if (perftCommand) {
        std::string depthWord;
        if (!nextWord(rest, depthWord)) return true;
        // A perft would take the processor from the search, and could run for minutes.
        if (engine.isSearching()) {
            // Sent through the handler, so that each protocol can word the refusal its own way;
            // with no handler chosen yet it is dropped.
            if (module.protocol) module.protocol->onInfoString(module.engine, word + " is not available during a search");
            return true;
        }
        const int depth = textToInt(depthWord);
        // Deeper than the engine's deepest ply would overflow the stack: ignored.
        if (depth > MaxPly) return true;
        const PerftReport kind = word == "perft"    ? PerftReport::Perft
                                 : word == "perftd" ? PerftReport::Detailed
                                                    : PerftReport::Divide;
        for (const std::string& line : perftReportLines(engine.positionSnapshot(), kind, depth)) module.send(line);
    } else if (word == "printBoard") {
        writeRaw(engine.positionSnapshot().boardDrawing());
    } else if (word == "eval") {
        char buffer[32];
        // Hundredths become units with two decimals: 135 prints as "eval = 1.35".
        std::snprintf(buffer, sizeof buffer, "eval = %.2f", engine.evaluatePosition() / 100.0);
        module.send(buffer);
    } else if (word == "printHashKey") {
        char buffer[32];
        // Always sixteen digits, padded with zeros: the key 0x1f prints as 000000000000001f. The
        // cast gives the argument the exact type that %llx expects.
        std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(engine.positionSnapshot().key));
        module.send(buffer);
    } else if (word == "printFEN") {
        module.send(engine.positionSnapshot().getFen());
    } else {
        std::string text;
        writeRaw(engine.bookMovesText(text) ? text : "book not loaded\n");
    }
    return true;
}

}  // namespace Tovrin
