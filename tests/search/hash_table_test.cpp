#include "search/hash_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "app/logger.h"

namespace Tovrin {
namespace {

// Keys that all fall into bucket 0 of any table: the index bits are zero.
constexpr uint64_t bucketZeroKey(uint64_t n) { return n << 40; }

// Origin and target differ by 9 modulo 64, so the move is not zero and small values of n give
// different moves: n = 1 goes from square 1 to square 10.
constexpr ChessMove someMove(int n) { return Move::make(n & 63, (n + 9) & 63, Knight); }

// Whether the key is in the table at all (any depth, any bound).
bool holds(ChessHashTable& table, uint64_t key) {
    // The move serves as the sign of presence because probe() hands it out even when depth or
    // bound make the score unusable. An entry stored with move 0 would therefore look absent. A
    // hit may also bring an old entry into the running search, so calling this between stores can
    // change what is replaced next.
    ChessMove move = 0;
    int score = 0;
    table.probe(key, 0, 0, -32001, 32001, move, score);
    return move != 0;
}

class HashTableTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running on a table without memory.
    void SetUp() override { ASSERT_TRUE(table.resize(1)); }
    ChessHashTable table;
};

TEST_F(HashTableTest, SizeIsNextPowerOfTwoOfClampedRequest) {
    struct Case {
        int64_t requested;
        uint64_t megabytes;
    };
    // Requests are clamped to 1..65536 first and then rounded up: -5 becomes 1, 3 becomes 4, 100
    // becomes 128, and 70000 becomes 65536, which is already a power of two.
    const Case cases[] = {{-5, 1}, {0, 1}, {1, 1}, {3, 4}, {100, 128}, {1024, 1024}, {70000, 65536}};
    for (const Case& c : cases) EXPECT_EQ(ChessHashTable::tableMegabytes(c.requested), c.megabytes) << c.requested;

    ASSERT_TRUE(table.resize(0));
    // One megabyte divided by 65536 entries is 16 bytes an entry. A request for 3 is rounded to 4
    // megabytes and so gives four times as many.
    EXPECT_EQ(table.entryCount(), 65536u);
    ASSERT_TRUE(table.resize(3));
    EXPECT_EQ(table.entryCount(), 4u * 65536u);
}

// Runs `action` with the log written to a scratch file and returns what it logged.
template <typename Action>
std::string capturedLog(Action action) {
    // The process id keeps test programs running side by side from sharing the file. Within one
    // process the path is the same for every call, so calls must not be nested: the inner one
    // would close and remove the outer one's log.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("tovrin_hash_log_" + std::to_string(::getpid()) + ".txt")).string();
    logger.setFileName(path);
    logger.openLogFile();
    for (int channel = LogInfo; channel <= LogDebug; ++channel) logger.setChannelEnabled(channel, true);
    action();
    // The log is closed before it is read back, so that the text is complete, and before it is
    // removed.
    logger.closeLogFile();
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(path);
    return text.str();
}

TEST_F(HashTableTest, ResizeLogsClampedRequestedSize) {
    const std::string log = capturedLog([&] { EXPECT_TRUE(table.resize(3)); });
    // The logged number is the clamped request before rounding: 3 is reported although the table
    // takes 4 megabytes.
    EXPECT_NE(log.find("INFO main hash table size : 3 Mb\n"), std::string::npos) << log;
}

// A resize to the size the table already has keeps its memory but must still empty it: a GUI
// that sends Hash again before a new game expects no entry of the old one.
TEST_F(HashTableTest, ResizeEmptiesTheTableWhateverTheSize) {
    // The sequence covers a repeat of the fixture's size, another repeat, a growth to 2 and a
    // repeat of that, so both the path that keeps the memory and the one that replaces it are
    // taken.
    for (const int64_t megabytes : {1, 1, 2, 2}) {
        table.store(12345, someMove(1), 10, 8, 0, HashExact);
        // Without this check the later expectation would also hold if the store had done nothing.
        ASSERT_TRUE(holds(table, 12345));
        const std::string log = capturedLog([&] { EXPECT_TRUE(table.resize(megabytes)); });
        EXPECT_FALSE(holds(table, 12345)) << megabytes;
        EXPECT_EQ(table.entryCount(), uint64_t(megabytes) * 65536u);
        EXPECT_NE(log.find("main hash table size : " + std::to_string(megabytes) + " Mb"), std::string::npos) << log;
    }
}

// Fills all four entries of every bucket, so that an entry any zeroing thread skipped, at
// the start, the end or a slice boundary, still answers a probe afterwards.
uint64_t fullTableKey(uint64_t bucket, uint64_t slot) { return (bucket << 2) | ((slot + 1) << 40); }

void fillEveryEntry(ChessHashTable& table) {
    const uint64_t buckets = table.entryCount() / ChessHashTable::BucketEntries;
    for (uint64_t bucket = 0; bucket < buckets; ++bucket)
        for (uint64_t slot = 0; slot < ChessHashTable::BucketEntries; ++slot)
            table.store(fullTableKey(bucket, slot), someMove(int(slot) + 1), 5, 4, 0, HashExact);
}

// The number of stored keys still found: every entry of the table when full, 0 when empty.
uint64_t entriesFound(ChessHashTable& table) {
    const uint64_t buckets = table.entryCount() / ChessHashTable::BucketEntries;
    uint64_t found = 0;
    for (uint64_t bucket = 0; bucket < buckets; ++bucket)
        for (uint64_t slot = 0; slot < ChessHashTable::BucketEntries; ++slot)
            found += table.findMove(fullTableKey(bucket, slot)) != 0;
    return found;
}

// Tables of 64 MB and up are zeroed in slices by several threads (no more than the machine
// has cores). Counts that do not divide the table evenly put the slice boundaries anywhere;
// 32 MB stays with the calling thread. A fresh table, a resize to the same size after stores
// and a clear must each leave nothing behind, with the usual size and log.
TEST_F(HashTableTest, ZeroingBySeveralThreadsLeavesNoEntryBehind) {
    struct Case {
        int64_t megabytes;
        int threads;
    };
    const Case cases[] = {{64, 1}, {64, 3}, {64, 15}, {64, 64}, {32, 15}, {64, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.megabytes << " MB, " << c.threads << " threads");
        const std::string log = capturedLog([&] { ASSERT_TRUE(table.resize(c.megabytes, c.threads)); });
        EXPECT_NE(log.find("INFO main hash table size : " + std::to_string(c.megabytes) + " Mb\n"), std::string::npos)
            << log;
        ASSERT_EQ(table.entryCount(), uint64_t(c.megabytes) * 65536u);
        EXPECT_EQ(entriesFound(table), 0u) << "fresh table";

        fillEveryEntry(table);
        ASSERT_EQ(entriesFound(table), table.entryCount());
        ASSERT_TRUE(table.resize(c.megabytes, c.threads));
        EXPECT_EQ(entriesFound(table), 0u) << "resize to the same size";

        fillEveryEntry(table);
        table.newSearch();
        table.clear(c.threads);
        EXPECT_EQ(entriesFound(table), 0u) << "clear";
        EXPECT_EQ(table.currentGeneration(), 0u);
    }
    // Back to a small table: the fixture's other tests run at 1 MB.
    ASSERT_TRUE(table.resize(1, 15));
}

TEST_F(HashTableTest, OversizedRequestFailsCleanlyAndTableStaysUsable) {
    // The test needs an allocation that fails, so it runs on machines known to have less than 64
    // GiB (65536 << 20 bytes). A result of 0 gives no such knowledge and skips it too.
    const uint64_t physical = ChessHashTable::physicalMemory();
    if (physical == 0 || physical >= (65536ULL << 20))
        GTEST_SKIP() << "this machine could hold a 64 GiB table; not allocating it in a unit test";

    // Starting from true makes sure that the false expected afterwards comes from resize().
    bool resized = true;
    const std::string log = capturedLog([&] { resized = table.resize(70000); });
    EXPECT_FALSE(resized);
    EXPECT_NE(log.find("INFO main hash table size : 65536 Mb\n"), std::string::npos) << log;
    EXPECT_NE(log.find("ERROR hash table : out of memory\n"), std::string::npos) << log;

    // Without entries every probe misses and stores are dropped.
    EXPECT_FALSE(table.hasEntries());
    table.store(12345, someMove(1), 10, 8, 0, HashExact);
    ChessMove move = 0;
    int score = 0;
    EXPECT_EQ(table.probe(12345, 0, 0, -32001, 32001, move, score), HashNoUse);
    EXPECT_EQ(move, 0u);
    EXPECT_EQ(table.findMove(12345), 0u);
    EXPECT_EQ(table.hashFull(), 0u);

    // A failed resize must not be final: a smaller request afterwards brings back a working table.
    ASSERT_TRUE(table.resize(1));
    table.store(12345, someMove(1), 10, 8, 0, HashExact);
    EXPECT_TRUE(holds(table, 12345));
}

TEST_F(HashTableTest, ProbeReturnsBoundOnlyWhenItDecides) {
    struct Case {
        int bound;
        int alpha, beta;
        int expected;
    };
    // Stored score 50 in every case.
    const Case cases[] = {
        {HashExact, 100, 200, HashExact},   {HashUpper, 50, 60, HashUpper},  {HashUpper, 49, 60, HashNoUse},
        {HashLower, 40, 50, HashLower},     {HashLower, 40, 51, HashNoUse},
    };
    for (const Case& c : cases) {
        // Adding the bound gives the bound types different keys, while cases of the same type
        // overwrite one entry. An upper bound of 50 decides when 50 <= alpha, so alpha 50 is a hit
        // and 49 is not. A lower bound of 50 decides when 50 >= beta, so beta 50 is a hit and 51
        // is not.
        const uint64_t key = 0xABCDEF0123456789ULL + static_cast<uint64_t>(c.bound);
        table.store(key, someMove(7), 50, 6, 0, c.bound);
        ChessMove move = 0;
        int score = 0;
        EXPECT_EQ(table.probe(key, 6, 0, c.alpha, c.beta, move, score), c.expected)
            << "bound " << c.bound << " window " << c.alpha << ".." << c.beta;
        EXPECT_EQ(move, someMove(7));
        // The score is handed out even where the bound does not decide, since the entry is deep
        // enough. This differs from an entry that is too shallow, which leaves the caller's score
        // untouched.
        EXPECT_EQ(score, 50);
    }
}

TEST_F(HashTableTest, TooShallowEntryStillGivesItsMove) {
    const ChessMove stored = Move::make(12, 28, Pawn);
    table.store(777, stored, 123, 6, 0, HashExact);
    ChessMove move = 0;
    int score = 0;
    EXPECT_EQ(table.probe(777, 8, 0, -32001, 32001, move, score), HashNoUse);
    EXPECT_EQ(move, stored);
    EXPECT_EQ(score, 0) << "a too shallow entry must not hand out its score";
    // Equal depth is enough: the entry of depth 6 serves a request for 6 but not one for 8.
    EXPECT_EQ(table.probe(777, 6, 0, -32001, 32001, move, score), HashExact);
    EXPECT_EQ(score, 123);
}

TEST_F(HashTableTest, FieldsSurviveTheRoundTrip) {
    // Extremes of every field: a full 23-bit move, negative scores, the tablebase depth.
    const ChessMove bigMove = Move::make(63, 62, King) | Move::EnPassantFlag | Move::CastlingFlag | (5u << 15) | (5u << 18);
    struct Case {
        ChessMove move;
        int score;
        int depth;
    };
    // The third case stores no move, and findMove() then returns the same 0 as for a missing key.
    // There the HashExact result is what proves that the entry was found.
    const Case cases[] = {{bigMove, -31000, 254}, {someMove(3), -1, 2}, {0, 31743, 255}, {someMove(4), 0, 0}};
    uint64_t key = 0x0123456789ABCDEFULL;
    for (const Case& c : cases) {
        key += 0x9E3779B97F4A7C15ULL;
        table.store(key, c.move, c.score, c.depth, 0, HashExact);
        ChessMove move = 0;
        int score = 0;
        EXPECT_EQ(table.probe(key, c.depth, 0, -32001, 32001, move, score), HashExact);
        EXPECT_EQ(move, c.move);
        EXPECT_EQ(score, c.score);
        EXPECT_EQ(table.findMove(key), c.move);
    }
}

TEST_F(HashTableTest, MateScoresAreStoredRelativeToTheNode) {
    struct Case {
        int score, storePly, probePly, expected;
    };
    // A mate score counts from the root, so storing adds the ply of the node and reading takes off
    // the ply of the reader: 31990 at ply 5 is kept as 31995 and read at ply 3 as 31992. Scores of
    // the mated side move the opposite way. Without the shift, a position reached at another ply
    // would report the wrong distance to mate.
    const Case cases[] = {
        {31990, 5, 0, 31995},   {31990, 5, 3, 31992},    // mate found 5 plies deep, seen 3 plies deep
        {-31990, 5, 0, -31995}, {-31990, 5, 3, -31992},  // being mated
        {31745, 2, 0, 31747},   {31744, 2, 0, 31744},    // the first mate score, and the one below
        {31740, 3, 10, 31740},  {-31740, 3, 10, -31740}, // tablebase scores are not shifted
    };
    uint64_t key = 1;
    for (const Case& c : cases) {
        key += 0x9E3779B97F4A7C15ULL;
        table.store(key, someMove(2), c.score, 10, c.storePly, HashExact);
        ChessMove move = 0;
        int score = 0;
        EXPECT_EQ(table.probe(key, 10, c.probePly, -32001, 32001, move, score), HashExact);
        EXPECT_EQ(score, c.expected) << c.score << " stored at ply " << c.storePly << ", read at ply " << c.probePly;
    }
}

TEST_F(HashTableTest, FullBucketOfCurrentSearchLosesItsShallowestEntry) {
    const int depths[4] = {10, 4, 8, 4};  // equal depths: the lower index goes
    for (int i = 0; i < 4; ++i) table.store(bucketZeroKey(i + 1), someMove(i + 1), 0, depths[i], 0, HashExact);

    // The bucket is full with depths 10, 4, 8 and 4, so key 2 makes room: it shares the smallest
    // depth with key 4 but has the lower index.
    table.store(bucketZeroKey(9), someMove(9), 0, 20, 0, HashExact);
    EXPECT_TRUE(holds(table, bucketZeroKey(1)));
    EXPECT_FALSE(holds(table, bucketZeroKey(2)));
    EXPECT_TRUE(holds(table, bucketZeroKey(3)));
    EXPECT_TRUE(holds(table, bucketZeroKey(4)));
    EXPECT_TRUE(holds(table, bucketZeroKey(9)));

    // The depths are now 10, 20, 8 and 4. The new result is stored although its depth of 2 is
    // below all of them, and key 4 goes.
    table.store(bucketZeroKey(10), someMove(10), 0, 2, 0, HashExact);
    EXPECT_FALSE(holds(table, bucketZeroKey(4)));
    EXPECT_TRUE(holds(table, bucketZeroKey(10)));
}

TEST_F(HashTableTest, OlderSearchIsReplacedBeforeAnyCurrentEntry) {
    table.store(bucketZeroKey(1), someMove(1), 0, 200, 0, HashExact);
    table.newSearch();
    for (int i = 2; i <= 4; ++i) table.store(bucketZeroKey(i), someMove(i), 0, 2, 0, HashExact);

    // Presence is checked after the last store on purpose, because a probe that hits key 1 earlier
    // could make it current and spoil the test.
    table.store(bucketZeroKey(5), someMove(5), 0, 2, 0, HashExact);
    EXPECT_FALSE(holds(table, bucketZeroKey(1))) << "a deep entry of an old search outlived shallow new ones";
    for (int i = 2; i <= 5; ++i) EXPECT_TRUE(holds(table, bucketZeroKey(i))) << i;
}

TEST_F(HashTableTest, SameKeyIsOverwrittenEvenByShallowerResult) {
    table.store(bucketZeroKey(1), someMove(1), 100, 20, 0, HashExact);
    table.store(bucketZeroKey(1), someMove(2), -100, 2, 0, HashUpper);
    ChessMove move = 0;
    int score = 0;
    // The old entry of depth 20 would have answered a request for depth 10. The miss, together
    // with the second move, shows that nothing of it is left.
    EXPECT_EQ(table.probe(bucketZeroKey(1), 10, 0, -32001, 32001, move, score), HashNoUse);
    EXPECT_EQ(move, someMove(2));
    // Only one entry of the bucket holds the key: three other keys still fit without loss.
    for (int i = 2; i <= 4; ++i) table.store(bucketZeroKey(i), someMove(i), 0, 2, 0, HashExact);
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(holds(table, bucketZeroKey(i))) << i;
}

TEST_F(HashTableTest, HashFullCountsEntriesOfTheCurrentSearch) {
    EXPECT_EQ(table.hashFull(), 0u);
    for (int i = 1; i <= 4; ++i) table.store(bucketZeroKey(i), someMove(i), 0, 6, 0, HashExact);
    // Four entries give 4 in a table of 65536, so the value is no share of the whole table, which
    // would round down to 0.
    EXPECT_EQ(table.hashFull(), 4u);

    table.newSearch();
    EXPECT_EQ(table.hashFull(), 0u);
    // A useful hit brings its entry into the running search.
    ChessMove move = 0;
    int score = 0;
    // The entry is still found after newSearch() had brought the count to 0: a new search ages
    // entries and does not delete them.
    EXPECT_EQ(table.probe(bucketZeroKey(2), 6, 0, -32001, 32001, move, score), HashExact);
    EXPECT_EQ(table.hashFull(), 1u);

    table.clear();
    EXPECT_EQ(table.hashFull(), 0u);
    EXPECT_EQ(table.currentGeneration(), 0u);
    EXPECT_FALSE(holds(table, bucketZeroKey(2)));
}

TEST_F(HashTableTest, DepthBeyondOneByteDoesNotCorruptGeneration) {
    table.newSearch();
    // 300 does not fit into eight bits. Cut to its low byte it would be 44 and miss the probe for
    // 255, so the hit shows that the depth is limited to 255.
    table.store(bucketZeroKey(1), someMove(1), 77, 300, 0, HashExact);
    ChessMove move = 0;
    int score = 0;
    EXPECT_EQ(table.probe(bucketZeroKey(1), 255, 0, -32001, 32001, move, score), HashExact);
    EXPECT_EQ(score, 77);
    EXPECT_EQ(table.hashFull(), 1u) << "the entry no longer carries the current generation";
}

// Threads hammer a handful of buckets with entries whose contents are a function of their key,
// while probing. An entry torn between two writers must never come back as a hit.
TEST_F(HashTableTest, ConcurrentStoresNeverYieldTornHits) {
    constexpr int Threads = 4;
    constexpr int Iterations = 400000;
    constexpr uint64_t Keys = 16;  // over 2 buckets: constant replacement and torn writes

    // The low 20 bits are cleared and bit 2 is set for odd n, which sends even and odd keys to two
    // different buckets. Sixteen keys compete for eight entries.
    auto keyOf = [](uint64_t n) { return (((n + 1) * 0x9E3779B97F4A7C15ULL) & ~0xFFFFFULL) | ((n % 2) << 2); };
    // The lowest bit is forced on because move 0 means that there is no move, and the mask keeps
    // to the bits that the table can store.
    auto moveOf = [](uint64_t key) { return static_cast<ChessMove>((key >> 20) & Move::StoredMask) | 1u; };
    // Scores stay within -10000..10000, far from the mate scores that are shifted by ply, so a
    // score must come back exactly as stored.
    auto scoreOf = [](uint64_t key) { return static_cast<int>((key >> 43) % 20001) - 10000; };
    auto depthOf = [](uint64_t key) { return static_cast<int>((key >> 50) % 200) + 2; };
    auto boundOf = [](uint64_t key) { return static_cast<int>((key >> 60) % 3); };

    // Entries of an older search make probes rewrite them while others store.
    for (uint64_t n = 0; n < Keys; ++n) {
        const uint64_t key = keyOf(n);
        table.store(key, moveOf(key), scoreOf(key), depthOf(key), 0, boundOf(key));
    }
    table.newSearch();

    // Threads count failures and leave the expectations to the main thread. Relaxed increments
    // suffice, because join() orders them before the final loads.
    std::atomic<int> hits{0}, bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            uint64_t state = 0x1234567ULL * static_cast<uint64_t>(t + 1);
            for (int i = 0; i < Iterations; ++i) {
                state = state * 6364136223846793005ULL + 1442695040888963407ULL;
                // Key and action come from the higher bits of the generator's state, as the lowest
                // bits of such a power-of-two generator repeat after few steps.
                const uint64_t key = keyOf((state >> 33) % Keys);
                if ((state >> 20) & 1) {
                    table.store(key, moveOf(key), scoreOf(key), depthOf(key), 0, boundOf(key));
                    continue;
                }
                ChessMove move = 0;
                int score = 0;
                // This window lets every bound decide, so any matching entry is a hit.
                const int result = table.probe(key, 0, 0, 32001, -32001, move, score);
                if (result == HashNoUse) {
                    // A move may be handed out without a hit, and even then it has to be the one
                    // that belongs to this key.
                    if (move != 0 && move != moveOf(key)) bad.fetch_add(1, std::memory_order_relaxed);
                    continue;
                }
                hits.fetch_add(1, std::memory_order_relaxed);
                if (move != moveOf(key) || score != scoreOf(key) || result != boundOf(key))
                    bad.fetch_add(1, std::memory_order_relaxed);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(bad.load(), 0);
    // Without any hit, the check for bad entries would have passed without testing anything.
    EXPECT_GT(hits.load(), 0);
}

}  // namespace
}  // namespace Tovrin
