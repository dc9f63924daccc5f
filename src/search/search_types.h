// The search's per-ply stack, the principal-variation table and the move tests the search shares.
#pragma once

#include <cstdint>

#include "core/invariant.h"
#include "core/score.h"
#include "core/types.h"

namespace Tovrin {

// Quiet moves remembered per ply for the history malus at a cut-off.
constexpr int MaxQuietsRecorded = 64;

// Moves that change no material: the ones history, killers and the quiet-move pruning handle.
inline bool isQuiet(ChessMove move) { return !Move::isCapture(move) && !Move::isPromotion(move); }

// A pawn arriving on the second or seventh rank is one step from promotion (or from the
// opponent's promotion square): worth a closer look.
inline bool isPawnToSeventh(ChessMove move) {
    if (Move::piece(move) != Pawn) return false;
    const int rank = rankOf(Move::to(move));
    return rank == 1 || rank == 6;
}

// Pawn moves in the mover's own half change the pawn structure and are kept away from the
// move-count pruning.
inline bool isPawnMoveFromOwnHalf(ChessMove move, Color us) {
    if (Move::piece(move) != Pawn) return false;
    const int rank = rankOf(Move::from(move));
    return us == White ? rank <= 3 : rank >= 4;
}

// One ply of the search path.
struct SearchStackEntry {
    ChessMove move = 0;  // the move being searched from this ply; 0 marks a null move
    MoveList moveList;   // the move picker's list for this ply
    ChessMove quietMoves[MaxQuietsRecorded];
    int quietCount = 0;
};

// The best line found below each ply, built bottom-up as scores rise.
struct PvTable {
    int length[MaxPly] = {};
    ChessMove line[MaxPly][MaxPly - 1];

    void clear(int ply) {
        TOVRIN_ASSERT(ply >= 0 && ply < MaxPly);
        length[ply] = 0;
    }
    // The move, then the line below it.
    void update(int ply, ChessMove move) { updateFrom(ply, move, *this); }
    // The move, then the line that `below` holds one ply deeper: a thread at a split point
    // writes the master's line from its own search of the move.
    void updateFrom(int ply, ChessMove move, const PvTable& below) {
        TOVRIN_ASSERT(ply >= 0 && ply < MaxPly && move != 0);
        line[ply][0] = move;
        int childLength = ply + 1 < MaxPly ? below.length[ply + 1] : 0;
        if (childLength > MaxPly - 2) childLength = MaxPly - 2;
        for (int i = 0; i < childLength; ++i) line[ply][i + 1] = below.line[ply + 1][i];
        length[ply] = childLength + 1;
    }
};

// The window of one root line's search. From depth 6 on it starts 30 either side of the
// line's last score; each failure widens the failing side by a delta that doubles, and once
// the delta passes 640 that side opens fully. A mate score opens the whole window: its exact
// distance matters more than the narrow window's speed.
struct AspirationWindow {
    int alpha = -ScoreInfinity;
    int beta = ScoreInfinity;
    int delta = 30;

    static AspirationWindow around(int previousScore, int depth) {
        AspirationWindow w;
        if (depth >= 6) {
            w.alpha = previousScore - 30 > -ScoreInfinity ? previousScore - 30 : -ScoreInfinity;
            w.beta = previousScore + 30 < ScoreInfinity ? previousScore + 30 : ScoreInfinity;
        }
        return w;
    }

    // Classifies a root score against the window and widens it for the next try. Returns 0
    // inside the window, 1 after a fail low (the score is an upper bound), 2 after a fail high.
    int update(int score) {
        int bound = 0;
        if (score >= beta) {
            bound = 2;
            beta = beta + delta < ScoreInfinity ? beta + delta : ScoreInfinity;
            delta *= 2;
            if (delta > 640) beta = ScoreInfinity;
        } else if (score <= alpha) {
            bound = 1;
            alpha = alpha - delta > -ScoreInfinity ? alpha - delta : -ScoreInfinity;
            delta *= 2;
            if (delta > 640) alpha = -ScoreInfinity;
        }
        if (isMateScore(score)) {
            alpha = -ScoreInfinity;
            beta = ScoreInfinity;
            delta = 641;
        }
        return bound;
    }
};

// One line of a MultiPV search as iterative deepening last saw it.
struct PvLine {
    int previousScore = 0;
    int score = 0;
    int depth = 0;
    int length = 0;
    ChessMove moves[MaxPly];
};

// What a thread's search produced: the move to play, the expected reply, the last completed
// depth and its score.
struct ThreadResult {
    ChessMove bestMove = 0;
    ChessMove ponderMove = 0;
    int depth = 0;
    int score = 0;
};

}  // namespace Tovrin
