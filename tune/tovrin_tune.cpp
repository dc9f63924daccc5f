// Fits the evaluation's tunable entries to game results and writes them as an eval data file.
//
//   tovrin-tune --data FILE --out FILE [--epochs N] [--rate R] [--threads N] [--seed S]
//               [--validation PERCENT] [--relinearise N] [--regularise L] [--optimiser momentum|adam]
//               [--result-weight W] [--levels kept|free] [--pieces fixed|free] [--score-scale fit|eval]
//
// FILE holds "FEN;result;score" lines (scripts/make_training_data.sh). The tuner takes a validation
// split from it (PERCENT in 100, 5 by default: blocks of consecutive lines, that is of whole
// games, chosen by a hash of the block number and the seed), traces the evaluation on every
// position (eval_trace.h), fits the sigmoid's scale K to the built-in evaluation and the results,
// aims every position at W times its game's result plus 1 - W times the sigmoid of its score
// (W is 0.5 by default; 1 fits the results alone; the score's own scale is fitted to the results
// first, so the scores may be another engine's, scripts/label_positions.mjs; --score-scale eval
// blends them at the evaluation's K instead, as the shipped file was made), then minimises
// the mean squared error of the linear model over every entry, both halves, by gradient descent
// with momentum (ScaledMomentumOptimiser; Adam with --optimiser adam). The piece values stay at
// their built-in values (see below) unless --pieces free. With
// --relinearise N the trace is taken again every N epochs at the current values. --regularise L
// adds L times the squared distance of each value from its built-in value to the error it
// minimises. With --levels kept (the default) each piece's square table and mobility table,
// each half, keeps its level: after every step the table is shifted back so that its average
// change, weighted by how often the positions use each entry, is zero. The values written are those of the epoch with the lowest validation loss. Same
// data, seed and thread count give the same file.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/config.h"
#include "core/bitboard.h"
#include "eval/kpk_bitbase.h"
#include "tune/eval_data_writer.h"
#include "tune/eval_trace.h"
#include "tune/fit.h"
#include "tune/training_data.h"

using namespace Tovrin;

namespace {

struct TuneSettings {
    std::string dataFile;
    std::string outFile;
    // Chosen on the self-play data: the validation loss still falls slowly after 1,000 epochs of
    // this optimiser, while Adam's (rate 0.3) turned up after 10 epochs, a few centipawns from
    // the built-in values, and stayed above.
    int epochs = 1000;
    double rate = 1.0;
    int threads = 2;
    uint64_t seed = 1;
    int validationPercent = 5;
    int relinearise = 0;
    double regularise = 0;
    bool adam = false;
    // Half result, half score: the tuned evaluation that kept its tables' levels was fitted so.
    double resultWeight = 0.5;
    bool keepLevels = true;
    bool fixedPieces = true;
    bool scoreScaleFitted = true;
};

int usage() {
    std::fprintf(stderr,
                 "usage: tovrin-tune --data FILE --out FILE [--epochs N] [--rate R] [--threads N] [--seed S]\n"
                 "                   [--validation PERCENT] [--relinearise N] [--regularise L]\n"
                 "                   [--optimiser momentum|adam] [--result-weight W] [--levels kept|free]\n"
                 "                   [--pieces fixed|free] [--score-scale fit|eval]\n");
    return 2;
}

bool parseArguments(int argc, char** argv, TuneSettings& s) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i], value = argv[i + 1];
        if (arg == "--data") {
            s.dataFile = value;
        } else if (arg == "--out") {
            s.outFile = value;
        } else if (arg == "--rate") {
            if (!isNumberText(value) || textToDouble(value) <= 0) return false;
            s.rate = textToDouble(value);
        } else if (arg == "--optimiser" || arg == "--levels" || arg == "--score-scale" || arg == "--pieces") {
            // A choice of two words: the first sets the flag, the second clears it.
            const auto choose = [&](const char* yes, const char* no, bool& flag) {
                flag = value == yes;
                return value == yes || value == no;
            };
            if (arg == "--optimiser" && !choose("adam", "momentum", s.adam)) return false;
            if (arg == "--levels" && !choose("kept", "free", s.keepLevels)) return false;
            if (arg == "--score-scale" && !choose("fit", "eval", s.scoreScaleFitted)) return false;
            if (arg == "--pieces" && !choose("fixed", "free", s.fixedPieces)) return false;
        } else if (arg == "--result-weight") {
            if (!isNumberText(value) || textToDouble(value) < 0 || textToDouble(value) > 1) return false;
            s.resultWeight = textToDouble(value);
        } else if (arg == "--regularise") {
            if (!isNumberText(value) || textToDouble(value) < 0) return false;
            s.regularise = textToDouble(value);
        } else if (!isIntegerText(value) || textToInt(value) < 0) {
            return false;
        } else if (arg == "--epochs") {
            s.epochs = textToInt(value);
        } else if (arg == "--threads") {
            s.threads = std::max(1, textToInt(value));
        } else if (arg == "--seed") {
            s.seed = static_cast<uint64_t>(textToInt(value));
        } else if (arg == "--validation") {
            s.validationPercent = std::min(50, textToInt(value));
        } else if (arg == "--relinearise") {
            s.relinearise = textToInt(value);
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && !s.dataFile.empty() && !s.outFile.empty();
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The error of the real evaluation (not the model) with these values.
double evaluationError(const std::vector<TrainingSample>& samples, const std::vector<int>& values, double k,
                       int threads) {
    std::vector<float> evals, results;
    evaluateSamples(samples, values, threads, evals, results);
    return resultError(evals, results, k);
}

}  // namespace

