// Shared helpers for the tablebase tests: where the shared tables are, folders of damaged
// tables, and a fixture that loads tables for one test and releases them afterwards (the
// tables are process-wide).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/app_test_helpers.h"
#include "core/bitboard.h"
#include "tablebases/tablebases.h"
#include "test_support.h"

namespace TovrinTest {

// All 3- and 4-piece tables; "five-piece" below it holds KQRvKR only.
inline std::string syzygyDir() { return sharedPath("syzygy"); }
inline std::string syzygyFivePath() { return syzygyDir() + ":" + syzygyDir() + "/five-piece"; }

#define SKIP_IF_NO_TABLES() SKIP_IF_NO_SHARED(TovrinTest::syzygyDir() + "/KQvK.rtbw")

inline void copyTable(const TempDir& dir, const std::string& table) {
    for (const char* suffix : {".rtbw", ".rtbz"})
        std::filesystem::copy_file(syzygyDir() + "/" + table + suffix, dir.file(table + suffix));
}

// Deterministic noise, so that a failure can be reproduced.
inline std::string noiseBytes(size_t length) {
    std::string bytes(length, '\0');
    uint64_t x = 0x9E3779B97F4A7C15ULL;
    for (auto& b : bytes) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        b = static_cast<char>(x);
    }
    return bytes;
}

// A folder with good KRvK and KPvK tables and four unusable files that each ask for a table of
// their own: KQvK cut short, KBvK replaced by noise of the right length, a folder named
// KNvK.rtbw, and an empty KPvK.rtbz beside a good KPvK.rtbw. The two KQvK and KBvK distance
// files are good, so only the WDL files decide.
struct DamagedTables {
    TempDir dir;
    DamagedTables() {
        copyTable(dir, "KRvK");
        copyTable(dir, "KQvK");
        copyTable(dir, "KBvK");
        copyTable(dir, "KPvK");
        const std::string kqvk = readWholeFile(dir.file("KQvK.rtbw"));
        dir.write("KQvK.rtbw", kqvk.substr(0, kqvk.size() / 2));
        dir.write("KBvK.rtbw", noiseBytes(readWholeFile(dir.file("KBvK.rtbw")).size()));
        std::filesystem::create_directory(dir.file("KNvK.rtbw"));
        dir.write("KPvK.rtbz", "");
    }
    std::string path() const { return dir.path().string(); }
};

// Loads a path before the test and releases the tables after it.
class LoadedTablebases : public testing::Test {
protected:
    void load(const std::string& path) {
        Tovrin::initSliderTables();
        Tovrin::initTablebases(path);
    }
    void TearDown() override { Tovrin::freeTablebases(); }

    static Tovrin::ChessBoard board(const std::string& fen) {
        Tovrin::initSliderTables();
        Tovrin::ChessBoard b;
        EXPECT_TRUE(b.setFen(fen)) << fen;
        return b;
    }
};

}  // namespace TovrinTest
