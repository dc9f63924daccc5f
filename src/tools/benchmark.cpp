// "-benchmark": searches a fixed list of positions and prints time, nodes and speed. With one
// thread and a depth limit the node total is a signature of the search: it changes only when
// the search's behaviour does.
#include <algorithm>
#include <cstdio>

#include "app/logger.h"
#include "app/output.h"
#include "core/text_format.h"
#include "tools/benchmark_positions.h"
#include "tools/chess_tools.h"

namespace Tovrin {

// Runs a list of FEN positions through the engine one after another and adds up nodes, time and
// depth. The command checks its arguments, picks either the lines of a given file or the built-in
// list, prepares the engine, and only then starts the run. Each search leaves its figures in
// lastResult, which must be added to the totals before the next search. The built-in list is
// turned into strings once, on first use, and callers share that one vector by reference.
const std::vector<std::string>& benchmarkPositions() {
    static const std::vector<std::string> positions(std::begin(BenchmarkPositions), std::end(BenchmarkPositions));
    return positions;
}

void ChessTools::runBenchmark(const std::vector<std::string>& positions, const SearchLimits& limits) {
    const bool timeMode = limits.mode != SearchMode::Depth;
    quiet = true;
    engine->setToolMode(true);
    uint64_t totalNodes = 0, totalTime = 0;
    int64_t depthSum = 0;
    int minDepth = 128, maxDepth = 1;
    const int count = static_cast<int>(positions.size());
    for (int i = 0; i < count; ++i) {
        writeRaw("Position " + std::to_string(i + 1) + " / " + std::to_string(count) + "\n");
        // A FEN the engine rejects is logged and skipped, so it adds no nodes and the total no
        // longer compares with a full run.
        if (!engine->setPosition(positions[i])) {
            LogLine(LogWarning) << "bad FEN : " << positions[i];
            continue;
        }
        // Entries left from the previous position would change this search's node count, so each
        // one starts with an empty table.
        engine->clearHash();
        searchPosition(limits);
        totalNodes += lastResult.nodes;
        totalTime += lastResult.timeMs;
        depthSum += lastResult.depth;
        minDepth = std::min(minDepth, lastResult.depth);
        maxDepth = std::max(maxDepth, lastResult.depth);
    }

    const int64_t average = count > 0 ? depthSum / count : minDepth;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(totalTime) / 1000.0);
    // The added millisecond keeps a run of 0 ms from dividing by zero: 4,000,000 nodes in 1999 ms
    // give 4,000,000,000 / 2000 = 2,000,000 nodes/s.
    std::string text = std::string("\nTime : ") + seconds + " s (" + formatElapsed(totalTime) + ")\n" +
                       "Nodes : " + formatGrouped(totalNodes) + "\n" + "Average speed : " +
                       formatGrouped(totalNodes * 1000 / (totalTime + 1)) + " nodes/s";
    if (timeMode)
        text += "\nAverage depth = " + std::to_string(average) + ", min = " + std::to_string(minDepth) +
                ", max = " + std::to_string(maxDepth);
    writeRaw(text + "\n");
    engine->setToolMode(false);
    quiet = false;
}

bool runBenchmarkCommand(ChessEngine& engine, const ChessConfig& config, const std::vector<std::string>& args) {
    // The size is tested first because the later tests index up to args[5]; args[6], the optional
    // position file, exists only when there are seven.
    if ((args.size() != 6 && args.size() != 7) || !isIntegerText(args[2]) || !isIntegerText(args[3]) ||
        !isIntegerText(args[5]) || (args[4] != "depth" && args[4] != "time")) {
        writeRaw("bad parameter\n");
        return false;
    }
    const int hashMb = textToInt(args[2]);
    const int threads = textToInt(args[3]);
    const int value = textToInt(args[5]);
    const bool timeMode = args[4] == "time";

    std::vector<std::string> fileLines;
    // When the file cannot be read, fromFile is false and the built-in list is searched instead.
    const bool fromFile = args.size() == 7 && readToolLines(args[6], fileLines);
    const std::vector<std::string>& positions = fromFile ? fileLines : benchmarkPositions();

    ChessTools tools(engine);
    prepareToolEngine(engine, config, hashMb, threads);
    tools.runBenchmark(positions, toolSearchLimits(timeMode, value));

    // The values asked for, not the clamped ones.
    writeRaw("Hash table size : " + std::to_string(hashMb) + " Mb\n");
    writeRaw(timeMode ? "Search time : " + std::to_string(value) + " s\n"
                      : "Search depth : " + std::to_string(value) + "\n");
    writeRaw("Number of threads : " + std::to_string(threads) + "\n");
    return true;
}

}  // namespace Tovrin
