// The per-thread pawn hash: everything that depends only on the pawns of both colours (material,
// square values, doubled/isolated/backward penalties and the passed-pawn sets) is computed once
// per pawn configuration and found again by the board's pawn key.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/types.h"
#include "eval/eval_score.h"

namespace Tovrin {

// One slot, 32 bytes, in this order:
//   key          the board's pawn key; 0 marks an empty slot
//   passed[0]    passed pawns of Black (only the front pawn of a file)
//   passed[1]    passed pawns of White
//   score        White's pawn terms minus Black's
struct PawnHashEntry {
    uint64_t key;
    Bitboard passed[2];
    EvalScore score;
};
static_assert(sizeof(PawnHashEntry) == 32);

// 65,536 slots (2 MiB), indexed by the low 16 bits of the pawn key; one slot per index, a store
// always overwrites. Each search thread owns one, so no lock is taken. It is large: allocate it
// with its thread object, not on the stack.
struct ChessPawnHash {
    static constexpr int EntryCount = 65536;
    static constexpr uint64_t IndexMask = EntryCount - 1;

    PawnHashEntry entries[EntryCount];

    ChessPawnHash() { clear(); }
    void clear() { std::memset(static_cast<void*>(entries), 0, sizeof entries); }
    PawnHashEntry& slot(uint64_t pawnKey) { return entries[pawnKey & IndexMask]; }
};

}  // namespace Tovrin
