// The option table, and values applied to the engine through it, for both protocols.
#include "protocol/engine_options.h"

#include <algorithm>
#include <cstdlib>

#include "app/config_keys.h"
#include "app/logger.h"
#include "protocol/module.h"

namespace Tovrin {

namespace {

// The book is on while it is wanted (OwnBook) and the file that Book names is open. GUIs send
// the two in the order of the option list, OwnBook first, while Book may still name the default
// file: each of them tries the file again whenever the book is wanted, so the order does not
// matter. "Book file not found" is said when the book is switched on, or when a new file turns
// an open book off; a file change that leaves an already missing book off says nothing new.
OptionResult openWantedBook(ChessModule& module) {
    ChessEngine& engine = module.engine;
    if (module.bookWanted)
        engine.openBook(module.config.bookFile);
    else
        engine.closeBook();
    // OwnBook announces whether the book is in use.
    module.config.book = engine.bookOpen() ? 1 : 0;
    return module.bookWanted && !engine.bookOpen() ? OptionResult::BookNotFound : OptionResult::Done;
}

// The effects, one for each option (or for options that the engine takes together).
using M = ChessModule;
using R = OptionResult;

R setHash(M& m) {
    m.engine.setHashSize(m.config.hash);
    return R::Done;
}

// The UCI handler reads the record when it reports a best move.
R setPonder(M&) { return R::Done; }

// The check is stored as asked; openWantedBook writes back whether the book opened.
R setOwnBook(M& m) {
    m.bookWanted = m.config.book != 0;
    return openWantedBook(m);
}

R setBookFile(M& m) {
    const bool wasOpen = m.engine.bookOpen();
    const R result = openWantedBook(m);
    return wasOpen ? result : R::Done;
}

R clearHash(M& m) {
    m.engine.clearHash();
    return R::Done;
}

R setPersonality(M& m) {
    m.config.personality = m.config.usePersonality != 0;
    m.engine.loadPersonality(m.config.personality ? m.config.personalityFile : std::string());
    return R::Done;
}

R setChess960(M& m) {
    m.engine.setChess960(m.config.chess960 != 0);
    return R::Done;
}

R setMultiPv(M& m) {
    m.engine.setMultiPv(m.config.multiPv);
    return R::Done;
}

R setThreads(M& m) {
    m.engine.setThreads(m.config.maxThreads);
    LogLine(LogInfo) << "Using " << m.config.maxThreads << " threads";
    return R::Done;
}

R setSmpMode(M& m) {
    m.engine.setSMPMode(m.config.smpMode == "lazy" ? SMPMode::Lazy : SMPMode::YBWC);
    m.engine.setThreads(m.config.maxThreads);
    LogLine(LogInfo) << "SMPMode = " << m.config.smpMode;
    return R::Done;
}

R setStrength(M& m) {
    m.engine.setStrength(m.config.useStrength ? m.config.strengthElo : ChessStrengthLimiter::MaxElo);
    return R::Done;
}

// An Elo set while the limit is off is kept for the moment it is switched on.
R setElo(M& m) { return m.config.useStrength ? setStrength(m) : R::Done; }

R setStrengthMode(M& m) {
    m.engine.setStrengthByNodes(m.config.uciLimitMode != 0);
    return R::Done;
}

// The search settings are taken from the record together.
R configureSearch(M& m) {
    m.engine.configureSearch(m.config);
    return R::Done;
}

R setTablebasePath(M& m) {
    m.engine.setTablebasePath(m.config.syzygyPath);
    return R::Done;
}

using C = ChessConfig;
using T = OptionType;

const EngineOption Options[] = {
    {.name = "Hash", .type = T::Spin, .min = 1, .max = 65536, .number = &C::hash, .configKey = "Hash", .apply = setHash},
    {.name = "Ponder", .type = T::Check, .number = &C::ponder, .apply = setPonder},
    {.name = "OwnBook", .type = T::Check, .number = &C::book, .configKey = "Book", .apply = setOwnBook},
    {.name = "Book", .type = T::String, .text = &C::bookFile, .configKey = "BookFile", .apply = setBookFile, .namesFile = true},
    {.name = "Clear Hash", .type = T::Button, .apply = clearHash, .xboard = true},
    {.name = "UsePersonality",
     .type = T::Check,
     .number = &C::usePersonality,
     .configKey = "UsePersonality",
     .apply = setPersonality,
     .xboard = true},
    {.name = "PersonalityFile",
     .type = T::String,
     .text = &C::personalityFile,
     .configKey = "PersonalityFile",
     .apply = setPersonality,
     .namesFile = true,
     .xboard = true},
    {.name = "UCI_Chess960", .type = T::Check, .number = &C::chess960, .apply = setChess960},
    {.name = "MultiPV",
     .type = T::Spin,
     .min = 1,
     .max = ChessEngine::MaxMultiPv,
     .number = &C::multiPv,
     .apply = setMultiPv,
     .xboard = true},
    {.name = "NullMovePruning",
     .type = T::Check,
     .number = &C::useNullMovePruning,
     .configKey = "UseNullMovePruning",
     .apply = configureSearch},
    {.name = "LateMoveReduction", .type = T::Check, .number = &C::useLMR, .configKey = "UseLMR", .apply = configureSearch},
    {.name = "Threads",
     .type = T::Spin,
     .min = 1,
     .max = ThreadPool::MaxThreads,
     .number = &C::maxThreads,
     .configKey = "MaxThreads",
     .apply = setThreads,
     .onlyWhenChanged = true},
    // The choices are words of their own: "YBWC" is no choice, and changes nothing.
    {.name = "SMPMode",
     .type = T::Combo,
     .choices = {"ybwc", "lazy"},
     .text = &C::smpMode,
     .configKey = "SMPMode",
     .apply = setSmpMode,
     .onlyWhenChanged = true,
     .xboard = true},
    {.name = "UCI_LimitStrength",
     .type = T::Check,
     .number = &C::useStrength,
     .configKey = "UseStrength",
     .apply = setStrength,
     .xboard = true},
    {.name = "UCI_Elo",
     .type = T::Spin,
     .min = ChessStrengthLimiter::MinElo,
     .max = ChessStrengthLimiter::MaxElo,
     .number = &C::strengthElo,
     .configKey = "StrengthELO",
     .apply = setElo,
     .xboard = true},
    {.name = "LimitStrengthMode",
     .type = T::Combo,
     .choices = {"speed", "nodes"},
     .otherWordIsFirst = true,
     .number = &C::uciLimitMode,
     .configKey = "UCILimitMode",
     .apply = setStrengthMode,
     .xboard = true},
    {.name = "DrawScore",
     .type = T::Spin,
     .min = -ChessEngine::MaxDrawScore,
     .max = ChessEngine::MaxDrawScore,
     .number = &C::drawScore,
     .configKey = "DrawScore",
     .apply = configureSearch,
     .xboard = true},
    {.name = "SyzygyPath", .type = T::String, .text = &C::syzygyPath, .configKey = "SyzygyPath", .apply = setTablebasePath},
    {.name = "SyzygyProbeDepth",
     .type = T::Spin,
     .min = 1,
     .max = 100,
     .number = &C::syzygyProbeDepth,
     .configKey = "SyzygyProbeDepth",
     .apply = configureSearch},
    {.name = "Syzygy50MoveRule",
     .type = T::Check,
     .number = &C::syzygy50MoveRule,
     .configKey = "Syzygy50MoveRule",
     .apply = configureSearch},
    {.name = "SyzygyProbeLimit",
     .type = T::Spin,
     .min = 0,
     .max = 6,
     .number = &C::syzygyProbeLimit,
     .configKey = "SyzygyProbeLimit",
     .apply = configureSearch},
};

char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return lowerCase(x) == lowerCase(y); });
}

