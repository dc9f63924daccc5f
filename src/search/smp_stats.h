// Where the threads of a shared search spend their time: splits made, helpers per split, how long
// helpers sleep or spin between split points, how long they wait for the pool's and the split
// points' locks. Counted only in a build configured with -DTOVRIN_SMP_STATS=ON, which prints the
// totals to standard error when the thread pool ends (the benchmark's end, or the engine's);
// elsewhere every counting statement compiles to nothing.
#pragma once

#include <chrono>
#include <cstdint>

namespace Tovrin {

// One thread's counts, on a cache line of its own: only the owner writes them.
struct alignas(64) SmpThreadStats {
    uint64_t splits = 0;           // split points made
    uint64_t helpersEnrolled = 0;  // threads enrolled at those splits, the master not counted
    uint64_t lateJoins = 0;        // split points this thread joined after they were made
    uint64_t stints = 0;           // times this thread worked at a split point
    uint64_t sleeps = 0;           // waits on the condition variable
    uint64_t sleepNs = 0;          // time asleep on it
    uint64_t spinNs = 0;           // time spent spinning for work
    uint64_t poolLockNs = 0;       // time waiting for the pool's lock
    uint64_t splitLockNs = 0;      // time waiting for split points' locks
};

#ifdef TOVRIN_SMP_STATS
#define TOVRIN_SMP_STAT(statement) statement
// The running thread's counts; each thread adds them to the pool's totals when it ends.
inline thread_local SmpThreadStats threadSmpStats;
#else
#define TOVRIN_SMP_STAT(statement)
#endif

inline uint64_t smpClockNs() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// Takes the lock; a statistics build adds the time waited for it to the running thread's count.
template <typename Lock>
void lockCounted(Lock& lock, [[maybe_unused]] uint64_t SmpThreadStats::*waited) {
#ifdef TOVRIN_SMP_STATS
    if (lock.try_lock()) return;
    const uint64_t start = smpClockNs();
    lock.lock();
    threadSmpStats.*waited += smpClockNs() - start;
#else
    lock.lock();
#endif
}

}  // namespace Tovrin
