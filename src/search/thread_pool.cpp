#include "search/thread_pool.h"

#include <algorithm>

#include "search/search_thread.h"

namespace Tovrin {

ThreadPool::ThreadPool() = default;

ThreadPool::~ThreadPool() { destroyThreads(); }

uint64_t ThreadPool::totalNodes() const {
    uint64_t total = 0;
    for (const auto& t : threads) total += t->nodeCount.load(std::memory_order_relaxed);
    return total;
}

uint64_t ThreadPool::totalTbHits() const {
    uint64_t total = 0;
    for (const auto& t : threads) total += t->tbHits.load(std::memory_order_relaxed);
    return total;
}

int ThreadPool::maxSelDepth() const {
    int deepest = 0;
    for (const auto& t : threads) deepest = std::max(deepest, t->selDepth.load(std::memory_order_relaxed));
    return deepest;
}

void ThreadPool::requestStop() {
    stop.store(true);
    wakePonderWait();
}

void ThreadPool::wakePonderWait() {
    // Taking the mutex orders this wake-up after the waiter's test of its condition.
    { std::lock_guard<std::mutex> lock(ponderMutex); }
    ponderSignal.notify_all();
}

void ThreadPool::destroyThreads() {
    for (auto& t : threads) {
        t->exitAndJoin();
        t.reset();
    }
    threads.clear();
}

void ThreadPool::add(std::unique_ptr<ChessSearchThread> thread) { threads.push_back(std::move(thread)); }

}  // namespace Tovrin
