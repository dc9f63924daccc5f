// The xboard (CECP version 2) protocol handler: features, the opponent's moves, "move" lines,
// the xboard clock rules, thinking output, analysis, force mode and pondering on a hinted move.
//
// Two threads touch the game: the input thread (opponent's moves, "undo", "setboard", "new")
// and the search thread (onBestMove plays the engine's move and the hinted move, and starts the
// ponder search). Everything both of them read or write is guarded by `stateMutex`, which
// onBestMove holds from start to end, so the input thread sees either the state before the
// engine's move or the state after it (move played, hint played, ponder search started), never
// half of it. The input thread never holds the mutex while it waits for a search to end.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

#include "core/board.h"
#include "core/score.h"
#include "protocol/engine_options.h"
#include "protocol/protocol.h"
#include "search/time_manager.h"

namespace Tovrin {

class ChessProtocolCECP : public ChessProtocol {
public:
    using ChessProtocol::ChessProtocol;

    void initialize() override;
    bool processCommand(std::istringstream& stream) override;
    void onBestMove(ChessEngine&, const BestMoveReport& report) override;
    void onSearchInfo(ChessEngine&, const SearchReport& report) override;
    void onHashFull(ChessEngine&, uint64_t) override {}
    void onDepth(ChessEngine&, int) override {}
    void onCurrentMove(ChessEngine&, ChessMove, int) override {}
    void onInfoString(ChessEngine&, const std::string& text) override;

    // A word of the form file-rank-file-rank with an optional promotion letter, or O-O / O-O-O.
    static bool isMoveWord(const std::string& word);

private:
    // What the search that is running (or about to run) is for; onBestMove acts on it.
    enum class SearchKind { None, Move, Ponder, Analysis };

    void sendFeatures();
    void opponentMove(const std::string& word);
    // "new": a fresh game with a 30-move control and pondering off.
    void newGame();
    void setBoard(const std::string& fen);
    void go();
    void analyze();
    // Ends any running search and waits until the engine is idle; no ponder search starts in
    // the meantime. discard: the stopped search writes nothing and its move is not played.
    void haltSearch(bool discard);
    // Starts a search for the engine's move (kind Move) or an analysis in the current position.
    void startSearch(SearchKind kind);
    // After "undo", "setboard", "new" or a move during analysis: analyse the new position.
    void resumeAnalysis();
    bool positionHasLegalMoves() const;
    SearchKind runningSearch();
    // The move as the GUI reads it: O-O / O-O-O for castling in Fischer random chess.
    std::string moveText(ChessMove move) const;
    static void logSearchStart(const char* what, const SearchLimits& limits, bool ponder);

    // --- settings (cecp_options.cpp) ---
    // The features "memory", "egt" and one "option" per setting offered to xboard.
    void sendOptionFeatures();
    // "memory N", "egtpath syzygy PATH", "option NAME=VALUE" and "option NAME" (a button).
    void setting(const std::string& command, std::istringstream& stream);
    // Applies an option, stopping a running search first; an analysis resumes.
    void changeSetting(const EngineOption& option, const OptionValue& value);

    // --- the clock rules (cecp_time.cpp) ---
    // "time" (own = true) or "otim" with the centiseconds word.
    void setClock(const std::string& centiseconds, bool own);
    void setLevel(std::istringstream& stream);
    void setMoveTime(const std::string& seconds);
    void setDepth(const std::string& plies);
    // The correction of the first "go" after "new": the full moves already entered count
    // against the first control.
    void startClock();
    // The engine has written a move: one move less to the next control.
    void countEngineMove();

    // --- input thread only ---
    int protocolVersion = 0;
    int userMoveCount = 0;
    bool clockStarted = false;
    bool analysing = false;
    // A "setboard" was refused: moves are answered "Illegal move: " and nothing is searched
    // until "new" or a valid "setboard".
    bool illegalPosition = false;

    // --- read by the search thread as well ---
    std::atomic<bool> post{true};
    std::atomic<bool> forceMode{false};
    std::atomic<bool> fischerRandom{false};

    // --- guarded by stateMutex ---
    std::mutex stateMutex;
    SearchLimits limits;
    int movesLeft = 30;
    int movesPerTimeControl = 30;
    SearchKind running = SearchKind::None;
    bool ponderEnabled = false;
    // The input thread is stopping the engine: onBestMove starts no ponder search.
    bool holdPonder = false;
    bool discardResult = false;
    // The hinted move is on the game board (the ponder search runs on it).
    bool hintOnBoard = false;
    ChessMove hintMove = 0;
    // When the engine's clock began to run for the current search (its start, or the ponder
    // hit), to estimate the engine's clock for the ponder search that follows.
    std::chrono::steady_clock::time_point clockRunningSince;
    // The position before the hinted move, to read the opponent's reply against it.
    ChessBoard boardBeforeHint;
};

// The thinking output's score: centipawns, or a mate as 100000 + N (mating in N moves) and
// -100000 - N (mated in N).
int xboardScore(int score);

}  // namespace Tovrin
