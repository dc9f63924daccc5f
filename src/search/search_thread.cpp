#include "search/search_thread.h"

#include <algorithm>
#include <chrono>

#include "core/invariant.h"
#include "search/search_context.h"
#include "search/thread_pool.h"

namespace Tovrin {

ChessSearchThread::ChessSearchThread(int index, ThreadPool& pool, int contextSets)
    : pool(pool),
      threadIndex(index),
      contextSetCount(contextSets),
      contexts(std::make_unique<std::unique_ptr<ContextSet>[]>(static_cast<size_t>(contextSets))) {
    orderingTables.clear();
}

ChessSearchThread::~ChessSearchThread() {
    if (osThread.joinable()) exitAndJoin();
}

bool ChessSearchThread::isAvailableTo(const ChessSearchThread&) { return !busy.load(); }

void ChessSearchThread::start() {
    exitRequested = false;
    osThread = std::thread([this] {
        run();
        TOVRIN_SMP_STAT(pool.addSmpStats(threadSmpStats, searchedNs));
    });
}

void ChessSearchThread::requestExit() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        exitRequested = true;
    }
    signal.notify_all();
    pool.startHelpers();
}

void ChessSearchThread::exitAndJoin() {
    requestExit();
    if (osThread.joinable()) osThread.join();
}

void ChessSearchThread::publishResult(const ThreadResult& latest) {
    std::lock_guard<std::mutex> lock(resultMutex);
    result = latest;
}

ThreadResult ChessSearchThread::latestResult() const {
    std::lock_guard<std::mutex> lock(resultMutex);
    return result;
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
        std::lock_guard<std::mutex> lock(pool.requestMutex);
        goRequested = false;
    }
    pool.requestDone.notify_all();
}

template <typename Search, typename Release>
void ChessSearchThread::mainLoop(Search searchWithHelpers, Release releaseHelpers) {
    while (waitForRequest()) {
        restartRequested = false;
        busy = true;
        const SearchJob& job = pool.job();
        ChessTimeManager& time = *job.input.time;
        // The other threads are idle: the pool changes the job only then. No result of the last
        // search may reach this one's vote, not even from a helper that has yet to start.
        for (int i = 0; i < pool.size(); ++i) {
            pool[i].ordering().clear();
            pool[i].publishResult(ThreadResult());
        }
        countTbHits(job.rootTbHits);
        BestMoveReport report;
        if (job.rootMoves.end == 0) {
            // Mated or stalemated: nothing to search, but an infinite or ponder search still
            // answers only when the GUI asks.
            time.waitForRelease(pool);
        } else if (job.decidedMove) {
            report.best = job.decidedMove;
            report.depth = 1;
            report.selDepth = 1;
        } else {
            TOVRIN_SMP_STAT(const uint64_t searchStart = smpClockNs());
            report = bestMoveReport(searchWithHelpers());
            TOVRIN_SMP_STAT(searchedNs += smpClockNs() - searchStart);
        }
        if (job.decidedMove) time.endPondering();
        // The listener may start the next search from here (xboard's pondering after its own
        // move): the job is not read after this call.
        job.input.reports->notifyBestMove(report);
        releaseHelpers();
        busy = false;
        finishRequest();
    }
    finishRequest();
}

void ChessSearchThread::searchFromRoot() {
    const SearchJob& job = pool.job();
    ownRootMoves = job.rootMoves;
    ContextSet& set = freeContextSet();
    set.repetitions = job.repetitions;
    ++contextLevel;
    {
        SearchContext context(job.input, *this, job.root, set);
        context.iterativeDeepening();
    }
    --contextLevel;
}

BestMoveReport ChessSearchThread::bestMoveReport(const ThreadResult& best) const {
    BestMoveReport report;
    report.best = best.bestMove;
    // Stopped before the first iteration finished: any legal move beats none.
    if (report.best == 0) report.best = pool.job().rootMoves.moves[0].move;
    report.ponder = best.ponderMove;
    report.depth = best.depth;
    report.selDepth = pool.maxSelDepth();
    report.nodes = pool.totalNodes();
    report.timeMs = pool.job().input.time->elapsedMs();
    return report;
}

