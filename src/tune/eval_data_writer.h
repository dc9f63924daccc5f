// Writes tuned values as an eval data file: every registry entry, both halves, in registry order,
// so that the file sets the whole evaluation even over the neutral parameter set a personality
// starts from.
#pragma once

#include <string>
#include <vector>

#include "eval/eval.h"

namespace Tovrin {

// The eval data reader keeps values within this bound; the writer clamps to it as well, so that
// what is written is what is read.
constexpr int EvalDataValueLimit = 32000;

// Rounds to the nearest whole value and clamps to the reader's bound.
std::vector<int> roundParameterValues(const std::vector<double>& values);

// "# " + each comment line, then "<name>_mid=<value>" and "<name>_end=<value>" per entry; values
// in readParameterValues' layout. False when the file cannot be written.
bool writeEvalData(const std::string& fileName, const ChessEval& eval, const std::vector<int>& values,
                   const std::vector<std::string>& comments);

}  // namespace Tovrin
