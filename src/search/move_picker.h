// The staged move picker: hands out a node's moves best-first, generating each group only when
// the earlier ones did not cut off.
#pragma once

#include <cstdint>

#include "core/board.h"
#include "core/invariant.h"
#include "core/types.h"
#include "search/move_ordering_tables.h"

namespace Tovrin {

// Stages of the picker. The six marked "start" are where a node begins; every other stage is
// reached by falling through from the one before.
enum class PickStage : uint8_t {
    // Main search, not in check.
    HashMove,  // start
    GenerateCaptures,
    GoodCaptures,
    Killer1,
    Killer2,
    CounterMove,
    GenerateQuiets,
    QuietMoves,  // the only stage whose moves are reduced and pruned by move count
    BadCaptures,
    // Main search, in check.
    EvasionHashMove,  // start
    GenerateEvasions,
    Evasions,
    // Quiescence below its first ply: captures and queen promotions that do not lose material.
    QsCaptures,  // start
    QsGoodCaptures,
    // First quiescence ply: the same captures, then quiet checks.
    QsCapturesAndChecks,  // start
    QsCapturesBeforeChecks,
    GenerateQsChecks,
    QsChecks,
    // Quiescence in check.
    QsEvasions,  // start
    QsEvasionMoves,
    // Root: a list the caller has filled and ordered.
    List,  // start
    Done,
};

class MovePicker {
public:
    // `list` is the node's own list (the search stack entry's), which the picker fills and
    // scores; for the List start it must already hold the moves. Killers and the counter move
    // are used only by the main-search stages; 0 stands for none.
    MovePicker(const ChessBoard& board, const HistoryTable& history, MoveList& list, ChessMove hashMove,
               ChessMove killer1, ChessMove killer2, ChessMove counterMove, PickStage start);

    // The next pseudo-legal move, 0 when none is left. The caller still has to reject moves
    // that leave its own king attacked.
    ChessMove next();
    // The stage the move last returned by next() came from.
    PickStage stage() const { return lastStage; }

private:
    ChessMove emit(ChessMove move, PickStage from) {
        TOVRIN_ASSERT(move != 0 && from != PickStage::Done);
        lastStage = from;
        return move;
    }
    void scoreCaptures();
    void scoreQuiets();
    void scoreEvasions(bool withKillers);
    void scoreQsCaptures();
    int quietScore(ChessMove move) const;
    void generateGroup(int (ChessBoard::*generate)(MoveList&) const, int keep);
    void sortGroup();
    ChessMove pickQsCapture();

    const ChessBoard* board;
    const HistoryTable* history;
    MoveList* list;
    PickStage lastStage = PickStage::Done;
    PickStage currentStage;
    int readPos = 0;
    int endPos = 0;
    int badCaptureCount = 0;  // bad captures are set aside at the front of the list
    ChessMove hashMove;
    ChessMove killer1;
    ChessMove killer2;
    ChessMove counterMove;
};

}  // namespace Tovrin
