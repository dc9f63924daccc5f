// What an option's value does to the engine, the configuration record and the module: the same
// for a UCI "setoption" and an xboard "option" (and xboard's "memory" and "egtpath"). Also the
// configuration applied when a protocol starts, which the announced defaults must then match.
#pragma once

#include <string>

#include "app/options.h"

namespace Tovrin {

class ChessModule;

// A value as each protocol reads it from its own text.
struct OptionValue {
    std::string text;  // string and combo options, as received
    int number = 0;    // spin options, not yet clamped
    bool on = false;   // check options
};

enum class OptionResult { Done, BookNotFound };

// Sets the option. A spin value is clamped into its range first. The caller has stopped any
// running search: the search must never see a half-changed setting.
OptionResult applyOption(ChessModule& module, const OptionDeclaration& option, const OptionValue& value);

// The engine's applySettings with the module's configuration; then a switch whose file could not
// be opened (book, personality) is turned off in the configuration, since the engine runs without
// it and the options announce what the engine does. True when the configured book is missing.
bool applyConfiguration(ChessModule& module);

}  // namespace Tovrin
