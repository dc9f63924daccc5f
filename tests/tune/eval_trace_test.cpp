// The linear trace of the evaluation: the model built from it must give the evaluation itself
// after any change of the entries, whatever the number of threads that built it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "eval/eval_test_support.h"
#include "tune/eval_trace.h"

using namespace Tovrin;

namespace {

// Positions that reach every kind of entry: all piece-square tables, outposts, mobility of every
// piece, passed pawns with kings near and far, shelter and storms, the bishop pair, rooks on open
// files and the seventh rank, trapped pieces, a scaled endgame and a pawn ending.
const std::vector<std::string> Positions = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 1",
    "r2q1rk1/1p1nbppp/p2pbn2/4p3/4P3/1NN1BP2/PPPQ2PP/2KR1B1R w - - 0 1",
    "2r3k1/1R3pp1/p3p2p/3nP3/3N4/P5P1/5PKP/8 b - - 0 1",
    "6k1/5ppp/8/3N4/2P5/1P6/r4PPP/3R2K1 w - - 0 1",
    "8/5pk1/6p1/1P6/P4P2/6K1/8/8 w - - 0 1",
    "8/8/4k3/3pP3/3K4/8/1B6/3b4 w - - 0 1",
    "3r2k1/pp3ppp/8/2b5/8/1B6/PP3PPP/3R2K1 b - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "1k6/1pp5/p7/P7/8/8/5PPP/6K1 w - - 0 1",
    "4k3/8/8/3PP3/8/8/8/4K2R w K - 0 1",
    "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 0 1",
};

std::vector<TrainingSample> samples() {
    std::vector<TrainingSample> result;
    for (const std::string& fen : Positions) result.push_back({fen, 0.5f});
    return result;
}

class LinearTrace : public TovrinTest::EvalFixture {};

}  // namespace

TEST_F(LinearTrace, ModelGivesTheEvaluationAfterChangingEveryEntry) {
    const std::vector<int> builtIn = readParameterValues(eval);
    const EvalTrace trace = traceEvaluation(samples(), builtIn, 2);
    ASSERT_EQ(trace.positions.size(), Positions.size());
    EXPECT_EQ(trace.inexact, 0);

    std::mt19937_64 random(7);
    for (int round = 0; round < 4; round++) {
        std::vector<int> changed = builtIn;
        for (int& v : changed) v += static_cast<int>(random() % 61) - 30;
        const std::vector<double> values(changed.begin(), changed.end());
        ChessEval other;
        other.setDefaultParameters();
        writeParameterValues(other, changed);
        // Each round's evaluation has the same parameter version: a fresh pawn hash, not the
        // last round's entries.
        pawnHash->clear();
        for (size_t i = 0; i < Positions.size(); i++) {
            ChessBoard b = board(Positions[i]);
            const int real = whiteEvaluation(other, b, *pawnHash);
            // Only the evaluation's own integer divisions separate the two.
            EXPECT_NEAR(modelEvaluation(trace, trace.positions[i], values.data()), real, 2.0)
                << Positions[i] << " round " << round;
        }
    }
}

TEST_F(LinearTrace, TraceDoesNotDependOnTheThreadCount) {
    const std::vector<int> builtIn = readParameterValues(eval);
    const EvalTrace one = traceEvaluation(samples(), builtIn, 1);
    const EvalTrace three = traceEvaluation(samples(), builtIn, 3);
    ASSERT_EQ(one.positions.size(), three.positions.size());
    ASSERT_EQ(one.terms.size(), three.terms.size());
    for (size_t i = 0; i < one.terms.size(); i++) {
        EXPECT_EQ(one.terms[i].entry, three.terms[i].entry);
        EXPECT_EQ(one.terms[i].count, three.terms[i].count);
    }
    for (size_t i = 0; i < one.positions.size(); i++) {
        EXPECT_EQ(one.positions[i].base, three.positions[i].base);
        EXPECT_EQ(one.positions[i].first, three.positions[i].first);
    }
}

// A position the endgame recognisers settle exactly, and a FEN the board cannot read, teach the
// entries nothing: they are left out and counted.
TEST_F(LinearTrace, PositionsWithoutTermsAreSkipped) {
    const std::vector<TrainingSample> odd = {{"8/8/8/4k3/8/8/8/4K3 w - - 0 1", 0.5f},
                                             {"not a position", 1.0f},
                                             {Positions[1], 1.0f}};
    const EvalTrace trace = traceEvaluation(odd, readParameterValues(eval), 2);
    EXPECT_EQ(trace.positions.size(), 1u);
    EXPECT_EQ(trace.skipped, 2);
    EXPECT_EQ(trace.positions[0].result, 1.0f);
}
