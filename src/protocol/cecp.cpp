#include "protocol/cecp.h"

#include <algorithm>

#include "app/config.h"
#include "app/logger.h"
#include "core/movetext.h"
#include "protocol/debug_commands.h"
#include "protocol/engine_options.h"
#include "protocol/module.h"
#include "protocol/words.h"

namespace Tovrin {

namespace {

bool isFile(char c) { return c >= 'a' && c <= 'h'; }
bool isRank(char c) { return c >= '1' && c <= '8'; }

}  // namespace

int xboardScore(int score) {
    // xboard shows 100000 + N as "mate in N" and -100000 - N as "mated in N", N in moves.
    if (!isMateScore(score)) return score;
    const int moves = mateInMoves(score);
    return moves > 0 ? 100000 + moves : -100000 + moves;
}

bool ChessProtocolCECP::isMoveWord(const std::string& w) {
    if (w == "O-O" || w == "O-O-O") return true;
    return (w.size() == 4 || w.size() == 5) && isFile(w[0]) && isRank(w[1]) && isFile(w[2]) && isRank(w[3]);
}

void ChessProtocolCECP::initialize() {
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        movesLeft = movesPerTimeControl = 30;
    }
    userMoveCount = 0;
    forceMode = false;
    clockStarted = false;
    applyConfiguration(*module);
}

void ChessProtocolCECP::sendFeatures() {
    module->send(std::string("feature myname=\"") + programName + " " + programVersion + "\"");
    for (const char* line : {"feature setboard=1", "feature analyze=1", "feature ping=1", "feature draw=0",
                             "feature sigint=0", "feature sigterm=0", "feature colors=0", "feature smp=1",
                             "feature variants=\"normal,fischerandom\""})
        module->send(line);
    sendOptionFeatures();
    module->send("feature done=1");
}

bool ChessProtocolCECP::processCommand(std::istringstream& stream) {
    std::string command, word;
    if (!nextWord(stream, command)) return true;
    if (isMoveWord(command)) {
        opponentMove(command);
    } else if (command == "time" || command == "otim") {
        if (nextWord(stream, word)) setClock(word, command == "time");
    } else if (command == "go") {
        go();
    } else if (command == "quit") {
        return false;
    } else if (command == "undo" || command == "remove") {
        haltSearch(true);
        if (illegalPosition) return true;
        engine->undoMove();
        // "remove" takes back the opponent's move and the engine's reply.
        if (command == "remove") engine->undoMove();
        resumeAnalysis();
    } else if (command == "force") {
        forceMode = true;
        // A search for the engine's own move runs on; a ponder search would play a move of its
        // own at the next matching move, which force mode forbids.
        if (runningSearch() == SearchKind::Ponder) haltSearch(true);
    } else if (command == "?") {
        // Move now. While pondering the engine has no move to make.
        const SearchKind kind = runningSearch();
        if (kind == SearchKind::Move || kind == SearchKind::Analysis) haltSearch(false);
    } else if (command == "result" || command == "exit") {
        if (command == "exit") analysing = false;
        if (runningSearch() != SearchKind::None) haltSearch(false);
    } else if (command == "analyze") {
        analyze();
    } else if (command == "setboard") {
        const std::string fen = restOfLine(stream);
        if (!fen.empty()) setBoard(fen);
    } else if (command == "new") {
        newGame();
    } else if (command == "easy") {
        {
            std::lock_guard<std::mutex> lock(stateMutex);
            ponderEnabled = false;
        }
        if (runningSearch() == SearchKind::Ponder) haltSearch(true);
    } else if (command == "hard") {
        std::lock_guard<std::mutex> lock(stateMutex);
        ponderEnabled = true;
    } else if (command == "post" || command == "nopost") {
        post = command == "post";
    } else if (command == "protover") {
        if (!nextWord(stream, word)) return true;
        protocolVersion = textToInt(word);
        sendFeatures();
    } else if (command == "ping") {
        if (nextWord(stream, word)) module->send("pong " + word);
    } else if (command == "st") {
        if (nextWord(stream, word)) setMoveTime(word);
    } else if (command == "sd") {
        if (nextWord(stream, word)) setDepth(word);
    } else if (command == "level") {
        setLevel(stream);
    } else if (command == "option" || command == "memory" || command == "cores" || command == "egtpath") {
        setting(command, stream);
    } else if (command == "variant") {
        if (nextWord(stream, word) && (word == "fischerandom" || word == "normal")) {
            if (runningSearch() != SearchKind::None) haltSearch(true);
            fischerRandom = word == "fischerandom";
            engine->setChess960(fischerRandom);
        }
    } else {
        processDebugCommand(*module, command, stream);
    }
    return true;
}

