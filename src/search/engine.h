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
#include "search/strength_limiter.h"
#include "search/thread_pool.h"
#include "search/time_manager.h"

namespace Tovrin {

struct ChessConfig;

// Keys of the positions since the last irreversible move, for the repetition test.
struct RepetitionList {
    static constexpr int Capacity = 256;
    int32_t count = 0;
    uint64_t keys[Capacity];

    void clear() { count = 0; }
    // Past its room the list keeps the newest keys: the oldest ones can only matter for a
    // repetition more than 256 reversible plies back.
    void push(uint64_t key) {
        if (count == Capacity) {
            for (int i = 1; i < Capacity; ++i) keys[i - 1] = keys[i];
            --count;
        }
        keys[count++] = key;
    }
    void pop() {
        if (count > 0) --count;
    }
};

enum class SMPMode : int { YBWC = 0, Lazy = 1 };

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
    // 1..64 search threads (a running search is stopped first).
    void setThreads(int count);
    int threadCount() const { return pool.threadCount; }
    // The way extra threads help (a running search is stopped first); takes effect with the
    // next setThreads or initEngine.
    void setSMPMode(SMPMode mode);
    SMPMode smpMode() const { return threadType; }
    // YBWC: nodes of more than this many plies (clamped to 1..128) may be shared out.
    void setMinSplitDepth(int plies);

    // --- settings (engine_settings.cpp); the protocols stop a running search first ---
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
    void setMultiPv(int lines);
    void setNullMovePruning(bool on) { nullMovePruning = on; }
    void setLateMoveReduction(bool on) { lateMoveReduction = on; }
    void setDrawScore(int score);
    void setTablebaseProbeDepth(int depth) { tbProbeDepth = depth; }
    void setTablebase50MoveRule(bool on) { tb50MoveRule = on; }
    void setTablebaseProbeLimit(int pieces) { tbProbeLimit = pieces; }
    // Loads the Syzygy tables of these folders (separated by ':'); "<empty>" or "" releases them.
    void setTablebasePath(const std::string& path);
    // Command-line tools report every iteration of their searches.
    void setToolMode(bool on) { toolMode = on; }

    // --- the game (engine.cpp) ---
    void newGame();
    void clearGameHistory();
    void setStartPosition();
    // A new game position from FEN text. A text the board cannot read, or a position the
    // engine cannot search (a missing or extra king, a pawn on a back rank, the side not to
    // move in check), leaves the start position and gives false.
    bool setPosition(const std::string& fen);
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
    // Hands the current position and the limits to the main search thread and returns at once
    // (after waiting for a search still running). ponderSearch: ignore the clock until
    // ponderHit or stopSearch.
    void go(const SearchLimits& limits, bool ponderSearch);
    // The limits of the last "go" (a new game's defaults before the first).
    const SearchLimits& searchLimits() const { return time.limits(); }
    bool isSearching() const;
    bool isPondering() const { return time.pondering(); }
    void waitForSearch();
    void stopSearch();
    void ponderHit();

    // --- for the search threads ---
    // Run by the main search thread before it searches: root moves, book, tablebases, time,
    // and the settings snapshot. False when the request ended without a search (onBestMove
    // already raised).
    bool prepareSearch(MoveList& rootMoves);
    const SearchInput& searchInput() const { return input; }
    ThreadPool& threadPool() { return pool; }
    ChessTimeManager& timeManager() { return time; }

private:
    // Makes the pool pool.threadCount threads of threadType, keeping the threads it has when
    // they already are.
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
    SearchInput input;
    // The debug "eval" keeps a pawn hash of its own, made on first use, so it never shares a
    // table with a search thread.
    std::unique_ptr<ChessPawnHash> displayPawnHash;

    SMPMode threadType = SMPMode::YBWC;
    SMPMode poolType = SMPMode::YBWC;  // the kind of the threads the pool holds
    int multiPv = 1;
    int searchCount = 0;
    bool nullMovePruning = true;
    bool lateMoveReduction = true;
    bool toolMode = false;
    int tbProbeDepth = 1;
    int tbProbeLimit = 5;
    bool tb50MoveRule = true;
    int minSplitDepth = 8;
};

}  // namespace Tovrin
