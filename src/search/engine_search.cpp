// Starting and stopping a search: the job of a "go" (root moves, book, tablebases, time, the
// settings snapshot), handed to the thread pool, which alone runs it.
#include <algorithm>

#include "app/logger.h"
#include "search/engine.h"
#include "search/tablebase_hooks.h"

namespace Tovrin {

void ChessEngine::go(const SearchLimits& limits, bool ponderSearch) {
    // The GUI's clock runs from the moment it sent the command: so does ours, even while the
    // last search's threads take a moment to finish.
    const auto arrival = std::chrono::steady_clock::now();
    pool.waitForSearch();
    time.start(limits, ponderSearch, arrival);
    SearchJob job;
    makeJob(job);
    pool.startSearch(job);
}

void ChessEngine::stopSearch() {
    requestStop();
    pool.waitForSearch();
}

void ChessEngine::requestStop() {
    time.release();
    pool.requestStop();
    time.requestCheck();
}

void ChessEngine::ponderHit() {
    time.ponderHit();
    pool.wakePonderWait();
    time.checkTime(pool);
}

void ChessEngine::makeJob(SearchJob& job) {
    job.root = board;
    job.repetitions = repetitions;
    job.decidedMove = 0;
    job.rootTbHits = 0;
    job.input = resources;
    job.input.settings = configured;
    const Color rootSide = board.sideToMove;

    // The legality test makes moves: do it on the job's copy, the game board stays untouched.
    job.rootMoves.clear();
    job.root.generateLegalMoves(job.rootMoves);
    if (job.rootMoves.end == 0) return;

    const bool infinite = time.limits().mode == SearchMode::Infinite;
    if (book.mayConsult(time.pondering(), gameMoves.size(), infinite)) {
        std::lock_guard<std::mutex> lock(bookMutex);
        job.decidedMove = book.rootMove(board, job.rootMoves, bookRandom);
        if (job.decidedMove) return;
    }

    SearchSettings& s = job.input.settings;
    // Below a root that the tablebases have decided, the search probes no more; nor beyond the
    // largest table loaded.
    s.tbProbeLimit = std::min(configured.tbProbeLimit, largestTablebase());
    if (s.tbProbeLimit > 0 && popCount(board.occupied) <= s.tbProbeLimit && board.castlingRights == 0 &&
        probeRoot(board, job.rootMoves, infinite || configured.multiPv > 1)) {
        job.rootTbHits = static_cast<uint64_t>(job.rootMoves.end);
        s.tbProbeLimit = 0;
    }

    if (!time.pondering()) ++searchCount;
    time.prepare(rootSide, searchCount);

    s.rootSide = rootSide;
    s.nodeLimited = time.limits().mode == SearchMode::Nodes || strength.nodesPerMove() != 0;
    s.nodeBudget = strength.nodesPerMove() ? strength.nodesPerMove() : time.limits().nodeLimit;
    s.strengthBudget = strength.nodesPerMove() != 0;
    s.throttling = strength.nodeRateLimit() != 0;
    hashTable.newSearch();
}

}  // namespace Tovrin