int main(int argc, char** argv) {
    TuneSettings settings;
    if (!parseArguments(argc, argv, settings)) return usage();
    const auto start = std::chrono::steady_clock::now();

    initSliderTables();
    kpkBitbase();
    TrainingSet data;
    if (!readTrainingSet(settings.dataFile, settings.seed, settings.validationPercent, data)) {
        std::fprintf(stderr, "cannot read %s\n", settings.dataFile.c_str());
        return 1;
    }
    std::printf("positions: %zu training, %zu validation (%lld lines rejected); games %lld\n", data.training.size(),
                data.validation.size(), data.rejectedLines, data.games);
    if (data.training.empty()) return 1;

    ChessEval eval;
    eval.setDefaultParameters();
    const std::vector<int> builtIn = readParameterValues(eval);

    std::vector<float> evals, results;
    evaluateSamples(data.training, builtIn, settings.threads, evals, results);
    const double k = fitScale(evals, results);
    // The scores' scale is their own: Tovrin's search scores sit close to its evaluation's, a
    // stronger engine's centipawns need not.
    const double scoreK = settings.scoreScaleFitted ? fitScoreScale(data.training) : k;
    if (settings.resultWeight < 1) {
        blendScoresIntoResults(data.training, settings.resultWeight, scoreK);
        blendScoresIntoResults(data.validation, settings.resultWeight, scoreK);
        evaluateSamples(data.training, builtIn, settings.threads, evals, results);
    }
    const double trainBefore = resultError(evals, results, k);
    const double validationBefore = evaluationError(data.validation, builtIn, k, settings.threads);
    std::printf("K = %.6f  score K = %.6f  training loss %.6f  validation loss %.6f  (%.1f s)\n", k, scoreK,
                trainBefore, validationBefore, secondsSince(start));

    std::vector<double> values(builtIn.begin(), builtIn.end());
    std::vector<bool> tunable(values.size(), true);
    // The piece values stay: the search prices captures with them (exchange evaluation, pruning
    // margins), which the fit never sees. The pawn's middlegame value is also the unit of the
    // scale that K is fitted to.
    for (size_t i = 0; settings.fixedPieces && i < eval.parameters.size(); i++)
        if (eval.parameters[i].name.rfind("material_", 0) == 0) tunable[2 * i] = tunable[2 * i + 1] = false;

    // A piece's square and mobility tables can carry a change of its value just as well: the fit
    // moved the queen's endgame tables down by about 200 centipawns on average. The search,
    // which prices pieces by their values, would not know, and the tuned evaluation lost to the
    // built-in one. So each table
    // keeps its level and only its shape is fitted.
    std::vector<std::vector<size_t>> levelGroups;
    if (settings.keepLevels) {
        for (const char* table : {"psqt_", "mobility_"})
            for (const char* piece : {"pawn_", "knight_", "bishop_", "rook_", "queen_", "king_"}) {
                const std::string prefix = std::string(table) + piece;
                std::vector<size_t> mid, end;
                for (size_t i = 0; i < eval.parameters.size(); i++)
                    if (eval.parameters[i].name.rfind(prefix, 0) == 0) {
                        mid.push_back(2 * i);
                        end.push_back(2 * i + 1);
                    }
                if (mid.empty()) continue;
                levelGroups.push_back(mid);
                levelGroups.push_back(end);
            }
    }

    EvalTrace trainTrace, validationTrace;
    auto retrace = [&](const std::vector<int>& at) {
        trainTrace = traceEvaluation(data.training, at, settings.threads);
        validationTrace = traceEvaluation(data.validation, at, settings.threads);
        std::printf("trace: %zu positions, %zu terms, %lld skipped, %lld inexact differences  (%.1f s)\n",
                    trainTrace.positions.size() + validationTrace.positions.size(),
                    trainTrace.terms.size() + validationTrace.terms.size(), trainTrace.skipped + validationTrace.skipped,
                    trainTrace.inexact + validationTrace.inexact, secondsSince(start));
    };
    retrace(builtIn);
    const std::vector<double> use = valueUse(trainTrace, values.size());

    AdamOptimiser adam(values.size(), settings.rate);
    ScaledMomentumOptimiser momentum(values.size(), settings.rate);
    std::vector<double> gradient;
    // The values of the epoch with the lowest validation loss are the result: past it the fit
    // learns the training games rather than chess.
    std::vector<double> best = values;
    double bestLoss = modelError(validationTrace, values, k, settings.threads, nullptr);
    int bestEpoch = 0;
    for (int epoch = 1; epoch <= settings.epochs; epoch++) {
        if (settings.relinearise > 0 && epoch > 1 && (epoch - 1) % settings.relinearise == 0)
            retrace(roundParameterValues(values));
        const double trainLoss = modelError(trainTrace, values, k, settings.threads, &gradient);
        for (size_t i = 0; i < values.size(); i++) gradient[i] += 2 * settings.regularise * (values[i] - builtIn[i]);
        if (settings.adam)
            adam.step(values, gradient, tunable);
        else
            momentum.step(values, gradient, tunable);
        keepGroupLevels(values, builtIn, levelGroups, use);
        const double validationLoss = modelError(validationTrace, values, k, settings.threads, nullptr);
        if (validationLoss < bestLoss) {
            bestLoss = validationLoss;
            best = values;
            bestEpoch = epoch;
        }
        std::printf("epoch %4d  training loss %.6f  validation loss %.6f  %.1f s\n", epoch, trainLoss, validationLoss,
                    secondsSince(start));
        std::fflush(stdout);
    }

    const std::vector<int> tuned = roundParameterValues(best);
    const double trainAfter = evaluationError(data.training, tuned, k, settings.threads);
    const double validationAfter = evaluationError(data.validation, tuned, k, settings.threads);
    const double seconds = secondsSince(start);

    char line[256];
    std::vector<std::string> comments;
    comments.push_back("Tovrin evaluation tuned by tovrin-tune on " + std::to_string(data.training.size()) +
                       " training positions from " + std::to_string(data.games) + " games");
    std::snprintf(line, sizeof line,
                  "K %.6f; score K %.6f; result weight %g; levels %s; pieces %s; training loss %.6f -> %.6f; "
                  "validation loss %.6f -> %.6f; epoch %d of %d",
                  k, scoreK, settings.resultWeight, settings.keepLevels ? "kept" : "free",
                  settings.fixedPieces ? "fixed" : "free", trainBefore, trainAfter,
                  validationBefore, validationAfter, bestEpoch, settings.epochs);
    comments.push_back(line);
    if (!writeEvalData(settings.outFile, eval, tuned, comments)) {
        std::fprintf(stderr, "cannot write %s\n", settings.outFile.c_str());
        return 1;
    }

    std::printf("\nK                %.6f\n", k);
    std::printf("score K          %.6f\n", scoreK);
    std::printf("training loss    %.6f -> %.6f  (%zu positions)\n", trainBefore, trainAfter, data.training.size());
    std::printf("validation loss  %.6f -> %.6f  (%zu positions)\n", validationBefore, validationAfter,
                data.validation.size());
    std::printf("games            %lld\n", data.games);
    std::printf("epochs           %d of %s at rate %g, regularisation %g, result weight %g, levels %s, pieces "
                "%s, on %d threads; values of epoch %d\n",
                settings.epochs, settings.adam ? "Adam" : "momentum", settings.rate, settings.regularise,
                settings.resultWeight, settings.keepLevels ? "kept" : "free", settings.fixedPieces ? "fixed" : "free", settings.threads, bestEpoch);
    std::printf("time             %.1f s\n", seconds);
    std::printf("written          %s\n", settings.outFile.c_str());
    return 0;
}
