/*
 * Checks the order and completeness of the moves that MovePicker hands out, and the tables that
 * this order draws on. Most tests set up a position, let the fixture's pick() run a picker from a
 * given start stage until it is empty, and compare moves and stages with expected ones or with the
 * board's own generator. Comparing sorted lists shows that no move is missing, added or repeated,
 * while unsorted comparisons check the order itself. The last two tests work on MoveOrderingTables
 * directly and follow killers, counter moves and history values through cut-offs.
 */
#include "search/move_picker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "core/core_test_support.h"
#include "core/movetext.h"
#include "search/see.h"
#include "test_support.h"

namespace Tovrin {
namespace {

// The board supplies what the text leaves out, so that the result can be compared directly with
// generated moves. The end position left in pos is not used.
ChessMove coordinateMove(const ChessBoard& board, const std::string& text) {
    size_t pos = 0;
    return parseCoordinateMove(board, text, pos);
}

struct Picked {
    ChessMove move;
    PickStage stage;
};

// Everything the picker hands out, with the stage of each move.
std::vector<Picked> drain(MovePicker& picker) {
    std::vector<Picked> out;
    // A zero move marks the end. The stage is read right after next(), as it describes the move
    // just returned.
    while (const ChessMove m = picker.next()) {
        out.push_back({m, picker.stage()});
        // No chess position has this many moves. Breaking off turns an endless picker into a
        // failed comparison instead of a hanging test.
        if (out.size() > 512) break;  // a picker that never ends
    }
    return out;
}

std::vector<ChessMove> movesOf(const std::vector<Picked>& picked) {
    std::vector<ChessMove> moves;
    for (const Picked& p : picked) moves.push_back(p.move);
    return moves;
}

// Works on a copy and keeps duplicates, so two sorted lists are equal exactly when they hold the
// same moves equally often.
std::vector<ChessMove> sorted(std::vector<ChessMove> moves) {
    std::sort(moves.begin(), moves.end());
    return moves;
}

std::vector<ChessMove> allPseudoLegal(const ChessBoard& board) {
    MoveList list;
    // The second argument tells the generator whether the side to move is in check, so in check
    // the list holds evasions.
    board.generateAllMoves(list, board.inCheck());
    std::vector<ChessMove> moves;
    for (int i = 0; i < list.end; ++i) moves.push_back(list.moves[i].move);
    return moves;
}

// Returns moves.size() for a move that is absent, which callers use to assert that it was not
// handed out.
size_t indexOf(const std::vector<ChessMove>& moves, ChessMove m) {
    return static_cast<size_t>(std::find(moves.begin(), moves.end(), m) - moves.begin());
}

class MovePickerTest : public ::testing::Test {
protected:
    // With cleared history, quiet moves tie unless a test gives them values of its own.
    void SetUp() override { tables.clear(); }

    std::vector<Picked> pick(const ChessBoard& board, PickStage start, ChessMove hashMove = 0, ChessMove killer1 = 0,
                             ChessMove killer2 = 0, ChessMove counter = 0) {
        MovePicker picker(board, tables.history, list, hashMove, killer1, killer2, counter, start);
        return drain(picker);
    }

