// EPD files for "-testsuite": each line's position is set up and searched, and its "bm" or "am"
// operation read. Each search is limited to 1,000 nodes; its best move and lines must be legal
// in the position the line set up. A node limit rather than one ply: a fuzzed position full of
// queens makes even a one-ply search's capture search huge, and those took most of the run's
// time, while a quiet position now gets a few plies. An input's searches are stopped after two
// seconds (see SearchWatchdog).
#include <cstdint>
#include <string>

#include "app/config.h"
#include "core/bitboard.h"
#include "fuzz_support.h"
#include "search/time_manager.h"
#include "tools/chess_tools.h"

using namespace Tovrin;

namespace {

const SearchLimits SuiteLimits = [] {
    SearchLimits limits;
    limits.mode = SearchMode::Nodes;
    limits.nodeLimit = 1000;
    return limits;
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ChessEngine* engine = [] {
        initSliderTables();
        TovrinFuzz::scratchDir();
        TovrinFuzz::CapturedStdout::instance();
        auto* e = new ChessEngine;
        prepareToolEngine(*e, ChessConfig(), 1, 1);
        auto* checker = new TovrinFuzz::MoveChecker;
        checker->rootFromEngine = true;  // the suite never plays the move it finds
        e->addListener(checker);
        return e;
    }();
    static auto* watchdog = new TovrinFuzz::SearchWatchdog(*engine, std::chrono::seconds(2));
    const std::string file = TovrinFuzz::writeScratchFile("suite.epd", data, size);
    watchdog->arm();
    {
        ChessTools tools(*engine);
        TovrinFuzz::check(tools.runTestSuite(file, SuiteLimits), "a written suite file is not read");
    }
    watchdog->disarm();
    TovrinFuzz::CapturedStdout::instance().discard();
    return 0;
}
