/*
 * Finds a legal move by comparing the long text of each generated move and returning the first
 * match.
 */
#include "core/core_test_support.h"

#include "core/movetext.h"

namespace TovrinTest {

Tovrin::ChessMove findMove(Tovrin::ChessBoard& board, const std::string& longText) {
    Tovrin::MoveList list;
    board.generateLegalMoves(list);
    for (int i = 0; i < list.size(); ++i)
        if (Tovrin::moveToLongText(list[i]) == longText) return list[i];
    return 0;
}

}  // namespace TovrinTest
