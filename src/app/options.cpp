// The tables of tovrin.ini keys and options, and what is read from them.
#include "app/options.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace Tovrin {

namespace {

using C = ChessConfig;

// A row's position matters where onlyWith is used: readConfiguration fills the fields in table
// order and tests the field of the named key at once, so UseStrength has to stand above
// StrengthELO. With UseStrength = 0 and StrengthELO = 1500 in the file, the second row is skipped
// and strengthElo stays 3200. Each row sets exactly one of number and text, because the reader
// takes text whenever number is null.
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

using T = OptionType;
using O = OptionId;

// Each configKey here must match a key in Keys letter for letter, or the lookup aborts. Spin and
// check rows need an integer key and string rows a text key, since the readers below use that
// member pointer without testing it; a combo may have either. MultiPV has no key, so its
// fixedDefault must itself lie within 1..32, as optionNumber returns it unclamped.
const OptionDeclaration Options[] = {
    {.id = O::Hash, .name = "Hash", .type = T::Spin, .min = 1, .max = 65536, .configKey = "Hash"},
    {.id = O::Ponder, .name = "Ponder", .type = T::Check},
    {.id = O::OwnBook, .name = "OwnBook", .type = T::Check, .configKey = "Book"},
    {.id = O::Book, .name = "Book", .type = T::String, .configKey = "BookFile", .namesFile = true},
    {.id = O::ClearHash, .name = "Clear Hash", .type = T::Button, .xboard = true},
    {.id = O::UsePersonality, .name = "UsePersonality", .type = T::Check, .configKey = "UsePersonality", .xboard = true},
    {.id = O::PersonalityFile,
     .name = "PersonalityFile",
     .type = T::String,
     .configKey = "PersonalityFile",
     .namesFile = true,
     .xboard = true},
    {.id = O::Chess960, .name = "UCI_Chess960", .type = T::Check},
    {.id = O::MultiPv, .name = "MultiPV", .type = T::Spin, .min = 1, .max = 32, .fixedDefault = 1, .xboard = true},
    {.id = O::NullMovePruning, .name = "NullMovePruning", .type = T::Check, .configKey = "UseNullMovePruning", .searchSetting = true},
    {.id = O::LateMoveReduction, .name = "LateMoveReduction", .type = T::Check, .configKey = "UseLMR", .searchSetting = true},
    {.id = O::Threads, .name = "Threads", .type = T::Spin, .min = 1, .max = 64, .configKey = "MaxThreads"},
    {.id = O::SmpMode,
     .name = "SMPMode",
     .type = T::Combo,
     .choices = {"ybwc", "lazy"},
     .configKey = "SMPMode",
     .xboard = true},
    {.id = O::LimitStrength, .name = "UCI_LimitStrength", .type = T::Check, .configKey = "UseStrength", .xboard = true},
    {.id = O::Elo, .name = "UCI_Elo", .type = T::Spin, .min = 1000, .max = 3200, .configKey = "StrengthELO", .xboard = true},
    {.id = O::LimitStrengthMode,
     .name = "LimitStrengthMode",
     .type = T::Combo,
     .choices = {"speed", "nodes"},
     .configKey = "UCILimitMode",
     .xboard = true},
    {.id = O::DrawScore, .name = "DrawScore", .type = T::Spin, .min = -100, .max = 100, .configKey = "DrawScore", .xboard = true, .searchSetting = true},
    {.id = O::SyzygyPath, .name = "SyzygyPath", .type = T::String, .configKey = "SyzygyPath"},
    {.id = O::SyzygyProbeDepth, .name = "SyzygyProbeDepth", .type = T::Spin, .min = 1, .max = 100, .configKey = "SyzygyProbeDepth", .searchSetting = true},
    {.id = O::Syzygy50MoveRule, .name = "Syzygy50MoveRule", .type = T::Check, .configKey = "Syzygy50MoveRule", .searchSetting = true},
    {.id = O::SyzygyProbeLimit, .name = "SyzygyProbeLimit", .type = T::Spin, .min = 0, .max = 6, .configKey = "SyzygyProbeLimit", .searchSetting = true},
};

// Changes only the ASCII letters, whatever the locale; other bytes pass through as they are.
char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Passing both end iterators makes texts of different length unequal, so a prefix such as "Hash"
// does not match "HashX".
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return lowerCase(x) == lowerCase(y); });
}

}  // namespace

std::span<const ConfigKey> configKeys() { return Keys; }

std::span<const OptionDeclaration> optionDeclarations() { return Options; }

// The comparison is exact, unlike findOption: "hash" would not find "Hash" and would end the
// program. A null pointer must not be passed as the key, so callers test onlyWith or configKey
// first.
const ConfigKey& configKey(std::string_view key) {
    for (const ConfigKey& k : Keys)
        if (key == k.key) return k;
    std::abort();  // the tables name only keys they declare
}

// Searches by id rather than indexing with it, so the rows need not follow the order of the enum.
const OptionDeclaration& optionDeclaration(OptionId id) {
    for (const OptionDeclaration& o : Options)
        if (o.id == id) return o;
    std::abort();  // every id has its row
}

// Only case is ignored, blanks count: "clear hash" finds "Clear Hash", "ClearHash" does not. The
// pointer refers to the static table, so the caller must not free it.
const OptionDeclaration* findOption(std::string_view name) {
    for (const OptionDeclaration& o : Options)
        if (sameIgnoringCase(name, o.name)) return &o;
    return nullptr;
}

// The key must be an integer one, as number is dereferenced unchecked. A value of 2 turns Book on
// but leaves UsePersonality off.
bool configSwitch(const ChessConfig& config, const ConfigKey& key) {
    const int value = config.*key.number;
    return key.onOnlyAtOne ? value == 1 : value != 0;
}

// For Hash, 0 becomes 1 and 100000 becomes 65536. std::clamp requires min <= max, which each spin
// row must keep.
int clampToOption(const OptionDeclaration& option, int value) {
    return option.type == OptionType::Spin ? std::clamp(value, option.min, option.max) : value;
}

int optionNumber(const OptionDeclaration& option, const ChessConfig& config) {
    const bool numeric = option.type == OptionType::Spin || option.type == OptionType::Check;
    // Also keeps a null configKey from reaching the lookup.
    if (!numeric || !option.configKey) return option.fixedDefault;
    const ConfigKey& key = configKey(option.configKey);
    if (option.type == OptionType::Check) return configSwitch(config, key) ? 1 : 0;
    // Only the returned number is clamped; the configuration keeps its own, so a StrengthELO of
    // 5000 is announced as 3200 while the field still holds 5000.
    return clampToOption(option, config.*key.number);
}

std::string optionText(const OptionDeclaration& option, const ChessConfig& config) {
    const bool textual = option.type == OptionType::String || option.type == OptionType::Combo;
    if (!textual || !option.configKey) return std::string();
    const ConfigKey& key = configKey(option.configKey);
    // A string is returned unchanged, so a file without SyzygyPath yields "<empty>", while having
    // no file at all yields an empty text.
    if (option.type != OptionType::Combo) return config.*key.text;
    // A configured choice that is neither (start-up takes it as the first) announces the first.
    if (key.number) return option.choices[config.*key.number != 0 ? 1 : 0];
    const std::string& chosen = config.*key.text;
    // The match is case-sensitive: "lazy" selects the second choice, but "Lazy" falls back to
    // "ybwc".
    return chosen == option.choices[1] ? option.choices[1] : option.choices[0];
}

}  // namespace Tovrin
