// The check that the personality and eval data targets share: whatever parameters a file
// leaves in force, every static evaluation stays below the mate range, and the tables stay
// mirror images of each other (White's score of a position is Black's of its mirror).
#pragma once

#include <string>

#include "eval/eval.h"

namespace TovrinFuzz {

// Evaluates a fixed set of positions (the benchmark's and a few endgames) and their colour
// mirrors; aborts on a score beyond MaxEvaluation or one that differs from its mirror's.
void checkEvaluation(const Tovrin::ChessEval& eval, const std::string& what);
// Aborts unless every registered parameter equals the built-in set.
void checkDefaultParameters(const Tovrin::ChessEval& eval, const std::string& what);

}  // namespace TovrinFuzz
