#include "protocol/uci.h"

#include <climits>

#include "app/config.h"
#include "protocol/debug_commands.h"
#include "protocol/module.h"
#include "protocol/words.h"

namespace Tovrin {

int uciNumber(const std::string& word) {
    size_t i = (!word.empty() && (word[0] == '+' || word[0] == '-')) ? 1 : 0;
    if (i == word.size()) return 0;
    long long value = 0;
    for (size_t k = i; k < word.size(); ++k) {
        if (word[k] < '0' || word[k] > '9') return 0;
        if (value < 10000000000LL) value = value * 10 + (word[k] - '0');
    }
    if (word[0] == '-') value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::string uciScore(int score) {
    if (score <= -31744) return "mate " + std::to_string(-((score + 32000) / 2));
    if (score >= 31744) return "mate " + std::to_string((32000 - score) / 2 + 1);
    return "cp " + std::to_string(score);
}

void ChessProtocolUCI::initialize() {
    module->send(std::string("id name ") + programName + " " + programVersion);
    module->send(std::string("id author ") + programAuthor);
    sendOptions();
    engine->applySettings(module->config, module->movesLeft);
    module->send("uciok");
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
        if (engine->isSearching()) engine->ponderHit();
    } else if (command == "setoption") {
        stopRunningSearch();
        setOption(stream);
    } else if (command == "quit") {
        return false;
    } else if (command == "ucinewgame") {
        module->ponderMove = 0;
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
    SearchLimits& limits = engine->limits;
    module->pondering = false;
    limits.movesToGo = 0;
    limits.increment[0] = limits.increment[1] = 0;
    std::string word, value;
    while (nextWord(stream, word)) {
        if (word == "ponder") {
            module->pondering = true;
        } else if (word == "infinite") {
            limits.mode = SearchMode::Infinite;
        } else if (word == "wtime" || word == "btime" || word == "winc" || word == "binc" || word == "movestogo" ||
                   word == "movetime" || word == "depth" || word == "nodes") {
            if (!nextWord(stream, value)) break;
            const int n = uciNumber(value);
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
    engine->go(module->pondering);
}

void ChessProtocolUCI::position(std::istringstream& stream) {
    std::string word;
    if (!nextWord(stream, word)) return;
    ChessBoard& board = engine->getBoard();
    if (word == "startpos") {
        engine->clearGameHistory();
        board.setStartPosition();
        if (nextWord(stream, word) && word == "moves") {
            const std::string moves = restOfLine(stream);
            if (!moves.empty()) engine->playMoves(moves);
        }
    } else if (word == "fen") {
        const std::string text = restOfLine(stream);
        const size_t at = text.find("moves");
        engine->clearGameHistory();
        std::string fen = at == std::string::npos ? text : text.substr(0, at);
        // A position the engine cannot search (no king, a king in check with the other side to
        // move) is refused like unreadable text; the start position stands instead so the board
        // is never left half set up.
        const bool accepted = board.setFen(fen) && board.isPlayable();
        if (!accepted) {
            board.setStartPosition();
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

void ChessProtocolUCI::onBestMove(ChessMove best, ChessMove ponder, int, int, uint64_t, uint64_t) {
    if (module->pondering)
        engine->undoMove();
    else if (engine->limits.mode != SearchMode::Infinite)
        engine->playMove(best);
    if (module->pondering) {
        if (module->ponderEnabled) {
            std::string line = "bestmove " + engine->moveToText(best);
            if (ponder) line += " ponder " + engine->moveToText(ponder);
            module->send(line);
        } else {
            module->pondering = false;
        }
        return;
    }
    module->ponderMove = ponder;
    std::string line = "bestmove " + engine->moveToText(best);
    if (module->ponderEnabled && ponder) line += " ponder " + engine->moveToText(ponder);
    module->send(line);
}

void ChessProtocolUCI::onSearchInfo(int multiPv, int depth, int score, const ChessMove* line, int lineLength,
                                    uint64_t nodes, uint64_t timeMs, int selDepth, int bound, uint64_t tbHits) {
    std::string text = "info";
    if (multiPv) text += " multipv " + std::to_string(multiPv);
    text += " depth " + std::to_string(depth) + " seldepth " + std::to_string(selDepth);
    text += " score " + uciScore(score) + " ";
    if (bound == 1) text += "upperbound ";
    if (bound == 2) text += "lowerbound ";
    text += "time " + std::to_string(timeMs) + " nodes " + std::to_string(nodes) + " nps " +
            std::to_string(nodes * 1000 / (timeMs + 1)) + " tbhits " + std::to_string(tbHits);
    text += " pv " + engine->lineToText(line, lineLength);
    module->send(text);
}

void ChessProtocolUCI::onHashFull(uint64_t permille) { module->send("info hashfull " + std::to_string(permille)); }

void ChessProtocolUCI::onDepth(int depth) { module->send("info depth " + std::to_string(depth)); }

void ChessProtocolUCI::onCurrentMove(ChessMove move, int number) {
    module->send("info currmove " + engine->moveToText(move) + " currmovenumber " + std::to_string(number));
}

void ChessProtocolUCI::onInfoString(const std::string& text) { module->send("info string " + text); }

}  // namespace Tovrin
