#include "search/see.h"

#include <algorithm>

#include "core/bitboard.h"

namespace Tovrin {

namespace {

// Bishops and queens of both sides that reach the square along a diagonal, and rooks and
// queens along a rank or file, with the given occupancy.
Bitboard diagonalAttackers(const ChessBoard& board, Square s, Bitboard occupancy) {
    const Bitboard sliders = board.pieces(White, Bishop) | board.pieces(Black, Bishop) |
                             board.pieces(White, Queen) | board.pieces(Black, Queen);
    return bishopAttacks(s, occupancy) & sliders;
}

Bitboard lineAttackers(const ChessBoard& board, Square s, Bitboard occupancy) {
    const Bitboard sliders = board.pieces(White, Rook) | board.pieces(Black, Rook) |
                             board.pieces(White, Queen) | board.pieces(Black, Queen);
    return rookAttacks(s, occupancy) & sliders;
}

bool movesDiagonally(PieceType p) { return p == Pawn || p == Bishop || p == Queen; }
bool movesStraight(PieceType p) { return p == Rook || p == Queen; }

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

    Bitboard occupancy = board.occupied;
    Bitboard attackers =
        (PawnAttacks[Black][to] & board.pieces(White, Pawn)) |
        (PawnAttacks[White][to] & board.pieces(Black, Pawn)) |
        (KnightAttacks[to] & (board.pieces(White, Knight) | board.pieces(Black, Knight))) |
        (KingAttacks[to] & (board.pieces(White, King) | board.pieces(Black, King))) |
        diagonalAttackers(board, to, occupancy) | lineAttackers(board, to, occupancy);

    // Lifting the mover may uncover a slider behind it; a pawn can stand in front of either
    // kind (a push on a file, a capture on a diagonal), so it uncovers both.
    occupancy ^= SquareBit[from];
    if (Move::isEnPassant(move)) occupancy ^= SquareBit[us == White ? to - 8 : to + 8];
    if (movesDiagonally(mover)) attackers |= diagonalAttackers(board, to, occupancy);
    if (mover == Pawn || movesStraight(mover)) attackers |= lineAttackers(board, to, occupancy);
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
        if (movesDiagonally(capturer)) attackers |= diagonalAttackers(board, to, occupancy);
        if (movesStraight(capturer)) attackers |= lineAttackers(board, to, occupancy);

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
