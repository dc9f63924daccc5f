// The engine: the game (position, moves played, repetition keys), the shared search resources
// and the search threads. Protocols, debug commands and tools play chess only through its
// operations; its data is its own.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "book/book.h"
#include "core/board.h"
#include "eval/eval.h"
#include "eval/pawn_hash.h"
#include "search/engine_listener.h"
#include "search/hash_table.h"
#include "search/search_input.h"
#include "search/search_job.h"
#include "search/strength_limiter.h"
#include "search/thread_pool.h"
#include "search/time_manager.h"

namespace Tovrin {

struct ChessConfig;

class ChessEngine : public ChessEngineNotifier {
public:
    ChessEngine();
    // Ends any running search and the search threads.
    ~ChessEngine();
    ChessEngine(const ChessEngine&) = delete;
    ChessEngine& operator=(const ChessEngine&) = delete;

    // --- set-up (engine.cpp, engine_settings.cpp) ---
    // Default evaluation, a hash table of hashMb megabytes, the search threads, the start
    // position.
    void initEngine(int hashMb);
    // The configuration applied when a protocol handler starts.
    void applySettings(const ChessConfig& config);
    // 1..ThreadPool::MaxThreads search threads (a running search is stopped first).
    void setThreads(int count);
    int threadCount() const { return threads; }
    // The way extra threads help (a running search is stopped first); takes effect with the
    // next setThreads or initEngine.
    void setSMPMode(SMPMode mode);
    SMPMode smpMode() const { return threadType; }
    // YBWC: nodes of more than this many plies (clamped to 1..128) may be shared out.
    void setMinSplitDepth(int plies);

    // --- settings (engine_settings.cpp); each ends a running search first ---
    void setHashSize(int megabytes);
    void clearHash();
    // Opens the Polyglot book; false (and the book off) when it cannot be opened.
    bool openBook(const std::string& fileName);
    void closeBook();
    bool bookOpen() const { return book.isOpen(); }
    // The book's listing of the current position; false when the book is closed. Safe while a
    // search runs.
    bool bookMovesText(std::string& text);
    // A personality file's parameters over the defaults; an empty name restores the defaults.
    void loadPersonality(const std::string& fileName);
    // Limited strength at this Elo (3200: full strength), in the current strength mode.
    void setStrength(int elo);
    // Strength mode: a node budget per move (true) or a node rate; the current Elo is applied
    // again in the new mode.
    void setStrengthByNodes(bool byNodes);
    int strengthElo() const { return strength.elo(); }
    // The search settings of the configuration (tovrin.ini, or the options since): the pruning
    // switches, DrawScore, the tablebase probe rules, MinSplitDepth. The options' values are
    // within their ranges already (the option table bounds a configuration before it reaches the
    // engine); MinSplitDepth, which no option sets, is clamped by setMinSplitDepth.
    void configureSearch(const ChessConfig& config);
    // Only the tablebase probe rules of the configuration (the command-line tools search by the
    // built-in settings otherwise).
    void configureTablebaseProbes(const ChessConfig& config);
    // The settings every search starts from; a job adds what belongs to one search.
    const SearchSettings& searchSettings() const { return configured; }
    // 1..MaxMultiPv lines.
    static constexpr int MaxMultiPv = 32;
    void setMultiPv(int lines);
    // A draw's score for the side to move at the root, -MaxDrawScore..MaxDrawScore: beyond it a
    // draw would outweigh material, and the extremes overflow the search's negations and the
    // hash table's score field.
    static constexpr int MaxDrawScore = 100;
    void setDrawScore(int score);
    // Loads the Syzygy tables of these folders (separated by ':'); "<empty>" or "" releases them.
    void setTablebasePath(const std::string& path);
    // Command-line tools report every iteration of their searches.
    void setToolMode(bool on) { configured.toolMode = on; }

    // --- the game (engine.cpp) ---
    void newGame();
    void clearGameHistory();
    void setStartPosition();
    // A new game position from FEN text. A text the board cannot read, or a position the
    // engine cannot search (a missing or extra king, a pawn on a back rank, the side not to
    // move in check), leaves the start position and gives false; `refusal` then says why.
    bool setPosition(const std::string& fen, const char** refusal = nullptr);
    void setChess960(bool on);
    bool playMove(ChessMove move);
    // Coordinate moves separated by blanks; stops at the first illegal one ("Illegal move: ").
    bool playMoves(const std::string& text);
    bool undoMove();
    std::string moveToText(ChessMove move) const;
    std::string lineToText(const ChessMove* moves, int count) const;
    // The game board, for the thread that owns the game (no search running, or the search
    // thread inside onBestMove).
    const ChessBoard& getBoard() const { return board; }
    // A copy of the game board that is safe to take while a search runs and its onBestMove
    // plays the move (the debug commands).
    ChessBoard positionSnapshot() const;
    const RepetitionList& getRepetitionList() const { return repetitions; }
    // The static evaluation of the current position, from the side to move (debug "eval"); safe
    // while a search runs.
    int evaluatePosition();
    const ChessEval& evaluation() const { return eval; }

    // --- searching (engine_search.cpp) ---
    // Makes the job of a search of the current position (root moves, book, tablebases, time,
    // the settings snapshot) and hands it to the search threads; returns at once (after waiting
    // for a search still running). ponderSearch: ignore the clock until ponderHit or stopSearch.
    void go(const SearchLimits& limits, bool ponderSearch);
    // The limits of the last "go" (a new game's defaults before the first).
    const SearchLimits& searchLimits() const { return time.limits(); }
    bool isSearching() const { return pool.isSearching(); }
    bool isPondering() const { return time.pondering(); }
    void waitForSearch() { pool.waitForSearch(); }
    // Ends the running search; its best move is raised before this returns.
    void stopSearch();
    // Asks the running search to end and returns at once (a watchdog's stop).
    void requestStop();
    void ponderHit();

    // The job a "go" with the clock's current request would hand over (tests of the clock and
    // the root filters).
    void makeJob(SearchJob& job);
    // Inspection (tests, diagnostics): the threads and their last job, the clock.
    const ThreadPool& threadPool() const { return pool; }
    ChessTimeManager& timeManager() { return time; }

private:
    // Makes the pool hold `threads` threads of threadType (a running search is stopped first).
    void provideThreads();
    // Stops a running search and waits for its best move; nothing when none runs.
    void endRunningSearch();

    // Guards the game (board, moves, keys) where the input thread may read it while the search
    // thread plays its move, and the book file that both may read.
    mutable std::mutex gameMutex;
    std::mutex bookMutex;
    ChessBoard board;
    RepetitionList repetitions;
    std::vector<ChessMove> gameMoves;
    std::vector<UndoRecord> undoRecords;

    ChessEval eval;
    ChessHashTable hashTable;
    ChessBook book;
    std::mt19937_64 bookRandom;
    ThreadPool pool;
    ChessTimeManager time;
    ChessStrengthLimiter strength;
    // The resources every search shares; a job adds the settings snapshot.
    SearchInput resources;
    // The debug "eval" keeps a pawn hash of its own, made on first use, so it never shares a
    // table with a search thread.
    std::unique_ptr<ChessPawnHash> displayPawnHash;

    SMPMode threadType = SMPMode::YBWC;
    int threads = 1;
    int searchCount = 0;
    SearchSettings configured;
};

}  // namespace Tovrin
