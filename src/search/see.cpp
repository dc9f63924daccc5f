#include "search/see.h"

#include <algorithm>

#include "core/bitboard.h"

namespace Tovrin {

namespace {

bool movesDiagonally(PieceType p) { return p == Pawn || p == Bishop || p == Queen; }
bool movesStraight(PieceType p) { return p == Rook || p == Queen; }

// The sliders of both sides that could ever reach one square: bishops and queens on its
// diagonals, rooks and queens on its rank and file. Only these need the magic lookup, and
// only when there are any.
struct SquareSliders {
    Square square;
    Bitboard diagonal;
    Bitboard straight;

    SquareSliders(const ChessBoard& board, Square s)
        : square(s),
          diagonal((board.pieces(White, Bishop) | board.pieces(Black, Bishop) | board.pieces(White, Queen) |
                    board.pieces(Black, Queen)) & BishopRays[s]),
          straight((board.pieces(White, Rook) | board.pieces(Black, Rook) | board.pieces(White, Queen) |
                    board.pieces(Black, Queen)) & RookRays[s]) {}

    // Those that reach the square with the given occupancy.
    Bitboard diagonalAttackers(Bitboard occupancy) const {
        return diagonal ? bishopAttacks(square, occupancy) & diagonal : 0;
    }
    Bitboard lineAttackers(Bitboard occupancy) const {
        return straight ? rookAttacks(square, occupancy) & straight : 0;
    }
};

// The exchange on one square as it unfolds: who still attacks it, with which pieces lifted.
class Exchange {
public:
    Exchange(const ChessBoard& board, ChessMove move)
        : board(board), sliders(board, Move::to(move)), occupancy(board.occupied) {
        const Square from = Move::from(move);
        const Square to = Move::to(move);
        const PieceType mover = Move::piece(move);
        attackers = (PawnAttacks[Black][to] & board.pieces(White, Pawn)) |
                    (PawnAttacks[White][to] & board.pieces(Black, Pawn)) |
                    (KnightAttacks[to] & (board.pieces(White, Knight) | board.pieces(Black, Knight))) |
                    (KingAttacks[to] & (board.pieces(White, King) | board.pieces(Black, King))) |
                    sliders.diagonalAttackers(occupancy) | sliders.lineAttackers(occupancy);

        // Lifting the mover may uncover a slider behind it; a pawn can stand in front of either
        // kind (a push on a file, a capture on a diagonal), so it uncovers both.
        occupancy ^= SquareBit[from];
        if (Move::isEnPassant(move)) occupancy ^= SquareBit[board.sideToMove == White ? to - 8 : to + 8];
        if (movesDiagonally(mover)) attackers |= sliders.diagonalAttackers(occupancy);
        if (mover == Pawn || movesStraight(mover)) attackers |= sliders.lineAttackers(occupancy);
        attackers &= occupancy;
    }

    // The least valuable piece of `side` that can take on the square next, lifted from the
    // board with whatever it uncovers joining in; NoPiece when `side` has none left.
    PieceType takeWithCheapest(Color side) {
        if (!attackers) return NoPiece;
        for (PieceType p = Pawn; p <= King; ++p) {
            const Bitboard candidates = attackers & board.pieces(side, p);
            if (!candidates) continue;
            occupancy ^= SquareBit[lsb(candidates)];
            if (movesDiagonally(p)) attackers |= sliders.diagonalAttackers(occupancy);
            if (movesStraight(p)) attackers |= sliders.lineAttackers(occupancy);
            attackers &= occupancy;
            return p;
        }
        return NoPiece;
    }

private:
    const ChessBoard& board;
    const SquareSliders sliders;
    Bitboard occupancy;
    Bitboard attackers = 0;
};

// What the move itself takes, a promotion counting as the pawn turned into its new piece.
int firstGain(ChessMove move) {
    int gain = seePieceValue[Move::captured(move)];
    if (Move::promotion(move)) gain += seePieceValue[Move::promotion(move)] - seePieceValue[Pawn];
    return gain;
}

PieceType landingPiece(ChessMove move) {
    return Move::promotion(move) ? Move::promotion(move) : Move::piece(move);
}

}  // namespace

int see(const ChessBoard& board, ChessMove move) {
    // At most 32 pieces can take part, so the swap list never holds more than 33 gains.
    int gain[40];
    gain[0] = firstGain(move);
    PieceType onTarget = landingPiece(move);

    Exchange exchange(board, move);
    Color side = board.sideToMove ^ 1;
    int n = 1;
    while (true) {
        const PieceType capturer = exchange.takeWithCheapest(side);
        if (capturer == NoPiece) break;
        gain[n] = seePieceValue[onTarget] - gain[n - 1];
        ++n;
        if (onTarget == King) break;
        onTarget = capturer;
        side ^= 1;
    }

    // Either side may decline to recapture: fold the list back from the end.
    while (--n > 0) gain[n - 1] = -std::max(-gain[n - 1], gain[n]);
    return gain[0];
}

bool seeAtLeast(const ChessBoard& board, ChessMove move, int threshold) {
    // The same exchange read as a game: after each capture the side to move may stop, the
    // mover's side standing on the material balance so far, the other side on its negation.
    // The answer is known at the first capture after which the side that may stop is content
    // to, or when even the best reply cannot change it, so most exchanges end after a step or
    // two and the attackers of the side that would not move again are never looked for.
    int balance = firstGain(move) - threshold;  // for the mover, after its capture
    if (balance < 0) return false;
    PieceType onTarget = landingPiece(move);
    if (balance - seePieceValue[onTarget] >= 0) return true;

    Exchange exchange(board, move);
    Color side = board.sideToMove ^ 1;
    bool moverJustTook = true;  // the last capture was the mover's side's
    while (true) {
        const PieceType capturer = exchange.takeWithCheapest(side);
        // Nobody left to take: the exchange stops where it stands.
        if (capturer == NoPiece) return balance >= 0;
        balance += moverJustTook ? -seePieceValue[onTarget] : seePieceValue[onTarget];
        moverJustTook = !moverJustTook;
        // Taking the king ends it; the balance says who did.
        if (onTarget == King) return balance >= 0;
        onTarget = capturer;
        side ^= 1;
        // The side that just took may stop here: its opponent is held to this balance unless
        // the next capture can turn it, which it cannot if even taking `onTarget` falls short.
        if (moverJustTook) {
            if (balance < 0) return false;
            if (balance - seePieceValue[onTarget] >= 0) return true;
        } else {
            if (balance >= 0) return true;
            if (balance + seePieceValue[onTarget] < 0) return false;
        }
    }
}

}  // namespace Tovrin
