// The vocabulary of the chess core: squares, colours, pieces, bitboards and the packed move.
// Every numbering here is fixed: tables, the hash entry and the move encoding depend on it.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

namespace Tovrin {

using Bitboard = uint64_t;
using Square = int;      // a1 = 0, b1 = 1, ..., h8 = 63
using Color = int;       // Black = 0, White = 1
using PieceType = int;   // None 0, Pawn 1, Knight 2, Bishop 3, Rook 4, Queen 5, King 6
using Piece = int;       // colour * 8 + piece type
using ChessMove = uint32_t;

constexpr Color Black = 0;
constexpr Color White = 1;

constexpr PieceType NoPiece = 0;
constexpr PieceType Pawn = 1;
constexpr PieceType Knight = 2;
constexpr PieceType Bishop = 3;
constexpr PieceType Rook = 4;
constexpr PieceType Queen = 5;
constexpr PieceType King = 6;

// Castling rights: one bit per right.
constexpr uint8_t WhiteShort = 1;
constexpr uint8_t WhiteLong = 2;
constexpr uint8_t BlackShort = 4;
constexpr uint8_t BlackLong = 8;
constexpr uint8_t CastlingMask[2] = {0x0C, 0x03};

// Indexed by Piece code: lower case Black, upper case White, blanks for no piece.
inline constexpr char PieceLetters[17] = " pnbrqk  PNBRQK ";

constexpr int fileOf(Square s) { return s & 7; }
constexpr int rankOf(Square s) { return s >> 3; }
constexpr Square makeSquare(int file, int rank) { return rank * 8 + file; }
// The rank counted from colour c's own side: 0 is its back rank.
constexpr int relativeRank(Color c, Square s) { return c == White ? rankOf(s) : 7 - rankOf(s); }
// A square of White's board seen from colour c: the square itself for White, its vertical
// mirror for Black.
constexpr Square relativeSquare(Color c, Square s) { return c == White ? s : s ^ 56; }
// King steps from one square to the other.
constexpr int distance(Square a, Square b) {
    const int df = fileOf(a) > fileOf(b) ? fileOf(a) - fileOf(b) : fileOf(b) - fileOf(a);
    const int dr = rankOf(a) > rankOf(b) ? rankOf(a) - rankOf(b) : rankOf(b) - rankOf(a);
    return df > dr ? df : dr;
}
constexpr Piece makePiece(Color c, PieceType t) { return c * 8 + t; }
constexpr PieceType typeOf(Piece p) { return p & 7; }
constexpr Color colorOf(Piece p) { return p >> 3; }

// Piece code of a FEN letter, or 0 when the character is no piece.
constexpr Piece pieceFromLetter(char c) {
    switch (c) {
        case 'p': return 1; case 'n': return 2; case 'b': return 3;
        case 'r': return 4; case 'q': return 5; case 'k': return 6;
        case 'P': return 9; case 'N': return 10; case 'B': return 11;
        case 'R': return 12; case 'Q': return 13; case 'K': return 14;
        default: return 0;
    }
}

// Portable x86-64 builds may not assume the POPCNT instruction, which every x86-64 processor
// of the last fifteen years has: they ask the processor once at start-up and then use it from
// inline assembly, behind a branch that always goes the same way. Mobility and king-zone counts
// in the evaluation make this worth about 4% of the search's speed.
#if defined(__x86_64__) && !defined(__POPCNT__) && (defined(__GNUC__) || defined(__clang__))
#define TOVRIN_POPCNT_AT_RUN_TIME 1
// False until static initialisation has asked the processor: a count made before that takes the
// portable path and is just as right.
extern const bool ProcessorHasPopcnt;
#else
#define TOVRIN_POPCNT_AT_RUN_TIME 0
#endif

// With the POPCNT instruction (native builds) std::popcount is that one instruction, as it is
// on 64-bit ARM. Without it GCC calls a library routine, which costs a portable build about 5%
// of its benchmark instructions, so there the count stays inline: add bit pairs, nibbles and
// bytes, then gather the byte sums with one multiplication.
constexpr int popCount(Bitboard b) {
#if TOVRIN_POPCNT_AT_RUN_TIME
    if (!std::is_constant_evaluated() && ProcessorHasPopcnt) {
        uint64_t count;
        asm("popcntq %1, %0" : "=r"(count) : "rm"(b) : "cc");
        return static_cast<int>(count);
    }
#endif
#if defined(__POPCNT__) || defined(__clang__) || defined(__aarch64__)
    return std::popcount(b);
#else
    b = b - ((b >> 1) & 0x5555555555555555ULL);
    b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
    b = (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((b * 0x0101010101010101ULL) >> 56);
#endif
}
static_assert(popCount(0) == 0 && popCount(0x8000000000000001ULL) == 2 && popCount(~0ULL) == 64);

// Lowest and highest square of a non-empty set.
constexpr Square lsb(Bitboard b) { return std::countr_zero(b); }
constexpr Square msb(Bitboard b) { return 63 - std::countl_zero(b); }
constexpr Square popLsb(Bitboard& b) {
    Square s = lsb(b);
    b &= b - 1;
    return s;
}

// The packed move, bit 0 least significant:
//   0-5   from square
//   6-11  to square (for castling: the square of the castling rook)
//   12-14 moving piece type (King for castling)
//   15-17 captured piece type (Pawn for en passant, 0 for castling)
//   18-20 promotion piece type
//   21    castling
//   22    en passant
//   23-31 zero
// The value 0 means "no move".
namespace Move {
constexpr uint32_t CaptureMask = 0x38000;
constexpr uint32_t PromotionMask = 0x1C0000;
constexpr uint32_t CastlingFlag = 0x200000;
constexpr uint32_t EnPassantFlag = 0x400000;
constexpr uint32_t StoredMask = 0x7FFFFF;

constexpr ChessMove make(Square from, Square to, PieceType piece, PieceType captured = 0,
                         PieceType promotion = 0) {
    return static_cast<ChessMove>(from | (to << 6) | (piece << 12) | (captured << 15) |
                                  (promotion << 18));
}
constexpr ChessMove makeCastling(Square kingFrom, Square rookSquare) {
    return make(kingFrom, rookSquare, King) | CastlingFlag;
}
constexpr ChessMove makeEnPassant(Square from, Square to) {
    return make(from, to, Pawn, Pawn) | EnPassantFlag;
}

constexpr Square from(ChessMove m) { return m & 63; }
constexpr Square to(ChessMove m) { return (m >> 6) & 63; }
constexpr PieceType piece(ChessMove m) { return (m >> 12) & 7; }
constexpr PieceType captured(ChessMove m) { return (m >> 15) & 7; }
constexpr PieceType promotion(ChessMove m) { return (m >> 18) & 7; }
constexpr bool isCapture(ChessMove m) { return (m & CaptureMask) != 0; }
constexpr bool isPromotion(ChessMove m) { return (m & PromotionMask) != 0; }
constexpr bool isCastling(ChessMove m) { return (m & CastlingFlag) != 0; }
constexpr bool isEnPassant(ChessMove m) { return (m & EnPassantFlag) != 0; }
// Moves after which no earlier position can repeat: pawn moves, captures, castling.
constexpr bool isIrreversible(ChessMove m) {
    return (m & 0x7000) == 0x1000 || (m & 0x238000) != 0;
}
}  // namespace Move

// A move list entry: move in the low 32 bits, a signed ordering score in the high 32 bits.
struct MoveEntry {
    ChessMove move;
    int32_t score;
};

// Fixed room for 256 moves on the caller's stack; generators append at `end`.
struct MoveList {
    MoveEntry moves[256];
    int end = 0;

    void clear() { end = 0; }
    int size() const { return end; }
    void add(ChessMove m) { moves[end++].move = m; }
    ChessMove operator[](int i) const { return moves[i].move; }
};

// The units of the board's material counters, indexed by PieceType: the default middlegame piece
// values. They are fixed, whatever a personality or eval data file makes of the pieces, so that a
// board keeps meaning the same thing for as long as it lives; the evaluation counts material in
// its own values when they differ.
inline constexpr int32_t BoardMaterial[8] = {0, 68, 314, 330, 410, 1094, 0, 0};

// Material (in BoardMaterial units) that cannot mate on its own once the pawns are gone: a lone
// knight or bishop. Both sides together at or below it is a dead draw.
inline constexpr int32_t InsufficientMaterial =
    BoardMaterial[Knight] > BoardMaterial[Bishop] ? BoardMaterial[Knight] : BoardMaterial[Bishop];

// Phase weight of each piece type (pawn 0, minor 1, rook 2, queen 4).
inline constexpr int PhaseWeights[8] = {0, 0, 1, 1, 2, 4, 0, 0};

}  // namespace Tovrin
