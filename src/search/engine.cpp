/*
 * Keeps the game as a board and three lists that change together: the moves played, their undo
 * records, and the position keys since the last irreversible move. playMove adds one move,
 * playMoves feeds it from text, and undoMove takes the last one back. The search thread may play
 * its move while the input thread reads the board, so playMove, undoMove and positionSnapshot hold
 * gameMutex. The methods that reset the game take no lock and rely on no search running.
 */
#include "search/engine.h"

#include "app/logger.h"
#include "core/invariant.h"
#include "core/movetext.h"

namespace Tovrin {

ChessEngine::ChessEngine() {
    gameMoves.reserve(256);
    undoRecords.reserve(256);
    board.setStartPosition();
    book.setGenerator(&bookRandom);
    // Searches reach these members by address, so the pointers hold only as long as this object
    // does.
    resources.eval = &eval;
    resources.hashTable = &hashTable;
    resources.pool = &pool;
    resources.time = &time;
    resources.strength = &strength;
    resources.reports = this;
    strength.setElo(ChessStrengthLimiter::MaxElo);
}

ChessEngine::~ChessEngine() {
    if (isSearching()) stopSearch();
    book.close();
}

void ChessEngine::initEngine(int hashMb) {
    // The evaluation's tables are empty until this, so it comes before any search.
    eval.setDefaultParameters();
    repetitions.clear();
    hashTable.resize(hashMb, threads);
    LogLine(LogInfo) << "Pawns hash table size : " << 2048 << " Kb by thread";
    provideThreads();
    clearGameHistory();
    board.setStartPosition();
}

void ChessEngine::setThreads(int count) {
    TOVRIN_ASSERT(count >= 1 && count <= ThreadPool::MaxThreads);
    threads = count;
    LogLine(LogInfo) << "Using " << threads << " threads";
    provideThreads();
}

void ChessEngine::setSMPMode(SMPMode mode) {
    // The running search's threads read the mode's data structures: end it first.
    endRunningSearch();
    threadType = mode;
    LogLine(LogInfo) << (mode == SMPMode::YBWC ? "using YBWC" : "using Lazy SMP");
}

void ChessEngine::provideThreads() {
    // The running search's threads read the pool: end it first.
    endRunningSearch();
    pool.provide(threads, threadType);
}

void ChessEngine::newGame() {
    board.setStartPosition();
    clearGameHistory();
    searchCount = 0;
    // Starting the clock with default limits makes searchLimits() forget the last game's "go".
    time.start(SearchLimits(), false);
    hashTable.clear(threads);
}

void ChessEngine::clearGameHistory() {
    gameMoves.clear();
    undoRecords.clear();
    repetitions.clear();
}

void ChessEngine::setStartPosition() {
    clearGameHistory();
    board.setStartPosition();
}

bool ChessEngine::setPosition(const std::string& fen, const char** refusal) {
    clearGameHistory();
    // A null reason means the board accepted the text.
    const char* reason = board.setPlayableFen(fen);
    if (refusal) *refusal = reason;
    if (!reason) return true;
    // Never leave the board half set up by a text that failed part way.
    board.setStartPosition();
    return false;
}

void ChessEngine::setChess960(bool on) { board.chess960 = on ? 1 : 0; }

ChessBoard ChessEngine::positionSnapshot() const {
    std::lock_guard<std::mutex> lock(gameMutex);
    return board;
}

bool ChessEngine::playMove(ChessMove move) {
    std::lock_guard<std::mutex> lock(gameMutex);
    if (!board.isPseudoLegal(move)) return false;
    UndoRecord undo;
    const uint64_t keyBefore = board.key;
    board.makeMove(move, undo);
    // A pseudo-legal move may still leave its own king attacked; that shows only once it is made,
    // so it is taken back here before any list has changed.
    if (board.leftKingAttacked()) {
        board.unmakeMove(move, undo);
        return false;
    }
    // The key is pushed before the clear, so an irreversible move drops its own starting position
    // too: two reversible moves leave two keys, and a capture after them leaves none.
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
        // Moves before the illegal one stay played. The lock is taken per move inside playMove,
        // since gameMutex must not be locked twice by one thread.
        if (!playMove(move)) {
            notifyInfoString("Illegal move: " + text);
            LogLine(LogError) << "Illegal move: " << text;
            return false;
        }
    }
    return true;
}

bool ChessEngine::undoMove() {
    std::lock_guard<std::mutex> lock(gameMutex);
    if (gameMoves.empty()) return false;
    board.unmakeMove(gameMoves.back(), undoRecords.back());
    gameMoves.pop_back();
    undoRecords.pop_back();
    // An irreversible move threw away earlier keys, so the list is replayed from the undo records.
    // If an irreversible and then a reversible move remain, it ends with one key.
    repetitions.clear();
    for (size_t i = 0; i < gameMoves.size(); ++i) {
        repetitions.push(undoRecords[i].key);
        if (Move::isIrreversible(gameMoves[i])) repetitions.clear();
    }
    return true;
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

int ChessEngine::evaluatePosition() {
    if (!displayPawnHash) displayPawnHash = std::make_unique<ChessPawnHash>();
    const ChessBoard position = positionSnapshot();
    return eval.evaluate(position, *displayPawnHash, -EvalInfinity, EvalInfinity, position.sideToMove);
}

}  // namespace Tovrin
