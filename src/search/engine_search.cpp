// Starting, stopping and timing a search: the handshake between the input thread and the main
// search thread, the preparation of a search, and the clock checks.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "app/logger.h"
#include "core/movetext.h"
#include "search/search_thread.h"
#include "search/tablebase_hooks.h"
#include "search/time_manager.h"

namespace Tovrin {

uint64_t ChessEngine::elapsedMs() const {
    const auto elapsed = std::chrono::steady_clock::now() - searchStart;
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void ChessEngine::go(bool ponderSearch) {
    ChessSearchThread* main = pool.mainThread();
    if (!main) {
        LogLine(LogError) << "no search thread to search with";
        return;
    }
    const bool fromMainThread = main->isOsThread();
    if (!fromMainThread) waitForSearch();

    searchStart = std::chrono::steady_clock::now();
    ponder = ponderSearch;
    for (int i = 0; i < pool.size(); ++i) pool[i].clearCounters();
    // The stop flag is cleared here, before the search thread wakes, and never by the search
    // itself: a stop that arrives while the search is still being prepared is then kept.
    pool.clearStop();
    if (fromMainThread) main->restartRequested = true;
    main->goRequested = true;
    {
        std::lock_guard<std::mutex> lock(main->mutex);
    }
    main->signal.notify_all();
}

bool ChessEngine::isSearching() const {
    const ChessSearchThread* main = pool.mainThread();
    return main && main->goRequested.load();
}

void ChessEngine::waitForSearch() {
    ChessSearchThread* main = pool.mainThread();
    if (!main || main->isOsThread()) return;
    std::unique_lock<std::mutex> lock(pool.mutex);
    pool.signal.wait(lock, [&] { return !main->goRequested.load(); });
}

void ChessEngine::stopSearch() {
    pool.requestStop();
    limits.checkCounter = limits.checkInterval;
    waitForSearch();
}

void ChessEngine::ponderHit() {
    ponder = false;
    limits.checkCounter = limits.checkInterval;
    pool.wakePonderWait();
    checkTime();
}

bool ChessEngine::checkTime() {
    if (pool.stopRequested()) return false;
    const uint64_t counter = limits.checkCounter.increment();
    if (counter < limits.checkInterval) return true;
    limits.checkCounter = 0;
    if (ponder) return true;
    switch (limits.mode) {
        case SearchMode::Depth:
            return true;
        case SearchMode::Nodes:
            if (pool.totalNodes() < limits.nodeLimit) return true;
            break;
        default:
            if (elapsedMs() < limits.timeLimit) return true;
            break;
    }
    pool.requestStop();
    return false;
}

void ChessEngine::throttleSpeed() {
    if (pool.stopRequested()) return;
    if (++throttleCalls < 32) return;
    throttleCalls = 0;
    const uint64_t elapsed = elapsedMs();
    const uint64_t nps = pool.totalNodes() * 1000 / (elapsed + 1);
    if (nps <= nodeRateLimit) return;
    if (elapsed + 36 < limits.timeLimit) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    limits.checkCounter = limits.checkInterval;
}

void ChessEngine::setStrength(int eloValue) {
    elo = std::clamp(eloValue, 1000, 3200);
    strengthLimited = elo < 3200;
    nodeRateLimit = 0;
    nodeLimitPerMove = 0;
    if (elo == 3200) {
        LogLine(LogInfo) << "set engine strength to maximum";
        return;
    }
    // Nodes per second (or per move) that play at about this rating.
    const auto n = static_cast<uint64_t>(std::floor(std::exp((elo + 749.87557) / 242.573714)));
    if (limitStrengthByNodes) {
        nodeLimitPerMove = std::max<uint64_t>(n, 250);
        LogLine(LogInfo) << "set engine strength to " << elo << " ELO (" << nodeLimitPerMove << " nodes)";
    } else {
        nodeRateLimit = std::max<uint64_t>(n, 50);
        LogLine(LogInfo) << "set engine strength to " << elo << " ELO (" << nodeRateLimit << " node/s)";
    }
}

bool ChessEngine::prepareSearch(MoveList& rootMoves) {
    rootSide = board.sideToMove;
    eval.rootSide = rootSide;

    // The legality test makes moves: do it on a copy, the game board stays untouched while a
    // search runs.
    ChessBoard scratch = board;
    rootMoves.clear();
    scratch.generateLegalMoves(rootMoves);
    if (rootMoves.end == 0) {
        notifyBestMove(0, 0, 0, 0, 0, 0);
        return false;
    }

    if (book.mayConsult(bookEnabled, ponder, gameMoves.size(), limits.mode == SearchMode::Infinite)) {
        if (const ChessMove move = book.rootMove(board, rootMoves, bookRandom)) {
            notifyBestMove(move, 0, 1, 1, 0, 0);
            ponder = false;
            return false;
        }
    }

    tbProbeLimitInForce = std::min(tbProbeLimit, largestTablebase());
    if (tbProbeLimitInForce > 0 && popCount(board.occupied) <= tbProbeLimitInForce && board.castlingRights == 0 &&
        probeRoot(board, rootMoves)) {
        pool[0].tbHits.fetch_add(static_cast<uint64_t>(rootMoves.end));
        tbProbeLimitInForce = 0;
    }

    if (!ponder) ++searchCount;

    limits.maxDepth = 127;
    limits.checkInterval = 4096;
    limits.checkCounter = 0;
    limits.timeLimit = limits.moveTime;
    switch (limits.mode) {
        case SearchMode::Depth:
            limits.maxDepth = limits.depthLimit;
            break;
        case SearchMode::Nodes:
            if (limits.nodeLimit < 4096) limits.checkInterval = limits.nodeLimit;
            break;
        case SearchMode::MoveTime:
            break;
        case SearchMode::TimeControl:
            limits.timeLimit = allotTime(limits, board.sideToMove, searchCount);
            break;
        case SearchMode::Infinite:
            limits.timeLimit = std::numeric_limits<uint64_t>::max();
            break;
    }

    hashTable.newSearch();
    return true;
}

}  // namespace Tovrin
