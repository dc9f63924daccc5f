// FEN input and output.
#include <string>

#include "core/board.h"

namespace Tovrin {

// A strict left-to-right scan; any failure returns false at once with the board cleared and
// partly filled, so callers set a position again before using it.
bool ChessBoard::setFen(const std::string& text) {
    clear();
    const size_t n = text.size();
    size_t i = 0;

    // 1. Placement.
    int rowBase = 56;
    int file = 0;
    for (; i < n && text[i] != ' '; ++i) {
        char c = text[i];
        if (c >= '1' && c <= '8') {
            file += c - '0';
        } else if (c == '/') {
            if (rowBase > -8) rowBase -= 8;
            file = 0;
        } else {
            Piece p = pieceFromLetter(c);
            if (p == 0 || file >= 8 || rowBase < 0) return false;
            placePiece(p, rowBase + file);
            ++file;
        }
        // Runs of digits could otherwise push the file counter towards overflow.
        if (file > 64) file = 64;
    }

    // 2. Side to move.
    if (i >= n) return false;
    ++i;  // the blank
    if (i >= n) return false;
    if (text[i] == 'w')
        sideToMove = White;
    else if (text[i] == 'b')
        sideToMove = Black;
    else
        return false;
    ++i;
    if (i >= n || text[i] != ' ') return false;
    ++i;

    // 3. Castling. A file letter names the rook of that right (Shredder-FEN); K/Q/k/q take the
    // outermost rook of that side (X-FEN).
    int rookFiles[2][2] = {{-1, -1}, {-1, -1}};
    size_t fieldStart = i;
    for (; i < n && text[i] != ' '; ++i) {
        if (i - fieldStart >= 4) return false;
        char c = text[i];
        switch (c) {
            case '-': break;
            case 'K': castlingRights |= WhiteShort; rookFiles[ShortSide][White] = -1; break;
            case 'Q': castlingRights |= WhiteLong; rookFiles[LongSide][White] = -1; break;
            case 'k': castlingRights |= BlackShort; rookFiles[ShortSide][Black] = -1; break;
            case 'q': castlingRights |= BlackLong; rookFiles[LongSide][Black] = -1; break;
            default:
                if ((c >= 'A' && c <= 'H') || (c >= 'a' && c <= 'h')) {
                    Color color = c <= 'H' ? White : Black;
                    int f = c - (color == White ? 'A' : 'a');
                    int side = f > fileOf(kingSquare[color]) ? ShortSide : LongSide;
                    castlingRights |= side == ShortSide ? (color == White ? WhiteShort : BlackShort)
                                                        : (color == White ? WhiteLong : BlackLong);
                    rookFiles[side][color] = f;
                } else {
                    return false;
                }
        }
    }
    if (i >= n) return false;
    ++i;  // the blank
    if (i >= n) return false;

    // 4. En passant.
    if (text[i] == '-') {
        ++i;
    } else {
        if (i + 1 >= n) return false;
        char f = text[i], r = text[i + 1];
        if (f < 'a' || f > 'h') return false;
        if (r != (sideToMove == White ? '6' : '3')) return false;
        epFile = static_cast<uint8_t>(f - 'a' + 1);
        i += 2;
    }
    if (i >= n || text[i] != ' ') return false;
    ++i;

    // 5. Half-move clock, kept only when a blank follows it (the full-move number is ignored).
    if (i < n && text[i] >= '0' && text[i] <= '9') {
        unsigned value = 0;
        for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) value = (value * 10 + (text[i] - '0')) & 0xFFFF;
        if (i < n && text[i] == ' ') halfmoveClock = static_cast<uint8_t>(value & 0xFF);
    }

    // 6. Derived state.
    setupCastling(rookFiles);
    key = computeKey();
    pawnKey = computePawnKey();
    return true;
}

std::string ChessBoard::getFen() const {
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            Piece p = pieceOn(makeSquare(file, rank));
            if (!p) {
                ++empty;
                continue;
            }
            if (empty) fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += PieceLetters[p];
        }
        if (empty) fen += static_cast<char>('0' + empty);
        if (rank) fen += '/';
    }
    fen += sideToMove == White ? " w " : " b ";
    if (!castlingRights) fen += '-';
    if (castlingRights & WhiteShort) fen += 'K';
    if (castlingRights & WhiteLong) fen += 'Q';
    if (castlingRights & BlackShort) fen += 'k';
    if (castlingRights & BlackLong) fen += 'q';
    fen += ' ';
    if (epFile) {
        fen += static_cast<char>('a' + epFile - 1);
        fen += sideToMove == White ? '6' : '3';
    } else {
        fen += '-';
    }
    fen += ' ' + std::to_string(halfmoveClock) + " 1";
    return fen;
}

}  // namespace Tovrin
