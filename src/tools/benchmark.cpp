// "-benchmark": searches a fixed list of positions and prints time, nodes and speed. With one
// thread and a depth limit the node total is a signature of the search: it changes only when
// the search's behaviour does.
#include <algorithm>
#include <cstdio>

#include "app/logger.h"
#include "core/text_format.h"
#include "app/output.h"
#include "tools/chess_tools.h"

namespace Tovrin {

const std::vector<std::string>& benchmarkPositions() {
    // Successive positions of one game, all with Black to move. The FEN reader wants a blank
    // after the en-passant field.
    static const std::vector<std::string> positions = {
        "r2qkbnr/ppp2p1p/2n5/3P4/2BP1pb1/2N2p2/PPPQ2PP/R1B2RK1 b kq -  ",
        "r2qkbnr/ppp2p1p/8/nB1P4/3P1pb1/2N2p2/PPPQ2PP/R1B2RK1 b kq - ",
        "r2qkbnr/pp3p1p/2p5/nB1P4/3P1Qb1/2N2p2/PPP3PP/R1B2RK1 b kq - ",
        "r2qkb1r/pp3p1p/2p2n2/nB1P4/3P1Qb1/2N2p2/PPP3PP/R1B1R1K1 b kq - ",
        "r2q1b1r/pp1k1p1p/2P2n2/nB6/3P1Qb1/2N2p2/PPP3PP/R1B1R1K1 b - - ",
        "r2q1b1r/p2k1p1p/2p2n2/nB6/3PNQb1/5p2/PPP3PP/R1B1R1K1 b - - ",
        "r2q1b1r/p2k1p1p/2p5/nB6/3Pn1Q1/5p2/PPP3PP/R1B1R1K1 b - - ",
        "r2q1b1r/p1k2p1p/2p5/nB6/3PR1Q1/5p2/PPP3PP/R1B3K1 b - - ",
        "r2q1b1r/p1k2p1p/8/np6/3PR3/5Q2/PPP3PP/R1B3K1 b - - ",
        "r4b1r/p1kq1p1p/8/np6/3P1R2/5Q2/PPP3PP/R1B3K1 b - - ",
        "r6r/p1kqbR1p/8/np6/3P4/5Q2/PPP3PP/R1B3K1 b - - ",
        "5r1r/p1kqbR1p/8/np6/3P1B2/5Q2/PPP3PP/R5K1 b - - ",
        "5r1r/p2qbR1p/1k6/np2B3/3P4/5Q2/PPP3PP/R5K1 b - - ",
        "5rr1/p2qbR1p/1k6/np2B3/3P4/2P2Q2/PP4PP/R5K1 b - - ",
        "5rr1/p2qbR1p/1kn5/1p2B3/3P4/2P2Q2/PP4PP/4R1K1 b - - ",
        "4qRr1/p3b2p/1kn5/1p2B3/3P4/2P2Q2/PP4PP/4R1K1 b - - ",
        "5qr1/p3b2p/1kn5/1p1QB3/3P4/2P5/PP4PP/4R1K1 b - - ",
        "5q2/p3b2p/1kn5/1p1QB1r1/P2P4/2P5/1P4PP/4R1K1 b - - ",
        "5q2/p3b2p/1kn5/3QB1r1/p1PP4/8/1P4PP/4R1K1 b - - ",
        "5q2/p3b2p/1k6/3QR1r1/p1PP4/8/1P4PP/6K1 b - - ",
        "5q2/p3b2p/1k6/4Q3/p1PP4/8/1P4PP/6K1 b - - ",
        "3q4/p3b2p/1k6/2P1Q3/p2P4/8/1P4PP/6K1 b - - ",
        "3q4/p3b2p/8/1kP5/p2P4/8/1P2Q1PP/6K1 b - - ",
        "3q4/p3b2p/8/2P5/pk1P4/3Q4/1P4PP/6K1 b - - ",
    };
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
        if (!engine->setPosition(positions[i])) {
            LogLine(LogWarning) << "bad FEN : " << positions[i];
            continue;
        }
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
