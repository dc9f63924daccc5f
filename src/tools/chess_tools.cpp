// The searching tools' common ground: the listener that keeps the last result and prints the
// progress lines, the limits and engine set-up of a tool's search, and reading a tool's file.
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "app/logger.h"
#include "app/output.h"
#include "core/movetext.h"
#include "core/text_format.h"
#include "search/search_types.h"
#include "tools/chess_tools.h"

namespace Tovrin {

namespace {

std::string alignRight(const std::string& text, size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// A mate score is turned into full moves: a score of MateScore - 3 gives 3 / 2 + 1 = "+M2", and a
// score of 4 - MateScore gives 4 / 2 = "-M2".
std::string scoreText(int score) {
    if (score <= -MateThreshold) return "-M" + std::to_string((score + MateScore) / 2);
    if (score >= MateThreshold) return "+M" + std::to_string((MateScore - score) / 2 + 1);
    char buffer[32];
    // The format supplies a minus by itself, so only the plus has to be added: 0 becomes "+0.00"
    // and -5 becomes "-0.05".
    std::snprintf(buffer, sizeof buffer, "%s%.2f", score >= 0 ? "+" : "", score / 100.0);
    return buffer;
}

}  // namespace

// The engine must outlive this object, because the destructor still calls it to unregister.
ChessTools::ChessTools(ChessEngine& engine) : engine(&engine) { engine.addListener(this); }

ChessTools::~ChessTools() { engine->removeListener(this); }

void ChessTools::onSearchInfo(ChessEngine&, const SearchReport& report) {
    if (quiet) return;
    const std::string text = formatToolInfoLine(report);
    writeRaw(text + "\n");
    LogLine(LogInfo) << text;
}

void ChessTools::searchPosition(const SearchLimits& limits) {
    // Clearing first keeps the previous position's move from passing for this one's if the search
    // reports nothing. onBestMove fills the field while waitForSearch blocks, so callers may read
    // it once this returns.
    lastResult = BestMoveReport();
    engine->go(limits, false);
    engine->waitForSearch();
}

std::string formatToolInfoLine(const SearchReport& r) {
    std::string text;
    if (r.multiPv == 0 || r.multiPv == 1) {
        const char boundMark = r.bound == ScoreBound::Upper ? '-' : r.bound == ScoreBound::Lower ? '+' : ' ';
        text += alignRight(std::to_string(r.depth) + "/" + std::to_string(r.selDepth) + boundMark, 8) + " ";
    }
    text += formatElapsed(r.timeMs) + " ";
    text += alignRight(formatGrouped(r.nodes), 16) + " ";
    // The added millisecond avoids a division by zero for a search that ends at once: 50000 nodes
    // in 99 ms print as 500000 a second.
    text += alignRight(formatGrouped(r.nodes * 1000 / (r.timeMs + 1)), 14) + " ";
    text += alignRight(scoreText(r.score), 8);
    text += "  ";
    for (int i = 0; i < r.lineLength; ++i) text += moveToLongText(r.line[i]) + " ";
    return text;
}

bool readToolLines(const std::string& fileName, std::vector<std::string>& lines) {
    lines.clear();
    std::ifstream file(fileName);
    if (!file.is_open()) return false;
    std::string raw;
    while (std::getline(file, raw)) {
        std::string line;
        // Only printable ASCII passes, so tabs and the carriage return of a Windows line end go
        // too, and a line made of nothing else counts as empty.
        for (char c : raw)
            if (c >= 0x20 && c < 0x7F) line += c;
        if (!line.empty()) lines.push_back(line);
    }
    return true;
}

SearchLimits toolSearchLimits(bool timeMode, int value) {
    SearchLimits limits;
    if (timeMode) {
        limits.mode = SearchMode::MoveTime;
        // Widening before the multiplication keeps large values from overflowing an int: 3000000
        // seconds is 3000000000 ms. A negative value becomes 0 instead of wrapping to a huge
        // unsigned time.
        limits.moveTime = static_cast<uint64_t>(std::max<int64_t>(int64_t{value} * 1000, 0));
    } else {
        limits.mode = SearchMode::Depth;
        limits.depthLimit = std::clamp(value, 1, 127);
    }
    return limits;
}

void prepareToolEngine(ChessEngine& engine, const ChessConfig& config, int hashMb, int threads) {
    engine.initEngine(hashMb);
    // The command line's count, bounded as the Threads option bounds it.
    engine.setThreads(std::clamp(threads, 1, ThreadPool::MaxThreads));
    // How threads share the work comes from tovrin.ini as in play (the SMP mode is set at start-up
    // already), so that the parallel search can be measured with the settings it plays with; what
    // shapes one thread's tree stays at its default, which keeps the benchmark a signature.
    engine.setMinSplitDepth(config.minSplitDepth);
    engine.newGame();
    engine.configureTablebaseProbes(config);
    engine.setTablebasePath(config.syzygyPath);
}

}  // namespace Tovrin
