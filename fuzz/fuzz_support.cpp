/*
 * Gives the fuzz targets a scratch folder for input files, a capture of standard output, legality
 * checks on what a search reports, and a thread that stops searches running over a time budget. A
 * failed check prints to stderr, which is not captured, and aborts the process. A target arms the
 * watchdog before its searches and disarms it after them, while the move checker is called by the
 * engine as results arrive.
 */
#include "fuzz_support.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/movetext.h"
#include "search/engine.h"

namespace TovrinFuzz {

namespace {

std::string madeDir;

// Runs at normal exit only: abort() skips atexit handlers, so the folder and its last input file
// remain after a failed check. The error_code overload keeps a failed removal from throwing during
// exit.
void removeScratchDir() {
    std::error_code error;
    if (!madeDir.empty()) std::filesystem::remove_all(madeDir, error);
}

}  // namespace

const std::string& scratchDir() {
    if (madeDir.empty()) {
        // mkdtemp replaces the X's in place, so this must be a writable array.
        char pattern[] = "/tmp/tovrin_fuzz_XXXXXX";
        if (!::mkdtemp(pattern)) fail("cannot make a scratch folder");
        madeDir = pattern;
        // Relative file names inside an input now resolve in the scratch folder.
        std::filesystem::current_path(madeDir);
        std::atexit(removeScratchDir);
    }
    return madeDir;
}

std::string writeScratchFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = scratchDir() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    // Tested after close(), so that a failure while flushing buffered bytes is noticed too.
    if (!out) fail("cannot write " + path);
    return path;
}

std::string sharedDir() {
    const char* configured = std::getenv("TOVRIN_SHARED_DIR");
    std::string dir = configured && *configured ? configured : TOVRIN_SHARED_DIR_DEFAULT;
    std::error_code error;
    // An empty result tells the caller that there is no shared folder.
    return std::filesystem::is_directory(dir, error) ? dir : std::string();
}

CapturedStdout& CapturedStdout::instance() {
    static CapturedStdout capture;
    return capture;
}

CapturedStdout::CapturedStdout() {
    // Text buffered before the switch still goes to the old output. After dup2, descriptor 1 and
    // fd share one file and one offset.
    std::fflush(stdout);
    fd = ::memfd_create("tovrin_fuzz_stdout", 0);
    if (fd < 0 || ::dup2(fd, 1) < 0) fail("cannot catch standard output");
}

std::string CapturedStdout::take() {
    std::fflush(stdout);
    std::string text;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size > 0) {
        text.resize(static_cast<size_t>(size));
        // pread leaves the shared offset alone; discard() then resets it.
        if (::pread(fd, text.data(), text.size(), 0) != size) fail("cannot read the caught output");
    }
    discard();
    return text;
}

void CapturedStdout::discard() {
    std::fflush(stdout);
    // Truncating does not move the offset. Without the seek after it, output following 500
    // discarded bytes would start at offset 500, behind 500 zero bytes.
    if (::ftruncate(fd, 0) != 0) fail("cannot empty the caught output");
    ::lseek(fd, 0, SEEK_SET);
}

bool isLegalMove(const Tovrin::ChessBoard& board, Tovrin::ChessMove move) {
    if (move == 0) return false;
    // Move generation needs a board it may modify, so it works on a copy.
    Tovrin::ChessBoard copy = board;
    Tovrin::MoveList legal;
    copy.generateLegalMoves(legal);
    for (int i = 0; i < legal.size(); ++i)
        if (legal[i] == move) return true;
    return false;
}

bool hasLegalMove(const Tovrin::ChessBoard& board) {
    Tovrin::ChessBoard copy = board;
    Tovrin::MoveList legal;
    return copy.generateLegalMoves(legal) > 0;
}

const Tovrin::ChessBoard& MoveChecker::start(Tovrin::ChessEngine& engine) const {
    return rootFromEngine ? engine.getBoard() : root;
}

void MoveChecker::onBestMove(Tovrin::ChessEngine& engine, const Tovrin::BestMoveReport& report) {
    using namespace Tovrin;
    const ChessMove best = report.best;
    const ChessMove ponder = report.ponder;
    const ChessBoard& from = start(engine);
    // No best move is accepted only in mate or stalemate.
    if (best == 0) {
        check(!hasLegalMove(from), "no best move in " + from.getFen() + ", which has legal moves");
        check(ponder == 0, "a ponder move without a best move in " + from.getFen());
        return;
    }
    check(isLegalMove(from, best), "illegal best move " + moveToLongText(best) + " in " + from.getFen());
    if (ponder == 0) return;
    // The ponder move is the expected reply, so its legality is judged after the best move has
    // been made.
    ChessBoard after = from;
    UndoRecord undo;
    after.makeMove(best, undo);
    check(isLegalMove(after, ponder),
          "illegal ponder move " + moveToLongText(ponder) + " after " + moveToLongText(best) + " in " + from.getFen());
}

void MoveChecker::onSearchInfo(Tovrin::ChessEngine& engine, const Tovrin::SearchReport& report) {
    using namespace Tovrin;
    const ChessBoard& from = start(engine);
    ChessBoard board = from;
    std::string played;
    for (int i = 0; i < report.lineLength; ++i) {
        const ChessMove move = report.line[i];
        // Each move is checked before it is made, on the board left by the moves before it. An
        // empty line passes.
        check(isLegalMove(board, move),
              "illegal move " + moveToLongText(move) + " after the line '" + played + "' from " + from.getFen());
        played += moveToLongText(move) + " ";
        UndoRecord undo;
        board.makeMove(move, undo);
    }
}

void fail(const std::string& what) {
    std::fprintf(stderr, "\n*** fuzz check failed: %s\n", what.c_str());
    std::fflush(stderr);
    // The abort signal makes libFuzzer report the input as a crash.
    std::abort();
}

SearchWatchdog::SearchWatchdog(Tovrin::ChessEngine& engine, std::chrono::milliseconds budget)
    : engine(engine), budget(budget), thread([this] { watch(); }) {}

SearchWatchdog::~SearchWatchdog() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        exiting = true;
    }
    signal.notify_all();
    // The thread uses this object's members, so it must end before they are destroyed.
    thread.join();
}

void SearchWatchdog::arm() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The number tells inputs apart: if disarm() and arm() both run before the watcher wakes,
        // armed looks unchanged, but input has gone from 4 to 5, say, and a new budget starts.
        ++input;
        armed = true;
    }
    signal.notify_all();
}

void SearchWatchdog::disarm() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        armed = false;
    }
    signal.notify_all();
}

void SearchWatchdog::watch() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!exiting) {
        signal.wait(lock, [&] { return armed || exiting; });
        const uint64_t watched = input;
        const auto sameInput = [&] { return exiting || !armed || input != watched; };
        // True means the input ended or changed within the budget, or the watchdog is exiting;
        // false means the same input is still running.
        if (signal.wait_for(lock, budget, sameInput)) continue;
        // Over budget: stop whatever runs until the input is done, as a GUI's "stop" would (an
        // infinite or ponder search keeps its move back until then). Only the stop flag and the
        // clock's hold are touched, never the threads, which the input may be re-creating; a
        // stop that lands between two searches is cleared by the next "go", which is stopped in
        // turn.
        while (!signal.wait_for(lock, std::chrono::milliseconds(10), sameInput)) {
            // Called with the mutex held, so once disarm() returns, no further stop can come for
            // that input.
            engine.requestStop();
        }
    }
}

}  // namespace TovrinFuzz
