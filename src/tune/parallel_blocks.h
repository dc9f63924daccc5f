// Work over a range split into one contiguous block per thread. Each block's results are kept
// apart and joined in block order by the caller, so a result depends on the number of threads
// at most through the order of floating-point sums, never on timing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace Tovrin {

// Runs work(block, first, last) for blocks 0..threads-1 of [0, size) on as many threads, and
// waits for all.
template <typename Work>
void forEachBlock(size_t size, int threads, Work work) {
    const size_t count = static_cast<size_t>(std::max(threads, 1));
    std::vector<std::thread> workers;
    for (size_t t = 0; t < count; t++)
        workers.emplace_back([&work, t, size, count] { work(t, size * t / count, size * (t + 1) / count); });
    for (std::thread& w : workers) w.join();
}

}  // namespace Tovrin
