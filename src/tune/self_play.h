// Games of the engine against itself at a fixed node budget per move, the source of the
// evaluation's training positions: every quiet position of a game is labelled with the game's
// result and with the search's score.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "eval/pawn_hash.h"
#include "search/engine.h"

namespace Tovrin {

struct SelfPlaySettings {
    uint64_t nodesPerMove = 5000;
    int hashMb = 8;
    // An opening whose first search already sees one side this far ahead is dropped: its game
    // would teach nothing but the result of a blunder.
    int maxOpeningScore = 250;
    // The first searched plies stay unrecorded: right after the random plies the position is
    // still the random moves' accident.
    int skipPlies = 8;
    // Resign: the score stays at or beyond resignScore for resignPlies plies in a row.
    int resignScore = 800;
    int resignPlies = 6;
    // Draw: from drawFromPly on, the score stays within drawScore for drawPlies plies in a row.
    int drawScore = 10;
    int drawPlies = 20;
    int drawFromPly = 80;
    // A game this long is a draw.
    int maxPlies = 320;
};

// A quiet position of a game and the score the engine's search gave it, in centipawns from
// White's point of view.
struct RecordedPosition {
    std::string fen;
    int whiteScore = 0;
    bool operator==(const RecordedPosition&) const = default;
};

// The result of one game from White's point of view (1, 0.5 or 0).
struct PlayedGame {
    bool played = false;  // false when the opening was dropped
    double whiteResult = 0.5;
    int plies = 0;
    std::vector<RecordedPosition> positions;
};

// No pawn, rook or queen, and at most one minor piece a side: no mate can be forced.
bool isInsufficientMaterial(const ChessBoard& board);

// The occurrences of the current key among the keys of the earlier positions (same side to
// move or not: the key tells), looking back no further than the last irreversible move.
int repetitionCount(const std::vector<uint64_t>& keys, int lastIrreversible, uint64_t key);

class ChessSelfPlay : public ChessEngineListener {
public:
    explicit ChessSelfPlay(const SelfPlaySettings& settings);
    ~ChessSelfPlay() override;

    // Plays one game from this position (FEN) after randomPlies random legal plies chosen with
    // `random`, so that no two games are alike.
    PlayedGame playGame(const std::string& openingFen, int randomPlies, std::mt19937_64& random);

    void onBestMove(ChessEngine&, const BestMoveReport& report) override { bestMove = report.best; }
    void onSearchInfo(ChessEngine&, const SearchReport& report) override {
        if (report.multiPv <= 1) lastScore = report.score;
    }
    void onHashFull(ChessEngine&, uint64_t) override {}
    void onDepth(ChessEngine&, int) override {}
    void onCurrentMove(ChessEngine&, ChessMove, int) override {}
    void onInfoString(ChessEngine&, const std::string&) override {}

private:
    // Searches the engine's position; the move and the score (side to move's view) it found.
    ChessMove search(int& score);

    SelfPlaySettings settings;
    ChessEngine engine;
    std::unique_ptr<ChessPawnHash> pawnHash;
    ChessMove bestMove = 0;
    int lastScore = 0;
};

}  // namespace Tovrin