// The index of a combo's word among its choices; -1 for a word that is none of them.
int choiceIndex(const EngineOption& option, const std::string& word) {
    for (int i = 0; i < 2; ++i)
        if (word == option.choices[i]) return i;
    return -1;
}

// A check's number as 1 or 0: by the switch rule of its tovrin.ini key (UsePersonality is on
// only at 1), otherwise on for anything but 0.
int checkNumber(const EngineOption& option, const ChessConfig& config) {
    if (option.configKey) return configSwitch(config, configKey(option.configKey)) ? 1 : 0;
    return config.*option.number != 0 ? 1 : 0;
}

// The value as the record holds it (a number, or a text for strings and text combos); false for
// a combo's word that is none of its choices and is not taken as the first, which changes
// nothing.
bool recordValue(const EngineOption& option, const OptionValue& value, int& number, std::string& text) {
    switch (option.type) {
        case OptionType::Spin:
            number = boundToOption(option, value.number);
            return true;
        case OptionType::Check:
            number = value.on ? 1 : 0;
            return true;
        case OptionType::String:
            text = value.text;
            return true;
        case OptionType::Combo:
            number = choiceIndex(option, value.text);
            if (number < 0 && option.otherWordIsFirst) number = 0;
            text = number >= 0 ? option.choices[number] : value.text;
            return number >= 0;
        case OptionType::Button:
            return true;
    }
    return false;
}

}  // namespace

