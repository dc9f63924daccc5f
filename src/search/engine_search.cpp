// Starting and stopping a search: the handshake between the input thread and the main search
// thread, and the preparation of a search (root moves, book, tablebases, time, settings).
#include <algorithm>

#include "app/logger.h"
#include "search/engine.h"
#include "search/search_thread.h"
#include "search/tablebase_hooks.h"

namespace Tovrin {

void ChessEngine::go(const SearchLimits& limits, bool ponderSearch) {
    ChessSearchThread* main = pool.mainThread();
    if (!main) {
        LogLine(LogError) << "no search thread to search with";
        return;
    }
    const bool fromMainThread = main->isOsThread();
    if (!fromMainThread) waitForSearch();

    time.start(limits, ponderSearch);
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
    time.release();
    pool.requestStop();
    time.requestCheck();
    waitForSearch();
}

void ChessEngine::ponderHit() {
    time.ponderHit();
    pool.wakePonderWait();
    time.checkTime(pool);
}

bool ChessEngine::prepareSearch(MoveList& rootMoves) {
    const Color rootSide = board.sideToMove;

    // The legality test makes moves: do it on a copy, the game board stays untouched while a
    // search runs.
    ChessBoard scratch = board;
    rootMoves.clear();
    scratch.generateLegalMoves(rootMoves);
    if (rootMoves.end == 0) {
        // Mated or stalemated: nothing to search, but an infinite or ponder search still
        // answers only when the GUI asks.
        time.waitForRelease(pool);
        notifyBestMove(0, 0, 0, 0, 0, 0);
        return false;
    }

    const bool infinite = time.limits().mode == SearchMode::Infinite;
    ChessMove bookMove = 0;
    if (book.mayConsult(time.pondering(), gameMoves.size(), infinite)) {
        std::lock_guard<std::mutex> lock(bookMutex);
        bookMove = book.rootMove(board, rootMoves, bookRandom);
    }
    if (bookMove) {
        notifyBestMove(bookMove, 0, 1, 1, 0, 0);
        time.endPondering();
        return false;
    }

    int tbProbeLimitInForce = std::min(tbProbeLimit, largestTablebase());
    if (tbProbeLimitInForce > 0 && popCount(board.occupied) <= tbProbeLimitInForce && board.castlingRights == 0 &&
        probeRoot(board, rootMoves, infinite || multiPv > 1)) {
        pool[0].tbHits.fetch_add(static_cast<uint64_t>(rootMoves.end));
        tbProbeLimitInForce = 0;
    }

    if (!time.pondering()) ++searchCount;
    time.prepare(rootSide, searchCount);

    SearchSettings& s = input.settings;
    s.rootSide = rootSide;
    s.multiPv = multiPv;
    s.drawScore = eval.drawScore;
    s.nullMovePruning = nullMovePruning;
    s.lateMoveReduction = lateMoveReduction;
    s.toolMode = toolMode;
    s.nodeLimited = time.limits().mode == SearchMode::Nodes || strength.nodesPerMove() != 0;
    s.nodeBudget = strength.nodesPerMove() ? strength.nodesPerMove() : time.limits().nodeLimit;
    s.strengthBudget = strength.nodesPerMove() != 0;
    s.throttling = strength.nodeRateLimit() != 0;
    s.tbProbeLimit = tbProbeLimitInForce;
    s.tbProbeDepth = tbProbeDepth;
    s.tb50MoveRule = tb50MoveRule;
    s.minSplitDepth = minSplitDepth;

    hashTable.newSearch();
    return true;
}

}  // namespace Tovrin
