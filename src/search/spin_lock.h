// A lock for the parallel search's short critical sections (taking a move from a shared picker,
// enrolling helpers at a split point). A waiting thread spins instead of sleeping: the holder is
// done in well under a microsecond, and a sleeping waiter would take tens of microseconds to wake.
// After a while it yields its core, so that a holder preempted on a crowded machine (more threads
// than cores) gets to run and let go.
#pragma once

#include <atomic>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace Tovrin {

// One round of a spin-wait: tells the core that this is a wait, so that it saves power and gives
// its other hardware thread the pipeline.
inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

class SpinLock {
public:
    void lock() {
        for (int rounds = 0; locked.exchange(true, std::memory_order_acquire);) {
            // Waits on a plain read: the exchange would take the cache line from the holder at
            // every round.
            while (locked.load(std::memory_order_relaxed)) {
                if (++rounds < YieldAfter) {
                    cpuRelax();
                } else {
                    rounds = 0;
                    std::this_thread::yield();
                }
            }
        }
    }
    bool try_lock() {
        return !locked.load(std::memory_order_relaxed) && !locked.exchange(true, std::memory_order_acquire);
    }
    void unlock() { locked.store(false, std::memory_order_release); }

private:
    static constexpr int YieldAfter = 256;
    std::atomic<bool> locked{false};
};

}  // namespace Tovrin