std::span<const EngineOption> engineOptions() { return Options; }

const EngineOption* findOption(std::string_view name) {
    for (const EngineOption& o : Options)
        if (sameIgnoringCase(name, o.name)) return &o;
    return nullptr;
}

const EngineOption& engineOption(std::string_view name) {
    for (const EngineOption& o : Options)
        if (name == o.name) return o;
    std::abort();  // callers name only options of the table
}

int boundToOption(const EngineOption& option, int value) {
    return option.type == OptionType::Spin ? std::clamp(value, option.min, option.max) : value;
}

int optionNumber(const EngineOption& option, const ChessConfig& config) {
    const bool numeric = option.type == OptionType::Spin || option.type == OptionType::Check;
    return numeric && option.number ? config.*option.number : 0;
}

std::string optionText(const EngineOption& option, const ChessConfig& config) {
    switch (option.type) {
        case OptionType::String:
            return config.*option.text;
        case OptionType::Combo:
            return option.number ? option.choices[config.*option.number != 0 ? 1 : 0] : config.*option.text;
        default:
            return std::string();
    }
}

bool takesEffect(const ChessConfig& config, const EngineOption& option, const OptionValue& value) {
    int number = 0;
    std::string text;
    if (!recordValue(option, value, number, text)) return false;
    if (!option.onlyWhenChanged) return true;
    return option.number ? config.*option.number != number : config.*option.text != text;
}

OptionResult applyOption(ChessModule& module, const EngineOption& option, const OptionValue& value) {
    if (!takesEffect(module.config, option, value)) return OptionResult::Done;
    int number = 0;
    std::string text;
    recordValue(option, value, number, text);
    if (option.number) module.config.*option.number = number;
    if (option.text) module.config.*option.text = text;
    return option.apply(module);
}

void boundConfiguration(ChessConfig& config) {
    for (const EngineOption& option : Options) {
        switch (option.type) {
            case OptionType::Spin:
                config.*option.number = boundToOption(option, config.*option.number);
                break;
            case OptionType::Check:
                config.*option.number = checkNumber(option, config);
                break;
            case OptionType::Combo:
                // A configured choice that is neither is taken as the first.
                if (option.number)
                    config.*option.number = config.*option.number != 0 ? 1 : 0;
                else if (choiceIndex(option, config.*option.text) < 0)
                    config.*option.text = option.choices[0];
                break;
            default:
                break;
        }
    }
}

bool applyConfiguration(ChessModule& module) {
    ChessConfig& config = module.config;
    boundConfiguration(config);
    module.engine.applySettings(config);
    const bool bookMissing = config.book != 0 && !module.engine.bookOpen();
    if (bookMissing) config.book = 0;
    // A missing book is announced off, and a Book option alone does not switch it on.
    module.bookWanted = config.book != 0;
    if (config.personality && !module.engine.evaluation().personalityActive) {
        config.personality = false;
        config.usePersonality = 0;
    }
    return bookMissing;
}

}  // namespace Tovrin
