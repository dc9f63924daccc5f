// Syzygy endgame tablebases: our glue around the prober library. It loads the tables of a path,
// turns a board into the prober's position, and turns the prober's answers into win/draw/loss
// values and root moves. Values on the program's scale: -2 loss, -1 blessed loss (lost, but a
// draw under the 50-move rule), 0 draw, 1 cursed win, 2 win.
#pragma once

#include <cstdint>
#include <string>

#include "core/board.h"

namespace Tovrin {

// The position as the prober receives it: one bit per square, a1 = 0.
struct TbPosition {
    Bitboard white = 0, black = 0;
    // Each the union of both colours' pieces of that type.
    Bitboard kings = 0, queens = 0, rooks = 0, bishops = 0, knights = 0, pawns = 0;
    unsigned halfmoveClock = 0;
    unsigned castling = 0;   // always 0: positions with castling rights are never probed
    unsigned enPassant = 0;  // the capture's target square, 0 when there is none
    bool whiteToMove = false;
};

TbPosition makeTbPosition(const ChessBoard& board, unsigned halfmoveClock);

// What the prober needs to read a position safely: one king per side, no square claimed by
// two sets, no pawn on the first or last rank.
bool isProbeablePosition(const TbPosition& position);

// False when the program was built without the prober (the Windows build: Debian ships the
// prober for Linux only). Such a build loads no table from any path.
bool tablebaseSupport();
// What such a build tells the user who names tablebase folders.
extern const char* const noTablebaseSupportText;

// Loads the tables of a path (folders separated by TablebasePathSeparator; "<empty>" or "" loads
// none and releases what was loaded) and logs the outcome. Never while a search runs.
void initTablebases(const std::string& path);
// Releases the tables (at program end). Never while a search runs.
void freeTablebases();
// Pieces of the largest table loaded, kings included (0: none).
int largestTablebase();

// Which root moves a probe keeps: every legal move (the probe tool), those that keep the root's
// value (analysis, where every good move is worth a line), or those and, at a won root, only
// the winning moves with the least distance to zero (play, which must convert within the
// fifty-move rule).
enum class RootMoveFilter { Every, BestValue, ShortestWin };

// Root probe with the board's half-move clock: the legal moves the filter keeps, each with the
// value it keeps, scored -2..2 in the prober's order. wdl is the root's value. -1 when no tables
// are loaded, 0 when the position cannot be probed (castling rights, too many pieces, missing
// table), 1 on success.
int probeRootTablebases(const ChessBoard& board, int& wdl, MoveList& moves, RootMoveFilter filter);
// Win/draw/loss probe of a position whose half-move clock is 0; same results as the root
// probe. Safe to call from several search threads at once.
int probeWdlPosition(const ChessBoard& board, int& wdl);

// "loss", "blessed loss", "draw", "cursed win", "win"; "unknown" for any other value.
std::string wdlText(int wdl);

// How many probes were handed to the prober library since start (tests check what is never
// probed).
uint64_t tablebaseLibraryProbes();

}  // namespace Tovrin
