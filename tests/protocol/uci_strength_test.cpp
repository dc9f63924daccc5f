// The UCI strength options in the order a GUI sends them: which setting reaches the engine,
// seen in the log line each limit writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_test_helpers.h"
#include "process_runner.h"
#include "test_support.h"

namespace {

// The setoption commands and the strength lines of the log, in order, from the first setoption on.
std::vector<std::string> strengthDialogue(const std::string& log) {
    std::vector<std::string> lines;
    for (const std::string& line : TovrinTest::splitLines(log)) {
        const std::string text = TovrinTest::withoutStamp(line);
        if (text.find("setoption") != std::string::npos) lines.push_back(text);
        else if (!lines.empty() && text.find("set engine strength") != std::string::npos) lines.push_back(text);
    }
    return lines;
}

TEST(UciStrength, EloIsStoredWhileOffAndTheModeSwitchReappliesIt) {
    TovrinTest::TempDir dir;
    dir.write("tovrin.ini", "LogLevel=31\n");
    const TovrinTest::ProcessResult r =
        TovrinTest::runProcess(TovrinTest::binaryPath(), {},
                               "uci\n"
                               "setoption name UCI_Elo value 1500\n"
                               "setoption name UCI_LimitStrength value true\n"
                               "setoption name LimitStrengthMode value nodes\n"
                               "setoption name UCI_Elo value 2000\n"
                               "setoption name LimitStrengthMode value speed\n"
                               "setoption name UCI_Elo value 500\n"
                               "setoption name UCI_LimitStrength value false\n"
                               "setoption name UCI_Elo value 1200\n"
                               "setoption name LimitStrengthMode value nodes\n"
                               "setoption name UCI_LimitStrength value true\n"
                               "quit\n",
                               dir.path().string(), 60000);
    ASSERT_TRUE(r.exitedWith(0)) << r.err;
    const std::vector<std::string> expected{
        "GUI << setoption name UCI_Elo value 1500",
        "GUI << setoption name UCI_LimitStrength value true",
        "INFO set engine strength to 1500 ELO (10668 node/s)",
        "GUI << setoption name LimitStrengthMode value nodes",
        "INFO set engine strength to 1500 ELO (10668 nodes)",
        "GUI << setoption name UCI_Elo value 2000",
        "INFO set engine strength to 2000 ELO (83804 nodes)",
        "GUI << setoption name LimitStrengthMode value speed",
        "INFO set engine strength to 2000 ELO (83804 node/s)",
        "GUI << setoption name UCI_Elo value 500",
        "INFO set engine strength to 1000 ELO (1358 node/s)",
        "GUI << setoption name UCI_LimitStrength value false",
        "INFO set engine strength to maximum",
        "GUI << setoption name UCI_Elo value 1200",
        // Full strength stays full strength in the other mode.
        "GUI << setoption name LimitStrengthMode value nodes",
        "INFO set engine strength to maximum",
        // The value stored while the limit was off, in the mode chosen meanwhile.
        "GUI << setoption name UCI_LimitStrength value true",
        "INFO set engine strength to 1200 ELO (3097 nodes)",
    };
    EXPECT_EQ(strengthDialogue(TovrinTest::readWholeFile(dir.file("logfile.txt"))), expected);
}

}  // namespace
