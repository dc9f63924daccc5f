#include "core/perft.h"

#include "core/movetext.h"

namespace Tovrin {

namespace {

inline void generateForPerft(const ChessBoard& board, MoveList& list) {
    if (board.inCheck())
        board.generateEvasions(list);
    else {
        board.generateCaptures(list);
        board.generateQuiets(list);
    }
}

}  // namespace

uint64_t perftCount(ChessBoard& board, int depth) {
    if (depth < 1) return 0;
    MoveList list;
    generateForPerft(board, list);
    uint64_t nodes = 0;
    UndoRecord undo;
    for (int i = 0; i < list.end; ++i) {
        const ChessMove m = list[i];
        board.makeMove(m, undo);
        if (!board.leftKingAttacked()) nodes += depth == 1 ? 1 : perftCount(board, depth - 1);
        board.unmakeMove(m, undo);
    }
    return nodes;
}

bool perftChecked(ChessBoard& board, int depth, uint64_t& nodes) {
    if (depth < 1) return true;
    MoveList list;
    generateForPerft(board, list);
    UndoRecord undo;
    for (int i = 0; i < list.end; ++i) {
        const ChessMove m = list[i];
        const ChessBoard before = board;
        board.makeMove(m, undo);
        if (!board.isConsistent()) return false;
        if (!board.leftKingAttacked()) {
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
    MoveList list;
    generateForPerft(board, list);
    UndoRecord undo;
    for (int i = 0; i < list.end; ++i) {
        const ChessMove m = list[i];
        board.makeMove(m, undo);
        if (!board.leftKingAttacked()) {
            if (depth > 1) {
                perftDetailed(board, depth - 1, counters);
            } else {
                ++counters.nodes;
                if (Move::isCapture(m)) ++counters.captures;
                if (Move::isEnPassant(m)) ++counters.enPassant;
                if (Move::isPromotion(m)) ++counters.promotions;
                if (Move::isCastling(m)) ++counters.castles;
                if (board.inCheck()) {
                    ++counters.checks;
                    MoveList evasions;
                    board.generateEvasions(evasions);
                    bool escape = false;
                    UndoRecord inner;
                    for (int j = 0; j < evasions.end && !escape; ++j) {
                        board.makeMove(evasions[j], inner);
                        escape = !board.leftKingAttacked();
                        board.unmakeMove(evasions[j], inner);
                    }
                    if (!escape) ++counters.mates;
                }
            }
        }
        board.unmakeMove(m, undo);
    }
}

int divide(ChessBoard& board, int depth, DivideEntry (&entries)[256]) {
    MoveList list;
    generateForPerft(board, list);
    int count = 0;
    UndoRecord undo;
    for (int i = 0; i < list.end; ++i) {
        const ChessMove m = list[i];
        board.makeMove(m, undo);
        if (!board.leftKingAttacked()) {
            entries[count].count = depth < 2 ? 1 : perftCount(board, depth - 1);
            entries[count].text = moveToLongText(m);
            ++count;
        }
        board.unmakeMove(m, undo);
    }
    return count;
}

}  // namespace Tovrin