void ChessSearchThread::assignWork() {
    busy = true;
    wake();
}

void ChessSearchThread::wake() {
    // The sleeper raises its flag under its mutex before it tests what it waits for: either it
    // sees the change made before this test, or this sees the flag and its mutex orders the
    // signal after the sleeper's wait began.
    if (!sleeping.load()) return;
    { std::lock_guard<std::mutex> lock(mutex); }
    signal.notify_all();
}

void ChessSearchThread::waitUntilIdle() {
    std::unique_lock<std::mutex> lock(mutex);
    signal.wait(lock, [&] { return !busy.load(); });
}

void ChessSearchThread::finishWork() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        busy = false;
    }
    signal.notify_all();
}

// --- Lazy SMP ---

void ChessSearchThreadLazy::run() {
    if (threadIndex != 0) {
        helpLoop();
        return;
    }
    mainLoop(
        [this] {
            const int count = pool.size();
            for (int i = 1; i < count; ++i) static_cast<ChessSearchThreadLazy&>(pool[i]).busy = true;
            pool.startHelpers();
            // Ends with the stop flag set, which ends the helpers' searches too. The vote reads
            // each thread's last finished iteration at once: with many more threads than cores,
            // waiting until every helper has noticed the stop could hold the move back for a
            // tenth of a second and more.
            searchFromRoot();
            ThreadResult results[64];
            for (int i = 0; i < count; ++i) results[i] = pool[i].latestResult();
            return results[selectBestThread(results, count)];
        },
        [this] {
            for (int i = 1; i < pool.size(); ++i) static_cast<ChessSearchThreadLazy&>(pool[i]).waitUntilIdle();
        });
}

