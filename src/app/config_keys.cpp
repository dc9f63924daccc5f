// The table of tovrin.ini keys.
#include "app/config_keys.h"

#include <cstdlib>

namespace Tovrin {

namespace {

using C = ChessConfig;

const ConfigKey Keys[] = {
    {.key = "Hash", .number = &C::hash},
    {.key = "Book", .number = &C::book},
    {.key = "BookFile", .text = &C::bookFile},
    {.key = "UseStrength", .number = &C::useStrength},
    {.key = "StrengthELO", .number = &C::strengthElo, .onlyWith = "UseStrength"},
    {.key = "UCILimitMode", .number = &C::uciLimitMode},
    {.key = "MaxThreads", .number = &C::maxThreads},
    {.key = "MinSplitDepth", .number = &C::minSplitDepth},
    // "<empty>" is the tablebase prober's word for no folders.
    {.key = "SyzygyPath", .text = &C::syzygyPath, .whenAbsent = "<empty>"},
    {.key = "Syzygy50MoveRule", .number = &C::syzygy50MoveRule},
    {.key = "SyzygyProbeDepth", .number = &C::syzygyProbeDepth},
    {.key = "SyzygyProbeLimit", .number = &C::syzygyProbeLimit},
    {.key = "UsePersonality", .number = &C::usePersonality, .onOnlyAtOne = true},
    {.key = "PersonalityFile", .text = &C::personalityFile},
    {.key = "SMPMode", .text = &C::smpMode},
    // A file that does not mention the log keeps it off.
    {.key = "LogLevel", .number = &C::logLevel, .whenAbsent = "0"},
    {.key = "UseNullMovePruning", .number = &C::useNullMovePruning},
    {.key = "UseLMR", .number = &C::useLMR},
    {.key = "DrawScore", .number = &C::drawScore},
    {.key = "UsePersonalityOptions", .number = &C::usePersonalityOptions},
};

}  // namespace

std::span<const ConfigKey> configKeys() { return Keys; }

const ConfigKey& configKey(std::string_view key) {
    for (const ConfigKey& k : Keys)
        if (key == k.key) return k;
    std::abort();  // the tables name only keys they declare
}

bool configSwitch(const ChessConfig& config, const ConfigKey& key) {
    const int value = config.*key.number;
    return key.onOnlyAtOne ? value == 1 : value != 0;
}

}  // namespace Tovrin
