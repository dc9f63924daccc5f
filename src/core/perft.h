// Counting the legal-move tree: perft, perft with move-kind counters, and divide.
#pragma once

#include <cstdint>
#include <string>

#include "core/board.h"

namespace Tovrin {

struct PerftCounters {
    uint64_t nodes = 0;
    uint64_t captures = 0;
    uint64_t enPassant = 0;
    uint64_t promotions = 0;
    uint64_t castles = 0;
    uint64_t checks = 0;
    uint64_t mates = 0;
};

struct DivideEntry {
    uint64_t count = 0;
    std::string text;
};

// Leaf count at the given depth; every leaf move is made and tested (no bulk counting).
// A depth below 1 counts nothing.
uint64_t perftCount(ChessBoard& board, int depth);
// As perftCount, and also verifies after every makeMove that the board invariants hold, the
// keys equal their from-scratch values and the shortcut legality test agrees with the full
// attack test, and after every unmakeMove that the board is restored bit for bit. Returns false
// at the first fault.
bool perftChecked(ChessBoard& board, int depth, uint64_t& nodes);
// Adds the depth-1 kinds of the leaf moves (captures, en passant, promotions, castles, checks,
// mates) to the counters.
void perftDetailed(ChessBoard& board, int depth, PerftCounters& counters);
// Legal root moves in generation order with their subtree counts; returns how many.
int divide(ChessBoard& board, int depth, DivideEntry (&entries)[256]);

}  // namespace Tovrin