    MoveOrderingTables tables;
    // The picker's move storage, and for PickStage::List also its input: such a test fills it
    // before calling pick().
    MoveList list;
};

const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST_F(MovePickerTest, HashMoveFirstOnlyWhenPseudoLegal) {
    const ChessBoard board = TovrinTest::boardFromFen(StartFen);
    const ChessMove knight = coordinateMove(board, "g1f3");
    // A hash move from another position (a key collision): e2 to e5 in one go.
    const ChessMove collision = Move::make(12, 36, Pawn);

    const std::vector<Picked> withHash = pick(board, PickStage::HashMove, knight);
    ASSERT_FALSE(withHash.empty());
    EXPECT_EQ(withHash[0].move, knight);
    EXPECT_EQ(withHash[0].stage, PickStage::HashMove);
    // The hash move is also among the generated moves, so the later stages have to leave it out.
    EXPECT_EQ(sorted(movesOf(withHash)), sorted(allPseudoLegal(board))) << "the hash move came back twice";

    const std::vector<Picked> withCollision = pick(board, PickStage::HashMove, collision);
    // The colliding move is not in the generator's list, so equality proves that the picker
    // rejected it and still went on to all other moves.
    EXPECT_EQ(sorted(movesOf(withCollision)), sorted(allPseudoLegal(board)));
}

TEST_F(MovePickerTest, PawnTakesQueenBeforeQueenTakesPawn) {
    const ChessBoard board = TovrinTest::boardFromFen("4k3/p7/8/3q4/4P3/8/8/Q3K3 w - - 0 1");
    const std::vector<Picked> picked = pick(board, PickStage::HashMove);
    // The pawn on a7 is unguarded, so the queen's capture wins material too. Both moves thus
    // belong to the same stage, and the order inside it is what is tested: the more valuable
    // victim comes first.
    ASSERT_GE(picked.size(), 2u);
    EXPECT_EQ(picked[0].move, coordinateMove(board, "e4d5"));
    EXPECT_EQ(picked[1].move, coordinateMove(board, "a1a7"));
    EXPECT_EQ(picked[0].stage, PickStage::GoodCaptures);
    EXPECT_EQ(picked[1].stage, PickStage::GoodCaptures);
}

TEST_F(MovePickerTest, LosingCaptureComesLastInSearchAndNeverInQuiescence) {
    const ChessBoard board = TovrinTest::boardFromFen("4k3/8/2p5/3p4/8/8/3Q4/4K3 w - - 0 1");
    const ChessMove queenTakesPawn = coordinateMove(board, "d2d5");
    // The queen wins a pawn and is lost to the pawn on c6, so the exchange value is a pawn less a
    // queen. The assertion makes sure that the position really offers a losing capture.
    ASSERT_EQ(see(board, queenTakesPawn), -875);

    const std::vector<Picked> main = pick(board, PickStage::HashMove);
    ASSERT_FALSE(main.empty());
    EXPECT_EQ(main.back().move, queenTakesPawn);
    EXPECT_EQ(main.back().stage, PickStage::BadCaptures);
    EXPECT_EQ(std::count_if(main.begin(), main.end() - 1,
                            [](const Picked& p) { return p.stage == PickStage::QuietMoves; }),
              static_cast<long>(main.size()) - 1)
        << "every other move is quiet and must come before the losing capture";

    // Both starts are tried, since adding checks must not let the losing capture back in.
    for (PickStage start : {PickStage::QsCaptures, PickStage::QsCapturesAndChecks}) {
        const std::vector<ChessMove> qs = movesOf(pick(board, start));
        EXPECT_EQ(indexOf(qs, queenTakesPawn), qs.size()) << "quiescence start " << static_cast<int>(start);
    }
}

TEST_F(MovePickerTest, MainSearchStagesInOrder) {
    // Bxg7 and Qxg7 win a rook; Qxd5 loses the queen to the pawn on c6.
    const ChessBoard board = TovrinTest::boardFromFen("4k3/6rp/2p5/3r4/8/8/1B4Q1/R3K1N1 w - - 0 1");
    const ChessMove hash = coordinateMove(board, "a1a7");
    const ChessMove killer1 = coordinateMove(board, "g1f3");
    const ChessMove killer2 = coordinateMove(board, "e1f1");
    const ChessMove counter = coordinateMove(board, "a1b1");
    const ChessMove favourite = coordinateMove(board, "g1h3");
    const ChessMove second = coordinateMove(board, "b2c3");
    // History is indexed by side, piece and target square. These two entries are the only ones
    // that are not zero, so 500 and then 100 should lead the remaining quiet moves.
    tables.history[White][Knight][Move::to(favourite)] = 500;
    tables.history[White][Bishop][Move::to(second)] = 100;

    // All four special moves are quiet moves of this position, so they would come up again among
    // the generated quiets if the picker did not skip them.
    const std::vector<Picked> picked = pick(board, PickStage::HashMove, hash, killer1, killer2, counter);
    const std::vector<ChessMove> moves = movesOf(picked);
    EXPECT_EQ(sorted(moves), sorted(allPseudoLegal(board)));

    // Stages never go back.
    for (size_t i = 1; i < picked.size(); ++i)
        EXPECT_LE(static_cast<int>(picked[i - 1].stage), static_cast<int>(picked[i].stage)) << i;

    ASSERT_EQ(picked.size(), moves.size());
    ASSERT_GE(picked.size(), 9u);
    // Both captures take the rook on g7, and the bishop goes before the queen as the cheaper
    // attacker. The killers and the counter move follow in the order in which they were passed.
    const std::vector<ChessMove> head = {hash, coordinateMove(board, "b2g7"), coordinateMove(board, "g2g7"),
                                         killer1, killer2, counter, favourite, second};
    EXPECT_EQ(std::vector<ChessMove>(moves.begin(), moves.begin() + 8), head);
    const PickStage headStages[] = {PickStage::HashMove,     PickStage::GoodCaptures, PickStage::GoodCaptures,
                                    PickStage::Killer1,      PickStage::Killer2,      PickStage::CounterMove,
                                    PickStage::QuietMoves,   PickStage::QuietMoves};
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(picked[i].stage, headStages[i]) << i;
    // Taking the rook on d5 costs the queen, so this capture waits until the quiet moves are done.
    EXPECT_EQ(moves.back(), coordinateMove(board, "g2d5"));
    EXPECT_EQ(picked.back().stage, PickStage::BadCaptures);

    // Quiet moves of equal history keep the generator's order.
    MoveList quiets;
    board.generateQuiets(quiets);
    // The generator's quiet moves without those already expected at the front, in their original
    // order.
    std::vector<ChessMove> expectedRest;
    for (int i = 0; i < quiets.end; ++i) {
        const ChessMove m = quiets.moves[i].move;
        if (m != hash && m != killer1 && m != killer2 && m != counter && m != favourite && m != second)
            expectedRest.push_back(m);
    }
    std::vector<ChessMove> rest;
    for (size_t i = 8; i < picked.size(); ++i)
        if (picked[i].stage == PickStage::QuietMoves) rest.push_back(moves[i]);
    // Neither list is sorted here: the picker must keep the order of moves with equal history and
    // not merely return the same set.
    EXPECT_EQ(rest, expectedRest);
}

TEST_F(MovePickerTest, KillerEqualToHashMoveComesOnce) {
    const ChessBoard board = TovrinTest::boardFromFen(StartFen);
    const ChessMove knight = coordinateMove(board, "g1f3");
    const ChessMove other = coordinateMove(board, "b1c3");
    struct Case {
        ChessMove killer1, killer2, counter;
    };
    // Zero stands for an empty slot. The hash move is put into each of the three slots in turn and
    // at last into all of them at once.
    const Case cases[] = {{knight, other, 0}, {other, knight, 0}, {other, 0, knight}, {knight, knight, knight}};
    for (const Case& c : cases) {
        const std::vector<ChessMove> moves = movesOf(pick(board, PickStage::HashMove, knight, c.killer1, c.killer2, c.counter));
        EXPECT_EQ(sorted(moves), sorted(allPseudoLegal(board)));
        EXPECT_EQ(moves.front(), knight);
    }
}

TEST_F(MovePickerTest, InCheckKiller2BeforeKiller1AfterCaptures) {
    // The rook on e8 checks; Bxe8 takes it, Ne2 blocks, the king can step aside.
    const ChessBoard board = TovrinTest::boardFromFen("k3r3/8/8/8/B7/8/8/4K1N1 w - - 0 1");
    ASSERT_TRUE(board.inCheck());
    const ChessMove killer1 = coordinateMove(board, "e1f2");
    const ChessMove killer2 = coordinateMove(board, "e1d1");
    const ChessMove hash = coordinateMove(board, "g1e2");

    // Both killers are king moves, so they differ from the hash move and from the capture on e8.
    // Their order is the reverse of the main search, where killer1 comes first.
    const std::vector<Picked> picked = pick(board, PickStage::EvasionHashMove, hash, killer1, killer2);
    const std::vector<ChessMove> moves = movesOf(picked);
    ASSERT_GE(moves.size(), 4u);
    EXPECT_EQ(moves[0], hash);
    EXPECT_EQ(picked[0].stage, PickStage::EvasionHashMove);
    EXPECT_EQ(moves[1], coordinateMove(board, "a4e8"));
    EXPECT_EQ(moves[2], killer2);
    EXPECT_EQ(moves[3], killer1);
    // Captures and killers have no stages of their own in check: what follows the hash move
    // belongs to the evasion stage.
    EXPECT_EQ(picked[3].stage, PickStage::Evasions);
    EXPECT_EQ(sorted(moves), sorted(allPseudoLegal(board)));
}

TEST_F(MovePickerTest, QuiescenceTriesSafeChecksOnlyOnItsFirstPly) {
    // Rxc1 wins a bishop; Rh8+ is a safe check; Ra8+ hangs the rook to the knight on b6.
    const ChessBoard board = TovrinTest::boardFromFen("4k3/8/1n6/8/8/8/8/R1b1K2R w - - 0 1");
    const ChessMove capture = coordinateMove(board, "a1c1");

    const std::vector<Picked> first = pick(board, PickStage::QsCapturesAndChecks);
    // Exactly two moves are expected, which also proves that the losing check on a8 and all quiet
    // moves without check are left out.
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].move, capture);
    EXPECT_EQ(first[1].move, coordinateMove(board, "h1h8"));
    EXPECT_EQ(first[1].stage, PickStage::QsChecks);

