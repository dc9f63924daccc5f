// Staged pseudo-legal move generation: captures, quiet moves, evasions, quiet checks.
// The order of appended moves is part of the behaviour (divide output, root order, stable
// move-ordering sorts), so every loop walks squares in ascending order.
#include <algorithm>

#include "core/board.h"

namespace Tovrin {

namespace {

// Colour indexes these tables with Black as 0 and White as 1, so a push adds 8 for White and
// subtracts 8 for Black.
constexpr int Up[2] = {-8, 8};
constexpr Bitboard PromotionRank[2] = {RankMask[0], RankMask[7]};
// Only a pawn that has just left its starting rank can stand here after a single push, so this
// mask replaces a test of the origin square.
constexpr Bitboard DoublePushRank[2] = {RankMask[5], RankMask[2]};  // after one push

// Pawn captures to the mover's left (first pass: towards the a-file for White, the h-file for
// Black), then to its right: the destination sets, and the offset from destination back to origin.
inline Bitboard pawnCaptureTargets(Bitboard pawns, Color c, int pass) {
    if (c == White) return pass == 0 ? shiftUp(shiftWest(pawns), White) : shiftUp(shiftEast(pawns), White);
    return pass == 0 ? shiftUp(shiftEast(pawns), Black) : shiftUp(shiftWest(pawns), Black);
}
inline int pawnCaptureOffset(Color c, int pass) {
    // A White pawn on 28 captures left to 35 and right to 37; subtracting 7 or 9 gives 28 again.
    if (c == White) return pass == 0 ? 7 : 9;
    return pass == 0 ? -7 : -9;
}

// Pushes onto the target squares: single pushes to the squares of `single` (one step ahead,
// already empty, no promotions), then double pushes through them.
inline void appendPawnPushes(MoveList& list, Color us, Bitboard single, Bitboard empty, Bitboard targets) {
    for (Bitboard to = single & targets; to;) {
        Square s = popLsb(to);
        list.add(Move::make(s - Up[us], s, Pawn));
    }
    // Here single is not cut down to the targets: a double push may land on a target although its
    // first step does not. With only square 28 as target, a White pawn on 12 passes 20 and still
    // gets its move.
    for (Bitboard to = shiftUp(single & DoublePushRank[us], us) & empty & targets; to;) {
        Square s = popLsb(to);
        list.add(Move::make(s - 2 * Up[us], s, Pawn));
    }
}

// The queen comes first, so the queen-only variant is just the start of the same sequence. A push
// passes 0 as the captured type.
template <bool QueenOnly>
inline int addPromotions(MoveList& list, Square from, Square to, PieceType captured) {
    list.add(Move::make(from, to, Pawn, captured, Queen));
    if (QueenOnly) return 1;
    list.add(Move::make(from, to, Pawn, captured, Rook));
    list.add(Move::make(from, to, Pawn, captured, Knight));
    list.add(Move::make(from, to, Pawn, captured, Bishop));
    return 4;
}

// Anything other than the four named types gets king attacks, so callers must handle pawns
// themselves before coming here.
inline Bitboard pieceAttacks(PieceType t, Square s, Bitboard occ) {
    switch (t) {
        case Knight: return KnightAttacks[s];
        case Bishop: return bishopAttacks(s, occ);
        case Rook: return rookAttacks(s, occ);
        case Queen: return queenAttacks(s, occ);
        default: return KingAttacks[s];
    }
}

}  // namespace

// Appends to the list without clearing it and returns the number added. Push promotions are left
// out because generateCaptures supplies them. Apart from the castling tests, moves may still leave
// the own king attacked.
int ChessBoard::generateQuiets(MoveList& list) const {
    const int start = list.end;
    const Color us = sideToMove, them = us ^ 1;
    const Bitboard empty = ~occupied;

    // Castling: not out of check, path empty, no square the king crosses attacked.
    const Square king = kingSquare[us];
    if ((castlingRights & CastlingMask[us]) && !isSquareAttacked(king, them)) {
        // Clearing the low three bits gives the first square of the king's rank, for example 56
        // from 60.
        const int rankBase = king & 56;
        const uint8_t shortRight = us == White ? WhiteShort : BlackShort;
        const uint8_t longRight = us == White ? WhiteLong : BlackLong;
        const Square castleKing = castleKingSquare[us];
        if ((castlingRights & shortRight) && !(castlePath[ShortSide][us] & occupied)) {
            bool safe = true;
            // The king's own square was covered by the check test above, so the walk starts beside
            // it. A king on 4 has 5 and 6 tested.
            for (Square s = castleKing + 1; s <= rankBase + 6 && safe; ++s) safe = !isSquareAttacked(s, them);
            // Castling is stored as the king moving to its own rook's square; makeMove works out
            // where both pieces land.
            if (safe) list.add(Move::makeCastling(castleKing, castleRookSquare[ShortSide][us]));
        }
        if ((castlingRights & longRight) && !(castlePath[LongSide][us] & occupied)) {
            bool safe = true;
            for (Square s = rankBase + 2; s <= castleKing - 1 && safe; ++s) safe = !isSquareAttacked(s, them);
            if (safe) list.add(Move::makeCastling(castleKing, castleRookSquare[LongSide][us]));
        }
    }

    appendPieceMoves(list, King, empty);

    const Bitboard pawns = pieces(us, Pawn);
    // Masking off the last rank keeps a pawn from arriving there without promoting. All squares
    // are allowed as targets.
    appendPawnPushes(list, us, shiftUp(pawns, us) & empty & ~PromotionRank[us], empty, ~Bitboard{0});
    return list.end - start;
}

// One piece type's moves, of the pieces in `movers`: a template argument, so that each type's
// loop has its own attack lookup instead of choosing it for every piece.
template <PieceType t>
inline void appendMovesOf(const ChessBoard& board, MoveList& list, Bitboard targets, Bitboard movers = ~Bitboard{0}) {
    for (Bitboard b = board.pieces(board.sideToMove, t) & movers; b;) {
        Square from = popLsb(b);
        for (Bitboard to = pieceAttacks(t, from, board.occupied) & targets; to;) {
            Square s = popLsb(to);
            // The mailbox supplies the captured type, so the same loop makes captures or quiet
            // moves depending on the target set.
            list.add(Move::make(from, s, t, board.mailbox[s]));
        }
    }
}

// The king joins only when lastType is King. Evasions pass Queen, because they have already
// generated the king's steps with their own attack test.
void ChessBoard::appendPieceMoves(MoveList& list, PieceType lastType, Bitboard targets) const {
    appendMovesOf<Knight>(*this, list, targets);
    appendMovesOf<Bishop>(*this, list, targets);
    appendMovesOf<Rook>(*this, list, targets);
    appendMovesOf<Queen>(*this, list, targets);
    if (lastType == King) appendMovesOf<King>(*this, list, targets);
}

// Pawn captures onto the target set: plain captures to the mover's left then to its right,
// en passant when the pawn to be taken is a target, then capture-promotions.
template <bool QueenOnly>
void ChessBoard::appendPawnCaptures(MoveList& list, Bitboard targets) const {
    const Color us = sideToMove, them = us ^ 1;
    const Bitboard pawns = pieces(us, Pawn);
    // Moving the last rank one step back gives the rank from which any forward move promotes.
    // These pawns are kept out of the plain captures below.
    const Bitboard promoting = pawns & shiftUp(PromotionRank[us], them);
    for (int pass = 0; pass < 2; ++pass) {
        const int offset = pawnCaptureOffset(us, pass);
        for (Bitboard to = pawnCaptureTargets(pawns & ~promoting, us, pass) & targets; to;) {
            Square s = popLsb(to);
            list.add(Move::make(s - offset, s, Pawn, mailbox[s]));
        }
    }
    if (epFile) {
        // epFile counts from 1, and 0 means none. With epFile 5 and White to move, the target is
        // 44 and the victim stands on 36; for Black they are 20 and 28.
        const Square epTarget = (us == White ? 40 : 16) + epFile - 1;
        const Square victim = epTarget - Up[us];
        // The victim must be a pawn: a FEN may name an en-passant file with another piece (or
        // none) on that square, and removing a "pawn" from it would corrupt the board.
        if (targets & pieces(them, Pawn) & SquareBit[victim]) {
            // Seen backwards: the squares an enemy pawn on the target would attack are those from
            // which an own pawn can capture onto it.
            for (Bitboard b = PawnAttacks[them][epTarget] & pawns; b;)
                list.add(Move::makeEnPassant(popLsb(b), epTarget));
        }
    }
    for (int pass = 0; pass < 2; ++pass) {
        const int offset = pawnCaptureOffset(us, pass);
        for (Bitboard to = pawnCaptureTargets(promoting, us, pass) & targets; to;) {
            Square s = popLsb(to);
            addPromotions<QueenOnly>(list, s - offset, s, mailbox[s]);
        }
    }
}

// Besides captures this makes the push promotions that generateQuiets omits, so the two together
// cover the moves without repeating one. QueenOnly drops the under-promotions and changes nothing
// else.
template <bool QueenOnly>
int ChessBoard::generateCapturesImpl(MoveList& list) const {
    const int start = list.end;
    const Color us = sideToMove, them = us ^ 1;
    appendPieceMoves(list, King, colorPieces[them]);
    appendPawnCaptures<QueenOnly>(list, colorPieces[them]);
    const Bitboard promoting = pieces(us, Pawn) & shiftUp(PromotionRank[us], them);
    // The occupancy test alone decides here, as a push promotion needs an empty square and takes
    // nothing.
    for (Bitboard to = shiftUp(promoting, us) & ~occupied; to;) {
        Square s = popLsb(to);
        addPromotions<QueenOnly>(list, s - Up[us], s, 0);
    }
    return list.end - start;
}

int ChessBoard::generateCaptures(MoveList& list) const { return generateCapturesImpl<false>(list); }
int ChessBoard::generateQsCaptures(MoveList& list) const { return generateCapturesImpl<true>(list); }

// For a side in check. King steps come first; captures of the checker and blocks follow only when
// there is exactly one checker. King steps are fully tested, but the other moves are not: a pinned
// piece can still appear, so the caller has to test the king after the move.
template <bool QueenOnly>
int ChessBoard::generateEvasionsImpl(MoveList& list) const {
    const int start = list.end;
    const Color us = sideToMove, them = us ^ 1;
    const Square king = kingSquare[us];
    const Bitboard own = colorPieces[us];

    // King steps, tested with the king lifted so that it cannot hide behind itself on a ray.
    const Bitboard lifted = occupied ^ SquareBit[king];
    for (Bitboard to = KingAttacks[king] & ~own; to;) {
        Square s = popLsb(to);
        if (!isSquareAttackedWith(s, them, lifted)) list.add(Move::make(king, s, King, mailbox[s]));
    }

    // Looks outwards from the king as each piece type in turn: an enemy piece of that type on a
    // square reached is giving check.
    const Bitboard checkers =
        (PawnAttacks[us][king] & pieces(them, Pawn)) | (KnightAttacks[king] & pieces(them, Knight)) |
        (bishopAttacks(king, occupied) & (pieces(them, Bishop) | pieces(them, Queen))) |
        (rookAttacks(king, occupied) & (pieces(them, Rook) | pieces(them, Queen)));
    // With two checkers no capture or block answers both, so the king steps are the whole answer.
    if (popCount(checkers) != 1) return list.end - start;

    const Square checker = lsb(checkers);
    const Bitboard block = Between[checker][king];
    // Other pieces may take the checker or step between. For a rook on 60 checking a king on 4,
    // that is 60 itself or any of 12, 20, 28, 36, 44 and 52.
    const Bitboard target = (checkers | block) & ~own;

    appendPieceMoves(list, Queen, target);
    // Pawns get the checker alone as target. The blocking squares are empty, and passing them here
    // would create diagonal captures of nothing; pawns reach them by the pushes below.
    appendPawnCaptures<QueenOnly>(list, checkers);

    const Bitboard pawns = pieces(us, Pawn);
    const Bitboard promoting = pawns & shiftUp(PromotionRank[us], them);
    const Bitboard notPromoting = pawns & ~promoting;
    const Bitboard empty = ~occupied;
    // Promoting pawns are removed beforehand, so no plain push can reach the last rank. The full
    // single-push set goes in, with only the blocking squares as targets, so a double push can
    // block too.
    appendPawnPushes(list, us, shiftUp(notPromoting, us) & empty, empty, block);
    for (Bitboard to = shiftUp(promoting, us) & empty & block; to;) {
        Square s = popLsb(to);
        addPromotions<QueenOnly>(list, s - Up[us], s, 0);
    }
    return list.end - start;
}

int ChessBoard::generateEvasions(MoveList& list) const { return generateEvasionsImpl<false>(list); }
int ChessBoard::generateQsEvasions(MoveList& list) const { return generateEvasionsImpl<true>(list); }

// Collects non-capturing, non-promoting moves that check the enemy king; castling is not among
// them. Discovered checks come first, and their movers are then left out of the direct part, since
// their quiet moves off the line are already listed.
int ChessBoard::generateQuietChecks(MoveList& list) const {
    const int start = list.end;
    const Color us = sideToMove, them = us ^ 1;
    const Square enemyKing = kingSquare[them];
    const Bitboard empty = ~occupied;
    const Bitboard own = colorPieces[us];
    const Bitboard pawns = pieces(us, Pawn);
    const Bitboard queens = pieces(us, Queen);

    // 1. Discovered checks: a lone own piece between an own slider and the enemy king.
    Bitboard candidates = ((RankMask[rankOf(enemyKing)] | FileMask[fileOf(enemyKing)]) & (pieces(us, Rook) | queens)) |
                          ((DiagonalMask[enemyKing] | AntiDiagonalMask[enemyKing]) & (pieces(us, Bishop) | queens));
    Bitboard discoverers = 0;
    while (candidates) {
        const Square slider = popLsb(candidates);
        const Bitboard line = Between[slider][enemyKing];
        const Bitboard blockers = line & occupied;
        // The line between slider and king must hold exactly one piece, and it must be an own one.
        // With an own rook on 4, an own knight on 28 and the enemy king on 60, the knight is the
        // discoverer.
        if (popCount(blockers) != 1 || !(blockers & own)) continue;
        const Square from = lsb(blockers);
        discoverers |= blockers;
        const PieceType t = mailbox[from];
        if (t == Pawn) {
            // Leaving the line is what opens it, so squares on the line are removed below: a pawn
            // pushed along the rook's file would go on blocking it.
            Bitboard single = shiftUp(SquareBit[from], us) & empty & ~PromotionRank[us];
            for (Bitboard to = single & ~line; to;) list.add(Move::make(from, popLsb(to), Pawn));
            // Starts again from the single step rather than from its off-line part, because the
            // middle square only has to be empty.
            Bitboard dbl = shiftUp(shiftUp(SquareBit[from], us) & empty & DoublePushRank[us], us) & empty;
            for (Bitboard to = dbl & ~line; to;) list.add(Move::make(from, popLsb(to), Pawn));
        } else {
            // The blocker may also be the own king, whose steps come from the default case of
            // pieceAttacks.
            for (Bitboard to = pieceAttacks(t, from, occupied) & empty & ~line; to;)
                list.add(Move::make(from, popLsb(to), t));
        }
    }

    // 2. Direct checks by pieces that did not already move as discoverers.
    const Bitboard bishopChecks = bishopAttacks(enemyKing, occupied);
    // Attacks are symmetrical: the squares a rook on the enemy king's square would reach are those
    // from which a rook gives check. The bishop set works the same way, and the queen uses both.
    const Bitboard rookChecks = rookAttacks(enemyKing, occupied);
    appendMovesOf<Knight>(*this, list, KnightAttacks[enemyKing] & empty, ~discoverers);
    appendMovesOf<Bishop>(*this, list, bishopChecks & empty, ~discoverers);
    appendMovesOf<Rook>(*this, list, rookChecks & empty, ~discoverers);
    appendMovesOf<Queen>(*this, list, (bishopChecks | rookChecks) & empty, ~discoverers);
    // The squares from which an own pawn attacks the king, found from the king's side with the
    // enemy colour's pattern.
    const Bitboard pawnCheckSquares = PawnAttacks[them][enemyKing] & empty;
    const Bitboard pushers = pawns & ~discoverers;
    appendPawnPushes(list, us, shiftUp(pushers, us) & empty & ~PromotionRank[us], empty, pawnCheckSquares);
    return list.end - start;
}

// The flag must match the position: without a checker the evasion generator yields king steps
// only. Captures go before quiet moves, an order the resulting list keeps.
int ChessBoard::generateAllMoves(MoveList& list, bool inCheck) const {
    if (inCheck) return generateEvasions(list);
    int n = generateCaptures(list);
    return n + generateQuiets(list);
}

// Plays each candidate on this board, keeps those that do not leave the own king attacked, and
// takes each back, so the position is unchanged on return. Legal moves are appended to whatever
// the list already holds.
int ChessBoard::generateLegalMoves(MoveList& list) {
    MoveList scratch;
    // Read before the first makeMove, since making a move switches the side to move.
    const bool check = inCheck();
    generateAllMoves(scratch, check);
    const int start = list.end;
    UndoRecord undo;
    for (int i = 0; i < scratch.end; ++i) {
        const ChessMove m = scratch[i];
        makeMove(m, undo);
        if (!leftKingAttacked(m, check)) list.add(m);
        // Runs for rejected moves as well; the single undo record can be reused because no two
        // moves are ever open at once.
        unmakeMove(m, undo);
    }
    return list.end - start;
}

// Tests whether a packed move from outside the generators fits this position. Cheap tests of the
// fields come first, then the geometry of the piece. Only castling is tested for attacked squares;
// any other move may still expose the king.
bool ChessBoard::isPseudoLegal(ChessMove move) const {
    if (move == 0) return false;
    const Color us = sideToMove, them = us ^ 1;
    const Square from = Move::from(move), to = Move::to(move);
    const PieceType piece = Move::piece(move), captured = Move::captured(move);
    // 0 and 7 name no piece type, and are refused before the value selects a piece set.
    if (piece == NoPiece || piece == 7) return false;
    if (!(pieces(us, piece) & SquareBit[from])) return false;

    const bool castling = Move::isCastling(move);
    const bool enPassant = Move::isEnPassant(move);
    // Flags that only one kind of piece can carry; a stray bit pattern (a hash key collision)
    // must never reach makeMove.
    if ((castling && piece != King) || (enPassant && piece != Pawn)) return false;
    if (Move::isPromotion(move) && (piece != Pawn || Move::promotion(move) < Knight || Move::promotion(move) > Queen))
        return false;
    if (move & ~Move::StoredMask) return false;
    if (captured == 0 || enPassant) {
        // An en-passant victim does not stand on the destination, so that square must be empty, as
        // for a quiet move. Castling is exempt because its destination holds the own rook.
        if (!castling && (occupied & SquareBit[to])) return false;
    } else {
        // The capture generator can offer the enemy king as a victim, but such a move is refused
        // here.
        if (captured == King || captured == 7) return false;
        if (!(pieces(them, captured) & SquareBit[to])) return false;
    }

    switch (piece) {
        case Knight:
        case Bishop:
        case Rook:
        case Queen:
            return (pieceAttacks(piece, from, occupied) & SquareBit[to]) != 0;
        case King: {
            if (!castling) return (KingAttacks[from] & SquareBit[to]) != 0;
            if (!(pieces(us, King) & SquareBit[castleKingSquare[us]]) || from != castleKingSquare[us]) return false;
            int side;
            // The destination names the rook, and so the castling side; any other square is
            // rejected.
            if (to == castleRookSquare[ShortSide][us])
                side = ShortSide;
            else if (to == castleRookSquare[LongSide][us])
                side = LongSide;
            else
                return false;
            const uint8_t right = side == ShortSide ? (us == White ? WhiteShort : BlackShort)
                                                    : (us == White ? WhiteLong : BlackLong);
            if (!(castlingRights & right)) return false;
            if (!(pieces(us, Rook) & SquareBit[to])) return false;
            if (castlePath[side][us] & occupied) return false;
            const Square kingTo = (from & 56) + (side == ShortSide ? 6 : 2);
            // In Chess960 the king may start on either side of its destination, so the ends are
            // sorted. A king on 1 castling long goes to 2, and both squares are tested; including
            // the origin rules out castling out of check.
            const Square lo = std::min(from, kingTo), hi = std::max(from, kingTo);
            for (Square s = lo; s <= hi; ++s)
                if (isSquareAttacked(s, them)) return false;
            return true;
        }
        case Pawn: {
            if (castling) return false;
            const Bitboard lastRank = PromotionRank[us];
            // Must hold both ways: a pawn reaching the last rank has to promote, and no other pawn
            // move may.
            if (Move::isPromotion(move) != ((lastRank & SquareBit[to]) != 0)) return false;
            if (enPassant) {
                // The stored file counts from 1, hence the added 1. Rank and victim are tested
                // next, matching what appendPawnCaptures would generate.
                if (captured != Pawn || epFile != fileOf(to) + 1) return false;
                if (rankOf(to) != (us == White ? 5 : 2)) return false;
                if (!(pieces(them, Pawn) & SquareBit[to - Up[us]])) return false;
                return (PawnAttacks[us][from] & SquareBit[to]) != 0;
            }
            if (captured == 0) {
                // The destination is already known to be empty, so the distance alone settles a
                // single push.
                if (to == from + Up[us]) return true;
                // A double push also needs the pawn on its starting rank, made here by moving the
                // back rank one step forward, and an empty square between.
                return to == from + 2 * Up[us] && (SquareBit[from] & shiftUp(RankMask[us == White ? 0 : 7], us)) &&
                       !(occupied & SquareBit[from + Up[us]]);
            }
            // The captured piece was matched to the destination above, so only the diagonal step
            // is left to test.
            return (PawnAttacks[us][from] & SquareBit[to]) != 0;
        }
        default:
            return false;
    }
}

}  // namespace Tovrin
