// The invariant checks: in the checked build a move that does not fit the board stops the program
// at once, naming the broken condition, instead of corrupting the position for the rest of a
// search; in the optimised build a check costs nothing, not even the evaluation of its condition.
#include <gtest/gtest.h>

#include "core/core_test_support.h"
#include "core/invariant.h"

using namespace Tovrin;
using TovrinTest::boardFromFen;

TEST(InvariantTest, MovesThatDoNotFitTheBoardStopTheCheckedBuild) {
    if (!InvariantChecks) GTEST_SKIP() << "invariant checks are compiled out of this build";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* fen;
        ChessMove move;
        const char* broken;   // a fragment of the condition the failure names
    };
    const Case cases[] = {
        // The knight of the move is not on b1.
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", Move::make(1, 18, Knight), "mailbox\\[s\\] == t"},
        // d2 is taken by White's own pawn: the knight would land on it.
        {"4k3/8/8/8/8/8/3P4/1N2K3 w - - 0 1", Move::make(1, 11, Knight), "mailbox\\[s\\] == 0"},
        // A pawn promoting to a king, and a knight promoting at all.
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", Move::make(49, 57, Pawn, 0, King), "promotion"},
        {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", Move::make(1, 18, Knight, 0, Queen), "promotion"},
    };
    for (const Case& c : cases) {
        EXPECT_DEATH(
            {
                ChessBoard board = boardFromFen(c.fen);
                UndoRecord undo;
                board.makeMove(c.move, undo);
            },
            std::string("invariant failed: .*") + c.broken)
            << c.fen;
    }
}

TEST(InvariantTest, TheOptimisedBuildDoesNotEvaluateTheCondition) {
    if (InvariantChecks) GTEST_SKIP() << "this build checks its invariants";
    int evaluated = 0;
    TOVRIN_ASSERT(++evaluated < 0);
    EXPECT_EQ(evaluated, 0);
}
