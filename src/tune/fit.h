// Fitting the evaluation to game results: the expected result of an evaluation is
// sigmoid(K * eval) = 1 / (1 + 10^(-K * eval / 400)); the tuner first picks K for the evaluation as
// it stands, then moves the entries to minimise the mean squared error between that expectation
// and the results.
#pragma once

#include <functional>
#include <vector>

#include "tune/eval_trace.h"
#include "tune/training_data.h"

namespace Tovrin {

double expectedResult(double eval, double k);

// The mean squared error of sigmoid(K * eval) against the results.
double resultError(const std::vector<float>& evals, const std::vector<float>& results, double k);

// The K in [low, high] that minimises a unimodal error, by golden-section search to a width of
// `tolerance`.
double minimiseScalar(const std::function<double(double)>& error, double low, double high, double tolerance);

// The K that best fits these evaluations to these results.
double fitScale(const std::vector<float>& evals, const std::vector<float>& results);

// The K that best fits the samples' scores to their results: the scale of the scores, which may
// come from another engine with centipawns of its own. 0 when no sample has a score.
double fitScoreScale(const std::vector<TrainingSample>& samples);

// Aims each sample with a score at resultWeight * result + (1 - resultWeight) * sigmoid(K *
// score): a game's result says little of any one of its positions, while the search's score is
// about that position alone. Samples without a score keep their result.
void blendScoresIntoResults(std::vector<TrainingSample>& samples, double resultWeight, double k);

// The linear model's mean squared error at `values` (readParameterValues' layout); with a
// gradient vector, also its gradient with respect to every value. Sums in a fixed order on
// `threads` threads: the same answer for the same thread count.
double modelError(const EvalTrace& trace, const std::vector<double>& values, double k, int threads,
                  std::vector<double>* gradient);

// How much the positions use each value (readParameterValues' layout): the sum over the trace of
// each term's count, without its sign, times the weight of the half in that position.
std::vector<double> valueUse(const EvalTrace& trace, size_t valueCount);

// Shifts every group of values by one amount, so that the group's average change from `origin`,
// weighted by `use`, is zero: the group's shape changes, its level does not.
void keepGroupLevels(std::vector<double>& values, const std::vector<int>& origin,
                     const std::vector<std::vector<size_t>>& groups, const std::vector<double>& use);

// Adam over the values whose mask is true.
class AdamOptimiser {
public:
    AdamOptimiser(size_t size, double rate) : rate(rate), moment(size, 0.0), velocity(size, 0.0) {}
    void step(std::vector<double>& values, const std::vector<double>& gradient, const std::vector<bool>& tunable);

private:
    double rate;
    double beta1 = 0.9, beta2 = 0.999, epsilon = 1e-8;
    long long steps = 0;
    std::vector<double> moment, velocity;
};

// Gradient descent with momentum whose step is scaled so that the value with the steepest slope
// moves `rate` per epoch and every other in proportion to its slope: entries that few positions
// reach, whose slopes are small, move little.
class ScaledMomentumOptimiser {
public:
    ScaledMomentumOptimiser(size_t size, double rate) : rate(rate), velocity(size, 0.0) {}
    void step(std::vector<double>& values, const std::vector<double>& gradient, const std::vector<bool>& tunable);

private:
    double rate;
    double momentum = 0.9;
    std::vector<double> velocity;
};

}  // namespace Tovrin
