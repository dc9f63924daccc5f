// The fit: the sigmoid's scale, the model's error gradient and the file the tuner writes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/app_test_helpers.h"
#include "eval/eval_test_support.h"
#include "tune/eval_data_writer.h"
#include "tune/fit.h"

using namespace Tovrin;

namespace {

class TuneFit : public TovrinTest::EvalFixture {};

}  // namespace

TEST(TuneScale, FitRecoversTheScaleOfTheResults) {
    struct Case {
        double k;
        bool drawnResults;  // results drawn as 0/1 from the expectation instead of the expectation
        double tolerance;
    };
    const Case cases[] = {{0.6, false, 1e-3}, {1.0, false, 1e-3}, {1.6, false, 1e-3}, {1.2, true, 0.05}};
    for (const Case& c : cases) {
        std::mt19937_64 random(11);
        std::vector<float> evals, results;
        for (int i = 0; i < 100000; i++) {
            const double eval = static_cast<double>(random() % 1601) - 800;
            const double expected = expectedResult(eval, c.k);
            evals.push_back(static_cast<float>(eval));
            const double draw = static_cast<double>(random() % 1000000) / 1e6;
            results.push_back(c.drawnResults ? (draw < expected ? 1.0f : 0.0f) : static_cast<float>(expected));
        }
        EXPECT_NEAR(fitScale(evals, results), c.k, c.tolerance) << "K " << c.k;
    }
}

// A sample with a score aims between its result and the score's expectation; one without keeps
// its result, and weight 1 leaves every result alone.
TEST(TuneScale, ScoresBlendIntoTheResults) {
    const auto sample = [](float result, bool hasScore, int score) {
        TrainingSample s;
        s.result = result;
        s.hasScore = hasScore;
        s.score = score;
        return s;
    };
    std::vector<TrainingSample> samples = {sample(1, true, 0), sample(0, true, 400), sample(0.5f, false, 0)};
    std::vector<TrainingSample> unchanged = samples;
    blendScoresIntoResults(unchanged, 1.0, 1.0);
    for (size_t i = 0; i < samples.size(); i++) EXPECT_EQ(unchanged[i].result, samples[i].result);

    blendScoresIntoResults(samples, 0.5, 1.0);
    EXPECT_FLOAT_EQ(samples[0].result, 0.75f);                // half of 1 and half of 0.5
    EXPECT_FLOAT_EQ(samples[1].result, 0.5f * 10 / 11);      // 400 cp at K 1: 10 to 1
    EXPECT_FLOAT_EQ(samples[2].result, 0.5f);
}

// Scores from another engine come on a scale of their own, which is fitted from the scored samples
// alone: unscored samples, whatever their results, do not pull it.
TEST(TuneScale, ScoreScaleIsFittedToTheScoredSamples) {
    std::vector<TrainingSample> samples;
    for (int score = -1000; score <= 1000; score += 5) {
        TrainingSample scored;
        scored.hasScore = true;
        scored.score = score;
        scored.result = static_cast<float>(expectedResult(score, 0.4));
        samples.push_back(scored);
        TrainingSample unscored;
        unscored.result = score < 0 ? 1.0f : 0.0f;
        samples.push_back(unscored);
    }
    EXPECT_NEAR(fitScoreScale(samples), 0.4, 1e-3);
    EXPECT_EQ(fitScoreScale({TrainingSample()}), 0.0);
}

// A group moved as a whole comes back to its level with its shape kept; an entry the positions
// never use does not pull the level; values outside every group stay.
TEST(TuneLevels, GroupsKeepTheirWeightedLevel) {
    const std::vector<int> origin = {10, 20, 30, 40, 50};
    std::vector<double> values = {14, 26, 30, 99, 55};
    const std::vector<double> use = {1, 1, 0, 1, 1};
    keepGroupLevels(values, origin, {{0, 1, 2}, {4}}, use);
    EXPECT_DOUBLE_EQ(values[0], 9);  // the used entries moved by 4 and 6 on average 5: all go back 5
    EXPECT_DOUBLE_EQ(values[1], 21);
    EXPECT_DOUBLE_EQ(values[2], 25);
    EXPECT_DOUBLE_EQ(values[3], 99);
    EXPECT_DOUBLE_EQ(values[4], 50);
}

