/*
 * Hands out moves one per call as a state machine: next() resumes at the stored stage, which
 * either returns a move or sets up the following stage and loops. Generating stages refill the
 * shared list and, except for quiet checks, score and sort the new range; reading stages then walk
 * it from readPos to endPos. The picker holds pointers to the board, the history table and the
 * list, so these must outlive it. The board must also be back in the node's position at every
 * call, because generators, pseudo-legality tests and exchange tests read it at that moment.
 */
#include "search/move_picker.h"

#include "search/see.h"
#include "search/sort_util.h"

namespace Tovrin {

namespace {

// Ordering scores. Captures and queen promotions (80000 + MVV/LVA) come first; evasion killers
// sit just below them, killer 2 above killer 1; quiet moves follow by history.
constexpr int QuietBase = 4000;
// Puts a promotion to a lesser piece that takes nothing behind the captures of its group. Among
// evasions such a move gets its history score instead.
constexpr int UnderPromotionScore = 4000;
// The gap holds because history counters stay below 64000: a quiet move scores at most 63999 +
// 4000 = 67999, while a queen promotion that takes nothing still scores 80000.
constexpr int EvasionKiller1Score = 70001;
constexpr int EvasionKiller2Score = 70002;
// A quiescence capture of a cheaper piece: searched only if the exchange does not lose.
constexpr int QsDoubtfulCaptureScore = 2000;

bool isQueenPromotion(ChessMove move) { return Move::promotion(move) == Queen; }

}  // namespace

MovePicker::MovePicker(const ChessBoard& board, const HistoryTable& history, MoveList& list,
                       ChessMove hashMove, ChessMove killer1, ChessMove killer2, ChessMove counterMove,
                       PickStage start)
    : board(&board),
      history(&history),
      list(&list),
      currentStage(start),
      hashMove(hashMove),
      killer1(killer1),
      killer2(killer2),
      counterMove(counterMove) {
    // The range is fixed here, so the caller must fill the list before constructing the picker.
    // The other starts begin with an empty range and set it when they generate.
    if (start == PickStage::List) endPos = list.end;
}

// The counter is read when the group is scored, so quiet moves profit from cut-offs found under
// the captures and killers already searched, but later updates do not reorder them.
int MovePicker::quietScore(ChessMove move) const {
    return historyValue(*history, board->sideToMove, move) + QuietBase;
}

void MovePicker::scoreCaptures() {
    for (int i = readPos; i < endPos; ++i) {
        const ChessMove m = list->moves[i].move;
        list->moves[i].score =
            Move::isCapture(m) || isQueenPromotion(m) ? captureScore(m) : UnderPromotionScore;
    }
}

void MovePicker::scoreQuiets() {
    for (int i = readPos; i < endPos; ++i) list->moves[i].score = quietScore(list->moves[i].move);
}

// Evasions come from one generator call, so killers are raised by score instead of having stages
// of their own. Without `withKillers` they rank by history like other quiet moves.
void MovePicker::scoreEvasions(bool withKillers) {
    for (int i = readPos; i < endPos; ++i) {
        const ChessMove m = list->moves[i].move;
        int score;
        if (Move::isCapture(m) || isQueenPromotion(m)) score = captureScore(m);
        else if (withKillers && m == killer1) score = EvasionKiller1Score;
        else if (withKillers && m == killer2) score = EvasionKiller2Score;
        else score = quietScore(m);
        list->moves[i].score = score;
    }
}

void MovePicker::scoreQsCaptures() {
    for (int i = readPos; i < endPos; ++i) {
        const ChessMove m = list->moves[i].move;
        // A rook taking a pawn (100 < 500) gets 2000 and must pass the exchange test later; a
        // knight taking a bishop (325 against 325) keeps its capture score. A queen promotion that
        // takes nothing has victim value 0 and so is doubtful too.
        list->moves[i].score = seePieceValue[Move::captured(m)] < seePieceValue[Move::piece(m)]
                                   ? QsDoubtfulCaptureScore
                                   : captureScore(m);
    }
}

// Replaces the list from `keep` on with one generator's moves and makes them the range to read.
void MovePicker::generateGroup(int (ChessBoard::*generate)(MoveList&) const, int keep) {
    // Kept entries (the bad captures) sit in front of the new group and are never overwritten.
    TOVRIN_ASSERT(keep >= 0 && keep <= list->end);
    // Cutting the list back first makes the generator append behind the kept entries and discards
    // the old group.
    list->end = keep;
    (board->*generate)(*list);
    TOVRIN_ASSERT(list->end >= keep && list->end <= 256);
    readPos = keep;
    endPos = list->end;
}

// Sorts the unread range alone, so bad captures kept in front of readPos stay where they are.
void MovePicker::sortGroup() { sortByScore(list->moves + readPos, endPos - readPos); }

// Captures that win material by their victim alone go out at once; the others only if the
// exchange on the square does not lose. What fails is dropped: quiescence has no later stage
// for it.
ChessMove MovePicker::pickQsCapture() {
    while (readPos < endPos) {
        const MoveEntry& entry = list->moves[readPos++];
        if (entry.score > QsDoubtfulCaptureScore || seeAtLeast(*board, entry.move, 0)) return entry.move;
    }
    return 0;
}

ChessMove MovePicker::next() {
    while (true) {
        // The group being read lies inside the list, whatever stage reads it.
        TOVRIN_ASSERT(readPos >= 0 && readPos <= endPos && endPos <= list->end);
        switch (currentStage) {
            case PickStage::HashMove:
                // The stage advances before the move is returned, so the next call goes on from
                // there whether or not the move was usable.
                currentStage = PickStage::GenerateCaptures;
                if (hashMove && board->isPseudoLegal(hashMove)) return emit(hashMove, PickStage::HashMove);
                break;

            case PickStage::GenerateCaptures:
                generateGroup(&ChessBoard::generateCaptures, 0);
                scoreCaptures();
                sortGroup();
                currentStage = PickStage::GoodCaptures;
                break;

            case PickStage::GoodCaptures:
                while (readPos < endPos) {
                    // Taken by value, since the slot may be overwritten below.
                    const MoveEntry entry = list->moves[readPos++];
                    const ChessMove m = entry.move;
                    if (m == hashMove) continue;
                    // The exchange test runs as each capture comes up, so a cut-off spares the
                    // tests of the rest.
                    if (seeAtLeast(*board, m, 0)) return emit(m, PickStage::GoodCaptures);
                    // Losing captures wait until after the quiet moves, in their sorted order,
                    // in the slots already read.
                    TOVRIN_ASSERT(badCaptureCount < readPos);
                    // With five captures of which the second and fourth lose, these end up in
                    // slots 0 and 1, and the quiet moves later start at slot 2.
                    list->moves[badCaptureCount++] = entry;
                }
                currentStage = PickStage::Killer1;
                break;

            case PickStage::Killer1:
                currentStage = PickStage::Killer2;
                // A killer was stored for this ply in another position, so it must be tested
                // against the present board.
                if (killer1 && killer1 != hashMove && board->isPseudoLegal(killer1))
                    return emit(killer1, PickStage::Killer1);
                break;

            case PickStage::Killer2:
                currentStage = PickStage::CounterMove;
                if (killer2 && killer2 != hashMove && killer2 != killer1 && board->isPseudoLegal(killer2))
                    return emit(killer2, PickStage::Killer2);
                break;

            case PickStage::CounterMove:
                currentStage = PickStage::GenerateQuiets;
                // Compared with every special move before it, as a move that fills two roles would
                // otherwise be searched twice.
                if (counterMove && counterMove != hashMove && counterMove != killer1 && counterMove != killer2 &&
                    board->isPseudoLegal(counterMove))
                    return emit(counterMove, PickStage::CounterMove);
                break;

            case PickStage::GenerateQuiets:
                // The quiet moves go right behind the bad captures kept at the front.
                generateGroup(&ChessBoard::generateQuiets, badCaptureCount);
                scoreQuiets();
                sortGroup();
                currentStage = PickStage::QuietMoves;
                break;

            case PickStage::QuietMoves:
                while (readPos < endPos) {
                    const ChessMove m = list->moves[readPos++].move;
                    // These had their turn in the earlier stages.
                    if (m == hashMove || m == killer1 || m == killer2 || m == counterMove) continue;
                    return emit(m, PickStage::QuietMoves);
                }
                // Goes back to the front of the list for the captures set aside there. The hash
                // move was skipped before they were stored, so it needs no test again.
                readPos = 0;
                endPos = badCaptureCount;
                currentStage = PickStage::BadCaptures;
                break;

            case PickStage::BadCaptures:
                if (readPos < endPos) return emit(list->moves[readPos++].move, PickStage::BadCaptures);
                currentStage = PickStage::Done;
                break;

            case PickStage::EvasionHashMove:
                currentStage = PickStage::GenerateEvasions;
                if (hashMove && board->isPseudoLegal(hashMove)) return emit(hashMove, PickStage::EvasionHashMove);
                break;

            case PickStage::GenerateEvasions:
                generateGroup(&ChessBoard::generateEvasions, 0);
                scoreEvasions(true);
                sortGroup();
                currentStage = PickStage::Evasions;
                break;

            case PickStage::Evasions:
                while (readPos < endPos) {
                    const ChessMove m = list->moves[readPos++].move;
                    if (m != hashMove) return emit(m, PickStage::Evasions);
                }
                currentStage = PickStage::Done;
                break;

            case PickStage::QsCaptures:
            case PickStage::QsCapturesAndChecks:
                generateGroup(&ChessBoard::generateQsCaptures, 0);
                scoreQsCaptures();
                sortGroup();
                // Both starts generate the same captures; the stage chosen here decides whether
                // quiet checks follow.
                currentStage = currentStage == PickStage::QsCaptures ? PickStage::QsGoodCaptures
                                                                     : PickStage::QsCapturesBeforeChecks;
                break;

            case PickStage::QsGoodCaptures:
                if (const ChessMove m = pickQsCapture()) return emit(m, PickStage::QsGoodCaptures);
                currentStage = PickStage::Done;
                break;

            case PickStage::QsCapturesBeforeChecks:
                if (const ChessMove m = pickQsCapture()) return emit(m, PickStage::QsCapturesBeforeChecks);
                currentStage = PickStage::GenerateQsChecks;
                break;

            case PickStage::GenerateQsChecks:
                // The captures are used up by now, so the whole list is overwritten. Checks are
                // left unscored and go out in generator order.
                generateGroup(&ChessBoard::generateQuietChecks, 0);
                currentStage = PickStage::QsChecks;
                break;

            case PickStage::QsChecks:
                // A check that simply hangs the checking piece tells quiescence nothing.
                while (readPos < endPos) {
                    const ChessMove m = list->moves[readPos++].move;
                    if (seeAtLeast(*board, m, 0)) return emit(m, PickStage::QsChecks);
                }
                currentStage = PickStage::Done;
                break;

            case PickStage::QsEvasions:
                generateGroup(&ChessBoard::generateQsEvasions, 0);
                scoreEvasions(false);
                sortGroup();
                currentStage = PickStage::QsEvasionMoves;
                break;

            case PickStage::QsEvasionMoves:
                if (readPos < endPos) return emit(list->moves[readPos++].move, PickStage::QsEvasionMoves);
                currentStage = PickStage::Done;
                break;

            case PickStage::List:
                // Moves go out in the caller's order, with no scoring and no hash move test.
                if (readPos < endPos) return emit(list->moves[readPos++].move, PickStage::List);
                currentStage = PickStage::Done;
                break;

            case PickStage::Done:
                // The stage stays at Done, so further calls keep returning 0.
                lastStage = PickStage::Done;
                return 0;
        }
    }
}

}  // namespace Tovrin
