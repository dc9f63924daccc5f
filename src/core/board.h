// The chess position: piece sets, mailbox, side to move, castling geometry (standard and
// Chess960), en-passant file, half-move clock, material and phase counters, and the two
// incremental Zobrist keys. A plain value: search threads copy it whole.
#pragma once

#include <string>

#include "core/bitboard.h"
#include "core/invariant.h"
#include "core/types.h"

namespace Tovrin {

// What a made move saves: the five fields that cannot be recomputed from the move alone.
struct UndoRecord {
    uint64_t key;
    uint64_t pawnKey;
    uint8_t castlingRights;
    uint8_t epFile;
    uint8_t halfmoveClock;
};

// Zobrist key tables: fixed constants, the same in every run.
struct ZobristKeys {
    uint64_t piece[2][8][64];  // [colour][piece type][square]; types 0 and 7 are zero
    uint64_t enPassant[9];     // [epFile]; entry 0 is zero
    uint64_t castling[16];     // [castlingRights]; entry n is the XOR of its bits' entries
    uint64_t side;             // XORed in when Black is to move
};
extern const ZobristKeys Zobrist;

// Castling sides, the first index of castlePath and castleRookSquare.
constexpr int ShortSide = 0;
constexpr int LongSide = 1;

class ChessBoard {
public:
    uint64_t key = 0;
    uint64_t pawnKey = 0;
    Bitboard occupied = 0;
    Bitboard colorPieces[2] = {};
    Bitboard pieceSets[16] = {};
    uint8_t mailbox[64] = {};
    int32_t material[2] = {};
    int32_t sideToMove = 0;
    int32_t phaseWeight[2] = {};
    uint64_t materialSignature = 0;
    int32_t kingSquare[2] = {};
    uint8_t castlingRights = 0;
    uint8_t epFile = 0;
    uint8_t halfmoveClock = 0;
    Bitboard castlePath[2][2] = {};     // [short/long][colour]
    int32_t castleKingSquare[2] = {60, 4};
    int32_t castleRookSquare[2][2] = {{63, 7}, {56, 0}};  // [short/long][colour]
    int32_t chess960 = 0;

    // --- set-up and text (board.cpp, fen.cpp) ---
    void clear();
    void setStartPosition();
    bool setFen(const std::string& text);
    std::string getFen() const;
    void printBoard() const;
    std::string boardDrawing() const;
    uint64_t computeKey() const;
    uint64_t computePawnKey() const;
    // Finds the castling rooks and paths for the rights held. A rook file per [side][colour]
    // names the rook of a right (from a Shredder-FEN letter); -1 takes the outermost rook of
    // that side (X-FEN "K"/"Q"). A right without its rook is dropped.
    void setupCastling();
    void setupCastling(const int rookFiles[2][2]);

    // --- accessors ---
    Piece pieceOn(Square s) const {
        return mailbox[s] ? makePiece((colorPieces[White] >> s) & 1, mailbox[s]) : 0;
    }
    Bitboard pieces(Color c, PieceType t) const { return pieceSets[makePiece(c, t)]; }
    bool inCheck() const { return isSquareAttacked(kingSquare[sideToMove], sideToMove ^ 1); }
    // Checks the invariants of the position (sets, mailbox, counters, keys); for tests and the
    // checking mode of perft.
    bool isConsistent() const;
    bool operator==(const ChessBoard&) const = default;
    // A position the engine can play from: exactly one king per side, no pawn on a back rank,
    // and the side not to move not in check. FEN text may describe others; consumers reject them before use.
    bool isPlayable() const { return !unplayableReason(); }
    // Why the position is not playable, in words for the GUI; null when it is.
    const char* unplayableReason() const;
    // Reads FEN text and checks the position is playable: null when both hold, else why not (the
    // board may then be half set up).
    const char* setPlayableFen(const std::string& text);

