// The example tovrin.ini that the packages install beside the manual: as shipped it changes
// nothing, and every key in it is one the engine reads (a misspelt key would be ignored
// silently, and a user who edits it would wonder why nothing changes).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/app_test_helpers.h"
#include "app/config.h"

using namespace Tovrin;
using TovrinTest::TempDir;

namespace {

const std::string exampleFile = TOVRIN_DOCS_DIR "/tovrin.ini";

std::string exampleText() {
    std::ifstream in(exampleFile, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ChessConfig readText(const std::string& text) {
    TempDir dir;
    ChessConfig config;
    EXPECT_TRUE(readConfiguration(config, dir.write("tovrin.ini", text)));
    return config;
}

}  // namespace

TEST(ExampleConfig, AsShippedGivesTheDefaultsOfNoFile) {
    ChessConfig fromFile;
    ASSERT_TRUE(readConfiguration(fromFile, exampleFile)) << exampleFile;
    const ChessConfig withoutFile;
    EXPECT_TRUE(fromFile == withoutFile);
}

TEST(ExampleConfig, EveryKeyChangesTheSettings) {
    KeyValueList keys;
    ASSERT_TRUE(readKeyValueFile(exampleFile, keys));
    ASSERT_FALSE(keys.empty());
    // StrengthELO is read only while the strength limit is on.
    const std::string base = exampleText() + "\nUseStrength=1\n";
    const ChessConfig before = readText(base);
    for (const auto& [key, value] : keys) {
        // Two more: UseStrength is 1 in the base already.
        const std::string other = isIntegerText(value) ? std::to_string(textToInt(value) + 2) : value + "x";
        EXPECT_FALSE(readText(base + key + "=" + other + "\n") == before) << key << "=" << other << " changes nothing";
    }
}
