// The engine's settings, each declared once: the keys of "tovrin.ini" (the configuration field
// each fills and how a missing key reads) and the options the protocols offer (name, type, range,
// where the default comes from). The configuration reader, the UCI option list, the xboard option
// features and the clamping of a value a GUI sets all read these tables. What a value does to the
// engine is the protocols' part (protocol/engine_options).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/config.h"

namespace Tovrin {

// A key of tovrin.ini and the configuration field it fills: `number` or `text`, the other null.
struct ConfigKey {
    const char* key;
    int ChessConfig::*number = nullptr;
    std::string ChessConfig::*text = nullptr;
    // The value when the file lacks the key, written as in the file; null: the field's default
    // without a file.
    const char* whenAbsent = nullptr;
    // Read only when this integer key is not 0; null: always read.
    const char* onlyWith = nullptr;
    // An integer key read as a switch is on for any value but 0, or, with this flag, only for 1.
    bool onOnlyAtOne = false;
};

enum class OptionType { Spin, Check, String, Combo, Button };

// Every option, for the dispatch of a value to the engine.
enum class OptionId {
    Hash,
    Ponder,
    OwnBook,
    Book,
    ClearHash,
    UsePersonality,
    PersonalityFile,
    Chess960,
    MultiPv,
    NullMovePruning,
    LateMoveReduction,
    Threads,
    SmpMode,
    LimitStrength,
    Elo,
    LimitStrengthMode,
    DrawScore,
    SyzygyPath,
    SyzygyProbeDepth,
    Syzygy50MoveRule,
    SyzygyProbeLimit,
};

struct OptionDeclaration {
    OptionId id;
    const char* name;  // as announced; a GUI's spelling matches whatever the case of its letters
    OptionType type;
    // Spin: the announced range, into which a configured or a set value is clamped.
    int min = 0;
    int max = 0;
    // Combo: the two choices. An integer configuration field picks the first for 0.
    const char* choices[2] = {nullptr, nullptr};
    // The tovrin.ini key the default comes from; null: `fixedDefault` (0 or 1 for a check).
    const char* configKey = nullptr;
    int fixedDefault = 0;
    // String: the value names a file (xboard offers a file chooser for it).
    bool namesFile = false;
    // Offered to xboard as an option feature. Hash, threads, tablebases, pondering and the
    // variant have xboard commands of their own.
    bool xboard = false;
    // A setting of the search that the configuration field of `configKey` holds: a value set
    // is stored there, and the engine takes the search settings from the configuration again.
    bool searchSetting = false;
};

// The keys in the order they are read (the order of their error lines in the log).
std::span<const ConfigKey> configKeys();
// The options in the order the UCI option list announces them.
std::span<const OptionDeclaration> optionDeclarations();

const ConfigKey& configKey(std::string_view key);
const OptionDeclaration& optionDeclaration(OptionId id);
// The option of that name compared without regard to case; null when there is none.
const OptionDeclaration* findOption(std::string_view name);

// An integer key as a switch, by its rule.
bool configSwitch(const ChessConfig& config, const ConfigKey& key);
// A spin option's value clamped into its range; other types unchanged.
int clampToOption(const OptionDeclaration& option, int value);

// The value an option announces as its default, which is the one the engine runs with.
// Spin: the configured number clamped into the range; check: 1 or 0; other types: fixedDefault.
int optionNumber(const OptionDeclaration& option, const ChessConfig& config);
// String: the configured text; combo: the chosen choice; other types: empty.
std::string optionText(const OptionDeclaration& option, const ChessConfig& config);

}  // namespace Tovrin
