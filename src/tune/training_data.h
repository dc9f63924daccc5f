// The tuner's training positions: "FEN;result;score" lines, as scripts/make_training_data.sh
// writes them (result 1, 0.5 or 0: the game's result; score: the search's, in centipawns; both
// from White's point of view), or "FEN;result" lines without a score.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tovrin {

struct TrainingSample {
    std::string fen;
    float result = 0.5f;  // what the fit aims at: the game's result, or its blend with the score
    bool hasScore = false;
    int score = 0;
};

struct TrainingSet {
    std::vector<TrainingSample> training;
    std::vector<TrainingSample> validation;
    long long rejectedLines = 0;  // lines without a readable FEN and result
    long long games = 0;          // from a "# games N" line, 0 when the file has none
};

// One line; false for a malformed one (no ';', a result other than 1, 0.5 or 0, an empty FEN, a
// score that is not a whole number or is a mate score).
bool parseTrainingLine(const std::string& line, TrainingSample& sample);

// The positions of one game follow each other in the file, and they share its result: a split by
// position would put most validation games into training too, and the validation loss would
// reward learning the games by heart. The split is therefore by blocks of consecutive lines,
// each block holding a few dozen whole games (only those at a block's edges are shared).
constexpr uint64_t ValidationBlockLines = 2000;

// Whether the block of this line (counting the file's lines from 0) is a validation block:
// about `percent` in 100 of the blocks, chosen by a hash of the block number and the seed.
bool inValidationSplit(uint64_t lineNumber, uint64_t seed, int percent);

// Reads the file and splits it; lines starting with '#' are comments. False when it cannot be
// opened.
bool readTrainingSet(const std::string& fileName, uint64_t seed, int validationPercent, TrainingSet& set);

}  // namespace Tovrin
