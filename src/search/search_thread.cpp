#include "search/search_thread.h"

#include <algorithm>
#include <chrono>

#include "search/search_context.h"

namespace Tovrin {

ChessSearchThread::ChessSearchThread(int index, ThreadPool& pool, ChessEngine& engine, int contextSets)
    : threadIndex(index),
      pool(&pool),
      engine(&engine),
      contexts(std::make_unique<std::unique_ptr<ContextSet>[]>(static_cast<size_t>(contextSets))) {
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

bool ChessSearchThread::waitForRequest() {
    std::unique_lock<std::mutex> lock(mutex);
    signal.wait(lock, [&] { return goRequested.load() || exitRequested.load(); });
    return !exitRequested.load();
}

void ChessSearchThread::finishRequest() {
    // A go() issued from onBestMove on this very thread is the next request: keep it (unless
    // the thread is ending, when nobody may be left waiting for a search that will not run).
    if (restartRequested && !exitRequested.load()) return;
    {
        std::lock_guard<std::mutex> lock(pool->mutex);
        goRequested = false;
    }
    pool->signal.notify_all();
}

void ChessSearchThread::prepareAll() {
    // The other threads are idle: thread 0 made sure of it before it raised the last bestmove.
    for (int i = 0; i < pool->size(); ++i) {
        (*pool)[i].clearCounters();
        (*pool)[i].ordering.clear();
    }
}

void ChessSearchThread::searchFromRoot() {
    ContextSet& set = freeContextSet();
    set.repetitions = engine->getRepetitionList();
    ++contextLevel;
    {
        SearchContext context(engine->searchInput(), *this, engine->getBoard(), set);
        context.iterativeDeepening();
    }
    --contextLevel;
}

void ChessSearchThread::reportBestMove(const ThreadResult& best) {
    ChessMove move = best.bestMove;
    // Stopped before the first iteration finished: any legal move beats none.
    if (move == 0 && rootMoves.end > 0) move = rootMoves.moves[0].move;
    engine->notifyBestMove(move, best.ponderMove, best.depth, pool->maxSelDepth(), pool->totalNodes(),
                           engine->timeManager().elapsedMs());
}

// --- Lazy SMP ---

void ChessSearchThreadLazy::run() {
    if (threadIndex != 0) {
        helpLoop();
        return;
    }
    mainLoop([this] {
        const int count = pool->size();
        for (int i = 1; i < count; ++i) {
            ChessSearchThread& helper = (*pool)[i];
            helper.rootMoves = rootMoves;
            {
                std::lock_guard<std::mutex> lock(helper.mutex);
                helper.busy = true;
            }
            helper.signal.notify_all();
        }
        // Ends with the stop flag set, which ends the helpers' searches too.
        searchFromRoot();
        ThreadResult results[64];
        results[0] = result;
        for (int i = 1; i < count; ++i) {
            ChessSearchThread& helper = (*pool)[i];
            std::unique_lock<std::mutex> lock(helper.mutex);
            helper.signal.wait(lock, [&] { return !helper.busy.load(); });
            results[i] = helper.result;
        }
        return results[selectBestThread(results, count)];
    });
}

void ChessSearchThreadLazy::helpLoop() {
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
        signal.wait(lock, [&] { return busy.load() || exitRequested.load(); });
        if (exitRequested) return;
        lock.unlock();
        searchFromRoot();
        lock.lock();
        busy = false;
        signal.notify_all();
    }
}

int selectBestThread(const ThreadResult* results, int count) {
    int lowest = 0;
    for (int i = 0; i < count; ++i) lowest = std::min(lowest, results[i].score);
    // Running totals per move, in the order the moves first appear.
    ChessMove moves[64];
    uint64_t totals[64];
    int distinct = 0;
    const auto totalOf = [&](ChessMove move) -> uint64_t& {
        for (int k = 0; k < distinct; ++k)
            if (moves[k] == move) return totals[k];
        moves[distinct] = move;
        totals[distinct] = 0;
        return totals[distinct++];
    };
    int best = 0;
    for (int i = 0; i < count && i < 64; ++i) {
        const int32_t vote = (results[i].score - lowest + 1) * results[i].depth;
        totalOf(results[i].bestMove) += static_cast<uint64_t>(static_cast<uint32_t>(vote));
        if (totalOf(results[i].bestMove) > totalOf(results[best].bestMove)) best = i;
    }
    return best;
}

// --- YBWC ---

ChessSearchThreadYBWC::ChessSearchThreadYBWC(int index, ThreadPool& pool, ChessEngine& engine)
    : ChessSearchThread(index, pool, engine, MaxSplitPoints + 1) {}

void ChessSearchThreadYBWC::run() {
    if (threadIndex != 0) {
        idleLoop(nullptr);
        return;
    }
    mainLoop([this] {
        searchFromRoot();
        return result;
    });
}

bool ChessSearchThreadYBWC::cutoffOccurred() {
    for (const SplitPoint* sp = currentSplitPoint.load(std::memory_order_relaxed); sp; sp = sp->parent)
        if (sp->cutoff.load(std::memory_order_relaxed)) return true;
    return false;
}

bool ChessSearchThreadYBWC::isAvailableTo(const ChessSearchThread& master) {
    if (busy.load()) return false;
    const int owned = ownedSplitPoints.load();
    if (owned == 0) return true;
    // Waiting at a split point of its own, a thread helps only those who help it there: their
    // work is what it waits for, and anything else could keep it away when its node is done.
    return (splitPoints[owned - 1].slavesMask.load() & threadBit(master.threadIndex)) != 0;
}

bool ChessSearchThreadYBWC::helperAvailable() {
    for (int i = 0; i < pool->size(); ++i)
        if (i != threadIndex && (*pool)[i].isAvailableTo(*this)) return true;
    return false;
}

bool ChessSearchThreadYBWC::split(const SplitNode& node, int& alpha, ChessMove& bestMove) {
    const int owned = ownedSplitPoints.load();
    SplitPoint& sp = splitPoints[owned];
    sp.parent = currentSplitPoint.load();
    sp.master = this;
    sp.node = node;
    sp.cutoff = false;
    sp.moveCount = node.moveCount;
    sp.bestMove = node.bestMove;
    sp.bestScore = node.alpha;
    sp.slavesMask = threadBit(threadIndex);
    sp.activeCount = 1;

    {
        std::lock_guard<std::mutex> poolLock(pool->mutex);
        std::lock_guard<std::mutex> splitLock(sp.mutex);
        currentSplitPoint = &sp;
        ownedSplitPoints = owned + 1;
        if (peakSplitPoints.load(std::memory_order_relaxed) <= owned) peakSplitPoints.store(owned + 1);
        for (int i = 0; i < pool->size(); ++i) {
            if (i == threadIndex || !(*pool)[i].isAvailableTo(*this)) continue;
            // A pool is all of one kind: a YBWC thread's pool holds YBWC threads only.
            auto& helper = static_cast<ChessSearchThreadYBWC&>((*pool)[i]);
            sp.slavesMask |= threadBit(i);
            ++sp.activeCount;
            helper.currentSplitPoint = &sp;
            helper.busy = true;
            { std::lock_guard<std::mutex> wake(helper.mutex); }
            helper.signal.notify_all();
        }
    }

    // The master's own share of the moves, then helping its helpers until all have left.
    idleLoop(&sp);

    std::lock_guard<std::mutex> poolLock(pool->mutex);
    std::lock_guard<std::mutex> splitLock(sp.mutex);
    busy = true;
    ownedSplitPoints = owned;
    currentSplitPoint = sp.parent;
    alpha = sp.bestScore;
    bestMove = sp.bestMove;
    return true;
}

void ChessSearchThreadYBWC::idleLoop(SplitPoint* waitingAt) {
    const auto finished = [&] { return waitingAt && waitingAt->slavesMask.load() == 0; };
    while (!exitRequested.load()) {
        while (busy.load()) {
            SplitPoint* sp;
            {
                std::lock_guard<std::mutex> lock(pool->mutex);
                sp = currentSplitPoint.load();
            }
            workAt(*sp);
        }
        std::unique_lock<std::mutex> lock(mutex);
        if (finished()) return;
        const auto wake = [&] { return busy.load() || exitRequested.load() || finished(); };
        if (threadIndex != 0 || !waitingAt) {
            signal.wait(lock, wake);
            continue;
        }
        // Thread 0 alone watches the clock, and while it waits for its helpers it visits no
        // node that would: it looks at the clock itself every few milliseconds, and a search
        // out of time then ends its helpers through the stop flag.
        while (!signal.wait_for(lock, std::chrono::milliseconds(5), wake)) {
            ChessTimeManager& time = engine->timeManager();
            time.requestCheck();
            time.checkTime(*pool);
        }
    }
}

void ChessSearchThreadYBWC::workAt(SplitPoint& sp) {
    const SplitNode& node = sp.node;
    ContextSet& set = freeContextSet();
    set.repetitions = *node.repetitions;
    // The move that led to the node: the counter-move lookup and the null-move test read it.
    if (node.loop.ply > 0) set.stack[node.loop.ply - 1].move = node.stack[node.loop.ply - 1].move;
    ++contextLevel;
    {
        SearchContext context(engine->searchInput(), *this, *node.position, set);
        sp.mutex.lock();
        context.searchSplitPoint(sp);
        busy = false;
        const uint64_t left = sp.slavesMask.fetch_and(~threadBit(threadIndex)) & ~threadBit(threadIndex);
        --sp.activeCount;
        if (sp.master != this && left == 0) {
            { std::lock_guard<std::mutex> wake(sp.master->mutex); }
            sp.master->signal.notify_all();
        }
        sp.mutex.unlock();
    }
    --contextLevel;
}

}  // namespace Tovrin
