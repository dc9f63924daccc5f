#include "search/hash_table.h"

#include <algorithm>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

#include "app/logger.h"
#include "search/search_types.h"

namespace Tovrin {

namespace {

// Below this size the calling thread zeroes the table sooner than other threads could be started.
constexpr uint64_t ParallelZeroingBytes = uint64_t{64} << 20;
// Entries in a 2 MiB huge page: the slices of the zeroing threads start on page boundaries, so
// that no page is faulted in by two threads at once.
constexpr uint64_t PageEntries = (uint64_t{2} << 20) / sizeof(HashEntry);

// Runs work(begin, end) over the entries [0, count) cut into contiguous slices, one a thread:
// the engine's thread count of them, at most one per core, and only the calling thread for a
// small table. A thread the system will not start leaves its slice to the calling thread.
template <typename Work>
void forEachSlice(uint64_t count, int threads, Work work) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const uint64_t pages = count / PageEntries;
    const int slices = count * sizeof(HashEntry) < ParallelZeroingBytes || pages == 0
                           ? 1
                           : static_cast<int>(std::min<uint64_t>(std::clamp(threads, 1, cores), pages));
    const auto boundary = [&](int slice) { return slice == slices ? count : pages * slice / slices * PageEntries; };

    std::vector<std::thread> helpers;
    helpers.reserve(slices - 1);
    for (int slice = 1; slice < slices; ++slice) {
        try {
            helpers.emplace_back(work, boundary(slice), boundary(slice + 1));
        } catch (const std::system_error&) {
            work(boundary(slice), boundary(slice + 1));
        }
    }
    work(boundary(0), boundary(1));
    for (std::thread& helper : helpers) helper.join();
}

constexpr uint64_t packData(ChessMove move, int score, int depth, uint32_t generation, int bound) {
    return static_cast<uint64_t>(depth) | (static_cast<uint64_t>(generation & 255) << 8) |
           (static_cast<uint64_t>(static_cast<uint16_t>(score)) << 16) |
           (static_cast<uint64_t>(move & Move::StoredMask) << 32) |
           (static_cast<uint64_t>(bound & 3) << 56);
}

constexpr int entryDepth(uint64_t data) { return static_cast<int>(data & 255); }
constexpr uint32_t entryGeneration(uint64_t data) { return static_cast<uint32_t>((data >> 8) & 255); }
constexpr int entryScore(uint64_t data) { return static_cast<int16_t>((data >> 16) & 0xFFFF); }
constexpr ChessMove entryMove(uint64_t data) {
    return static_cast<ChessMove>((data >> 32) & Move::StoredMask);
}
constexpr int entryBound(uint64_t data) { return static_cast<int>((data >> 56) & 3); }

}  // namespace

ChessHashTable::~ChessHashTable() { release(); }

void ChessHashTable::release() {
    if (entries) {
        std::destroy_n(entries, count);
        freeLargePages(memory);
    }
    entries = nullptr;
    count = 0;
    mask = 0;
}

uint64_t ChessHashTable::tableMegabytes(int64_t megabytes) {
    const uint64_t clamped = static_cast<uint64_t>(std::clamp<int64_t>(megabytes, 1, 65536));
    uint64_t size = 1;
    while (size < clamped) size <<= 1;
    return size;
}

uint64_t ChessHashTable::physicalMemory() {
#if defined(_SC_PHYS_PAGES) && defined(_SC_PAGE_SIZE)
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0) return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
#endif
    return 0;
}

bool ChessHashTable::resize(int64_t megabytes, int threads) {
    const int64_t clamped = std::clamp<int64_t>(megabytes, 1, 65536);
    const uint64_t bytes = tableMegabytes(clamped) << 20;
    const uint64_t newCount = bytes / sizeof(HashEntry);
    LogLine(LogInfo) << "main hash table size : " << clamped << " Mb";

    // The size the table already has (a GUI sending its options again, a second "uci"):
    // emptying it is all that changes, without giving the pages back and faulting them in anew.
    if (entries && count == newCount) {
        clear(threads);
        return true;
    }
    release();
    generation = 0;

    // Linux hands out address space it does not have (overcommit) and kills the process later,
    // when the zeroing below touches the pages. A table larger than the machine's physical
    // memory can never work, so it is refused here, before anything is touched; below that
    // size the nothrow allocation still reports what the system refuses outright.
    const uint64_t physical = physicalMemory();
    if (physical == 0 || bytes <= physical) memory = allocateLargePages(bytes);
    if (!memory.address) {
        LogLine(LogError) << "hash table : out of memory";
        return false;
    }

    // Value-initialising the atomics zeroes them: every entry starts empty. This first touch is
    // also what faults the pages in, so it is spread over the threads: a 16 GB table took one
    // thread half a minute.
    entries = static_cast<HashEntry*>(memory.address);
    forEachSlice(newCount, threads, [this](uint64_t begin, uint64_t end) {
        std::uninitialized_value_construct_n(entries + begin, end - begin);
    });
    count = newCount;
    mask = newCount - BucketEntries;
    zeroed.store(true, std::memory_order_relaxed);
    return true;
}

