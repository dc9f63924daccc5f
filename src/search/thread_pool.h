// The engine's search threads: thread 0 searches from the root, the others help it. The pool
// also carries the stop flag that every node of every thread tests.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Tovrin {

class ChessSearchThread;

class ThreadPool {
public:
    ThreadPool();
    // Threads must have been ended (destroyThreads) before: the engine does it.
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    int size() const { return static_cast<int>(threads.size()); }
    ChessSearchThread& operator[](int index) { return *threads[index]; }
    const ChessSearchThread& operator[](int index) const { return *threads[index]; }
    ChessSearchThread* mainThread() const { return threads.empty() ? nullptr : threads[0].get(); }

    // Sums over all threads, for the reports and the node limits.
    uint64_t totalNodes() const;
    uint64_t totalTbHits() const;
    int maxSelDepth() const;

    bool stopRequested() const { return stop.load(); }
    // Sets the stop flag and wakes a main thread waiting for ponderhit.
    void requestStop();
    void clearStop() { stop.store(false); }
    // Wakes a main thread that waits for the end of pondering (ponderhit or stop).
    void wakePonderWait();
    // Blocks until `done` holds; rechecked whenever wakePonderWait is called.
    template <typename Predicate>
    void waitForPonderEnd(Predicate done) {
        std::unique_lock<std::mutex> lock(ponderMutex);
        ponderSignal.wait(lock, done);
    }

    // Ends and frees every thread, in pool order.
    void destroyThreads();
    void add(std::unique_ptr<ChessSearchThread> thread);

    std::mutex mutex;
    std::condition_variable signal;
    std::atomic<bool> stop{false};
    int threadCount = 1;

private:
    std::vector<std::unique_ptr<ChessSearchThread>> threads;
    std::mutex ponderMutex;
    std::condition_variable ponderSignal;
};

}  // namespace Tovrin
