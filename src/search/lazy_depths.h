// Which depths a Lazy SMP helper leaves out. Were every helper to search every depth in turn, the
// threads would run the same iterations side by side and differ only by the timing of their hash
// reads and writes: many threads would search many nodes and reach a depth little sooner than
// one. Spread over the depths by a fixed pattern of the thread's index, the helpers each run
// ahead of the main thread at a depth of their own and leave it the deeper results to find in
// the table.
#pragma once

namespace Tovrin {

// Helper k (k >= 1) takes pattern (k - 1) mod 20: it searches blocks of `size` depths in turn
// and leaves out every other block, the first block shifted by `phase`. Helpers 1 and 2 thus
// search every other depth, 3 to 6 every other pair of depths, and so on.
inline bool lazyHelperSkipsDepth(int threadIndex, int depth) {
    static constexpr int BlockSize[20] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
    static constexpr int BlockPhase[20] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};
    if (threadIndex <= 0) return false;
    const int pattern = (threadIndex - 1) % 20;
    return ((depth + BlockPhase[pattern]) / BlockSize[pattern]) % 2 != 0;
}

}  // namespace Tovrin