    EXPECT_EQ(movesOf(pick(board, PickStage::QsCaptures)), std::vector<ChessMove>{capture});
}

TEST_F(MovePickerTest, RootListIsReturnedAsGiven) {
    const ChessBoard board = TovrinTest::boardFromFen(StartFen);
    // The list is emptied before it is filled. pick() then gets no other source of moves, and
    // three moves must come back although the position has twenty.
    list.end = 0;
    for (const char* text : {"e2e4", "d2d4", "g1f3"}) list.add(coordinateMove(board, text));
    const std::vector<Picked> picked = pick(board, PickStage::List);
    ASSERT_EQ(picked.size(), 3u);
    EXPECT_EQ(picked[0].move, coordinateMove(board, "e2e4"));
    EXPECT_EQ(picked[2].move, coordinateMove(board, "g1f3"));
    EXPECT_EQ(picked[2].stage, PickStage::List);
}

// The main-search picker must hand out exactly the generator's moves, each once, whatever the
// hash move, killers and counter move; in check the quiescence picker gives every quiescence
// evasion. Walks two plies from every perft position.
TEST_F(MovePickerTest, MainSearchReturnsEveryPseudoLegalMoveOnce) {
    const std::string path = TovrinTest::sharedPath("perft/positions.epd");
    SKIP_IF_NO_SHARED(path);
    std::ifstream in(path);
    std::string line;
    int nodes = 0;

    // Killers and counter moves are quiet moves of a sibling or of the position two plies up, as
    // in a real search: same side to move, often still playable, sometimes not.
    auto check = [&](ChessBoard& board, const std::vector<ChessMove>& related, int salt) {
        const std::vector<ChessMove> expected = allPseudoLegal(board);
        // Wraps the index around the list, so any non-negative salt gives a valid choice, and an
        // empty list gives no move. With salt 0 or a list of one move, several slots get the same
        // move, which covers duplicates.
        auto choose = [](const std::vector<ChessMove>& v, int i) {
            return v.empty() ? 0u : v[static_cast<size_t>(i) % v.size()];
        };
        // Every third salt searches without a hash move. Otherwise one of the position's own moves
        // is used: salt 4 takes index 28 modulo the number of moves.
        const ChessMove hash = salt % 3 == 0 ? 0 : choose(expected, salt * 7);
        const PickStage start = board.inCheck() ? PickStage::EvasionHashMove : PickStage::HashMove;
        // Gives the six piece types varied values from 0 to 63 * 13 = 819. As 37 is odd, the 64
        // steps reach 64 different squares, and the salt shifts them from node to node.
        for (int i = 0; i < 64; ++i)
            tables.history[board.sideToMove][1 + i % 6][(i * 37 + salt) % 64] = static_cast<uint16_t>(i * 13);
        const std::vector<ChessMove> got = movesOf(pick(board, start, hash, choose(related, salt),
                                                        choose(related, salt + 1), choose(related, salt * 5)));
        EXPECT_EQ(sorted(got), sorted(expected)) << board.getFen();
        if (board.inCheck()) {
            // Quiescence in check has a generator of its own, so its picker is compared with that
            // list and not with the full set of evasions.
            MoveList evasions;
            board.generateQsEvasions(evasions);
            std::vector<ChessMove> qsExpected(evasions.end);
            for (int i = 0; i < evasions.end; ++i) qsExpected[static_cast<size_t>(i)] = evasions[i];
            EXPECT_EQ(sorted(movesOf(pick(board, PickStage::QsEvasions))), sorted(qsExpected)) << board.getFen();
        }
        ++nodes;
    };
    auto quietsOf = [](const MoveList& moves) {
        std::vector<ChessMove> quiets;
        // Captures and promotions are left out because killers and counter moves are quiet moves.
        for (int i = 0; i < moves.end; ++i)
            if (!Move::isCapture(moves[i]) && !Move::isPromotion(moves[i])) quiets.push_back(moves[i]);
        return quiets;
    };

    while (std::getline(in, line)) {
        // The position ends at the first semicolon. Without one, find() returns npos and the whole
        // line is taken.
        const std::string fen = line.substr(0, line.find(';'));
        if (fen.find_first_not_of(' ') == std::string::npos) continue;
        ChessBoard board = TovrinTest::boardFromFen(fen);
        // This list and the replies are separate from the fixture's list, which check() hands to
        // the picker while these loops are still running.
        MoveList rootMoves;
        board.generateLegalMoves(rootMoves);
        const std::vector<ChessMove> rootQuiets = quietsOf(rootMoves);
        check(board, {}, 1);

        std::vector<ChessMove> siblingQuiets;
        for (int i = 0; i < rootMoves.end; ++i) {
            UndoRecord undo;
            board.makeMove(rootMoves[i], undo);
            MoveList replies;
            board.generateLegalMoves(replies);
            check(board, siblingQuiets, i);
            // Updated after the check, so that the next position gets the quiet moves of its
            // sibling and not its own. The first child gets an empty list.
            siblingQuiets = quietsOf(replies);
            for (int j = 0; j < replies.end; ++j) {
                UndoRecord replyUndo;
                board.makeMove(replies[j], replyUndo);
                // Two plies below the root the same side is to move again, so the root's quiet
                // moves are realistic killers: some still fit and others do not.
                check(board, rootQuiets, i + j);
                // Moves are taken back in reverse order, each with the record filled when it was
                // made, so the board is restored before the next reply.
                board.unmakeMove(replies[j], replyUndo);
            }
            board.unmakeMove(rootMoves[i], undo);
        }
    }
    // Guards against passing on an empty or shortened position file.
    EXPECT_GT(nodes, 10000);
}

