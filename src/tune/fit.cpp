/*
 * Turns evaluations into expected results and moves the evaluation's values to bring those closer
 * to the labels. The scale K comes from a one-dimensional search over the mean squared error, and
 * modelError then uses a fixed K to give the error and the gradient that an optimiser's step
 * consumes. Values, gradients, masks and uses share one layout, with entry i at 2 i and 2 i + 1,
 * so their sizes must agree. Each optimiser carries state from step to step and therefore belongs
 * to one vector of values.
 */
#include "tune/fit.h"

#include <algorithm>
#include <cmath>
#include "tune/parallel_blocks.h"

namespace Tovrin {

namespace {

constexpr double Ln10Over400 = 2.302585092994046 / 400.0;

}  // namespace

// An eval of 0 gives 0.5 for any K; with K = 1, 400 gives 1 / 1.1 = 0.909 and -400 gives 0.091.
double expectedResult(double eval, double k) { return 1.0 / (1.0 + std::pow(10.0, -k * eval / 400.0)); }

double fitScoreScale(const std::vector<TrainingSample>& samples) {
    std::vector<float> scores, results;
    for (const TrainingSample& sample : samples)
        if (sample.hasScore) {
            scores.push_back(static_cast<float>(sample.score));
            results.push_back(sample.result);
        }
    // Zero cannot come out of fitScale, which searches from 0.01 upwards, so it clearly marks a
    // set without scores.
    return scores.empty() ? 0.0 : fitScale(scores, results);
}

// Overwrites the results in place, so a second call would blend again, and fitScoreScale has to
// run before it to see the real results. With weight 0.7, a won game and a score of 0, the new
// result is 0.7 + 0.3 * 0.5 = 0.85.
void blendScoresIntoResults(std::vector<TrainingSample>& samples, double resultWeight, double k) {
    for (TrainingSample& sample : samples)
        if (sample.hasScore)
            sample.result = static_cast<float>(resultWeight * sample.result +
                                               (1 - resultWeight) * expectedResult(sample.score, k));
}

double resultError(const std::vector<float>& evals, const std::vector<float>& results, double k) {
    double sum = 0;
    for (size_t i = 0; i < evals.size(); i++) {
        const double e = expectedResult(evals[i], k) - results[i];
        sum += e * e;
    }
    return evals.empty() ? 0.0 : sum / static_cast<double>(evals.size());
}

double minimiseScalar(const std::function<double(double)>& error, double low, double high, double tolerance) {
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    double a = low, b = high;
    double c = b - ratio * (b - a), d = a + ratio * (b - a);
    double fc = error(c), fd = error(d);
    while (b - a > tolerance) {
        if (fc < fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - ratio * (b - a);
            fc = error(c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + ratio * (b - a);
            fd = error(d);
        }
    }
    return (a + b) / 2;
}

// Narrowing 9.99 down to 1e-5 takes 29 rounds, so a fit makes 31 passes over the evaluations. A
// best K outside [0.01, 10] comes back as a value next to the nearer bound.
double fitScale(const std::vector<float>& evals, const std::vector<float>& results) {
    return minimiseScalar([&](double k) { return resultError(evals, results, k); }, 0.01, 10.0, 1e-5);
}

double modelError(const EvalTrace& trace, const std::vector<double>& values, double k, int threads,
                  std::vector<double>* gradient) {
    threads = std::max(threads, 1);
    const size_t size = trace.positions.size();
    if (size == 0) {
        if (gradient) gradient->assign(values.size(), 0.0);
        return 0.0;
    }
    // One slot per block: a worker writes only its own sum and gradient, so no lock is needed.
    std::vector<double> errors(static_cast<size_t>(threads), 0.0);
    std::vector<std::vector<double>> gradients(static_cast<size_t>(threads));
    forEachBlock(size, threads, [&](size_t t, size_t first, size_t last) {
        std::vector<double>& g = gradients[t];
        // Done even for an empty block, as when there are more threads than positions. Without a
        // gradient the vectors stay empty.
        if (gradient) g.assign(values.size(), 0.0);
        double sum = 0;
        for (size_t p = first; p < last; p++) {
            const TracedPosition& position = trace.positions[p];
            const double s = expectedResult(modelEvaluation(trace, position, values.data()), k);
            const double e = s - position.result;
            sum += e * e;
            if (!gradient) continue;
            // d(e^2)/d eval = 2 e s (1 - s) K ln10 / 400; the model is linear in the values.
            const double slope = 2 * e * s * (1 - s) * k * Ln10Over400;
            const TraceTerm* term = trace.terms.data() + position.first;
            for (uint32_t j = 0; j < position.count; j++, term++) {
                const size_t i = 2 * size_t{term->entry};
                // For K = 1, a model eval of 0 and a won game, s = 0.5 and e = -0.5, so the slope
                // is about -0.00144. The optimisers subtract the gradient, which raises an entry
                // White has more often.
                g[i] += slope * term->count * position.weightMid;
                g[i + 1] += slope * term->count * position.weightEnd;
            }
        }
        errors[t] = sum;
    });

    const double n = static_cast<double>(size);
    // Joined in block order after all workers have finished; a sum shared between the threads
    // would depend on their timing.
    double sum = 0;
    for (double e : errors) sum += e;
    if (gradient) {
        gradient->assign(values.size(), 0.0);
        for (const std::vector<double>& g : gradients)
            for (size_t i = 0; i < g.size(); i++) (*gradient)[i] += g[i] / n;
    }
    return sum / n;
}

std::vector<double> valueUse(const EvalTrace& trace, size_t valueCount) {
    std::vector<double> use(valueCount, 0.0);
    for (const TracedPosition& position : trace.positions) {
        const TraceTerm* term = trace.terms.data() + position.first;
        for (uint32_t j = 0; j < position.count; j++, term++) {
            const size_t i = 2 * size_t{term->entry};
            // Without the absolute value, a count of 1 in one position and -1 in another would
            // cancel and make the entry look unused.
            use[i] += std::abs(term->count) * position.weightMid;
            use[i + 1] += std::abs(term->count) * position.weightEnd;
        }
    }
    return use;
}

// With changes of +4 and 0 and uses of 3 and 1, the average change is 12 / 4 = 3, so the changes
// become +1 and -3 and their weighted sum is 0. Groups are handled in turn, so an index in two
// groups would upset the level of the first.
void keepGroupLevels(std::vector<double>& values, const std::vector<int>& origin,
                     const std::vector<std::vector<size_t>>& groups, const std::vector<double>& use) {
    for (const std::vector<size_t>& group : groups) {
        double change = 0, weight = 0;
        for (size_t i : group) {
            change += use[i] * (values[i] - origin[i]);
            weight += use[i];
        }
        // No position uses this group, so there is no average to take and the division would be by
        // zero.
        if (weight <= 0) continue;
        for (size_t i : group) values[i] -= change / weight;
    }
}

void AdamOptimiser::step(std::vector<double>& values, const std::vector<double>& gradient,
                         const std::vector<bool>& tunable) {
    // Counted before the corrections, which would be zero at step 0. On the first step moment /
    // correction1 is the gradient itself, so each tunable value with a gradient well above epsilon
    // moves by about the rate, whatever the gradient's size.
    steps++;
    const double correction1 = 1 - std::pow(beta1, static_cast<double>(steps));
    const double correction2 = 1 - std::pow(beta2, static_cast<double>(steps));
    for (size_t i = 0; i < values.size(); i++) {
        if (!tunable[i]) continue;
        moment[i] = beta1 * moment[i] + (1 - beta1) * gradient[i];
        velocity[i] = beta2 * velocity[i] + (1 - beta2) * gradient[i] * gradient[i];
        values[i] -= rate * (moment[i] / correction1) / (std::sqrt(velocity[i] / correction2) + epsilon);
    }
}

void ScaledMomentumOptimiser::step(std::vector<double>& values, const std::vector<double>& gradient,
                                   const std::vector<bool>& tunable) {
    // Needs two passes, since no value can move before the largest velocity is known. With
    // velocities 4 and -1 and a rate of 2, the values move by -2 and +0.5.
    double largest = 0;
    for (size_t i = 0; i < values.size(); i++) {
        if (!tunable[i]) continue;
        velocity[i] = momentum * velocity[i] + gradient[i];
        largest = std::max(largest, std::abs(velocity[i]));
    }
    // Nothing has a slope, and scaling would divide zero by zero.
    if (largest == 0) return;
    for (size_t i = 0; i < values.size(); i++)
        if (tunable[i]) values[i] -= rate * velocity[i] / largest;
}

}  // namespace Tovrin
