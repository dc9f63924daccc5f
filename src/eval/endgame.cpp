// Endgame recognisers: positions whose result the ordinary terms misjudge. Some get an exact
// score (known draws, king and pawn against king, mating a bare king with a rook or queen), others
// a scale on the endgame half (material plus that rarely converts).
#include "eval/eval.h"
#include "eval/kpk_bitbase.h"

namespace Tovrin {

namespace {

// Material signatures with White as the stronger side: one 4-bit counter per piece code.
constexpr uint64_t W(PieceType t, uint64_t n = 1) { return n << (4 * (8 + t)); }
constexpr uint64_t B(PieceType t, uint64_t n = 1) { return n << (4 * t); }

// The same material with the colours exchanged: Black's counters are the low 32 bits.
constexpr uint64_t swapColours(uint64_t signature) { return (signature >> 32) | (signature << 32); }

struct ScaledEnding {
    uint64_t signature;
    int scale;
};

// Material that is hard or impossible to win although one side is ahead.
constexpr ScaledEnding ScaledEndings[] = {
    {W(Knight) + B(Pawn), 8},
    {W(Bishop) + B(Pawn), 8},
    {W(Rook) + B(Knight), 8},
    {W(Rook) + B(Bishop), 8},
    {W(Knight, 2) + B(Knight), 2},
    {W(Knight) + W(Bishop) + B(Knight), 2},
    {W(Knight, 2) + B(Knight, 2), 2},
    {W(Knight, 2) + B(Bishop), 2},
    {W(Knight) + W(Bishop) + B(Bishop), 2},
    {W(Bishop, 2) + B(Knight), 4},
    {W(Bishop, 2) + B(Bishop), 4},
};

// Dead draws that the material counters alone do not reveal.
constexpr uint64_t DrawnEndings[] = {
    W(Knight, 2),
    W(Knight) + B(Knight),
    W(Bishop) + B(Knight),
    W(Bishop) + B(Bishop),
};

// Driving the bare king: bring the kings together and push the lone king to the edge.
constexpr int DistanceBonus[8] = {0, 0, 25, 20, 15, 10, 5, 0};

constexpr int EdgeBonusByRank[4][8] = {
    {80, 70, 60, 50, 50, 60, 70, 80},  // ranks 1 and 8
    {70, 60, 40, 30, 30, 40, 60, 70},  // ranks 2 and 7
    {60, 40, 20, 10, 10, 20, 40, 60},  // ranks 3 and 6
    {50, 30, 10, 0, 0, 10, 30, 50},    // ranks 4 and 5
};

constexpr int edgeBonus(Square s) {
    const int rank = rankOf(s);
    return EdgeBonusByRank[rank < 4 ? rank : 7 - rank][fileOf(s)];
}

bool matches(uint64_t signature, uint64_t whiteStronger) {
    return signature == whiteStronger || signature == swapColours(whiteStronger);
}

// The colour that holds the material of a one-sided signature.
Color strongSide(uint64_t signature) { return (signature >> 32) ? White : Black; }

int signedForSideToMove(const ChessBoard& board, Color strong, int score) {
    return board.sideToMove == strong ? score : -score;
}

int mateDrive(const ChessEval& eval, const ChessBoard& board, Color strong, PieceType piece) {
    const Square loneKing = board.kingSquare[strong ^ 1];
    const int score = DistanceBonus[distance(board.kingSquare[strong], loneKing)] + edgeBonus(loneKing) +
                      eval.pieces_score[piece].end;
    return signedForSideToMove(board, strong, score);
}

// King and pawn against king, looked up after turning the board so that the pawn moves up on
// files a-d.
int kpkScore(const ChessEval& eval, const ChessBoard& board, Color strong) {
    const int flipRanks = strong == White ? 0 : 56;
    Square pawn = lsb(board.pieces(strong, Pawn)) ^ flipRanks;
    Square strongKing = board.kingSquare[strong] ^ flipRanks;
    Square weakKing = board.kingSquare[strong ^ 1] ^ flipRanks;
    if (fileOf(pawn) >= 4) {
        pawn ^= 7;
        strongKing ^= 7;
        weakKing ^= 7;
    }
    if (!kpkWins(board.sideToMove == strong, pawn, strongKing, weakKing)) return 0;
    return signedForSideToMove(board, strong, eval.pieces_score[Pawn].end + 8 * rankOf(pawn));
}

}  // namespace

EndgameVerdict evaluateEndgame(const ChessEval& eval, const ChessBoard& board) {
    const bool noPawns = (board.pieceSets[makePiece(White, Pawn)] | board.pieceSets[makePiece(Black, Pawn)]) == 0;
    if (noPawns && board.material[White] + board.material[Black] <= InsufficientMaterial) return {true, 0, 32};

    const uint64_t signature = board.materialSignature;
    if (matches(signature, W(Pawn))) return {true, kpkScore(eval, board, strongSide(signature)), 32};
    for (const uint64_t drawn : DrawnEndings)
        if (matches(signature, drawn)) return {true, 0, 32};
    if (matches(signature, W(Rook))) return {true, mateDrive(eval, board, strongSide(signature), Rook), 32};
    if (matches(signature, W(Queen))) return {true, mateDrive(eval, board, strongSide(signature), Queen), 32};
    for (const ScaledEnding& ending : ScaledEndings)
        if (matches(signature, ending.signature)) return {false, 0, ending.scale};
    return {false, 0, 32};
}

}  // namespace Tovrin