void ChessHashTable::clear(int threads) {
    generation = 0;
    // A table nothing was stored in since it was zeroed is still all zero: start-up and a new
    // game right after a resize need not walk every entry again.
    if (zeroed.load(std::memory_order_relaxed)) return;
    zeroed.store(true, std::memory_order_relaxed);
    forEachSlice(count, threads, [this](uint64_t begin, uint64_t end) {
        for (uint64_t i = begin; i < end; ++i) {
            entries[i].keyWord.store(0, std::memory_order_relaxed);
            entries[i].dataWord.store(0, std::memory_order_relaxed);
        }
    });
}

int ChessHashTable::probe(uint64_t key, int depth, int ply, int alpha, int beta, ChessMove& move,
                          int& score) {
    if (!entries) return HashNoUse;
    HashEntry* bucket = bucketOf(key);
    for (uint64_t i = 0; i < BucketEntries; ++i) {
        HashEntry& entry = bucket[i];
        const uint64_t data = entry.dataWord.load(std::memory_order_relaxed);
        if ((entry.keyWord.load(std::memory_order_relaxed) ^ data) != key) continue;

        move = entryMove(data);
        if (entryDepth(data) < depth) return HashNoUse;

        int s = entryScore(data);
        if (s > MateThreshold) s -= ply;
        else if (s < -MateThreshold) s += ply;
        score = s;

        int result = HashNoUse;
        switch (entryBound(data)) {
            case HashExact: result = HashExact; break;
            case HashUpper: result = alpha >= s ? HashUpper : HashNoUse; break;
            case HashLower: result = s >= beta ? HashLower : HashNoUse; break;
            default: break;
        }
        // A useful entry from an earlier search is refreshed so that it keeps its protection
        // against replacement during this one.
        if (result != HashNoUse && entryGeneration(data) != (generation & 255)) {
            const uint64_t fresh = (data & ~0xFF00ULL) | (static_cast<uint64_t>(generation & 255) << 8);
            entry.dataWord.store(fresh, std::memory_order_relaxed);
            entry.keyWord.store(key ^ fresh, std::memory_order_relaxed);
        }
        return result;
    }
    return HashNoUse;
}

void ChessHashTable::store(uint64_t key, ChessMove move, int score, int depth, int ply, int bound) {
    if (!entries) return;
    // Written once after a clear, read after: the cache line stays shared between the threads.
    if (zeroed.load(std::memory_order_relaxed)) zeroed.store(false, std::memory_order_relaxed);
    HashEntry* bucket = bucketOf(key);
    const uint32_t current = generation & 255;

    HashEntry* target = nullptr;
    for (uint64_t i = 0; i < BucketEntries && !target; ++i) {
        const uint64_t data = bucket[i].dataWord.load(std::memory_order_relaxed);
        const uint64_t keyPart = bucket[i].keyWord.load(std::memory_order_relaxed) ^ data;
        if (keyPart == 0 || keyPart == key) target = &bucket[i];
    }
    if (!target) {
        // Deep entries of the running search are worth most; anything left from an earlier
        // search goes before any entry of this one.
        int bestValue = 0;
        for (uint64_t i = 0; i < BucketEntries; ++i) {
            const uint64_t data = bucket[i].dataWord.load(std::memory_order_relaxed);
            const int value = entryDepth(data) + (entryGeneration(data) == current ? 2048 : 0);
            if (!target || value < bestValue) {
                target = &bucket[i];
                bestValue = value;
            }
        }
    }

    // Mate scores count plies from the root; stored, they count from this node so that the
    // entry is right wherever the position turns up again.
    if (score >= MateThreshold + 1) score += ply;
    else if (score <= -(MateThreshold + 1)) score -= ply;

    // The depth byte must not spill into the generation: a helper thread iterating very deep
    // can exceed 255 half plies.
    const uint64_t data = packData(move, score, std::clamp(depth, 0, 255), current, bound);
    target->dataWord.store(data, std::memory_order_relaxed);
    target->keyWord.store(key ^ data, std::memory_order_relaxed);
}

ChessMove ChessHashTable::findMove(uint64_t key) const {
    if (!entries) return 0;
    const HashEntry* bucket = bucketOf(key);
    for (uint64_t i = 0; i < BucketEntries; ++i) {
        const uint64_t data = bucket[i].dataWord.load(std::memory_order_relaxed);
        if ((bucket[i].keyWord.load(std::memory_order_relaxed) ^ data) == key) return entryMove(data);
    }
    return 0;
}

uint64_t ChessHashTable::hashFull() const {
    if (!entries || count < 1000) return 0;
    const uint32_t current = generation & 255;
    uint64_t used = 0;
    for (uint64_t i = 0; i < 1000; ++i) {
        const uint64_t data = entries[i].dataWord.load(std::memory_order_relaxed);
        if (entryDepth(data) != 0 && entryGeneration(data) == current) ++used;
    }
    return used;
}

}  // namespace Tovrin
