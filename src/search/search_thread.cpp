#include "search/search_thread.h"

#include "search/search_context.h"

namespace Tovrin {

ChessSearchThread::ChessSearchThread(int index, ThreadPool& pool, ChessEngine& engine)
    : threadIndex(index), pool(&pool), engine(&engine) {
    ordering.clear();
}

ChessSearchThread::~ChessSearchThread() {
    if (osThread.joinable()) exitAndJoin();
}

bool ChessSearchThread::isAvailableTo(const ChessSearchThread&) { return !busy.load(); }

void ChessSearchThread::start() {
    exitRequested = false;
    osThread = std::thread([this] { run(); });
}

void ChessSearchThread::exitAndJoin() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        exitRequested = true;
    }
    signal.notify_all();
    if (osThread.joinable()) osThread.join();
}

void ChessSearchThread::waitForExit() {
    std::unique_lock<std::mutex> lock(mutex);
    signal.wait(lock, [&] { return exitRequested.load(); });
}

void ChessSearchThread::mainLoop() {
    while (true) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            signal.wait(lock, [&] { return goRequested.load() || exitRequested.load(); });
        }
        if (exitRequested) break;

        restartRequested = false;
        busy = true;
        searchRequest();
        busy = false;

        // A go() issued from onBestMove on this very thread is the next request: keep it.
        if (!restartRequested) {
            {
                std::lock_guard<std::mutex> lock(pool->mutex);
                goRequested = false;
            }
            pool->signal.notify_all();
        }
    }
    // Nobody may be left waiting for a search that will not run.
    {
        std::lock_guard<std::mutex> lock(pool->mutex);
        goRequested = false;
    }
    pool->signal.notify_all();
}

void ChessSearchThread::searchRequest() {
    for (int i = 0; i < pool->size(); ++i) {
        (*pool)[i].clearCounters();
        (*pool)[i].ordering.clear();
    }
    rootMoves.clear();
    if (!engine->prepareSearch(rootMoves)) return;

    repetitions = engine->getRepetitionList();
    {
        SearchContext context(engine->searchInput(), *this, engine->getBoard());
        context.iterativeDeepening();
    }

    ThreadResult best = result;
    // Stopped before the first iteration finished: any legal move beats none.
    if (best.bestMove == 0 && rootMoves.end > 0) best.bestMove = rootMoves.moves[0].move;
    engine->notifyBestMove(best.bestMove, best.ponderMove, best.depth, pool->maxSelDepth(), pool->totalNodes(),
                           engine->timeManager().elapsedMs());
}

void ChessSearchThreadLazy::run() {
    if (threadIndex == 0)
        mainLoop();
    else
        waitForExit();
}

void ChessSearchThreadYBWC::run() {
    if (threadIndex == 0)
        mainLoop();
    else
        waitForExit();
}

}  // namespace Tovrin
