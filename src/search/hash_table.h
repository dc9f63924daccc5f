// The transposition table shared by all search threads, without locks.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/invariant.h"
#include "core/types.h"
#include "search/large_pages.h"

namespace Tovrin {

// The kind of score an entry holds.
enum HashBound : int {
    HashExact = 0,  // the true score of the node
    HashUpper = 1,  // no move reached alpha: the score is at most this
    HashLower = 2,  // a move reached beta: the score is at least this
};

// `probe` result when the entry is missing, too shallow or does not decide the node.
constexpr int HashNoUse = 3;

// Depth value of an entry that holds a tablebase result.
constexpr int HashTablebaseDepth = 254;

// One 16-byte entry: two 64-bit words, each written and read as a whole.
//
//   key word   bits 0-63   position key XOR data word
//   data word  bits 0-7    depth in half plies, unsigned (254: tablebase result)
//              bits 8-15   generation of the search that wrote it
//              bits 16-31  score, 16-bit signed; mate scores relative to the node, not the root
//              bits 32-54  packed move (0: none)
//              bit  55     0
//              bits 56-57  HashBound
//              bits 58-63  0
//
// Keeping the key XORed with the data is what makes the table safe without locks: a reader
// that sees the key word of one write and the data word of another gets a key that matches
// nothing, so a torn entry reads as a miss. An entry whose key word equals its data word (key
// part 0) is empty, so a zero-filled table is all empty.
struct HashEntry {
    std::atomic<uint64_t> keyWord;
    std::atomic<uint64_t> dataWord;
};
static_assert(sizeof(HashEntry) == 16);

class ChessHashTable {
public:
    // Entries per bucket: 4 x 16 bytes fill one 64-byte cache line.
    static constexpr uint64_t BucketEntries = 4;

    ChessHashTable() = default;
    ~ChessHashTable();
    ChessHashTable(const ChessHashTable&) = delete;
    ChessHashTable& operator=(const ChessHashTable&) = delete;

    // Replaces the table by one of the requested size (clamped to 1..65536 MB, rounded up to a
    // power of two) and clears it; at the size it already has, only clears it. False when the
    // memory cannot be had; the table is then without entries until the next successful
    // resize: probes miss and stores do nothing. `threads` is the engine's thread count: a
    // large table is zeroed by that many threads (at most one per core), a small one by the
    // caller alone.
    bool resize(int64_t megabytes, int threads = 1);
    // Zeroes every entry, with `threads` as for resize, and restarts the generation count. No
    // search may run meanwhile.
    void clear(int threads = 1);
    // Advances the generation at the start of every search, so that older entries lose their
    // protection against replacement.
    void newSearch() { generation = (generation + 1) & 255; }

    // Looks up the position. The entry's move is given whenever the key matches, even when the
    // entry is too shallow to use: it is still the best first move to try. Returns HashExact,
    // HashUpper or HashLower when the score decides the node (score given, mate scores
    // relative to the root again), else HashNoUse. The caller sets move and score to 0 first.
    int probe(uint64_t key, int depth, int ply, int alpha, int beta, ChessMove& move, int& score);
    // Writes a searched node, over the same key if present, else over an empty entry, else
    // over the least valuable one of the bucket.
    void store(uint64_t key, ChessMove move, int score, int depth, int ply, int bound);
    // The move of the first entry of the bucket that matches the key (0 if none), whatever its
    // depth: internal iterative deepening reads back the move its shallow search found.
    ChessMove findMove(uint64_t key) const;
    // Starts loading the key's bucket into the cache, so that the probe of a node just reached
    // by a move finds it there instead of waiting for memory.
    void prefetch(uint64_t key) const {
        if (entries) __builtin_prefetch(entries + (key & mask));
    }
    // Permille of the first 1000 entries written during the current search.
    uint64_t hashFull() const;

    uint64_t entryCount() const { return count; }
    uint32_t currentGeneration() const { return generation; }
    bool hasEntries() const { return entries != nullptr; }

    // Size in MB that a request for the given number of megabytes gets.
    static uint64_t tableMegabytes(int64_t megabytes);
    // The machine's physical memory in bytes (0 if unknown); a table larger than this is
    // refused as out of memory.
    static uint64_t physicalMemory();

private:
    void release();
    // The first of the entries that may hold key: a bucket wholly inside the table.
    HashEntry* bucketOf(uint64_t key) const {
        const uint64_t first = key & mask;
        TOVRIN_ASSERT(entries != nullptr && first % BucketEntries == 0 && first + BucketEntries <= count);
        return entries + first;
    }

    LargePageBlock memory;         // what entries live in
    HashEntry* entries = nullptr;  // 64-byte aligned; none after a failed allocation
    uint64_t count = 0;            // a power of two times 65536
    uint64_t mask = 0;             // count - 4: the index of a bucket's first entry
    uint32_t generation = 0;       // only the low 8 bits are stored in entries
    std::atomic<bool> zeroed{false};  // every entry is still zero: nothing stored since
};

}  // namespace Tovrin