void ChessSearchThreadLazy::helpLoop() {
    while (!exitRequested.load()) {
        // The count is read before the flags: a start that comes between is not missed, since
        // the wait returns at once once the count has moved on.
        const uint32_t seen = pool.helperStartCount();
        if (busy.load()) {
            searchFromRoot();
            finishWork();
            continue;
        }
        if (exitRequested.load()) return;
        pool.waitForHelperStart(seen);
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

ChessSearchThreadYBWC::ChessSearchThreadYBWC(int index, ThreadPool& pool)
    : ChessSearchThread(index, pool, MaxSplitPoints + 1) {}

void ChessSearchThreadYBWC::run() {
    if (threadIndex != 0) {
        idleLoop(nullptr);
        return;
    }
    // A split returns only when all its helpers have left: at the end of the search they are
    // idle already.
    mainLoop(
        [this] {
            searchFromRoot();
            return latestResult();
        },
        [] {});
}

bool ChessSearchThreadYBWC::cutoffOccurred() {
    for (const SplitPoint* sp = currentSplitPoint.load(std::memory_order_relaxed); sp;
         sp = sp->parent.load(std::memory_order_relaxed))
        if (sp->cutoff.load(std::memory_order_relaxed)) return true;
    return false;
}

bool ChessSearchThreadYBWC::isAvailableTo(const ChessSearchThread& master) {
    if (busy.load()) return false;
    return mayWorkUnder(static_cast<const ChessSearchThreadYBWC&>(master).currentSplitPoint.load());
}

bool ChessSearchThreadYBWC::mayWorkUnder(const SplitPoint* sp) const {
    const int owned = ownedSplitPoints.load();
    if (owned == 0) return true;
    // Waiting at a split point of its own, a thread helps only below it: that work is what it
    // waits for, and anything else could keep it away when its node is done. The walk is
    // bounded: read without locks, a chain may be in the middle of changing.
    const SplitPoint* waitingAt = &splitPoints[owned - 1];
    for (int steps = 0; sp && steps < 64 * MaxSplitPoints; ++steps, sp = sp->parent.load(std::memory_order_relaxed))
        if (sp == waitingAt) return true;
    return false;
}

bool ChessSearchThreadYBWC::helperAvailable() {
    for (int i = 0; i < pool.size(); ++i)
        if (i != threadIndex && pool[i].isAvailableTo(*this)) return true;
    return false;
}

void ChessSearchThreadYBWC::split(const SplitNode& node, int& alpha, ChessMove& bestMove) {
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
    sp.depth = node.loop.depth;
    sp.joinable = true;

    {
        lockCounted(pool.mutex, &SmpThreadStats::poolLockNs);
        std::lock_guard<SpinLock> poolLock(pool.mutex, std::adopt_lock);
        std::lock_guard<SplitPoint> splitLock(sp);
        currentSplitPoint = &sp;
        ownedSplitPoints = owned + 1;
        if (peakSplitPoints.load(std::memory_order_relaxed) <= owned) peakSplitPoints.store(owned + 1);
        for (int i = 0; i < pool.size() && sp.activeCount.load() < MaxThreadsPerSplitPoint; ++i) {
            if (i == threadIndex || !pool[i].isAvailableTo(*this)) continue;
            // A pool is all of one kind: a YBWC thread's pool holds YBWC threads only.
            auto& helper = static_cast<ChessSearchThreadYBWC&>(pool[i]);
            sp.slavesMask |= threadBit(i);
            ++sp.activeCount;
            helper.enterSplitPoint(&sp);
            helper.assignWork();
        }
        TOVRIN_ASSERT(sp.activeCount.load() <= MaxThreadsPerSplitPoint);
        TOVRIN_SMP_STAT(++threadSmpStats.splits);
        TOVRIN_SMP_STAT(threadSmpStats.helpersEnrolled += static_cast<uint64_t>(sp.activeCount.load() - 1));
    }

    // The master's own share of the moves, then helping its helpers until all have left.
    idleLoop(&sp);

    lockCounted(pool.mutex, &SmpThreadStats::poolLockNs);
    std::lock_guard<SpinLock> poolLock(pool.mutex, std::adopt_lock);
    std::lock_guard<SplitPoint> splitLock(sp);
    busy = true;
    ownedSplitPoints = owned;
    currentSplitPoint = sp.parent.load();
    alpha = sp.bestScore;
    bestMove = sp.bestMove;
}

void ChessSearchThreadYBWC::idleLoop(SplitPoint* waitingAt) {
    while (!exitRequested.load()) {
        while (busy.load()) {
            // Whoever made this thread busy set its split point first.
            workAt(*currentSplitPoint.load());
        }
        if (waitingDone(waitingAt)) return;
        if (spinForWork(waitingAt)) continue;
        std::unique_lock<std::mutex> lock(mutex);
        if (waitingDone(waitingAt)) return;
        const auto woken = [&] { return busy.load() || exitRequested.load() || waitingDone(waitingAt); };
        TOVRIN_SMP_STAT(++threadSmpStats.sleeps);
        TOVRIN_SMP_STAT(const uint64_t asleep = smpClockNs());
        sleeping = true;
        if (threadIndex != 0 || !waitingAt) {
            signal.wait(lock, woken);
        } else {
            // Thread 0 alone watches the clock: every few milliseconds while it sleeps.
            while (!signal.wait_for(lock, std::chrono::milliseconds(5), woken)) watchClock();
        }
        sleeping = false;
        TOVRIN_SMP_STAT(threadSmpStats.sleepNs += smpClockNs() - asleep);
    }
}

bool ChessSearchThreadYBWC::spinForWork(SplitPoint* waitingAt) {
    TOVRIN_SMP_STAT(const uint64_t start = smpClockNs());
    bool found = false;
    const auto spinStart = std::chrono::steady_clock::now();
    for (uint32_t round = 1; pool.spinsWhileIdle(); ++round) {
        if (busy.load(std::memory_order_relaxed) || exitRequested.load(std::memory_order_relaxed) ||
            waitingDone(waitingAt)) {
            found = true;
            break;
        }
        if (pool.stopRequested() || !pool.isSearching()) break;
        if (round % 16 == 0 && joinSplitPoint()) {
            found = true;
            break;
        }
        if (round % 1024 == 0) {
            if (threadIndex == 0 && waitingAt) watchClock();
            // Another program may want this core (the opponent's engine, a GUI): a thread that
            // has found nothing to do for a while gives it up and sleeps.
            if (std::chrono::steady_clock::now() - spinStart > MaxSpin) break;
            std::this_thread::yield();
        }
        cpuRelax();
    }
    TOVRIN_SMP_STAT(threadSmpStats.spinNs += smpClockNs() - start);
    return found;
}

bool ChessSearchThreadYBWC::joinSplitPoint() {
    // A first look without locks at every split point of every thread: the one nearest the root
    // with room and moves left below which this thread may work.
    ChessSearchThreadYBWC* bestMaster = nullptr;
    int bestIndex = 0;
    int bestDepth = 0;
    for (int i = 0; i < pool.size(); ++i) {
        if (i == threadIndex) continue;
        auto& master = static_cast<ChessSearchThreadYBWC&>(pool[i]);
        const int owned = master.ownedSplitPoints.load(std::memory_order_acquire);
        for (int k = 0; k < owned; ++k) {
            const SplitPoint& sp = master.splitPoints[k];
            if (!sp.joinable.load(std::memory_order_relaxed) ||
                sp.activeCount.load(std::memory_order_relaxed) >= MaxThreadsPerSplitPoint)
                continue;
            const int depth = sp.depth.load(std::memory_order_relaxed);
            if (depth <= bestDepth || !mayWorkUnder(&sp)) continue;
            bestDepth = depth;
            bestMaster = &master;
            bestIndex = k;
        }
    }
    if (!bestMaster) return false;

    // Confirmed under the pool's lock, where split points are registered and left: the split
    // point may have ended meanwhile, or another may stand in its place.
    lockCounted(pool.mutex, &SmpThreadStats::poolLockNs);
    std::lock_guard<SpinLock> poolLock(pool.mutex, std::adopt_lock);
    if (bestIndex >= bestMaster->ownedSplitPoints.load() || busy.load()) return false;
    SplitPoint& sp = bestMaster->splitPoints[bestIndex];
    if (!mayWorkUnder(&sp)) return false;
    std::lock_guard<SplitPoint> splitLock(sp);
    // A split point whose helpers have all left is being dismantled by its master.
    if (!sp.joinable.load() || sp.cutoff.load() || sp.slavesMask.load() == 0 ||
        sp.activeCount.load() >= MaxThreadsPerSplitPoint)
        return false;
    sp.slavesMask |= threadBit(threadIndex);
    ++sp.activeCount;
    TOVRIN_ASSERT(sp.activeCount.load() <= MaxThreadsPerSplitPoint);
    enterSplitPoint(&sp);
    busy = true;
    TOVRIN_SMP_STAT(++threadSmpStats.lateJoins);
    return true;
}

void ChessSearchThreadYBWC::watchClock() {
    ChessTimeManager& time = *pool.job().input.time;
    time.requestCheck();
    time.checkTime(pool);
}

void ChessSearchThreadYBWC::workAt(SplitPoint& sp) {
    const SplitNode& node = sp.node;
    ContextSet& set = freeContextSet();
    set.repetitions = *node.repetitions;
    // The move that led to the node: the counter-move lookup and the null-move test read it.
    if (node.loop.ply > 0) set.stack[node.loop.ply - 1].move = node.stack[node.loop.ply - 1].move;
    ++contextLevel;
    {
        SearchContext context(pool.job().input, *this, *node.position, set);
        sp.lock();
        context.searchSplitPoint(sp);
        TOVRIN_ASSERT(sp.heldByThisThread());
        TOVRIN_SMP_STAT(++threadSmpStats.stints);
        // Back here, the thread found no move left to take, or the node done: nobody is to join.
        sp.joinable = false;
        busy = false;
        const uint64_t left = sp.slavesMask.fetch_and(~threadBit(threadIndex)) & ~threadBit(threadIndex);
        --sp.activeCount;
        if (sp.master != this && left == 0) sp.master->wake();
        sp.unlock();
    }
    --contextLevel;
}

}  // namespace Tovrin
