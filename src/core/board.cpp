// Board set-up, keys, castling geometry and the board drawing.
#include "core/board.h"

#include <cstdio>

namespace Tovrin {

namespace {

// splitmix64: well-mixed constants from a fixed seed, so keys are the same in every run.
constexpr uint64_t splitMix(uint64_t& state) {
    // The state is taken by reference and advances on each call, so the nth call yields the nth
    // constant. The unsigned arithmetic wraps modulo 2^64 by definition.
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

constexpr ZobristKeys buildZobrist() {
    ZobristKeys z{};
    uint64_t state = 0x746F7672696E3332ULL;
    // The order of the draws fixes every key: adding or moving a loop changes the constants drawn
    // after it. Types 0 and 7 are not drawn and keep the zero from the initialiser.
    for (int c = 0; c < 2; ++c)
        for (int t = Pawn; t <= King; ++t)
            for (int s = 0; s < 64; ++s) z.piece[c][t][s] = splitMix(state);
    // Starts at 1 so that entry 0 stays zero, which lets computeKey XOR in enPassant[epFile]
    // without testing for a file.
    for (int f = 1; f <= 8; ++f) z.enPassant[f] = splitMix(state);
    for (int bit = 1; bit < 16; bit <<= 1) z.castling[bit] = splitMix(state);
    // r & (r - 1) is non-zero only when r has two or more bits. For r = 5 it is 4, and the entry
    // becomes castling[1] ^ castling[4]. For r = 4 it is 0 and the entry is skipped; the inner
    // loop would otherwise XOR it with itself to zero.
    for (int r = 0; r < 16; ++r)
        if (r & (r - 1))
            for (int bit = 1; bit < 16; bit <<= 1)
                if (r & bit) z.castling[r] ^= z.castling[bit];
    z.side = splitMix(state);
    return z;
}

}  // namespace

// constinit demands compile-time initialisation, so code that runs during static initialisation
// can already read the keys.
constinit const ZobristKeys Zobrist = buildZobrist();

void ChessBoard::clear() {
    // The assignment below resets chess960 along with the other fields, so the mode is carried
    // across by hand.
    int32_t keep960 = chess960;
    *this = ChessBoard();
    castleKingSquare[0] = castleKingSquare[1] = 0;
    castleRookSquare[0][0] = castleRookSquare[0][1] = 0;
    castleRookSquare[1][0] = castleRookSquare[1][1] = 0;
    chess960 = keep960;
}

// Updates the counters but neither key, so callers compute the keys once the pieces stand. The
// square must be empty.
void ChessBoard::placePiece(Piece p, Square s) {
    Color c = colorOf(p);
    PieceType t = typeOf(p);
    dropPiece(c, t, s);
    material[c] += BoardMaterial[t];
    phaseWeight[c] += PhaseWeights[t];
    // The signature counts each piece code in its own four bits: code 3 adds 1 << 12. A count
    // above 15 would carry into the next field. Kings are left out; if a colour has two,
    // kingSquare keeps the last one placed.
    if (t == King)
        kingSquare[c] = s;
    else
        materialSignature += 1ULL << (4 * p);
}

void ChessBoard::setStartPosition() {
    static constexpr PieceType backRank[8] = {Rook, Knight, Bishop, Queen, King, Bishop, Knight, Rook};
    clear();
    for (int f = 0; f < 8; ++f) {
        placePiece(makePiece(White, backRank[f]), makeSquare(f, 0));
        placePiece(makePiece(White, Pawn), makeSquare(f, 1));
        placePiece(makePiece(Black, Pawn), makeSquare(f, 6));
        placePiece(makePiece(Black, backRank[f]), makeSquare(f, 7));
    }
    sideToMove = White;
    castlingRights = 15;
    // The key covers castlingRights, yet can be computed before setupCastling here because all
    // four rights find their king and rook. setFen, where rights may be dropped, computes it
    // afterwards.
    key = computeKey();
    pawnKey = computePawnKey();
    setupCastling();
}

uint64_t ChessBoard::computeKey() const {
    uint64_t k = 0;
    for (Square s = 0; s < 64; ++s)
        if (mailbox[s]) k ^= Zobrist.piece[(colorPieces[White] >> s) & 1][mailbox[s]][s];
    k ^= Zobrist.enPassant[epFile];
    k ^= Zobrist.castling[castlingRights];
    if (sideToMove == Black) k ^= Zobrist.side;
    return k;
}

uint64_t ChessBoard::computePawnKey() const {
    uint64_t k = 0;
    for (Color c = Black; c <= White; ++c)
        for (Bitboard b = pieces(c, Pawn); b;) k ^= Zobrist.piece[c][Pawn][popLsb(b)];
    return k;
}

void ChessBoard::setupCastling() {
    static constexpr int outermost[2][2] = {{-1, -1}, {-1, -1}};
    setupCastling(outermost);
}

// Needs the pieces, kingSquare and castlingRights in place, and may clear rights, which changes
// what computeKey returns.
void ChessBoard::setupCastling(const int rookFiles[2][2]) {
    // A king off its back rank can no longer castle.
    if (kingSquare[White] >= 8) castlingRights &= ~CastlingMask[White];
    if (kingSquare[Black] < 56) castlingRights &= ~CastlingMask[Black];

    castleKingSquare[Black] = (castlingRights & CastlingMask[Black]) ? kingSquare[Black] : 60;
    castleKingSquare[White] = (castlingRights & CastlingMask[White]) ? kingSquare[White] : 4;
    castleRookSquare[ShortSide][Black] = 63;
    castleRookSquare[ShortSide][White] = 7;
    castleRookSquare[LongSide][Black] = 56;
    castleRookSquare[LongSide][White] = 0;
    castlePath[0][0] = castlePath[0][1] = castlePath[1][0] = castlePath[1][1] = 0;

    static constexpr uint8_t rightBit[2][2] = {{BlackShort, WhiteShort}, {BlackLong, WhiteLong}};
    for (Color c : {Black, White}) {
        for (int side : {ShortSide, LongSide}) {
            uint8_t bit = rightBit[side][c];
            if (!(castlingRights & bit)) continue;
            Square king = kingSquare[c];
            // Clears the file bits: a king on 62 gives 56, the first square of its rank.
            int rankBase = king & 56;
            Bitboard rooks = pieces(c, Rook) & RankMask[rankBase >> 3];
            // Rooks beyond the king on the castling side.
            Bitboard candidates = 0;
            for (int f = side == ShortSide ? fileOf(king) + 1 : 0; f < (side == ShortSide ? 8 : fileOf(king)); ++f)
                candidates |= rooks & SquareBit[rankBase + f];
            Square rook = -1;
            // A named file without a rook on the castling side leaves rook at -1, so the right is
            // dropped with no fallback to the outermost rook.
            if (rookFiles[side][c] >= 0) {
                Square named = rankBase + rookFiles[side][c];
                if (candidates & SquareBit[named]) rook = named;
            } else if (candidates) {
                // X-FEN: the outermost rook of that side.
                rook = side == ShortSide ? msb(candidates) : lsb(candidates);
            }
            if (rook < 0) {
                castlingRights &= ~bit;
                continue;
            }
            castleRookSquare[side][c] = rook;
            // Every square the king and the rook cross or land on, in standard chess and Chess960.
            Bitboard path = side == ShortSide
                ? Between[rook][rankBase + 4] | Between[king][rankBase + 7]
                : Between[king][rankBase + 1] | Between[rook][rankBase + 4];
            // Between leaves out both end squares, so each end above lies one step past a landing
            // square. With king 4 and rook 7 the path is 5 and 6; with king 4 and rook 0 it is 1,
            // 2 and 3. The castling king and rook must not count as their own blockers.
            castlePath[side][c] = path & ~SquareBit[king] & ~SquareBit[rook];
        }
    }
    // castleKingSquare follows the rights that survived the rook search.
    castleKingSquare[Black] = (castlingRights & CastlingMask[Black]) ? kingSquare[Black] : 60;
    castleKingSquare[White] = (castlingRights & CastlingMask[White]) ? kingSquare[White] : 4;
}

std::string ChessBoard::boardDrawing() const {
    static const char* separator = "|---|---|---|---|---|---|---|---|\n";
    std::string out = "\n";
    out += separator;
    for (int rank = 7; rank >= 0; --rank) {
        out += "|";
        for (int file = 0; file < 8; ++file) {
            out += ' ';
            out += PieceLetters[pieceOn(makeSquare(file, rank))];
            out += " |";
        }
        out += "\n";
        out += separator;
    }
    out += sideToMove == White ? "White to play\n" : "Black to play\n";
    return out;
}

void ChessBoard::printBoard() const {
    std::fputs(boardDrawing().c_str(), stdout);
    // Without the flush, text sent to a pipe could sit in the buffer.
    std::fflush(stdout);
}

const char* ChessBoard::unplayableReason() const {
    // The king count first: the check test needs both kings on their squares.
    if (popCount(pieces(White, King)) != 1 || popCount(pieces(Black, King)) != 1)
        return "each side needs exactly one king";
    const Bitboard backRanks = RankMask[0] | RankMask[7];
    if ((pieces(White, Pawn) | pieces(Black, Pawn)) & backRanks) return "a pawn on the first or last rank";
    // With the side to move as attacker, this asks whether the enemy king could be captured at
    // once.
    if (isSquareAttacked(kingSquare[sideToMove ^ 1], sideToMove)) return "the side not to move is in check";
    return nullptr;
}

const char* ChessBoard::setPlayableFen(const std::string& text) {
    if (!setFen(text)) return "the FEN cannot be read";
    return unplayableReason();
}

// Rebuilds the counters and signature from the piece sets, then compares them and fresh keys with
// the stored values.
bool ChessBoard::isConsistent() const {
    Bitboard all = 0;
    int32_t mat[2] = {}, phase[2] = {};
    uint64_t signature = 0;
    for (Piece p = 0; p < 16; ++p) {
        PieceType t = typeOf(p);
        if ((t == 0 || t == 7) && pieceSets[p]) return false;
        if (pieceSets[p] & all) return false;
        all |= pieceSets[p];
        if (pieceSets[p] & ~colorPieces[colorOf(p)]) return false;
        for (Bitboard b = pieceSets[p]; b;) {
            Square s = popLsb(b);
            if (mailbox[s] != t) return false;
            mat[colorOf(p)] += BoardMaterial[t];
            phase[colorOf(p)] += PhaseWeights[t];
            if (t != King) signature += 1ULL << (4 * p);
        }
    }
    if (all != occupied || (colorPieces[0] | colorPieces[1]) != occupied || (colorPieces[0] & colorPieces[1]))
        return false;
    // The loop above visits only squares found in a set, so a stale mailbox entry on an empty
    // square shows up here.
    for (Square s = 0; s < 64; ++s)
        if ((mailbox[s] != 0) != ((occupied >> s) & 1)) return false;
    // A side without a king passes, as boards under construction or from FEN may lack one.
    for (Color c : {Black, White})
        if (pieces(c, King) && !(pieces(c, King) & SquareBit[kingSquare[c]])) return false;
    return mat[0] == material[0] && mat[1] == material[1] && phase[0] == phaseWeight[0] &&
           phase[1] == phaseWeight[1] && signature == materialSignature && key == computeKey() &&
           pawnKey == computePawnKey();
}

}  // namespace Tovrin
