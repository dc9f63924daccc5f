// The per-thread pawn hash: everything that depends only on the pawns of both colours (material,
// square values, doubled/isolated/backward penalties and the passed-pawn sets) is computed once
// per pawn configuration and found again by the board's pawn key.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/types.h"
#include "eval/eval_score.h"

namespace Tovrin {

// The value of shelterKing[c] while colour c's shelter has not been computed for this entry.
constexpr uint8_t NoShelterKing = 64;

// One slot, one 64-byte cache line, in this order:
//   key             the board's pawn key; 0 marks an empty slot
//   passed[0]       passed pawns of Black (only the front pawn of a file)
//   passed[1]       passed pawns of White
//   score           White's pawn terms minus Black's
//   shelter[c]      colour c's king shelter (shield and storm) with its king on shelterKing[c]
//   shelterKing[c]  the king square that shelter[c] belongs to, NoShelterKing when none yet
// The shelter depends only on the pawns and that one king square; kings move far less often
// than the other pieces, so most evaluations find it here.
struct alignas(64) PawnHashEntry {
    uint64_t key;
    Bitboard passed[2];
    EvalScore score;
    EvalScore shelter[2];
    uint8_t shelterKing[2];
};
static_assert(sizeof(PawnHashEntry) == 64);

// 32,768 slots (2 MiB), indexed by the low 15 bits of the pawn key; one slot per index, a store
// always overwrites. Each search thread owns one, so no lock is taken. It is large: allocate it
// with its thread object, not on the stack.
struct ChessPawnHash {
    static constexpr int EntryCount = 32768;
    static constexpr uint64_t IndexMask = EntryCount - 1;

    PawnHashEntry entries[EntryCount];
    // The evaluation parameters' version the entries were computed with (ChessEval::
    // parameterVersion): after a personality or eval data file changes the terms, the stored
    // scores are stale and the table starts again.
    uint32_t parameterVersion = 0;

    ChessPawnHash() { clear(); }
    void clear() { std::memset(static_cast<void*>(entries), 0, sizeof entries); }
    PawnHashEntry& slot(uint64_t pawnKey) { return entries[pawnKey & IndexMask]; }
    void follow(uint32_t version) {
        if (version == parameterVersion) return;
        clear();
        parameterVersion = version;
    }
};

}  // namespace Tovrin
