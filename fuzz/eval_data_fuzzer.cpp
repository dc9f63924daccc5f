// Eval data files: "<parameter>_mid = n" / "<parameter>_end = n" lines over the neutral set.
// Whatever the file holds, the load must not fail in memory and no evaluation may reach the
// mate range afterwards; a file that loads must set exactly the values it names.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "app/config.h"
#include "core/bitboard.h"
#include "eval_check.h"
#include "fuzz_support.h"

using namespace Tovrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ChessEval* eval = [] {
        initSliderTables();
        TovrinFuzz::scratchDir();
        return new ChessEval;
    }();
    const std::string file = TovrinFuzz::writeScratchFile("evaldata.txt", data, size);
    eval->setNeutralParameters();
    const bool loaded = eval->loadEvalData(file);
    if (loaded) {
        // Each key's last value in the file is in force, clamped as the reader clamps it.
        KeyValueList list;
        readKeyValueFile(file, list);
        std::map<int32_t*, int> expected;
        for (const auto& [key, value] : list) {
            const EvalParameter* parameter = eval->findParameter(key.substr(0, key.size() - 4));
            if (!parameter) continue;
            int32_t* field = key.substr(key.size() - 4) == "_mid" ? &parameter->entry->mid : &parameter->entry->end;
            expected[field] = std::clamp(textToInt(value), -32000, 32000);
        }
        for (const auto& [field, value] : expected)
            TovrinFuzz::check(*field == value, "a loaded eval data value is not the file's");
    }
    TovrinFuzz::checkEvaluation(*eval, "eval data");
    return 0;
}
