#include "protocol/uci.h"

#include "app/config.h"
#include "protocol/debug_commands.h"
#include "protocol/engine_options.h"
#include "protocol/module.h"
#include "protocol/words.h"
#include "search/search_types.h"

namespace Tovrin {

std::string uciScore(int score) {
    return isMateScore(score) ? "mate " + std::to_string(mateInMoves(score)) : "cp " + std::to_string(score);
}

void ChessProtocolUCI::initialize() {
    module->send(std::string("id name ") + programName + " " + programVersion);
    module->send(std::string("id author ") + programAuthor);
    // The configuration is applied before the options are listed, so that they announce what
    // the engine does (a book or personality file that cannot be read is off).
    const bool bookMissing = applyConfiguration(*module);
    sendOptions();
    module->send("uciok");
    if (bookMissing) module->send("info string book file not found");
}

void ChessProtocolUCI::stopRunningSearch() {
    if (engine->isSearching()) engine->stopSearch();
}

bool ChessProtocolUCI::processCommand(std::istringstream& stream) {
    std::string command;
    if (!nextWord(stream, command)) return true;
    if (command == "go") {
        go(stream);
    } else if (command == "position") {
        stopRunningSearch();
        position(stream);
    } else if (command == "isready") {
        module->send("readyok");
    } else if (command == "ponderhit") {
        // From here on the search is the one for our move: its best move is played on the
        // game board, not taken back as the end of a ponder search would be.
        if (engine->isSearching()) {
            module->pondering = false;
            engine->ponderHit();
        }
    } else if (command == "setoption") {
        stopRunningSearch();
        setOption(stream);
    } else if (command == "quit") {
        return false;
    } else if (command == "ucinewgame") {
        stopRunningSearch();
        engine->newGame();
    } else if (command == "stop") {
        stopRunningSearch();
    } else {
        processDebugCommand(*module, command, stream);
    }
    return true;
}

void ChessProtocolUCI::go(std::istringstream& stream) {
    // A "go" during a search (infinite analysis, pondering) would otherwise wait for a search
    // that only "stop" can end.
    stopRunningSearch();
    if (positionRefused) {
        // Any move of the engine's own position could be illegal on the GUI's board.
        module->pondering = false;
        module->send("bestmove 0000");
        return;
    }
    // Each "go" names its own limits: one kept from an earlier "go" (an "infinite" above all)
    // would make a "go mate", a "go searchmoves" or a bare "go" search without end. What it
    // leaves out is a new game's default.
    SearchLimits limits;
    module->pondering = false;
    limits.movesToGo = 0;
    std::string word, value;
    while (nextWord(stream, word)) {
        if (word == "ponder") {
            module->pondering = true;
        } else if (word == "infinite") {
            limits.mode = SearchMode::Infinite;
        } else if (word == "wtime" || word == "btime" || word == "winc" || word == "binc" || word == "movestogo" ||
                   word == "movetime" || word == "depth" || word == "nodes") {
            if (!nextWord(stream, value)) break;
            const int n = textToInt(value);
            if (word == "wtime") {
                limits.timeLeft[White] = n;
                limits.mode = SearchMode::TimeControl;
            } else if (word == "btime") {
                limits.timeLeft[Black] = n;
                limits.mode = SearchMode::TimeControl;
            } else if (word == "winc") {
                limits.increment[White] = n;
            } else if (word == "binc") {
                limits.increment[Black] = n;
            } else if (word == "movestogo") {
                limits.movesToGo = n;
                limits.mode = SearchMode::TimeControl;
            } else if (word == "movetime") {
                limits.moveTime = n > 0 ? static_cast<uint64_t>(n) : 0;
                limits.mode = SearchMode::MoveTime;
            } else if (word == "depth") {
                limits.depthLimit = n < 1 ? 1 : (n > 127 ? 127 : n);
                limits.mode = SearchMode::Depth;
            } else {
                limits.nodeLimit = n > 0 ? static_cast<uint64_t>(n) : 0;
                limits.mode = SearchMode::Nodes;
            }
        }
    }
    engine->go(limits, module->pondering);
}

void ChessProtocolUCI::position(std::istringstream& stream) {
    std::string word;
    if (!nextWord(stream, word)) return;
    if (word == "startpos") {
        positionRefused = false;
        engine->setStartPosition();
        if (nextWord(stream, word) && word == "moves") {
            const std::string moves = restOfLine(stream);
            if (moves.find_first_not_of(' ') != std::string::npos) engine->playMoves(moves);
        }
    } else if (word == "fen") {
        const std::string text = restOfLine(stream);
        const size_t at = text.find("moves");
        // A refused position leaves the start position, never a half set-up board; the GUI is
        // told why, and a "go" answers with no move until it sends a position the engine takes.
        const char* refusal = nullptr;
        positionRefused = !engine->setPosition(at == std::string::npos ? text : text.substr(0, at), &refusal);
        if (positionRefused) {
            module->send(std::string("info string Illegal position: ") + refusal);
            return;
        }
        if (at == std::string::npos) return;
        const size_t blank = text.find(' ', at);
        if (blank == std::string::npos) return;
        const size_t first = text.find_first_not_of(' ', blank);
        if (first == std::string::npos) return;
        engine->playMoves(text.substr(first));
    }
}

void ChessProtocolUCI::onBestMove(ChessEngine&, const BestMoveReport& report) {
    const ChessMove best = report.best;
    const ChessMove ponder = report.ponder;
    if (module->pondering)
        engine->undoMove();
    else if (engine->searchLimits().mode != SearchMode::Infinite)
        engine->playMove(best);
    // Every "go" gets exactly one "bestmove", also a "go ponder" without the Ponder option: a
    // GUI waiting for it after "stop" or "ponderhit" would otherwise lose on time. The option
    // only decides whether a ponder move is offered.
    // Without a legal move UCI's null move: the all-zero square pair is no move a GUI knows.
    std::string line = "bestmove " + (best ? engine->moveToText(best) : std::string("0000"));
    if (module->config.ponder && ponder && best) line += " ponder " + engine->moveToText(ponder);
    module->send(line);
}

void ChessProtocolUCI::onSearchInfo(ChessEngine&, const SearchReport& r) {
    std::string text = "info";
    if (r.multiPv) text += " multipv " + std::to_string(r.multiPv);
    text += " depth " + std::to_string(r.depth) + " seldepth " + std::to_string(r.selDepth);
    text += " score " + uciScore(r.score) + " ";
    if (r.bound == ScoreBound::Upper) text += "upperbound ";
    if (r.bound == ScoreBound::Lower) text += "lowerbound ";
    text += "time " + std::to_string(r.timeMs) + " nodes " + std::to_string(r.nodes) + " nps " +
            std::to_string(r.nodes * 1000 / (r.timeMs + 1)) + " tbhits " + std::to_string(r.tbHits);
    text += " pv " + engine->lineToText(r.line, r.lineLength);
    module->send(text);
}

void ChessProtocolUCI::onHashFull(ChessEngine&, uint64_t permille) { module->send("info hashfull " + std::to_string(permille)); }

void ChessProtocolUCI::onDepth(ChessEngine&, int depth) { module->send("info depth " + std::to_string(depth)); }

void ChessProtocolUCI::onCurrentMove(ChessEngine&, ChessMove move, int number) {
    module->send("info currmove " + engine->moveToText(move) + " currmovenumber " + std::to_string(number));
}

void ChessProtocolUCI::onInfoString(ChessEngine&, const std::string& text) { module->send("info string " + text); }

}  // namespace Tovrin