ChessProtocolCECP::SearchKind ChessProtocolCECP::runningSearch() {
    std::lock_guard<std::mutex> lock(stateMutex);
    return running;
}

void ChessProtocolCECP::haltSearch(bool discard) {
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        holdPonder = true;
        discardResult = discard;
    }
    if (engine->isSearching()) engine->stopSearch();
    std::lock_guard<std::mutex> lock(stateMutex);
    holdPonder = false;
    discardResult = false;
}

bool ChessProtocolCECP::positionHasLegalMoves() const {
    ChessBoard board = engine->positionSnapshot();
    MoveList moves;
    return board.generateLegalMoves(moves) > 0;
}

void ChessProtocolCECP::logSearchStart(const char* what, const SearchLimits& l, bool ponder) {
    LogLine(LogInfo) << "xboard " << what << ": mode " << static_cast<int>(l.mode) << " depth " << l.depthLimit
                     << " movetime " << l.moveTime << " movestogo " << l.movesToGo << " wtime " << l.timeLeft[White]
                     << " btime " << l.timeLeft[Black] << " winc " << l.increment[White] << " binc "
                     << l.increment[Black] << " ponder " << (ponder ? 1 : 0);
}

void ChessProtocolCECP::startSearch(SearchKind kind) {
    std::lock_guard<std::mutex> lock(stateMutex);
    SearchLimits request = limits;
    if (kind == SearchKind::Analysis) request.mode = SearchMode::Infinite;
    running = kind;
    clockRunningSince = std::chrono::steady_clock::now();
    logSearchStart(kind == SearchKind::Analysis ? "analyse" : "search", request, false);
    engine->go(request, false);
}

void ChessProtocolCECP::resumeAnalysis() {
    if (analysing && !illegalPosition && positionHasLegalMoves()) startSearch(SearchKind::Analysis);
}

void ChessProtocolCECP::opponentMove(const std::string& word) {
    ++userMoveCount;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        if (running == SearchKind::Ponder) {
            // Read against the position the hint was played from, so that every spelling of
            // the move (promotion letter included) is compared as the move it names.
            size_t pos = 0;
            const ChessMove reply = parseCoordinateMove(boardBeforeHint, word, pos);
            if (reply != 0 && reply == hintMove) {
                // Ponder hit: the ponder search goes on as the search for the engine's move.
                LogLine(LogInfo) << "xboard ponder hit " << word;
                engine->ponderHit();
                running = SearchKind::Move;
                hintOnBoard = false;
                clockRunningSince = std::chrono::steady_clock::now();
                return;
            }
            LogLine(LogInfo) << "xboard ponder miss " << word;
        }
    }
    // A ponder miss, a move during analysis, or a move while the engine thinks (force mode):
    // that search's result is of no use any more.
    if (runningSearch() != SearchKind::None) haltSearch(true);
    if (illegalPosition) {
        module->send("Illegal move: " + word);
        return;
    }
    if (!engine->playMoves(word)) return;
    if (analysing) {
        resumeAnalysis();
        return;
    }
    if (!positionHasLegalMoves() || forceMode) return;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        limits.movesToGo = movesLeft;
    }
    startSearch(SearchKind::Move);
}

void ChessProtocolCECP::go() {
    if (runningSearch() != SearchKind::None) haltSearch(true);
    startClock();
    forceMode = false;
    if (illegalPosition) return;
    startSearch(SearchKind::Move);
}

void ChessProtocolCECP::analyze() {
    if (runningSearch() != SearchKind::None) haltSearch(true);
    // The analysis searches are infinite by their kind; the game's own limits stay as they are,
    // so that a "go" after "exit" thinks under them and plays its move.
    analysing = true;
    resumeAnalysis();
}

