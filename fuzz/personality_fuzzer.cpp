// Personality files. A file either loads whole (the personality active, every value inside its
// bounds) or leaves the built-in parameters in force; either way no evaluation reaches the
// mate range. A personality may start from an eval data file: the scratch folder holds a valid
// one, "evaldata.txt", for inputs to name.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "core/bitboard.h"
#include "eval_check.h"
#include "fuzz_support.h"

using namespace Tovrin;

namespace {

ChessEval& evaluation() {
    static ChessEval* eval = [] {
        initSliderTables();
        TovrinFuzz::scratchDir();
        auto* e = new ChessEval;
        e->setDefaultParameters();
        // Every parameter at its built-in value: a complete, valid eval data file.
        std::string text;
        for (const EvalParameter& p : e->parameters)
            text += p.name + "_mid = " + std::to_string(p.entry->mid) + "\n" + p.name + "_end = " +
                    std::to_string(p.entry->end) + "\n";
        TovrinFuzz::writeScratchFile("evaldata.txt", reinterpret_cast<const uint8_t*>(text.data()), text.size());
        return e;
    }();
    return *eval;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ChessEval& eval = evaluation();
    const std::string file = TovrinFuzz::writeScratchFile("personality.txt", data, size);
    const bool loaded = eval.loadPersonality(file);
    TovrinFuzz::check(loaded == eval.personalityActive, "the load result and the active personality disagree");
    if (loaded) {
        const Personality& p = eval.personality;
        for (const int32_t value : {p.pawnValueMid, p.queenValueEnd, p.rook7thRankEnd})
            TovrinFuzz::check(std::abs(value) <= 32000, "a personality value beyond its bound");
        for (const int32_t percent : {p.outpostKnight, p.kingSafetyOwn, p.mobilityOpp, p.randomness})
            TovrinFuzz::check(std::abs(percent) <= 1000, "a personality percentage beyond its bound");
    } else {
        TovrinFuzz::checkDefaultParameters(eval, "refused personality");
    }
    TovrinFuzz::checkEvaluation(eval, "personality");
    return 0;
}
