// Several search threads probing the tables at once, in both ways of sharing the search: the
// prober is guarded for concurrent probes, and ThreadSanitizer runs this in CI.
#include <gtest/gtest.h>

#include "core/score.h"
#include "search/search_test_support.h"
#include "tablebases/tablebase_test_support.h"
#include "tablebases/tablebases.h"

using namespace Tovrin;

namespace {

class SmpTablebaseTest : public TovrinTest::SearchEngineTest {
protected:
    void TearDown() override {
        SearchEngineTest::TearDown();
        freeTablebases();
    }
};

// Five pieces at the root (one more than the tables): every capture of the search reaches a
// position the tables know, from all four threads.
TEST_F(SmpTablebaseTest, FourThreadsProbeTogether) {
    SKIP_IF_NO_TABLES();
    initTablebases(TovrinTest::syzygyDir());
    for (SMPMode mode : {SMPMode::YBWC, SMPMode::Lazy}) {
        SCOPED_TRACE(static_cast<int>(mode));
        engine->setSMPMode(mode);
        engine->setThreads(4);
        listener.clear();
        engine->clearHash();
        searchToDepth("4k3/8/8/8/8/8/P2r4/3QK3 w - - 0 1", 8);
        const auto best = listener.bestMoveEvents();
        ASSERT_EQ(best.size(), 1u);
        EXPECT_TRUE(isLegal(best[0].best));
        EXPECT_GT(engine->threadPool().totalTbHits(), 0u);
        EXPECT_GE(listener.infoEvents().back().score, TablebaseWin - 20);
    }
}

}  // namespace
