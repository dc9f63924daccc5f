// The searching command-line tools' object: test suites and the benchmark. It listens to the
// engine while it lives: it keeps the result of the last search and, unless quiet, prints the
// search's progress lines.
#pragma once

#include <string>
#include <vector>

#include "app/config.h"
#include "search/engine.h"

namespace Tovrin {

class ChessTools : public ChessEngineListener {
public:
    explicit ChessTools(ChessEngine& engine);
    ~ChessTools() override;

    void onBestMove(ChessEngine&, const BestMoveReport& report) override { lastResult = report; }
    void onSearchInfo(ChessEngine&, const SearchReport& report) override;
    void onHashFull(ChessEngine&, uint64_t) override {}
    void onDepth(ChessEngine&, int) override {}
    void onCurrentMove(ChessEngine&, ChessMove, int) override {}
    void onInfoString(ChessEngine&, const std::string&) override {}

    // Searches every position of an EPD file with these limits and reports which meet their
    // "bm" or "am" operation; false when the file cannot be read.
    bool runTestSuite(const std::string& fileName, const SearchLimits& limits);
    // Searches each position (FEN text) with these limits and prints the totals; depth
    // statistics too for a timed run.
    void runBenchmark(const std::vector<std::string>& positions, const SearchLimits& limits);

    // The last finished search.
    BestMoveReport lastResult;
    // No progress lines while set (the benchmark).
    bool quiet = false;

private:
    // Searches the engine's position to the end and keeps the result.
    void searchPosition(const SearchLimits& limits);

    ChessEngine* engine;
};

// One progress line of a tool's search: depth/seldepth and bound, time, nodes, speed, score
// (pawns, or +M/-M moves to mate) and the line in long algebraic text.
std::string formatToolInfoLine(const SearchReport& report);

// The value of an EPD operation ("bm", "am"): only its first occurrence counts, delimited by a
// blank or ";" before and a blank after; empty when absent.
std::string epdOperation(const std::string& line, const std::string& opcode);
// An EPD move list split at blanks, with "+", "#", "!" and "?" removed.
std::vector<std::string> epdMoves(const std::string& value);
// A text file's lines without non-printable characters, empty ones dropped; false when the
// file cannot be opened.
bool readToolLines(const std::string& fileName, std::vector<std::string>& lines);

// The 24 positions the benchmark searches when given no file.
const std::vector<std::string>& benchmarkPositions();

// The limits of a tool's search: VALUE seconds a position ("time") or VALUE plies ("depth").
SearchLimits toolSearchLimits(bool timeMode, int value);
// The engine as a searching tool wants it: hash table, threads, a new game, the tablebases and
// their settings from the configuration.
void prepareToolEngine(ChessEngine& engine, const ChessConfig& config, int hashMb, int threads);

// Command-line entries "-testsuite" and "-benchmark" (args: all process arguments). False
// after "bad parameter".
// ran: false when the suite's file could not be read.
bool runTestSuiteCommand(ChessEngine& engine, const ChessConfig& config, const std::vector<std::string>& args,
                         bool& ran);
bool runBenchmarkCommand(ChessEngine& engine, const ChessConfig& config, const std::vector<std::string>& args);

}  // namespace Tovrin
