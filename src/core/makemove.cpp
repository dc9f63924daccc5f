// Making and unmaking moves with incremental keys and counters, the null move, attack queries.
#include "core/board.h"

namespace Tovrin {

namespace {

// Offset from an en-passant target square to the pawn it captures, by mover colour.
constexpr int EnPassantOffset[2] = {8, -8};
// Castling destinations [short/long][colour].
constexpr Square CastleKingTo[2][2] = {{62, 6}, {58, 2}};
constexpr Square CastleRookTo[2][2] = {{61, 5}, {59, 3}};
constexpr uint8_t ShortRight[2] = {BlackShort, WhiteShort};
constexpr uint8_t LongRight[2] = {BlackLong, WhiteLong};

// Castling is stored as the king moving to its own rook's square, so comparing the squares gives
// the side: e1 (4) to h1 (7) is short, e1 to a1 (0) is long.
inline int castleSide(ChessMove move) { return Move::to(move) > Move::from(move) ? ShortSide : LongSide; }

}  // namespace

// Expects a pseudo-legal move and does not test whether the king is left in check; the caller asks
// leftKingAttacked afterwards and unmakes the move if need be.
void ChessBoard::makeMove(ChessMove move, UndoRecord& undo) {
    const Color side = sideToMove, opp = side ^ 1;
    const Square from = Move::from(move), to = Move::to(move);
    const PieceType piece = Move::piece(move), captured = Move::captured(move), promotion = Move::promotion(move);
    // Only a pawn promotes, and only to a knight, bishop, rook or queen. (A king may be taken:
    // FEN text may leave the side not to move in check, and the generators then offer it.)
    TOVRIN_ASSERT(!promotion || (piece == Pawn && promotion >= Knight && promotion <= Queen));

    // Saved before any change: besides serving unmakeMove, the old epFile and castlingRights are
    // compared with the new ones at the end to update the key.
    undo.key = key;
    undo.pawnKey = pawnKey;
    undo.castlingRights = castlingRights;
    undo.epFile = epFile;
    undo.halfmoveClock = halfmoveClock;

    halfmoveClock = (piece == Pawn || captured) ? 0 : static_cast<uint8_t>(halfmoveClock + 1);

    const bool castling = Move::isCastling(move);
    const Square dest = castling ? CastleKingTo[castleSide(move)][side] : to;

    // Lift the mover first: in Chess960 the king or rook may land where the other stood.
    liftPiece(side, piece, from);

    // The captured man must leave before the mover lands, as dropPiece needs an empty square. En
    // passant empties a square other than `to`: White capturing on e6 (44) removes the pawn on e5
    // (44 - 8 = 36).
    if (captured) {
        const Square capSq = Move::isEnPassant(move) ? to + EnPassantOffset[side] : to;
        liftPiece(opp, captured, capSq);
        // Each piece code owns four bits of the signature, used as a counter, so one man counts as
        // 1 shifted by four times its code.
        materialSignature -= 1ULL << (4 * makePiece(opp, captured));
        material[opp] -= BoardMaterial[captured];
        phaseWeight[opp] -= PhaseWeights[captured];
        key ^= Zobrist.piece[opp][captured][capSq];
        if (captured == Pawn) {
            pawnKey ^= Zobrist.piece[opp][Pawn][capSq];
        } else if (captured == Rook) {
            // Compared with the stored rook squares, not the corners, since in Chess960 the
            // castling rook can start elsewhere. Clearing a right that is already gone changes
            // nothing.
            if (capSq == castleRookSquare[ShortSide][opp])
                castlingRights &= ~ShortRight[opp];
            else if (capSq == castleRookSquare[LongSide][opp])
                castlingRights &= ~LongRight[opp];
        }
    }

    if (piece == King) {
        if (castling) {
            const Square rookTo = CastleRookTo[castleSide(move)][side];
            // King and rook are both off the board before either is put down. With the king on f1
            // and the rook on g1, short castling swaps them, and an earlier drop would hit an
            // occupied square.
            liftPiece(side, Rook, to);
            dropPiece(side, Rook, rookTo);
            key ^= Zobrist.piece[side][Rook][to] ^ Zobrist.piece[side][Rook][rookTo];
        }
        kingSquare[side] = dest;
        castlingRights &= ~CastlingMask[side];
    } else if (piece == Rook) {
        if (from == castleRookSquare[ShortSide][side])
            castlingRights &= ~ShortRight[side];
        else if (from == castleRookSquare[LongSide][side])
            castlingRights &= ~LongRight[side];
    }

    PieceType putDown = piece;
    if (promotion) {
        materialSignature += (1ULL << (4 * makePiece(side, promotion))) - (1ULL << (4 * makePiece(side, Pawn)));
        material[side] += BoardMaterial[promotion] - BoardMaterial[Pawn];
        // No pawn weight is taken off here, so the counter relies on a pawn's phase weight being
        // zero.
        phaseWeight[side] += PhaseWeights[promotion];
        putDown = promotion;
    }

    dropPiece(side, putDown, dest);
    key ^= Zobrist.piece[side][putDown][dest] ^ Zobrist.piece[side][piece][from];

    epFile = 0;
    if (piece == Pawn) {
        // Only a double push gives 16: e2 (12) XOR e4 (28). The file is stored plus one so that 0
        // can mean none, and it is set whether or not an enemy pawn stands ready to capture.
        if ((from ^ to) == 16) epFile = static_cast<uint8_t>(fileOf(to) + 1);
        pawnKey ^= Zobrist.piece[side][Pawn][from];
        if (!promotion) pawnKey ^= Zobrist.piece[side][Pawn][to];
    }

    if (epFile != undo.epFile) key ^= Zobrist.enPassant[undo.epFile] ^ Zobrist.enPassant[epFile];
    if (castlingRights != undo.castlingRights)
        key ^= Zobrist.castling[undo.castlingRights] ^ Zobrist.castling[castlingRights];
    key ^= Zobrist.side;
    sideToMove = opp;
}

// Needs the same move and record as the matching makeMove, with later moves already unmade.
// Flipping the side first makes `side` the mover again, so the colour indexes agree with those
// used there.
void ChessBoard::unmakeMove(ChessMove move, const UndoRecord& undo) {
    sideToMove ^= 1;
    const Color side = sideToMove, opp = side ^ 1;
    const Square from = Move::from(move), to = Move::to(move);
    const PieceType piece = Move::piece(move), captured = Move::captured(move), promotion = Move::promotion(move);
    const bool castling = Move::isCastling(move);
    const Square dest = castling ? CastleKingTo[castleSide(move)][side] : to;
    const PieceType putDown = promotion ? promotion : piece;

    // Take the piece off its destination.
    liftPiece(side, putDown, dest);

    if (promotion) {
        materialSignature -= (1ULL << (4 * makePiece(side, promotion))) - (1ULL << (4 * makePiece(side, Pawn)));
        material[side] -= BoardMaterial[promotion] - BoardMaterial[Pawn];
        phaseWeight[side] -= PhaseWeights[promotion];
    }

    if (piece == King) {
        if (castling) {
            const Square rookTo = CastleRookTo[castleSide(move)][side];
            // As in makeMove, the king is already lifted here, so the rook can return even to the
            // square the king had reached.
            liftPiece(side, Rook, rookTo);
            dropPiece(side, Rook, to);
        }
        kingSquare[side] = from;
    }

    if (captured) {
        const Square capSq = Move::isEnPassant(move) ? to + EnPassantOffset[side] : to;
        dropPiece(opp, captured, capSq);
        materialSignature += 1ULL << (4 * makePiece(opp, captured));
        material[opp] += BoardMaterial[captured];
        phaseWeight[opp] += PhaseWeights[captured];
    }

    dropPiece(side, piece, from);

    // Keys, rights and clock are copied back rather than reversed step by step, which is why the
    // code above leaves them alone.
    key = undo.key;
    pawnKey = undo.pawnKey;
    castlingRights = undo.castlingRights;
    epFile = undo.epFile;
    halfmoveClock = undo.halfmoveClock;
}

void ChessBoard::makeNullMove(UndoRecord& undo) {
    undo.key = key;
    undo.pawnKey = pawnKey;
    undo.castlingRights = castlingRights;
    undo.epFile = epFile;
    undo.halfmoveClock = halfmoveClock;
    halfmoveClock = 0;
    // An en-passant chance lasts for one move only, so passing the turn drops it and takes its
    // entry out of the key.
    if (epFile) {
        key ^= Zobrist.enPassant[epFile];
        epFile = 0;
    }
    sideToMove ^= 1;
    key ^= Zobrist.side;
}

// castlingRights is not copied back because a null move leaves it unchanged; the piece sets and
// counters need nothing for the same reason.
void ChessBoard::unmakeNullMove(const UndoRecord& undo) {
    sideToMove ^= 1;
    key = undo.key;
    pawnKey = undo.pawnKey;
    epFile = undo.epFile;
    halfmoveClock = undo.halfmoveClock;
}

// Sliders not even on a line through the square cannot reach it: the magic lookup, the costly
// part, is made only for those that are.
inline bool ChessBoard::attackedByMen(Square s, Color by, const Bitboard* men, Bitboard occ) {
    if (PawnAttacks[by ^ 1][s] & men[Pawn]) return true;
    if (KnightAttacks[s] & men[Knight]) return true;
    const Bitboard queens = men[Queen];
    const Bitboard diagonal = (men[Bishop] | queens) & BishopRays[s];
    if (diagonal && (bishopAttacks(s, occ) & diagonal)) return true;
    const Bitboard straight = (men[Rook] | queens) & RookRays[s];
    if (straight && (rookAttacks(s, occ) & straight)) return true;
    return (KingAttacks[s] & men[King]) != 0;
}

bool ChessBoard::isSquareAttackedWith(Square s, Color by, Bitboard occ) const {
    return attackedByMen(s, by, &pieceSets[makePiece(by, NoPiece)], occ);
}

// The enemy's men stay where they are: only the occupancy changes, and the own king's square
// when it is the king that moves.
bool ChessBoard::quietMoveLeavesKingAttacked(ChessMove move) const {
    TOVRIN_ASSERT(!Move::isCapture(move) && !Move::isPromotion(move) && !Move::isCastling(move));
    const Square from = Move::from(move), to = Move::to(move);
    const Square king = Move::piece(move) == King ? to : kingSquare[sideToMove];
    if (king != to && !((BishopRays[king] | RookRays[king]) & SquareBit[from])) return false;
    return isSquareAttackedWith(king, sideToMove ^ 1, occupied ^ SquareBit[from] ^ SquareBit[to]);
}

// The own men as they stand after the move: the mover's set has it on its new square.
bool ChessBoard::quietMoveGivesCheck(ChessMove move) const {
    TOVRIN_ASSERT(!Move::isCapture(move) && !Move::isPromotion(move) && !Move::isCastling(move));
    const Bitboard fromTo = SquareBit[Move::from(move)] | SquareBit[Move::to(move)];
    Bitboard men[8] = {};
    for (PieceType t = Pawn; t <= King; ++t) men[t] = pieces(sideToMove, t);
    men[Move::piece(move)] ^= fromTo;
    return attackedByMen(kingSquare[sideToMove ^ 1], sideToMove, men, occupied ^ fromTo);
}

}  // namespace Tovrin
