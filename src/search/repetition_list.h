// The keys of the positions since the last irreversible move, for the repetition test: the game's
// list, and each search thread's copy that grows and shrinks along its path.
#pragma once

#include <cstdint>

namespace Tovrin {

struct RepetitionList {
    static constexpr int Capacity = 256;
    int32_t count = 0;
    uint64_t keys[Capacity];

    void clear() { count = 0; }
    // Past its room the list keeps the newest keys: the oldest ones can only matter for a
    // repetition more than 256 reversible plies back.
    void push(uint64_t key) {
        if (count == Capacity) {
            for (int i = 1; i < Capacity; ++i) keys[i - 1] = keys[i];
            --count;
        }
        keys[count++] = key;
    }
    void pop() {
        if (count > 0) --count;
    }
};

}  // namespace Tovrin