TEST(MovePickerTablesTest, CutoffBookkeeping) {
    MoveOrderingTables t;
    t.clear();
    const ChessMove a = Move::make(6, 21, Knight), b = Move::make(1, 18, Knight), c = Move::make(12, 28, Pawn);
    const ChessMove previous = Move::make(52, 36, Pawn);

    // Killers: the newest first, and a repeat does not push out the other killer.
    t.updateQuietCutoff(White, 3, 2, a, nullptr, 0, previous);
    t.updateQuietCutoff(White, 3, 2, b, nullptr, 0, previous);
    t.updateQuietCutoff(White, 3, 2, b, nullptr, 0, previous);
    // The first cut-off put a in front, and b then moved it to the second slot. The repeated b
    // changes nothing; shifting again would have lost a.
    EXPECT_EQ(t.killers[3][0], b);
    EXPECT_EQ(t.killers[3][1], a);
    EXPECT_EQ(t.counterMove(White, previous), b);
    // Counter moves are kept separately for the two sides, so an entry for White does not answer
    // for Black.
    EXPECT_EQ(t.counterMove(Black, previous), 0u);

    // History: plies squared for the cut-off move, taken from the moves tried before it.
    EXPECT_EQ(t.history[White][Knight][Move::to(b)], 8);
    const ChessMove tried[] = {a, c};
    // Three plies give 9, so b rises from 8 to 17. The same 9 would be taken from a, which has 4,
    // and from c, which has 0. Both are smaller, so they stay as they are and the unsigned values
    // cannot wrap around.
    t.updateQuietCutoff(White, 3, 3, b, tried, 2, previous);
    EXPECT_EQ(t.history[White][Knight][Move::to(b)], 17);
    EXPECT_EQ(t.history[White][Knight][Move::to(a)], 4) << "4 is below 9: no malus";
    EXPECT_EQ(t.history[White][Pawn][Move::to(c)], 0);

    // The root keeps no counter move.
    t.updateQuietCutoff(Black, 0, 2, c, nullptr, 0, 0);
    EXPECT_EQ(t.counterMove(Black, 0), 0u);
}

TEST(MovePickerTablesTest, HistoryStaysBelowLimit) {
    MoveOrderingTables t;
    t.clear();
    const ChessMove m = Move::make(6, 21, Knight);
    uint16_t& h = t.history[White][Knight][21];
    // Three plies add 9 and lead to 63999, just below the limit. One more would reach 64000, and
    // that bonus is dropped as a whole.
    h = 63990;
    t.addHistoryBonus(White, m, 3);
    EXPECT_EQ(h, 63999);
    t.addHistoryBonus(White, m, 1);
    EXPECT_EQ(h, 63999) << "a bonus reaching 64000 is dropped";
    // A malus equal to the value is still applied and leaves 0.
    h = 9;
    t.addHistoryMalus(White, m, 3);
    EXPECT_EQ(h, 0);
}

}  // namespace
}  // namespace Tovrin
