// What the fuzz targets share: a scratch folder to work in, input bytes written to files there,
// standard output caught in memory, legality tests, and the way a target reports a broken
// property (abort, so that the fuzzer keeps the input that did it).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "core/board.h"
#include "search/engine_listener.h"

namespace TovrinFuzz {

// A private folder under /tmp, made on first use and made the working folder, so that the
// engine's relative file names (tovrin.ini, logfile.txt, book and personality names in the
// inputs) stay inside it. Removed at exit.
const std::string& scratchDir();
// Writes the bytes to scratchDir()/name and returns the full path.
std::string writeScratchFile(const std::string& name, const uint8_t* data, size_t size);
// The shared reference data: wherever TOVRIN_SHARED_DIR points, else the folder the build was
// configured with (../shared beside the clone); empty when it is missing.
std::string sharedDir();

// Standard output goes to an in-memory file from the first call on; take() returns what was
// written since the last take() and empties the file, so it never grows over a long run.
class CapturedStdout {
public:
    static CapturedStdout& instance();
    std::string take();
    // Drops what was written (a target that checks nothing in the output).
    void discard();

private:
    CapturedStdout();
    int fd = -1;
};

// The legal moves of a position, tested by making them on a copy.
bool isLegalMove(const Tovrin::ChessBoard& board, Tovrin::ChessMove move);
bool hasLegalMove(const Tovrin::ChessBoard& board);

// Checks the engine's reports: the best move, the ponder move after it, and every move of each
// reported line must be legal in turn from the position the search started at. That position is
// `root`, set before each search, or, with rootFromEngine, the engine's game board (for a caller
// that does not play the best move into the game).
class MoveChecker : public Tovrin::ChessEngineListener {
public:
    Tovrin::ChessBoard root;
    bool rootFromEngine = false;

    void onBestMove(Tovrin::ChessEngine& engine, const Tovrin::BestMoveReport& report) override;
    void onSearchInfo(Tovrin::ChessEngine& engine, const Tovrin::SearchReport& report) override;
    void onHashFull(Tovrin::ChessEngine&, uint64_t) override {}
    void onDepth(Tovrin::ChessEngine&, int) override {}
    void onCurrentMove(Tovrin::ChessEngine&, Tovrin::ChessMove, int) override {}
    void onInfoString(Tovrin::ChessEngine&, const std::string&) override {}

private:
    const Tovrin::ChessBoard& start(Tovrin::ChessEngine& engine) const;
};

// Ends the searches of an input that has run longer than its budget. A depth limit alone does
// not bound a search's time: a legitimate position with rows of pawns that can all take and
// promote makes even a one-ply search spend seconds in the capture search (in play the clock
// ends it). Past the budget every search of the input is stopped as soon as it runs; the input
// still finishes, and its best moves and lines are still checked.
class SearchWatchdog {
public:
    SearchWatchdog(Tovrin::ChessEngine& engine, std::chrono::milliseconds budget);
    ~SearchWatchdog();
    SearchWatchdog(const SearchWatchdog&) = delete;
    SearchWatchdog& operator=(const SearchWatchdog&) = delete;

    // An input begins and ends; both on the thread that feeds the engine.
    void arm();
    void disarm();

private:
    void watch();

    Tovrin::ChessEngine& engine;
    const std::chrono::milliseconds budget;
    std::mutex mutex;
    std::condition_variable signal;
    uint64_t input = 0;  // counts arm(); the watch of an input ends when it changes
    bool armed = false, exiting = false;
    std::thread thread;
};

// Reports a broken property on standard error and aborts.
[[noreturn]] void fail(const std::string& what);
inline void check(bool condition, const std::string& what) {
    if (!condition) fail(what);
}

}  // namespace TovrinFuzz
