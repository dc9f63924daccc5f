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

}  // namespace

int see(const ChessBoard& board, ChessMove move) {
    const Square from = Move::from(move);
    const Square to = Move::to(move);
    const PieceType mover = Move::piece(move);
    const PieceType promotion = Move::promotion(move);
    const Color us = board.sideToMove;

    // At most 32 pieces can take part, so the swap list never holds more than 33 gains.
    int gain[40];
    gain[0] = seePieceValue[Move::captured(move)];
    PieceType onTarget = mover;
    if (promotion) {
        gain[0] += seePieceValue[promotion] - seePieceValue[Pawn];
        onTarget = promotion;
    }

    const SquareSliders sliders(board, to);
    Bitboard occupancy = board.occupied;
    Bitboard attackers =
        (PawnAttacks[Black][to] & board.pieces(White, Pawn)) |
        (PawnAttacks[White][to] & board.pieces(Black, Pawn)) |
        (KnightAttacks[to] & (board.pieces(White, Knight) | board.pieces(Black, Knight))) |
        (KingAttacks[to] & (board.pieces(White, King) | board.pieces(Black, King))) |
        sliders.diagonalAttackers(occupancy) | sliders.lineAttackers(occupancy);

    // Lifting the mover may uncover a slider behind it; a pawn can stand in front of either
    // kind (a push on a file, a capture on a diagonal), so it uncovers both.
    occupancy ^= SquareBit[from];
    if (Move::isEnPassant(move)) occupancy ^= SquareBit[us == White ? to - 8 : to + 8];
    if (movesDiagonally(mover)) attackers |= sliders.diagonalAttackers(occupancy);
    if (mover == Pawn || movesStraight(mover)) attackers |= sliders.lineAttackers(occupancy);
    attackers &= occupancy;

    Color side = us ^ 1;
    int n = 1;
    while (true) {
        PieceType capturer = NoPiece;
        Bitboard candidates = 0;
        for (PieceType p = Pawn; p <= King; ++p) {
            candidates = attackers & board.pieces(side, p);
            if (candidates) {
                capturer = p;
                break;
            }
        }
        if (capturer == NoPiece) break;

        occupancy ^= SquareBit[lsb(candidates)];
        if (movesDiagonally(capturer)) attackers |= sliders.diagonalAttackers(occupancy);
        if (movesStraight(capturer)) attackers |= sliders.lineAttackers(occupancy);

        gain[n] = seePieceValue[onTarget] - gain[n - 1];
        ++n;
        if (onTarget == King) break;
        onTarget = capturer;
        side ^= 1;
        attackers &= occupancy;
        if (!attackers) break;
    }

    // Either side may decline to recapture: fold the list back from the end.
    while (--n > 0) gain[n - 1] = -std::max(-gain[n - 1], gain[n]);
    return gain[0];
}

}  // namespace Tovrin
