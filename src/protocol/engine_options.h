// Every option of both protocols, one row each: what the option lists announce (name, type,
// range, choices), where its value lives (the configuration record's field, and the tovrin.ini
// key its default comes from), and the one function that applies a value to the engine. A value
// set by a UCI "setoption", an xboard "option", "memory", "cores" or "egtpath" goes the same way:
// bounded by the row, written to the record, then applied; so the record always holds what the
// engine runs with, and the option lists, which read the record, announce it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/config.h"

namespace Tovrin {

class ChessModule;

enum class OptionType { Spin, Check, String, Combo, Button };

// A value as each protocol reads it from its own text.
struct OptionValue {
    std::string text;  // string and combo options, as received
    int number = 0;    // spin options, not yet bounded
    bool on = false;   // check options
};

enum class OptionResult { Done, BookNotFound };

// What a value does: the record's field holds it already, within the row's range; the function
// hands it to the engine (and the module), and may correct the record where the engine could
// not follow (a book file that does not open).
using OptionEffect = OptionResult (*)(ChessModule& module);

struct EngineOption {
    const char* name;  // as announced; a GUI's spelling matches whatever the case of its letters
    OptionType type;
    // Spin: the announced range, into which a configured or a set value is bounded.
    int min = 0;
    int max = 0;
    // Combo: the two choices. An integer field holds 0 for the first and 1 for the second.
    const char* choices[2] = {nullptr, nullptr};
    // Combo: a word that is neither choice counts as the first (LimitStrengthMode: anything but
    // "nodes" is speed); otherwise such a word changes nothing.
    bool otherWordIsFirst = false;
    // The record's field: a number for spins, checks and combos stored as 0 or 1, a text for
    // strings and combos stored as the word; neither for a button.
    int ChessConfig::*number = nullptr;
    std::string ChessConfig::*text = nullptr;
    // The tovrin.ini key whose value is the default (it fills the same field); null: the
    // record's own default.
    const char* configKey = nullptr;
    OptionEffect apply = nullptr;
    // The effect runs only when the value differs from the one the record holds (a rebuild of
    // the threads is costly, and a GUI repeats its settings at every game).
    bool onlyWhenChanged = false;
    // String: the value names a file (xboard offers a file chooser for it).
    bool namesFile = false;
    // Offered to xboard as an option feature. Hash, threads and tablebases have xboard commands
    // of their own ("memory", "cores", "egtpath"), which set the same rows; pondering and the
    // variant are the xboard handler's own state.
    bool xboard = false;
};

// The options in the order the UCI option list announces them.
std::span<const EngineOption> engineOptions();
// The option of that name compared without regard to case; null when there is none.
const EngineOption* findOption(std::string_view name);
// The option of exactly that name; the name must be one of the table's.
const EngineOption& engineOption(std::string_view name);

// A spin value bounded into the option's range; other types unchanged.
int boundToOption(const EngineOption& option, int value);
// The value an option announces as its default, which is the one the engine runs with.
// Spin and check: the record's number (a check 1 or 0); other types: 0.
int optionNumber(const EngineOption& option, const ChessConfig& config);
// String: the record's text; combo: the chosen choice; other types: empty.
std::string optionText(const EngineOption& option, const ChessConfig& config);

// Whether setting the value would change anything: not for a combo's word that is none of its
// choices, nor for the value the record holds already in a row that acts only on a change.
bool takesEffect(const ChessConfig& config, const EngineOption& option, const OptionValue& value);
// Sets the option: the value is bounded by its row, written to the record and applied. The
// caller has stopped any running search: the search must never see a half-changed setting.
OptionResult applyOption(ChessModule& module, const EngineOption& option, const OptionValue& value);

// Brings every option's field of a configuration read from tovrin.ini into the option's range
// (a combo's unknown word to its first choice): the engine and the tools take the record as the
// options announce it, and no setter bounds a value a second time.
void boundConfiguration(ChessConfig& config);

// The engine's applySettings with the module's configuration, bounded first; then a switch whose
// file could not be opened (book, personality) is turned off in the configuration, since the
// engine runs without it and the options announce what the engine does. True when the
// configured book is missing.
bool applyConfiguration(ChessModule& module);

}  // namespace Tovrin
