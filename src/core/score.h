// The score scale that evaluation, search, hash table and protocols share. Scores are
// centipawns from the side to move. A side mated at ply p scores p - MateScore, so a mate n
// plies from the root is MateScore - n there; anything at least MateThreshold away from 0 is a
// mate. Tablebase wins sit just below the mate range, TablebaseWin - ply; an evaluation stays
// below all of them, so no parameter set can make a position read as a mate or a tablebase win.
#pragma once

namespace Tovrin {

// Plies from the root a search may reach (and the deepest perft the engine walks).
constexpr int MaxPly = 128;

constexpr int MateScore = 32000;
constexpr int MateThreshold = 31744;
constexpr int TablebaseWin = 31743;
// One beyond any real score: the widest window.
constexpr int ScoreInfinity = 32001;
// The largest static evaluation: below the tablebase win at the deepest ply.
constexpr int MaxEvaluation = TablebaseWin - MaxPly - 1;

constexpr bool isMateScore(int score) { return score >= MateThreshold || score <= -MateThreshold; }

// A mate score as the GUIs show it: the moves to the mate, positive when the side to move mates
// (mate in 1 is the next move), negative when it is mated.
constexpr int mateInMoves(int score) {
    return score > 0 ? (MateScore - score + 1) / 2 : -((MateScore + score) / 2);
}

}  // namespace Tovrin
