/*
 * Walks the tree of legal moves depth first on a single board that the levels share by reference.
 * Generated moves may leave the mover's king attacked, so each is made, tested and unmade, with
 * the visitor running between test and unmake. Counting, classifying and dividing build on that
 * loop, while perftChecked has its own so it can inspect the board between the steps.
 */
#include "core/perft.h"

#include "core/movetext.h"

namespace Tovrin {

namespace {

// Returns whether the side to move is in check.
inline bool generateForPerft(const ChessBoard& board, MoveList& list) {
    const bool inCheck = board.inCheck();
    if (inCheck)
        board.generateEvasions(list);
    else {
        board.generateCaptures(list);
        board.generateQuiets(list);
    }
    return inCheck;
}

// Calls visit(move) for each legal move while it stands made on the board.
template <typename Visit>
void forEachLegalMove(ChessBoard& board, Visit visit) {
    // list, inCheck and undo belong to one level, so visit may recurse, provided it hands the
    // board back as it found it.
    MoveList list;
    const bool inCheck = generateForPerft(board, list);
    UndoRecord undo;
    for (int i = 0; i < list.end; ++i) {
        const ChessMove m = list[i];
        board.makeMove(m, undo);
        if (!board.leftKingAttacked(m, inCheck)) visit(m);
        board.unmakeMove(m, undo);
    }
}

}  // namespace

uint64_t perftCount(ChessBoard& board, int depth) {
    if (depth < 1) return 0;
    uint64_t nodes = 0;
    // The last ply is counted here because a call with depth 0 returns 0. From the usual starting
    // position depth 1 gives 20 and depth 2 gives 400.
    if (depth == 1)
        forEachLegalMove(board, [&](ChessMove) { ++nodes; });
    else
        forEachLegalMove(board, [&](ChessMove) { nodes += perftCount(board, depth - 1); });
    return nodes;
}

// nodes is added to, not reset. After a false result it holds a partial count and the board may
// still have moves made on it.
bool perftChecked(ChessBoard& board, int depth, uint64_t& nodes) {
    if (depth < 1) return true;
    MoveList list;
    const bool inCheck = generateForPerft(board, list);
    UndoRecord undo;
    for (int i = 0; i < list.end; ++i) {
        const ChessMove m = list[i];
        const ChessBoard before = board;
        board.makeMove(m, undo);
        if (!board.isConsistent()) return false;
        // The shortcut legality test must agree with the full attack test on every move.
        const bool exposed = board.leftKingAttacked();
        if (board.leftKingAttacked(m, inCheck) != exposed) return false;
        if (!exposed) {
            if (depth == 1)
                ++nodes;
            else if (!perftChecked(board, depth - 1, nodes))
                return false;
        }
        board.unmakeMove(m, undo);
        if (!(before == board)) return false;
    }
    return true;
}

void perftDetailed(ChessBoard& board, int depth, PerftCounters& counters) {
    if (depth < 1) return;
    forEachLegalMove(board, [&](ChessMove m) {
        if (depth > 1) {
            perftDetailed(board, depth - 1, counters);
            return;
        }
        ++counters.nodes;
        // Kinds overlap: en passant carries a Pawn victim and so counts as a capture too, as does
        // a capturing promotion.
        if (Move::isCapture(m)) ++counters.captures;
        if (Move::isEnPassant(m)) ++counters.enPassant;
        if (Move::isPromotion(m)) ++counters.promotions;
        if (Move::isCastling(m)) ++counters.castles;
        // The opponent is now to move, so this is check given by m; with no legal reply it is
        // mate.
        if (board.inCheck()) {
            ++counters.checks;
            bool escape = false;
            forEachLegalMove(board, [&](ChessMove) { escape = true; });
            if (!escape) ++counters.mates;
        }
    });
}

int divide(ChessBoard& board, int depth, DivideEntry (&entries)[256]) {
    int count = 0;
    forEachLegalMove(board, [&](ChessMove m) {
        // perftCount returns 0 for depth 0, so a root move at depth 1 is counted as 1 here.
        entries[count].count = depth < 2 ? 1 : perftCount(board, depth - 1);
        entries[count].text = moveToLongText(m);
        ++count;
    });
    return count;
}

}  // namespace Tovrin