void ChessProtocolCECP::newGame() {
    // The stopped search belongs to the old game: its move must not reach the new one.
    haltSearch(true);
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        ponderEnabled = false;
        hintMove = 0;
        limits = SearchLimits();
        movesLeft = movesPerTimeControl = 30;
        limits.movesToGo = 30;
    }
    fischerRandom = false;
    engine->setChess960(false);
    engine->newGame();
    userMoveCount = 0;
    clockStarted = false;
    forceMode = false;
    illegalPosition = false;
    resumeAnalysis();
}

void ChessProtocolCECP::setBoard(const std::string& fen) {
    ChessBoard scratch;
    scratch.chess960 = fischerRandom ? 1 : 0;
    const bool readable = scratch.setFen(fen);
    const bool playable = readable && scratch.isPlayable();
    haltSearch(true);
    if (!playable) {
        // The previous position stays; the GUI's position is unknown until it sends another.
        // pychess parks an analysing engine on an empty board and shows every tellusererror as
        // a dialog: an empty board is taken without a word, with nothing to search on it.
        const bool emptyBoard = readable && scratch.occupied == 0;
        if (emptyBoard) {
            LogLine(LogInfo) << "empty board: nothing to search";
        } else {
            module->send("tellusererror Illegal position");
            LogLine(LogError) << "Illegal position: " << fen;
        }
        illegalPosition = true;
        return;
    }
    engine->setChess960(fischerRandom);
    engine->setPosition(fen);
    illegalPosition = false;
    resumeAnalysis();
}

std::string ChessProtocolCECP::moveText(ChessMove move) const {
    // The king-takes-rook spelling would be read as a capture by a GUI playing Fischer random
    // chess; the castling notation names the side instead.
    if (fischerRandom && move != 0 && Move::isCastling(move))
        return fileOf(Move::to(move)) > fileOf(Move::from(move)) ? "O-O" : "O-O-O";
    return engine->moveToText(move);
}

void ChessProtocolCECP::onBestMove(ChessEngine&, const BestMoveReport& report) {
    const ChessMove best = report.best;
    const ChessMove ponder = report.ponder;
    std::lock_guard<std::mutex> lock(stateMutex);
    const SearchKind kind = running;
    running = SearchKind::None;
    if (kind == SearchKind::Ponder) {
        // The opponent has not played the hinted move: take it back and wait for the real one.
        if (hintOnBoard) engine->undoMove();
        hintOnBoard = false;
        return;
    }
    // An analysis has no move to make: a "move" line would be played by the GUI into the
    // user's game. Without a legal move there is nothing to write either; the GUI sees the
    // game's end on its own board.
    if (discardResult || kind == SearchKind::Analysis || !best) return;

    engine->playMove(best);
    countEngineMove();
    module->send("move " + moveText(best));

    if (!ponderEnabled || !ponder || holdPonder || forceMode) return;
    module->send("Hint: " + moveText(ponder));
    boardBeforeHint = engine->positionSnapshot();
    if (!engine->playMove(ponder)) return;
    // A hint that mates or stalemates the engine leaves nothing to ponder on.
    if (!positionHasLegalMoves()) {
        engine->undoMove();
        return;
    }
    hintOnBoard = true;
    hintMove = ponder;
    running = SearchKind::Ponder;

    // The ponder search becomes the search for the next move at a hit, with the clock of that
    // moment: the engine's clock as the GUI last gave it, less the time just used, plus the
    // increment.
    SearchLimits request = limits;
    const Color us = boardBeforeHint.sideToMove ^ 1;
    const auto used = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                            clockRunningSince)
                          .count();
    request.timeLeft[us] = static_cast<int32_t>(
        std::max<int64_t>(0, static_cast<int64_t>(request.timeLeft[us]) - used) + request.increment[us]);
    request.movesToGo = movesLeft;
    logSearchStart("ponder", request, true);
    engine->go(request, true);
}

void ChessProtocolCECP::onSearchInfo(ChessEngine&, const SearchReport& r) {
    if (!post) return;
    std::string text = std::to_string(r.depth) + " " + std::to_string(xboardScore(r.score)) + " " +
                       std::to_string(r.timeMs / 10) + " " + std::to_string(r.nodes);
    for (int i = 0; i < r.lineLength; ++i) {
        text += ' ';
        text += moveText(r.line[i]);
    }
    module->send(text);
}

void ChessProtocolCECP::onInfoString(ChessEngine&, const std::string& text) { module->send(text); }

}  // namespace Tovrin
