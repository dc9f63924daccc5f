// The keys of "tovrin.ini", each declared once: the configuration field it fills and how a
// missing key reads. The configuration reader reads this table; the options that take their
// default from a key name it in their own rows (protocol/engine_options).
#pragma once

#include <span>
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

// The keys in the order they are read (the order of their error lines in the log).
std::span<const ConfigKey> configKeys();

const ConfigKey& configKey(std::string_view key);

// An integer key as a switch, by its rule.
bool configSwitch(const ChessConfig& config, const ConfigKey& key);

}  // namespace Tovrin
