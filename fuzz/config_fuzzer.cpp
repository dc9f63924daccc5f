// The configuration file tovrin.ini, read and applied as at start-up: the file is read into the
// module's configuration and the UCI handler starts with it (option list, engine settings, book
// and personality). Every spin option it announces must have its default inside its range, and
// the engine must still find a legal move afterwards. Hash (to 1 MB) and MaxThreads are
// clamped before they are applied: a configured 16 GB table is legitimate but is the long runs' business.
// The scratch folder holds "book.bin" (the shared book) and "personality.ini" for inputs to
// name.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>

#include "app/config.h"
#include "fuzz_support.h"
#include "protocol/module.h"
#include "protocol/protocol.h"

using namespace Tovrin;
using TovrinFuzz::check;

namespace {

// "option name NAME type spin default D min A max B": A <= D <= B. The option's type is the
// word after the first " type " (no option name holds one); a configured string default may
// hold " type spin " itself, as a path with such folder names would.
void checkOptionLines(const std::string& output) {
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("option name ", 0) != 0) continue;
        const std::size_t type = line.find(" type ");
        if (type == std::string::npos || line.compare(type, 11, " type spin ") != 0) continue;
        std::istringstream words(line.substr(type + 11));
        std::string word;
        long long value[3] = {0, 0, 0};
        int seen = 0;
        while (words >> word) {
            const int slot = word == "default" ? 0 : word == "min" ? 1 : word == "max" ? 2 : -1;
            if (slot >= 0 && words >> value[slot]) ++seen;
        }
        check(seen == 3, "malformed option line: " + line);
        check(value[1] <= value[0] && value[0] <= value[2], "default outside the range: " + line);
    }
}

struct ConfigSession {
    ConfigSession() {
        TovrinFuzz::scratchDir();
        TovrinFuzz::CapturedStdout::instance();
        if (module.startUp({"tovrin"}) != StartUpOutcome::RunProtocol) TovrinFuzz::fail("the module did not start");
        module.processLine("uci");
        module.engine.addListener(&checker);
        const std::string shared = TovrinFuzz::sharedDir();
        std::error_code error;
        if (!shared.empty())
            std::filesystem::create_symlink(shared + "/books/gnuchess-book.bin", TovrinFuzz::scratchDir() + "/book.bin",
                                            error);
        const std::string personality = "PawnValueMid=90\nMobilityOwn=150\n";
        TovrinFuzz::writeScratchFile("personality.ini", reinterpret_cast<const uint8_t*>(personality.data()),
                                     personality.size());
    }
    ChessModule module;
    TovrinFuzz::MoveChecker checker;
    TovrinFuzz::SearchWatchdog watchdog{module.engine, std::chrono::seconds(2)};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ConfigSession* session = new ConfigSession;  // kept for the whole run
    ChessModule& module = session->module;
    const std::string file = TovrinFuzz::writeScratchFile("tovrin.ini", data, size);
    auto& output = TovrinFuzz::CapturedStdout::instance();
    output.discard();

    // What start-up does with the file (the module starts only once in a run: each start-up
    // adds a log channel).
    readConfiguration(module.config, file);
    if (module.config.smpMode != "lazy") module.config.smpMode = "ybwc";
    module.engine.setSMPMode(module.config.smpMode == "lazy" ? SMPMode::Lazy : SMPMode::YBWC);
    module.config.hash = 1;
    module.config.maxThreads = std::clamp(module.config.maxThreads, 1, 2);
    module.protocol->initialize();
    checkOptionLines(output.take());

    session->checker.root = module.engine.positionSnapshot();
    SearchLimits limits;
    limits.mode = SearchMode::Depth;
    limits.depthLimit = 1;
    session->watchdog.arm();
    module.engine.go(limits, false);
    module.engine.waitForSearch();
    session->watchdog.disarm();
    output.discard();
    return 0;
}
