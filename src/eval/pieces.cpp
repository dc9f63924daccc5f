// Piece and king terms: material and square values, mobility, outposts, trapped pieces, rooks on
// open files and the seventh rank, attacks on the king zone, and the king's pawn shelter.
// Square names in the comments are White's; for Black every rule is mirrored vertically.
#include <algorithm>

#include "core/bitboard.h"
#include "eval/eval_terms.h"

namespace Tovrin {

namespace {

constexpr Square A1 = 0, B1 = 1, C1 = 2, F1 = 5, G1 = 6, H1 = 7;
constexpr Square A6 = 40, B6 = 41, G6 = 46, H6 = 47;
constexpr Square A7 = 48, B7 = 49, G7 = 54, H7 = 55;

bool has(Bitboard set, Color c, Square whiteSquare) {
    return (set >> relativeSquare(c, whiteSquare)) & 1;
}

// Squares a piece of colour c may use: not blocked by its own men, not covered by enemy pawns.
Bitboard mobilityArea(const ChessBoard& board, Color c, const EvalInfo& info) {
    return ~(board.colorPieces[c] | info.pawnAttacks[c ^ 1]);
}

// A minor piece on a square that no enemy pawn attacks and an own pawn defends.
bool isOutpost(Square s, Color c, const EvalInfo& info) {
    return (info.pawnAttacks[c ^ 1] & SquareBit[s]) == 0 && (info.pawnAttacks[c] & SquareBit[s]) != 0;
}

template <Color c>
EvalScore knightTerms(const ChessEval& eval, const ChessBoard& board, Bitboard area, EvalInfo& info) {
    const int code = makePiece(c, Knight);
    const Bitboard enemyPawns = board.pieces(c ^ 1, Pawn);
    EvalScore score;

    for (Bitboard b = board.pieceSets[code]; b;) {
        const Square s = popLsb(b);
        score += eval.pieces_score[Knight] + eval.psqt[code][s];
        const Bitboard attacks = KnightAttacks[s];
        info.knightAttacks[c] |= attacks;
        info.mobility[c] += eval.mobility_knight[popCount(attacks & area)];
        if (isOutpost(s, c, info)) score += eval.outpost_knight[c][s];

        // A knight that took a rook pawn on a7 is shut in by b7 and a6.
        const Square rel = relativeSquare(c, s);
        if ((rel == A7 && has(enemyPawns, c, B7) && has(enemyPawns, c, A6)) ||
            (rel == H7 && has(enemyPawns, c, G7) && has(enemyPawns, c, H6)))
            score += eval.trapped_knight;
    }
    return score;
}

template <Color c>
EvalScore bishopTerms(const ChessEval& eval, const ChessBoard& board, Bitboard area, EvalInfo& info) {
    const int code = makePiece(c, Bishop);
    const Bitboard enemyPawns = board.pieces(c ^ 1, Pawn);
    EvalScore score;

    for (Bitboard b = board.pieceSets[code]; b;) {
        const Square s = popLsb(b);
        score += eval.pieces_score[Bishop] + eval.psqt[code][s];
        const Bitboard attacks = bishopAttacks(s, board.occupied);
        info.bishopAttacks[c] |= attacks;
        info.mobility[c] += eval.mobility_bishop[popCount(attacks & area)];
        if (isOutpost(s, c, info)) score += eval.outpost_bishop[c][s];

        // The classic Bxa7 trap: ...b6 cuts the bishop off.
        const Square rel = relativeSquare(c, s);
        if ((rel == A7 && has(enemyPawns, c, B6)) || (rel == H7 && has(enemyPawns, c, G6)))
            score += eval.trapped_bishop;
    }
    return score;
}

template <Color c>
EvalScore rookTerms(const ChessEval& eval, const ChessBoard& board, Bitboard area, EvalInfo& info) {
    const int code = makePiece(c, Rook);
    const Bitboard ownPawns = board.pieces(c, Pawn);
    const Bitboard enemyPawns = board.pieces(c ^ 1, Pawn);
    const Square ownKing = relativeSquare(c, board.kingSquare[c]);
    const int seventh = c == White ? 6 : 1;
    const int eighth = c == White ? 7 : 0;
    EvalScore score;

    for (Bitboard b = board.pieceSets[code]; b;) {
        const Square s = popLsb(b);
        score += eval.pieces_score[Rook] + eval.psqt[code][s];
        const Bitboard attacks = rookAttacks(s, board.occupied);
        info.rookAttacks[c] |= attacks;
        info.mobility[c] += eval.mobility_rook[popCount(attacks & area)];

        const Bitboard file = FileMask[fileOf(s)];
        if ((file & ownPawns) == 0) score += (file & enemyPawns) ? eval.rook_semiopen_file : eval.rook_open_file;

        if (rankOf(s) == seventh && (rankOf(board.kingSquare[c ^ 1]) == eighth || (enemyPawns & RankMask[seventh]) != 0))
            score += eval.rook_7th;

        // A rook shut in the corner by its own uncastled king.
        const Square rel = relativeSquare(c, s);
        if (((rel == A1 || rel == B1) && (ownKing == B1 || ownKing == C1) && ownKing > rel) ||
            ((rel == G1 || rel == H1) && (ownKing == F1 || ownKing == G1 || ownKing == H1) && ownKing < rel))
            score += eval.trapped_rook;
    }
    return score;
}

template <Color c>
EvalScore queenTerms(const ChessEval& eval, const ChessBoard& board, Bitboard area, EvalInfo& info) {
    const int code = makePiece(c, Queen);
    EvalScore score;

    for (Bitboard b = board.pieceSets[code]; b;) {
        const Square s = popLsb(b);
        score += eval.pieces_score[Queen] + eval.psqt[code][s];
        const Bitboard attacks = queenAttacks(s, board.occupied);
        info.queenAttacks[c] |= attacks;
        info.mobility[c] += eval.mobility_queen[popCount(attacks & area)];
    }
    return score;
}

// The weighted count of king-zone squares that one enemy piece type attacks. Most types reach
// none of the zone, and an empty set needs no count.
int zoneAttacks(Bitboard zone, Bitboard attacks, int weight) {
    const Bitboard hit = zone & attacks;
    return hit ? popCount(hit) * weight : 0;
}

// The mobility area is the same for all four piece types: computed once here. The terms are
// made once per colour (a template argument), so that their mirrored squares, ranks and
// piece codes are constants rather than computed for every piece.
template <Color c>
EvalScore pieceTerms(const ChessEval& eval, const ChessBoard& board, EvalInfo& info) {
    // The colour's attack unions start here: the evaluation does not zero info (its mobility
    // sums start at zero by EvalScore's own constructor).
    info.knightAttacks[c] = info.bishopAttacks[c] = info.rookAttacks[c] = info.queenAttacks[c] = 0;
    const Bitboard area = mobilityArea(board, c, info);
    EvalScore score = knightTerms<c>(eval, board, area, info);
    score += bishopTerms<c>(eval, board, area, info);
    score += rookTerms<c>(eval, board, area, info);
    score += queenTerms<c>(eval, board, area, info);
    return score;
}

// One piece type's terms: the copy of colour c, with that colour's mobility area.
using PieceTypeTerms = EvalScore (*)(const ChessEval&, const ChessBoard&, Bitboard, EvalInfo&);
template <PieceTypeTerms ForBlack, PieceTypeTerms ForWhite>
EvalScore forColour(const ChessEval& eval, const ChessBoard& board, Color c, EvalInfo& info) {
    return (c == White ? ForWhite : ForBlack)(eval, board, mobilityArea(board, c, info), info);
}

}  // namespace

EvalScore evaluatePieces(const ChessEval& eval, const ChessBoard& board, Color c, EvalInfo& info) {
    return c == White ? pieceTerms<White>(eval, board, info) : pieceTerms<Black>(eval, board, info);
}

EvalScore evaluateKnights(const ChessEval& eval, const ChessBoard& board, Color c, EvalInfo& info) {
    return forColour<knightTerms<Black>, knightTerms<White>>(eval, board, c, info);
}
EvalScore evaluateBishops(const ChessEval& eval, const ChessBoard& board, Color c, EvalInfo& info) {
    return forColour<bishopTerms<Black>, bishopTerms<White>>(eval, board, c, info);
}
EvalScore evaluateRooks(const ChessEval& eval, const ChessBoard& board, Color c, EvalInfo& info) {
    return forColour<rookTerms<Black>, rookTerms<White>>(eval, board, c, info);
}
EvalScore evaluateQueens(const ChessEval& eval, const ChessBoard& board, Color c, EvalInfo& info) {
    return forColour<queenTerms<Black>, queenTerms<White>>(eval, board, c, info);
}

// Attacks on the squares around the king. The penalty grows with the square of the weighted
// attack count: one attacker is a nuisance, several together are a mating attack.
EvalScore evaluateKing(const ChessEval& eval, const ChessBoard& board, Color c, EvalInfo& info) {
    const Square k = board.kingSquare[c];
    const Bitboard zone = KingAttacks[k];
    const Color them = c ^ 1;
    const int h = zoneAttacks(zone, info.knightAttacks[them], eval.king_attackers_weight[Knight]) +
                  zoneAttacks(zone, info.bishopAttacks[them], eval.king_attackers_weight[Bishop]) +
                  zoneAttacks(zone, info.rookAttacks[them], eval.king_attackers_weight[Rook]) +
                  zoneAttacks(zone, info.queenAttacks[them], eval.king_attackers_weight[Queen]);
    info.kingAttack[c] = EvalScore(-(h * h / 2), -(h / 16));
    return eval.psqt[makePiece(c, King)][k];
}

namespace {

// Made once per colour, as the piece terms are.
template <Color c>
EvalScore shelterTerms(const ChessEval& eval, const ChessBoard& board) {
    const Square k = board.kingSquare[c];
    const int centre = std::clamp(fileOf(k), 1, 6);
    const Bitboard window = ~ForwardRanks[c ^ 1][rankOf(k)];  // the king's rank and everything ahead
    const Bitboard own = board.pieces(c, Pawn) & window;
    const Bitboard enemy = board.pieces(c ^ 1, Pawn) & window;
    EvalScore score;

    for (int f = centre - 1; f <= centre + 1; f++) {
        const int m = f < 4 ? f : 7 - f;
        const Bitboard ownOnFile = own & FileMask[f];
        const Bitboard enemyOnFile = enemy & FileMask[f];
        // The pawn nearest to the king: the lowest for White, the highest for Black.
        const int ownRank = ownOnFile ? relativeRank(c, c == White ? lsb(ownOnFile) : msb(ownOnFile)) : 0;
        const int enemyRank = enemyOnFile ? relativeRank(c, c == White ? lsb(enemyOnFile) : msb(enemyOnFile)) : 0;
        const int kind = (enemyRank != 6 && enemyRank == ownRank + 1) ? 1 : 0;
        score += eval.pawn_shield[m][ownRank] + eval.pawn_storm[kind][m][enemyRank];
    }
    return score;
}

}  // namespace

// Pawns in front of the king (shield) and enemy pawns advancing on it (storm), on the king's
// file and its two neighbours; a king on a rook file is treated as if on the knight file.
EvalScore evaluateKingShelter(const ChessEval& eval, const ChessBoard& board, Color c) {
    return c == White ? shelterTerms<White>(eval, board) : shelterTerms<Black>(eval, board);
}

}  // namespace Tovrin
