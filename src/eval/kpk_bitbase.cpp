// Retrograde analysis of king and pawn against king.
//
// Wins are propagated until nothing changes: a position with the pawn side to move is won when
// one of its moves reaches a won position (or promotes safely); a position with the lone king to
// move is won when it has moves and all of them reach won positions, or when it is mate. What
// is never proven won is a draw: the lone king can hold it forever.
//
// The generator reads only the compile-time geometry of the core, not the slider attack arrays
// that start-up fills, so it may run before them.
#include "eval/kpk_bitbase.h"

#include <initializer_list>

#include "core/bitboard.h"

namespace Tovrin {

namespace {

bool adjacent(Square a, Square b) { return (KingAttacks[a] & SquareBit[b]) != 0; }

// Does a queen (or rook) on `from` attack `target`? Only the strong king can block; the lone
// king never shields a square behind itself.
bool sliderAttacks(Square from, Square target, Square blocker, bool diagonals) {
    Bitboard lines = FileMask[fileOf(from)] | RankMask[rankOf(from)];
    if (diagonals) lines |= DiagonalMask[from] | AntiDiagonalMask[from];
    return from != target && (lines & SquareBit[target]) && !(Between[from][target] & SquareBit[blocker]);
}

// After promoting on `queenSquare`, the lone king to move: is king and queen (or rook) against
// king won? It is unless the lone king takes the new piece or is stalemated; a rook is tried
// when the queen would stalemate.
bool promotionWins(Square queenSquare, Square strongKing, Square weakKing) {
    if (adjacent(weakKing, queenSquare) && !adjacent(strongKing, queenSquare)) return false;
    for (const bool queen : {true, false}) {
        const bool inCheck = sliderAttacks(queenSquare, weakKing, strongKing, queen);
        bool hasMove = false;
        for (Bitboard b = KingAttacks[weakKing]; b && !hasMove; b &= b - 1) {
            const Square t = lsb(b);
            if (t == queenSquare || adjacent(t, strongKing)) continue;
            if (!sliderAttacks(queenSquare, t, strongKing, queen)) hasMove = true;
        }
        if (hasMove || inCheck) return true;
    }
    return false;
}

// Every square one king step away from some square of the set.
constexpr Bitboard kingStepsOf(Bitboard b) {
    const Bitboard sideways = shiftEast(b) | shiftWest(b);
    const Bitboard row = b | sideways;
    return sideways | (row << 8) | (row >> 8);
}

// The generator works on 64 positions at once: for a fixed side to move, pawn and pawn-side
// king, one word holds the result for every square of the lone king, which is exactly one word
// of the bitbase. A pawn's results depend only on its own square and the squares it can advance
// to, so the pawns are solved one at a time from the seventh rank down, each until nothing
// changes.
class Generator {
public:
    explicit Generator(KpkBitbase& out) : table(out) {}

    void run() {
        for (auto& word : table.bits) word = 0;
        for (int rank = 6; rank >= 1; rank--)
            for (int file = 0; file < 4; file++) solvePawn(rank * 8 + file);
    }

private:
    Bitboard& won(int stm, Square pawn, Square strongKing) {
        return table.bits[kpkIndex(stm, rankOf(pawn), fileOf(pawn), strongKing, 0) / 64];
    }

    // Lone-king squares that make a legal position.
    static Bitboard legal(int stm, Square pawn, Square strongKing) {
        if (strongKing == pawn) return 0;
        Bitboard b = ~(SquareBit[strongKing] | KingAttacks[strongKing] | SquareBit[pawn]);
        // The lone king cannot be in check while the pawn side is to move.
        if (stm == 1) b &= ~PawnAttacks[White][pawn];
        return b;
    }

    void solvePawn(Square pawn) {
        const Square push = pawn + 8;
        if (rankOf(push) == 7) {
            for (Square sk = 0; sk < 64; sk++)
                for (Square wk = 0; wk < 64; wk++)
                    if (push != sk && push != wk && ((legal(1, pawn, sk) >> wk) & 1) && promotionWins(push, sk, wk))
                        won(1, pawn, sk) |= SquareBit[wk];
        }
        for (bool changed = true; changed;) {
            changed = false;
            for (Square sk = 0; sk < 64; sk++) {
                const Bitboard before = won(1, pawn, sk);
                won(1, pawn, sk) |= pawnSideWins(pawn, sk);
                changed |= won(1, pawn, sk) != before;
            }
            for (Square sk = 0; sk < 64; sk++) {
                const Bitboard before = won(0, pawn, sk);
                won(0, pawn, sk) |= loneKingLoses(pawn, sk);
                changed |= won(0, pawn, sk) != before;
            }
        }
    }

    // The pawn side to move wins when one of its moves reaches a won position.
    Bitboard pawnSideWins(Square pawn, Square sk) {
        Bitboard result = 0;
        for (Bitboard b = KingAttacks[sk] & ~SquareBit[pawn]; b; b &= b - 1) {
            const Square t = lsb(b);
            result |= won(0, pawn, t) & ~KingAttacks[t];  // the kings may not touch
        }
        const Square push = pawn + 8;
        if (push != sk && rankOf(push) < 7) {
            result |= won(0, push, sk) & ~SquareBit[push];
            const Square doublePush = pawn + 16;
            if (rankOf(pawn) == 1 && doublePush != sk) result |= won(0, doublePush, sk) & ~SquareBit[push];
        }
        return result & legal(1, pawn, sk);
    }

    // The lone king to move loses when it is mated, or when it has moves and every one of them
    // reaches a won position. Taking the undefended pawn is a draw.
    Bitboard loneKingLoses(Square pawn, Square sk) {
        const Bitboard destinations = ~(SquareBit[sk] | KingAttacks[sk]) & ~PawnAttacks[White][pawn];
        const Bitboard escapes = destinations & ~won(1, pawn, sk);  // includes taking the pawn
        const Bitboard hasMove = kingStepsOf(destinations);
        return legal(0, pawn, sk) & ~kingStepsOf(escapes) & (hasMove | PawnAttacks[White][pawn]);
    }

    KpkBitbase& table;
};

}  // namespace

const KpkBitbase& kpkBitbase() {
    static const KpkBitbase table = [] {
        KpkBitbase t;
        Generator(t).run();
        return t;
    }();
    return table;
}

}  // namespace Tovrin
