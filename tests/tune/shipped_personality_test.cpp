// The tuned evaluation shipped in personalities/: it loads cleanly, sets only registered
// entries (all of them, since it is read over the neutral set), and switching the personality
// off gives back the built-in evaluation exactly, as the benchmark's node count shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/app_test_helpers.h"
#include "app/config.h"
#include "search/search_test_support.h"
#include "tools/chess_tools.h"

using namespace Tovrin;

namespace {

const std::string SourceDir = TOVRIN_SOURCE_DIR;
const std::string PersonalityName = "personalities/tuned.txt";
const std::string EvalDataName = "personalities/tuned_eval.txt";

// The personality names its eval data file relative to the folder the engine runs in, which is
// the repository's top folder for these tests.
class InSourceFolder {
public:
    InSourceFolder() : previous(std::filesystem::current_path()) { std::filesystem::current_path(SourceDir); }
    ~InSourceFolder() { std::filesystem::current_path(previous); }

private:
    std::filesystem::path previous;
};

std::vector<std::string> warningsAndErrors(const std::vector<std::string>& messages) {
    std::vector<std::string> result;
    for (const std::string& m : messages)
        if (m.rfind("WARNING", 0) == 0 || m.rfind("ERROR", 0) == 0) result.push_back(m);
    return result;
}

class ShippedPersonality : public TovrinTest::SearchEngineTest {
protected:
    // The node total of the benchmark positions searched to this depth, one thread.
    uint64_t benchmarkNodes(int depth) {
        SearchLimits limits;
        limits.mode = SearchMode::Depth;
        limits.depthLimit = depth;
        uint64_t total = 0;
        for (const std::string& fen : benchmarkPositions()) {
            EXPECT_TRUE(engine->setPosition(fen)) << fen;
            engine->clearHash();
            listener.clear();
            engine->go(limits, false);
            engine->waitForSearch();
            const auto moves = listener.bestMoveEvents();
            EXPECT_EQ(moves.size(), 1u) << fen;
            if (!moves.empty()) total += moves.back().nodes;
        }
        return total;
    }
};

}  // namespace

TEST(ShippedEvalData, LoadsWithoutWarningsAndSetsEveryRegisteredEntry) {
    ChessEval eval;
    eval.setDefaultParameters();
    eval.setNeutralParameters();
    {
        TovrinTest::GlobalLogCapture log(7);
        EXPECT_TRUE(eval.loadEvalData(SourceDir + "/" + EvalDataName));
        EXPECT_EQ(warningsAndErrors(log.messages()), std::vector<std::string>{});
    }
    KeyValueList list;
    ASSERT_TRUE(readKeyValueFile(SourceDir + "/" + EvalDataName, list));
    std::set<std::string> keys;
    for (const auto& [key, value] : list) {
        ASSERT_GT(key.size(), 4u) << key;
        EXPECT_NE(eval.findParameter(key.substr(0, key.size() - 4)), nullptr) << key;
        EXPECT_TRUE(isIntegerText(value)) << key;
        keys.insert(key);
    }
    for (const EvalParameter& p : eval.parameters) {
        EXPECT_EQ(keys.count(p.name + "_mid"), 1u) << p.name;
        EXPECT_EQ(keys.count(p.name + "_end"), 1u) << p.name;
    }
    EXPECT_EQ(list.size(), 2u * ChessEval::ParameterCount);
}

TEST(ShippedEvalData, PersonalityNamesTheEvalDataAndNothingElse) {
    KeyValueList list;
    ASSERT_TRUE(readKeyValueFile(SourceDir + "/" + PersonalityName, list));
    EXPECT_EQ(list, (KeyValueList{{"EvalData", EvalDataName}}));
}

TEST_F(ShippedPersonality, SwitchingItOffGivesBackTheBuiltInEvaluation) {
    constexpr int Depth = 7;
    const uint64_t builtIn = benchmarkNodes(Depth);

    InSourceFolder inSource;
    {
        TovrinTest::GlobalLogCapture log(7);
        engine->loadPersonality(PersonalityName);
        EXPECT_EQ(warningsAndErrors(log.messages()), std::vector<std::string>{});
    }
    ASSERT_TRUE(engine->evaluation().personalityActive);
    const uint64_t tuned = benchmarkNodes(Depth);
    EXPECT_NE(tuned, builtIn);  // the tuned values do change the search

    engine->loadPersonality("");
    EXPECT_FALSE(engine->evaluation().personalityActive);
    EXPECT_EQ(benchmarkNodes(Depth), builtIn);
}
