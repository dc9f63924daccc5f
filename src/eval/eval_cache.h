// The per-thread evaluation cache: the full static score of recently evaluated positions, found
// again by the board's key. A search evaluates the same position more than once (razoring asks
// quiescence about the node it has just evaluated; transpositions reach it again): on the
// benchmark more than a quarter of the full evaluations find their score here instead of
// summing every term again.
#pragma once

#include <cstdint>
#include <cstring>

namespace Tovrin {

// 65,536 slots (512 KiB, about a core's second-level cache), indexed by the low 16 bits of the
// key; a store always overwrites. One slot is one 64-bit word: bits 16-63 hold the key's bits
// 16-63, bits 0-15 the score (16-bit signed, the side to move's view; every evaluation fits),
// so index and slot together check the whole key. An all-zero slot is empty only in name: it
// matches a key whose bits 16-63 are zero, one key in 2^48.
struct ChessEvalCache {
    static constexpr int EntryCount = 65536;
    static constexpr uint64_t IndexMask = EntryCount - 1;
    static constexpr uint64_t KeyMask = ~uint64_t{0xFFFF};

    uint64_t entries[EntryCount];
    // As the pawn hash's: scores of older parameters are dropped when the parameters change.
    uint32_t parameterVersion = 0;

    ChessEvalCache() { clear(); }
    void clear() { std::memset(entries, 0, sizeof entries); }
    void follow(uint32_t version) {
        if (version == parameterVersion) return;
        clear();
        parameterVersion = version;
    }
    bool find(uint64_t key, int& score) const {
        const uint64_t entry = entries[key & IndexMask];
        if ((entry ^ key) & KeyMask) return false;
        score = static_cast<int16_t>(entry & 0xFFFF);
        return true;
    }
    void store(uint64_t key, int score) {
        entries[key & IndexMask] = (key & KeyMask) | static_cast<uint16_t>(score);
    }
};

}  // namespace Tovrin
