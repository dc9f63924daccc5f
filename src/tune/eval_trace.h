// A linear trace of the evaluation over the tunable entries of the parameter registry.
//
// Every registry entry enters the evaluation as a table lookup: the sum S of all terms is a sum
// of entries times whole counts (white's occurrences minus black's), and the blend by game phase
// makes the White-point-of-view score
//     eval = (S.mid * phase + S.end * scale / 32 * (24 - phase)) / 24 + tempo
// So for each position the tracer finds each entry's count by a finite difference (both halves
// raised together, through the entry and its mirrored copies, without touching anything else),
// and the tuner works on
//     eval(values) = base + sum over entries of count * (weightMid * dMid + weightEnd * dEnd)
// where dMid and dEnd are the changes since the values the trace was taken with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "tune/training_data.h"

namespace Tovrin {

// The values of all registry entries, [2 i] the middlegame half of entry i, [2 i + 1] its
// endgame half.
std::vector<int> readParameterValues(const ChessEval& eval);
// Sets every registry entry and derives the mirrored tables.
void writeParameterValues(ChessEval& eval, const std::vector<int>& values);

struct TraceTerm {
    uint16_t entry;  // registry index
    int16_t count;   // white's occurrences minus black's
};

struct TracedPosition {
    float result = 0.5f;
    float base = 0;       // the White-point-of-view evaluation at the trace's values
    float weightMid = 0;  // d eval / d S.mid: phase / 24
    float weightEnd = 0;  // d eval / d S.end: scale / 32 * (24 - phase) / 24
    uint32_t first = 0;   // its terms in EvalTrace::terms
    uint32_t count = 0;
};

struct EvalTrace {
    std::vector<int> origin;  // the values the trace was taken with
    std::vector<TracedPosition> positions;
    std::vector<TraceTerm> terms;
    long long skipped = 0;  // unreadable FEN, or a position the evaluation settles without terms
    long long inexact = 0;  // differences that were no whole multiple: a term that is not linear
};

// The White-point-of-view static evaluation with the full window (no lazy cut).
int whiteEvaluation(const ChessEval& eval, const ChessBoard& board, ChessPawnHash& pawnHash);

// Traces the samples with these values (readParameterValues' layout) on `threads` threads.
// The result does not depend on the number of threads.
EvalTrace traceEvaluation(const std::vector<TrainingSample>& samples, const std::vector<int>& values, int threads);

// The White-point-of-view evaluations of the samples with readable FENs, and their results, in
// the samples' order.
void evaluateSamples(const std::vector<TrainingSample>& samples, const std::vector<int>& values, int threads,
                     std::vector<float>& evals, std::vector<float>& results);

// The linear model's evaluation of one traced position; `values` in readParameterValues' layout.
double modelEvaluation(const EvalTrace& trace, const TracedPosition& position, const double* values);

}  // namespace Tovrin
