/*
 * Converts between the packed move and its text forms. The writers read squares, piece types and
 * flags from the packed bits, and the SAN writer also scans the legal moves for rivals heading to
 * the same square. The parser needs the board, because a token such as e5d6 names neither the
 * piece, the victim, en passant nor castling. Castling is packed as the king moving onto its
 * rook's square, so both directions treat it separately.
 */
#include "core/movetext.h"

namespace Tovrin {

namespace {

// White's codes start at 8, so Knight (2) reads index 10, 'N', while index 2 gives 'n'.
char upperLetter(PieceType t) { return PieceLetters[8 + t]; }
char lowerLetter(PieceType t) { return PieceLetters[t]; }

// The length test comes first, so a square cut off by the end of the text yields false without an
// index past it.
bool isSquareText(const std::string& text, size_t pos) {
    return pos + 1 < text.size() && text[pos] >= 'a' && text[pos] <= 'h' && text[pos + 1] >= '1' && text[pos + 1] <= '8';
}

Square textSquare(const std::string& text, size_t pos) { return makeSquare(text[pos] - 'a', text[pos + 1] - '1'); }

}  // namespace

std::string squareToText(Square s) {
    return {static_cast<char>('a' + fileOf(s)), static_cast<char>('1' + rankOf(s))};
}

std::string moveToCoordinateText(ChessMove move, bool chess960) {
    Square from = Move::from(move), to = Move::to(move);
    // The packed target is the rook's square, so corners become king destinations: h1 (7) turns
    // into g1 (6), a8 (56) into c8 (58).
    if (Move::isCastling(move) && !chess960) {
        switch (to) {
            case 0: to = 2; break;
            case 7: to = 6; break;
            case 56: to = 58; break;
            case 63: to = 62; break;
            default: break;
        }
    }
    std::string text = squareToText(from) + squareToText(to);
    if (Move::isPromotion(move)) text += lowerLetter(Move::promotion(move));
    return text;
}

std::string moveToLongText(ChessMove move) {
    if (move == 0) return "";
    // The target is the rook's square: from e1 (file 4), h1 (file 7) gives O-O and a1 (file 0)
    // gives O-O-O.
    if (Move::isCastling(move)) return fileOf(Move::to(move)) >= fileOf(Move::from(move)) ? "O-O" : "O-O-O";
    std::string text;
    if (Move::piece(move) != Pawn) text += upperLetter(Move::piece(move));
    text += squareToText(Move::from(move));
    text += Move::isCapture(move) ? 'x' : '-';
    text += squareToText(Move::to(move));
    if (Move::isPromotion(move)) {
        text += '=';
        text += upperLetter(Move::promotion(move));
    }
    return text;
}

std::string moveToSan(ChessMove move, const MoveList& legalMoves) {
    if (move == 0) return "";
    if (Move::isCastling(move)) return fileOf(Move::to(move)) >= fileOf(Move::from(move)) ? "O-O" : "O-O-O";
    const Square from = Move::from(move), to = Move::to(move);
    const PieceType piece = Move::piece(move);
    std::string text;
    if (piece != Pawn) text += upperLetter(piece);
    if (piece >= Knight && piece <= Queen) {
        bool fileNeeded = false, rankNeeded = false, metSameFile = false;
        for (int i = 0; i < legalMoves.size(); ++i) {
            const ChessMove other = legalMoves[i];
            if (Move::piece(other) != piece || Move::to(other) != to || Move::from(other) == from ||
                Move::isCastling(other))
                continue;
            // A rival on the same file calls for the rank, one on the same rank for the file. A
            // rival sharing neither adds the file only while no same-file rival has been met,
            // which is why list order matters. A knight on b1 with a rival on f3 gives Nbd2.
            if (fileOf(Move::from(other)) == fileOf(from)) {
                rankNeeded = true;
                metSameFile = true;
            }
            if (rankOf(Move::from(other)) == rankOf(from)) fileNeeded = true;
            if (!metSameFile) fileNeeded = true;
        }
        if (fileNeeded) text += static_cast<char>('a' + fileOf(from));
        if (rankNeeded) text += static_cast<char>('1' + rankOf(from));
    }
    if (Move::isCapture(move)) {
        if (piece == Pawn) text += static_cast<char>('a' + fileOf(from));
        text += 'x';
    }
    text += squareToText(to);
    if (Move::isPromotion(move)) {
        text += '=';
        text += upperLetter(Move::promotion(move));
    }
    return text;
}

// pos must not exceed text.size(), as n - pos is unsigned and would wrap. On a bad square pos
// stays put; on an unknown promotion letter it already stands on that letter.
ChessMove parseCoordinateMove(const ChessBoard& board, const std::string& text, size_t& pos) {
    const Color us = board.sideToMove;
    const size_t n = text.size();
    ChessMove move = 0;
    if (n - pos >= 3 && text.compare(pos, 3, "O-O") == 0) {
        const bool isLong = n - pos >= 5 && text.compare(pos + 3, 2, "-O") == 0;
        pos += isLong ? 5 : 3;
        move = Move::makeCastling(board.castleKingSquare[us], board.castleRookSquare[isLong ? LongSide : ShortSide][us]);
    } else if (n - pos >= 4) {
        if (!isSquareText(text, pos) || !isSquareText(text, pos + 2)) return 0;
        const Square from = textSquare(text, pos), to = textSquare(text, pos + 2);
        pos += 4;
        PieceType promotion = 0;
        if (pos < n && text[pos] != ' ') {
            switch (text[pos]) {
                case 'n': promotion = Knight; break;
                case 'b': promotion = Bishop; break;
                case 'r': promotion = Rook; break;
                case 'q': promotion = Queen; break;
                default: return 0;
            }
            ++pos;
        }
        const PieceType piece = board.mailbox[from];
        PieceType captured = board.mailbox[to];
        // For a pawn's e2e4 this packs 12 + (28 << 6) + (1 << 12) = 5900; the branches below
        // replace it for en passant and castling.
        move = Move::make(from, to, piece, captured, promotion);
        // makeEnPassant records a Pawn victim although the target square is empty, so isCapture
        // holds for this move too.
        if (piece == Pawn && fileOf(from) != fileOf(to) && captured == 0 && board.epFile) {
            move = Move::makeEnPassant(from, to);
        } else if (piece == King && from == board.castleKingSquare[us] && promotion == 0) {
            // A promotion letter makes a king move no castling ("e1g1n" is refused, not castled).
            static constexpr uint8_t rights[2][2] = {{BlackShort, WhiteShort}, {BlackLong, WhiteLong}};
            const Bitboard ownRooks = board.pieces(us, Rook);
            for (int side : {ShortSide, LongSide}) {
                if (!(board.castlingRights & rights[side][us])) continue;
                const Square rook = board.castleRookSquare[side][us];
                // from & 56 keeps the king's rank: for e8 (60) it is 56, giving g8 (62) or c8
                // (58).
                const Square kingTarget = (from & 56) + (side == ShortSide ? 6 : 2);
                // The king onto its own rook is castling in either mode; standard notation
                // names the king's destination instead.
                if ((to == rook && (ownRooks & SquareBit[rook])) || (!board.chess960 && to == kingTarget))
                    move = Move::makeCastling(from, rook);
            }
        }
    } else {
        pos = n;
        return 0;
    }
    while (pos < n && text[pos] == ' ') ++pos;
    return move;
}

}  // namespace Tovrin
