// EPD files for "-testsuite": each line's position is set up and searched, and its "bm" or "am"
// operation read. The search is one ply deep; its best move and lines must be legal in the
// position the line set up. An input's searches are stopped after two seconds (see
// SearchWatchdog).
#include <cstdint>
#include <string>

#include "app/config.h"
#include "core/bitboard.h"
#include "fuzz_support.h"
#include "tools/chess_tools.h"

using namespace Tovrin;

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
        TovrinFuzz::check(tools.runTestSuite(file, toolSearchLimits(false, 1)), "a written suite file is not read");
    }
    watchdog->disarm();
    TovrinFuzz::CapturedStdout::instance().discard();
    return 0;
}
