// Retrograde analysis of king and pawn against king.
//
// Wins are propagated until nothing changes: a position with the pawn side to move is won when
// one of its moves reaches a won position (or promotes safely); a position with the lone king to
// move is won when it has moves and all of them reach won positions, or when it is mate. What
// is never proven won is a draw: the lone king can hold it forever.
//
// The generator uses its own small geometry so that it does not depend on any other table
// being built first.
#include "eval/kpk_bitbase.h"

#include <array>

namespace Tovrin {

namespace {

constexpr int fileOfSq(Square s) { return s & 7; }
constexpr int rankOfSq(Square s) { return s >> 3; }

constexpr bool adjacent(Square a, Square b) {
    const int df = fileOfSq(a) - fileOfSq(b);
    const int dr = rankOfSq(a) - rankOfSq(b);
    return a != b && df >= -1 && df <= 1 && dr >= -1 && dr <= 1;
}

constexpr std::array<Bitboard, 64> KingSteps = [] {
    std::array<Bitboard, 64> t{};
    for (int a = 0; a < 64; a++)
        for (int b = 0; b < 64; b++)
            if (adjacent(a, b)) t[a] |= Bitboard{1} << b;
    return t;
}();

// Does a queen (or rook) on `from` attack `target`? Only the strong king can block; the lone
// king never shields a square behind itself.
bool sliderAttacks(Square from, Square target, Square blocker, bool diagonals) {
    static constexpr int Directions[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    const int count = diagonals ? 8 : 4;
    for (int d = 0; d < count; d++) {
        int f = fileOfSq(from) + Directions[d][0];
        int r = rankOfSq(from) + Directions[d][1];
        while (f >= 0 && f < 8 && r >= 0 && r < 8) {
            const Square s = r * 8 + f;
            if (s == target) return true;
            if (s == blocker) break;
            f += Directions[d][0];
            r += Directions[d][1];
        }
    }
    return false;
}

// After promoting on `queenSquare`, the lone king to move: is king and queen (or rook) against
// king won? It is unless the lone king takes the new piece or is stalemated; a rook is tried
// when the queen would stalemate.
bool promotionWins(Square queenSquare, Square strongKing, Square weakKing) {
    if (adjacent(weakKing, queenSquare) && !adjacent(strongKing, queenSquare)) return false;
    for (const bool queen : {true, false}) {
        const bool inCheck = sliderAttacks(queenSquare, weakKing, strongKing, queen);
        bool hasMove = false;
        for (Bitboard b = KingSteps[weakKing]; b && !hasMove; b &= b - 1) {
            const Square t = lsb(b);
            if (t == queenSquare || adjacent(t, strongKing)) continue;
            if (!sliderAttacks(queenSquare, t, strongKing, queen)) hasMove = true;
        }
        if (hasMove || inCheck) return true;
    }
    return false;
}

constexpr Bitboard FileA = 0x0101010101010101ULL;
constexpr Bitboard FileH = FileA << 7;

constexpr Bitboard bit(Square s) { return Bitboard{1} << s; }

// Every square one king step away from some square of the set.
constexpr Bitboard kingStepsOf(Bitboard b) {
    const Bitboard sideways = ((b & ~FileH) << 1) | ((b & ~FileA) >> 1);
    const Bitboard row = b | sideways;
    return sideways | (row << 8) | (row >> 8);
}

constexpr Bitboard pawnAttackSet(Square pawn) {
    return ((bit(pawn) & ~FileA) << 7) | ((bit(pawn) & ~FileH) << 9);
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
        return table.bits[((stm * 32 + (pawn >> 3) * 4 + (pawn & 7)) * 64) + strongKing];
    }

    // Lone-king squares that make a legal position.
    static Bitboard legal(int stm, Square pawn, Square strongKing) {
        if (strongKing == pawn) return 0;
        Bitboard b = ~(bit(strongKing) | KingSteps[strongKing] | bit(pawn));
        // The lone king cannot be in check while the pawn side is to move.
        if (stm == 1) b &= ~pawnAttackSet(pawn);
        return b;
    }

    void solvePawn(Square pawn) {
        const Square push = pawn + 8;
        if (rankOfSq(push) == 7) {
            for (Square sk = 0; sk < 64; sk++)
                for (Square wk = 0; wk < 64; wk++)
                    if (push != sk && push != wk && ((legal(1, pawn, sk) >> wk) & 1) && promotionWins(push, sk, wk))
                        won(1, pawn, sk) |= bit(wk);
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
        for (Bitboard b = KingSteps[sk] & ~bit(pawn); b; b &= b - 1) {
            const Square t = lsb(b);
            result |= won(0, pawn, t) & ~KingSteps[t];  // the kings may not touch
        }
        const Square push = pawn + 8;
        if (push != sk && rankOfSq(push) < 7) {
            result |= won(0, push, sk) & ~bit(push);
            const Square doublePush = pawn + 16;
            if (rankOfSq(pawn) == 1 && doublePush != sk) result |= won(0, doublePush, sk) & ~bit(push);
        }
        return result & legal(1, pawn, sk);
    }

    // The lone king to move loses when it is mated, or when it has moves and every one of them
    // reaches a won position. Taking the undefended pawn is a draw.
    Bitboard loneKingLoses(Square pawn, Square sk) {
        const Bitboard destinations = ~(bit(sk) | KingSteps[sk]) & ~pawnAttackSet(pawn);
        const Bitboard escapes = destinations & ~won(1, pawn, sk);  // includes taking the pawn
        const Bitboard hasMove = kingStepsOf(destinations);
        return legal(0, pawn, sk) & ~kingStepsOf(escapes) & (hasMove | pawnAttackSet(pawn));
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