    // --- making moves (makemove.cpp) ---
    void makeMove(ChessMove move, UndoRecord& undo);
    void unmakeMove(ChessMove move, const UndoRecord& undo);
    void makeNullMove(UndoRecord& undo);
    void unmakeNullMove(const UndoRecord& undo);
    // The key of the position after the move, for a prefetch of its hash bucket before the move
    // is made: exact for the moves that make up almost every node (quiet moves, captures,
    // promotions), a guess for the few whose side effects it leaves out (castling, en passant,
    // double pushes, moves that change the castling rights).
    uint64_t keyAfter(ChessMove move) const {
        const Color side = sideToMove;
        const PieceType piece = Move::piece(move), captured = Move::captured(move), promotion = Move::promotion(move);
        const Square from = Move::from(move), to = Move::to(move);
        uint64_t k = key ^ Zobrist.side ^ Zobrist.enPassant[epFile] ^ Zobrist.piece[side][piece][from] ^
                     Zobrist.piece[side][promotion ? promotion : piece][to];
        if (captured) k ^= Zobrist.piece[side ^ 1][captured][to];
        return k;
    }
    bool isSquareAttacked(Square s, Color by) const { return isSquareAttackedWith(s, by, occupied); }
    bool isSquareAttackedWith(Square s, Color by, Bitboard occ) const;
    // The mover's king after makeMove: true when the move just made was illegal.
    bool leftKingAttacked() const { return isSquareAttacked(kingSquare[sideToMove ^ 1], sideToMove); }
    // The same answer for the move just made, mostly without the attack test: from a position
    // where the mover was not in check, only a king move, an en-passant capture (two men leave
    // their squares) or a man leaving a line through its own king can expose the king; landing
    // on a square or taking a piece only ever blocks lines.
    bool leftKingAttacked(ChessMove move, bool wasInCheck) const {
        const Square king = kingSquare[sideToMove ^ 1];
        if (!wasInCheck && Move::piece(move) != King && !Move::isEnPassant(move) &&
            !((BishopRays[king] | RookRays[king]) & SquareBit[Move::from(move)]))
            return false;
        return leftKingAttacked();
    }
    // For a quiet move (no capture, promotion or castling) from a position not in check, what
    // leftKingAttacked and inCheck would say once it is made, without making it: the search
    // asks this of the moves it prunes unless they give check, most of which it never makes.
    bool quietMoveLeavesKingAttacked(ChessMove move) const;
    bool quietMoveGivesCheck(ChessMove move) const;

    // --- move generation (movegen.cpp) ---
    int generateQuiets(MoveList& list) const;
    int generateCaptures(MoveList& list) const;
    int generateQsCaptures(MoveList& list) const;
    int generateEvasions(MoveList& list) const;
    int generateQsEvasions(MoveList& list) const;
    int generateQuietChecks(MoveList& list) const;
    int generateAllMoves(MoveList& list, bool inCheck) const;
    int generateLegalMoves(MoveList& list);
    bool isPseudoLegal(ChessMove move) const;

private:
    // Take a piece off a square or put one on an empty square: the sets and the mailbox only;
    // keys and counters are the caller's business.
    void liftPiece(Color c, PieceType t, Square s) {
        TOVRIN_ASSERT(s >= 0 && s < 64 && t >= Pawn && t <= King && mailbox[s] == t);
        const Bitboard bit = SquareBit[s];
        TOVRIN_ASSERT((pieceSets[makePiece(c, t)] & bit) != 0);
        occupied ^= bit;
        colorPieces[c] ^= bit;
        pieceSets[makePiece(c, t)] ^= bit;
        mailbox[s] = 0;
    }
    void dropPiece(Color c, PieceType t, Square s) {
        TOVRIN_ASSERT(s >= 0 && s < 64 && t >= Pawn && t <= King && mailbox[s] == 0);
        const Bitboard bit = SquareBit[s];
        occupied |= bit;
        colorPieces[c] |= bit;
        pieceSets[makePiece(c, t)] |= bit;
        mailbox[s] = static_cast<uint8_t>(t);
    }
    void placePiece(Piece p, Square s);
    // isSquareAttackedWith for the men of `by` on the sets men[t], indexed by piece type.
    static bool attackedByMen(Square s, Color by, const Bitboard* men, Bitboard occ);
    template <bool QueenOnly> int generateCapturesImpl(MoveList& list) const;
    template <bool QueenOnly> int generateEvasionsImpl(MoveList& list) const;
    // Moves of knights up to lastType (Queen or King) onto the target squares.
    void appendPieceMoves(MoveList& list, PieceType lastType, Bitboard targets) const;
    template <bool QueenOnly> void appendPawnCaptures(MoveList& list, Bitboard targets) const;
};

}  // namespace Tovrin
