/*
 * Turns tuned numbers into the text form of the evaluation's parameters. Fractional values are
 * first rounded to whole ones in the same order, then written as a middle and an end line for each
 * entry, under optional comment lines. Both steps apply the same bound, so values that skipped the
 * rounding are limited as well.
 */
#include "tune/eval_data_writer.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace Tovrin {

std::vector<int> roundParameterValues(const std::vector<double>& values) {
    std::vector<int> rounded;
    rounded.reserve(values.size());
    // Clamping happens while the value is still a double, because converting one outside the int
    // range is undefined.
    for (double v : values)
        rounded.push_back(static_cast<int>(std::clamp<double>(std::round(v), -EvalDataValueLimit, EvalDataValueLimit)));
    return rounded;
}

bool writeEvalData(const std::string& fileName, const ChessEval& eval, const std::vector<int>& values,
                   const std::vector<std::string>& comments) {
    // Checked before the file is opened, so a mismatched vector does not truncate an existing
    // file.
    if (values.size() != 2 * eval.parameters.size()) return false;
    std::ofstream out(fileName, std::ios::trunc);
    if (!out) return false;
    for (const std::string& line : comments) out << "# " << line << '\n';
    for (size_t i = 0; i < eval.parameters.size(); i++) {
        const std::string& name = eval.parameters[i].name;
        out << name << "_mid=" << std::clamp(values[2 * i], -EvalDataValueLimit, EvalDataValueLimit) << '\n';
        out << name << "_end=" << std::clamp(values[2 * i + 1], -EvalDataValueLimit, EvalDataValueLimit) << '\n';
    }
    // Closing flushes the buffer, so a failure of the last write, such as a full disk, shows in
    // the stream state returned next.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace Tovrin
