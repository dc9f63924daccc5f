/*
 * Reads labelled positions from a text file, one "FEN;result" or "FEN;result;score" per line, and
 * divides them between training and validation. The split depends only on line number, seed and
 * percentage, so the same file and settings give the same two sets.
 */
#include "tune/training_data.h"

#include <cstdlib>
#include <fstream>

#include "app/config.h"
#include "core/score.h"

namespace Tovrin {

// On failure the sample may be partly changed, so its contents count only when true is returned.
bool parseTrainingLine(const std::string& line, TrainingSample& sample) {
    // A FEN holds no ';': the first one ends it.
    const size_t separator = line.find(';');
    if (separator == std::string::npos || separator == 0) return false;
    std::string result = line.substr(separator + 1);
    while (!result.empty() && (result.back() == '\r' || result.back() == ' ')) result.pop_back();
    sample.hasScore = false;
    sample.score = 0;
    if (const size_t scoreSeparator = result.find(';'); scoreSeparator != std::string::npos) {
        const std::string score = result.substr(scoreSeparator + 1);
        // One bad score rejects the whole line, even if its result is readable.
        if (!isIntegerText(score) || isMateScore(textToInt(score))) return false;
        sample.hasScore = true;
        sample.score = textToInt(score);
        result.resize(scoreSeparator);
    }
    // The text must match exactly: "1.0" or "1/2" is rejected.
    if (result == "1") {
        sample.result = 1.0f;
    } else if (result == "0.5") {
        sample.result = 0.5f;
    } else if (result == "0") {
        sample.result = 0.0f;
    } else {
        return false;
    }
    sample.fen = line.substr(0, separator);
    return true;
}

// All lines of a block share one hash and land on the same side. The remainder runs from 0 to 99,
// so 0 percent selects nothing and 100 percent everything.
bool inValidationSplit(uint64_t lineNumber, uint64_t seed, int percent) {
    // A 64-bit finaliser (MurmurHash3's) spreads neighbouring block numbers over the range.
    uint64_t hash = lineNumber / ValidationBlockLines + seed * 0x9e3779b97f4a7c15ull;
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ull;
    hash ^= hash >> 33;
    return static_cast<int>(hash % 100) < percent;
}

bool readTrainingSet(const std::string& fileName, uint64_t seed, int validationPercent, TrainingSet& set) {
    std::ifstream in(fileName);
    if (!in) return false;
    // Reset only once the file is open, so a failed open leaves the caller's set as it was.
    set = TrainingSet();
    TrainingSample sample;
    uint64_t lineNumber = 0;
    // Empty, comment and rejected lines are numbered too, so adding or removing one can move later
    // samples across the split.
    for (std::string line; std::getline(in, line); lineNumber++) {
        if (line.empty()) continue;
        if (line[0] == '#') {
            if (line.rfind("# games ", 0) == 0) set.games = std::atoll(line.c_str() + 8);
            continue;
        }
        if (!parseTrainingLine(line, sample)) {
            set.rejectedLines++;
            continue;
        }
        (inValidationSplit(lineNumber, seed, validationPercent) ? set.validation : set.training).push_back(sample);
    }
    return true;
}

}  // namespace Tovrin
