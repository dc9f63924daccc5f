#include "search/engine.h"

#include <algorithm>

#include "app/logger.h"
#include "core/movetext.h"
#include "search/search_thread.h"

namespace Tovrin {

ChessEngine::ChessEngine() {
    gameMoves.reserve(256);
    undoRecords.reserve(256);
    board.setStartPosition();
    book.setGenerator(&bookRandom);
    setStrength(3200);
}

ChessEngine::~ChessEngine() {
    if (isSearching()) stopSearch();
    pool.destroyThreads();
    book.close();
}

void ChessEngine::initEngine(int hashMb) {
    // The evaluation also fills the program-wide piece values that the board's material
    // counters use, so it comes before any position is set.
    eval.setDefaultParameters();
    repetitions.clear();
    hashTable.resize(hashMb);
    LogLine(LogInfo) << "Pawns hash table size : " << 2048 << " Kb by thread";
    recreateThreads();
    clearGameHistory();
    board.setStartPosition();
    initialized = true;
}

void ChessEngine::setThreads(int count) {
    pool.threadCount = std::clamp(count, 1, 64);
    LogLine(LogInfo) << "Using " << pool.threadCount << " threads";
    recreateThreads();
}

void ChessEngine::setSMPMode(int type) {
    threadType = type;
    if (type == 0)
        LogLine(LogInfo) << "using YBWC";
    else if (type == 1)
        LogLine(LogInfo) << "using Lazy SMP";
}

void ChessEngine::recreateThreads() {
    if (isSearching()) stopSearch();
    pool.destroyThreads();
    for (int i = 0; i < pool.threadCount; ++i) {
        std::unique_ptr<ChessSearchThread> thread;
        if (threadType == 0)
            thread = std::make_unique<ChessSearchThreadYBWC>(i, threadType, pool, *this);
        else if (threadType == 1)
            thread = std::make_unique<ChessSearchThreadLazy>(i, threadType, pool, *this);
        else {
            LogLine(LogError) << "unknown thread type : " << threadType;
            continue;
        }
        ChessSearchThread& started = *thread;
        pool.add(std::move(thread));
        started.start();
    }
}

void ChessEngine::newGame() {
    board.setStartPosition();
    clearGameHistory();
    searchCount = 0;
    ponder = false;
    limits.mode = SearchMode::MoveTime;
    limits.depthLimit = 8;
    limits.nodeLimit = 2000;
    limits.moveTime = 5000;
    limits.movesToGo = 30;
    limits.increment[0] = limits.increment[1] = 0;
    limits.defaultClock = 300000;
    limits.timeLeft[0] = limits.timeLeft[1] = limits.defaultClock;
    limits.timeLimit = 10000;
    limits.maxDepth = 127;
    limits.checkInterval = 4096;
    limits.checkCounter = 0;
    hashTable.clear();
}

void ChessEngine::clearGameHistory() {
    gameMoves.clear();
    undoRecords.clear();
    repetitions.clear();
}

bool ChessEngine::playMove(ChessMove move) {
    if (!board.isPseudoLegal(move)) return false;
    UndoRecord undo;
    const uint64_t keyBefore = board.key;
    board.makeMove(move, undo);
    if (board.leftKingAttacked()) {
        board.unmakeMove(move, undo);
        return false;
    }
    repetitions.push(keyBefore);
    if (Move::isIrreversible(move)) repetitions.clear();
    gameMoves.push_back(move);
    undoRecords.push_back(undo);
    return true;
}

bool ChessEngine::playMoves(const std::string& text) {
    size_t pos = 0;
    while (pos < text.size()) {
        const ChessMove move = parseCoordinateMove(board, text, pos);
        if (!playMove(move)) {
            notifyInfoString("Illegal move: " + text);
            LogLine(LogError) << "Illegal move: " << text;
            return false;
        }
    }
    return true;
}

bool ChessEngine::undoMove() {
    if (gameMoves.empty()) return false;
    board.unmakeMove(gameMoves.back(), undoRecords.back());
    gameMoves.pop_back();
    undoRecords.pop_back();
    repetitions.clear();
    for (size_t i = 0; i < gameMoves.size(); ++i) {
        repetitions.push(undoRecords[i].key);
        if (Move::isIrreversible(gameMoves[i])) repetitions.clear();
    }
    return true;
}

int ChessEngine::legalMoveCount() {
    MoveList list;
    return board.generateLegalMoves(list);
}

std::string ChessEngine::moveToText(ChessMove move) const { return moveToCoordinateText(move, board.chess960 != 0); }

std::string ChessEngine::lineToText(const ChessMove* moves, int count) const {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i) text += ' ';
        text += moveToText(moves[i]);
    }
    return text;
}

}  // namespace Tovrin
