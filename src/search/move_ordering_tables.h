// Piece values and tables that order the moves of a node: the fixed exchange values and
// capture table, and the per-thread killer, history and counter-move tables that the search
// keeps up to date at every quiet cut-off.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "core/types.h"

namespace Tovrin {

// Piece values of the static exchange evaluation, by PieceType (none, pawn, knight, bishop,
// rook, queen, king; type 7 never occurs).
inline constexpr int seePieceValue[8] = {0, 100, 325, 325, 500, 975, 5000, 0};

// Most valuable victim, least valuable attacker: mvvLva[victim][mover] = 64 * w(victim) -
// w(mover) with w = 1, 3, 3, 5, 9, 32 for pawn ... king. The victim's weight is scaled by 64 so
// that a better victim outranks any cheaper mover. A missing victim or mover scores 0.
inline constexpr std::array<std::array<int, 8>, 8> mvvLva = [] {
    constexpr int weight[8] = {0, 1, 3, 3, 5, 9, 32, 0};
    std::array<std::array<int, 8>, 8> table{};
    for (int victim = Pawn; victim <= King; ++victim)
        for (int mover = Pawn; mover <= King; ++mover)
            table[victim][mover] = 64 * weight[victim] - weight[mover];
    return table;
}();

// Ordering score of a capture or a promotion to a queen: above every quiet move.
constexpr int captureScore(ChessMove move) {
    return 80000 + mvvLva[Move::captured(move)][Move::piece(move)];
}

// History counters by side to move, moving piece type and destination.
using HistoryTable = uint16_t[2][8][64];

// One history counter, read with a single relaxed load: the threads helping at a split point
// order their quiet moves by the master's table while the master goes on updating it.
inline int historyValue(const HistoryTable& table, Color side, ChessMove move) {
    uint16_t& counter = const_cast<uint16_t&>(table[side][Move::piece(move)][Move::to(move)]);
    return std::atomic_ref<uint16_t>(counter).load(std::memory_order_relaxed);
}

constexpr int MaxKillerPly = 128;
// History counters stay below this: a bonus that would reach it is dropped.
constexpr int HistoryLimit = 64000;

// One search thread's move-ordering memory, cleared at every search start.
struct MoveOrderingTables {
    HistoryTable history;
    ChessMove counterMoves[2][64][64];  // [side to move][from][to] of the previous move
    ChessMove killers[MaxKillerPly][2];  // [ply][0] is killer 1, the newer

    void clear() {
        std::memset(history, 0, sizeof(history));
        std::memset(counterMoves, 0, sizeof(counterMoves));
        std::memset(killers, 0, sizeof(killers));
    }

    // The reply that last refuted `previous` for this side to move.
    ChessMove counterMove(Color side, ChessMove previous) const {
        return counterMoves[side][Move::from(previous)][Move::to(previous)];
    }
    void setCounterMove(Color side, ChessMove previous, ChessMove reply) {
        counterMoves[side][Move::from(previous)][Move::to(previous)] = reply;
    }

    // A new killer pushes the older one to the second slot; a repeat leaves both in place so
    // that the two slots always hold different moves.
    void updateKillers(int ply, ChessMove move) {
        if (killers[ply][0] != move) {
            killers[ply][1] = killers[ply][0];
            killers[ply][0] = move;
        }
    }

    // Quiet moves that cut off deep in the tree gain more (plies squared) than those near the
    // leaves, whose cut-offs are cheap and frequent.
    void addHistoryBonus(Color side, ChessMove move, int plies) {
        const int h = historyValue(history, side, move);
        if (h + plies * plies < HistoryLimit) setHistory(side, move, h + plies * plies);
    }
    // Quiet moves that were searched before the cut-off move and failed lose the same amount.
    void addHistoryMalus(Color side, ChessMove move, int plies) {
        const int h = historyValue(history, side, move);
        if (h >= plies * plies) setHistory(side, move, h - plies * plies);
    }
    // Only the owning thread writes its table, so a relaxed store (no locked add) is enough.
    void setHistory(Color side, ChessMove move, int value) {
        std::atomic_ref<uint16_t>(history[side][Move::piece(move)][Move::to(move)])
            .store(static_cast<uint16_t>(value), std::memory_order_relaxed);
    }

    // The bookkeeping of a cut-off by a quiet move: killers of the ply, history bonus for the
    // cut-off move and malus for the quiet moves tried before it, and the counter move of the
    // move that led here (`previous`, the move at ply - 1; the root has none and keeps no
    // counter move).
    void updateQuietCutoff(Color side, int ply, int plies, ChessMove best, const ChessMove* triedQuiets,
                           int triedCount, ChessMove previous) {
        updateKillers(ply, best);
        addHistoryBonus(side, best, plies);
        for (int i = 0; i < triedCount; ++i) addHistoryMalus(side, triedQuiets[i], plies);
        if (ply > 0) setCounterMove(side, previous, best);
    }
};

}  // namespace Tovrin