TEST_F(TuneFit, GradientMatchesTheDifferenceOfTheError) {
    const std::vector<TrainingSample> samples = {
        {"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 1", 1.0f},
        {"2r3k1/1R3pp1/p3p2p/3nP3/3N4/P5P1/5PKP/8 b - - 0 1", 0.0f},
        {"8/5pk1/6p1/1P6/P4P2/6K1/8/8 w - - 0 1", 0.5f},
        {"r2q1rk1/1p1nbppp/p2pbn2/4p3/4P3/1NN1BP2/PPPQ2PP/2KR1B1R w - - 0 1", 1.0f},
    };
    const std::vector<int> builtIn = readParameterValues(eval);
    const EvalTrace trace = traceEvaluation(samples, builtIn, 2);
    std::vector<double> values(builtIn.begin(), builtIn.end());
    std::mt19937_64 random(3);
    for (double& v : values) v += static_cast<double>(random() % 41) - 20;

    const double k = 1.1;
    std::vector<double> gradient;
    modelError(trace, values, k, 2, &gradient);
    ASSERT_EQ(gradient.size(), values.size());
    int checked = 0;
    for (size_t i = 0; i < values.size(); i++) {
        const double h = 0.01;
        std::vector<double> up = values, down = values;
        up[i] += h;
        down[i] -= h;
        const double difference = (modelError(trace, up, k, 1, nullptr) - modelError(trace, down, k, 1, nullptr)) / (2 * h);
        EXPECT_NEAR(gradient[i], difference, 1e-9 + 1e-4 * std::abs(difference)) << eval.parameters[i / 2].name;
        if (gradient[i] != 0) checked++;
    }
    EXPECT_GT(checked, 50);  // the positions reach many entries, in both halves
}

TEST_F(TuneFit, WrittenEvalDataReloadsToTheSameValues) {
    std::vector<double> tuned;
    std::mt19937_64 random(5);
    for (size_t i = 0; i < 2 * eval.parameters.size(); i++) tuned.push_back(static_cast<double>(random() % 2001) / 4 - 250);
    tuned[0] = 40000.4;  // beyond what the reader accepts: written at the bound
    tuned[1] = -12.5;    // halves round away from zero
    const std::vector<int> values = roundParameterValues(tuned);
    EXPECT_EQ(values[0], EvalDataValueLimit);
    EXPECT_EQ(values[1], -13);

    TovrinTest::TempDir dir;
    const std::string file = dir.file("tuned.txt");
    ASSERT_TRUE(writeEvalData(file, eval, values, {"a comment line"}));

    ChessEval loaded;
    loaded.setDefaultParameters();
    loaded.setNeutralParameters();
    TovrinTest::GlobalLogCapture log(7);
    EXPECT_TRUE(loaded.loadEvalData(file));
    EXPECT_TRUE(log.messages().empty());
    EXPECT_EQ(readParameterValues(loaded), values);
}

// One step from rest: the steepest value moves by the rate, the others in proportion to their
// slopes, against them; a value that is not tunable stays.
TEST(TuneOptimiser, MomentumStepIsScaledToTheSteepestSlope) {
    ScaledMomentumOptimiser optimiser(4, 2.0);
    std::vector<double> values = {10, 20, 30, 40};
    optimiser.step(values, {0.5, -0.25, 0.0, 4.0}, {true, true, true, false});
    EXPECT_EQ(values, (std::vector<double>{8, 21, 30, 40}));
    // The next step keeps 0.9 of the last one's velocity: the first value goes on moving on a
    // level slope, the second turns back.
    optimiser.step(values, {0.0, 0.5, 0.0, 4.0}, {true, true, true, false});
    EXPECT_DOUBLE_EQ(values[0], 6.0);
    EXPECT_NEAR(values[1], 21 - 2 * 0.275 / 0.45, 1e-12);
    EXPECT_EQ(values[2], 30);
    EXPECT_EQ(values[3], 40);
}
