// Option values applied to the engine, for both protocols.
#include "protocol/engine_options.h"

#include "app/logger.h"
#include "protocol/module.h"

namespace Tovrin {

namespace {

// The book is on while it is wanted (OwnBook) and the file that Book names is open. GUIs send
// the two in the order of the option list, OwnBook first, while Book may still name the default
// file: each of them tries the file again whenever the book is wanted, so the order does not
// matter. "Book file not found" is said when the book is switched on, or when a new file turns
// an open book off; a file change that leaves an already missing book off says nothing new.
OptionResult setBook(ChessModule& module, bool wanted) {
    ChessEngine& engine = module.engine;
    module.bookWanted = wanted;
    if (wanted)
        engine.openBook(module.config.bookFile);
    else
        engine.closeBook();
    // OwnBook announces whether the book is in use.
    module.config.book = engine.bookOpen() ? 1 : 0;
    return wanted && !engine.bookOpen() ? OptionResult::BookNotFound : OptionResult::Done;
}

void setPersonality(ChessModule& module) {
    module.engine.loadPersonality(module.config.personality ? module.config.personalityFile : std::string());
}

}  // namespace

OptionResult applyOption(ChessModule& module, const OptionDeclaration& option, const OptionValue& value) {
    ChessEngine& engine = module.engine;
    ChessConfig& config = module.config;
    const int number = clampToOption(option, value.number);
    if (option.searchSetting) {
        config.*configKey(option.configKey).number = option.type == OptionType::Check ? (value.on ? 1 : 0) : number;
        engine.configureSearch(config);
        return OptionResult::Done;
    }
    switch (option.id) {
        case OptionId::Hash:
            engine.setHashSize(number);
            config.hash = number;
            break;
        case OptionId::Ponder:
            module.ponderEnabled = value.on;
            break;
        case OptionId::OwnBook:
            return setBook(module, value.on);
        case OptionId::Book: {
            const bool wasOpen = engine.bookOpen();
            config.bookFile = value.text;
            const OptionResult result = setBook(module, module.bookWanted);
            return wasOpen ? result : OptionResult::Done;
        }
        case OptionId::ClearHash:
            engine.clearHash();
            break;
        case OptionId::UsePersonality:
            config.personality = value.on;
            config.usePersonality = value.on ? 1 : 0;
            setPersonality(module);
            break;
        case OptionId::PersonalityFile:
            config.personalityFile = value.text;
            setPersonality(module);
            break;
        case OptionId::Chess960:
            engine.setChess960(value.on);
            break;
        case OptionId::MultiPv:
            engine.setMultiPv(number);
            break;
        case OptionId::Threads:
            if (number == config.maxThreads) break;
            engine.setThreads(number);
            config.maxThreads = number;
            LogLine(LogInfo) << "Using " << number << " threads";
            break;
        case OptionId::SmpMode:
            // The choices are words of their own: "YBWC" is no choice, and changes nothing.
            if (value.text == config.smpMode || (value.text != "ybwc" && value.text != "lazy")) break;
            engine.setSMPMode(value.text == "ybwc" ? SMPMode::YBWC : SMPMode::Lazy);
            config.smpMode = value.text;
            engine.setThreads(config.maxThreads);
            LogLine(LogInfo) << "SMPMode = " << value.text;
            break;
        case OptionId::LimitStrength:
            engine.setStrength(value.on ? config.strengthElo : ChessStrengthLimiter::MaxElo);
            config.useStrength = value.on ? 1 : 0;
            break;
        case OptionId::Elo:
            if (config.useStrength) engine.setStrength(number);
            config.strengthElo = number;
            break;
        case OptionId::LimitStrengthMode:
            engine.setStrengthByNodes(value.text == "nodes");
            config.uciLimitMode = value.text == "nodes" ? 1 : 0;
            break;
        case OptionId::SyzygyPath:
            config.syzygyPath = value.text;
            engine.setTablebasePath(value.text);
            break;
        default:
            break;
    }
    return OptionResult::Done;
}

bool applyConfiguration(ChessModule& module) {
    ChessConfig& config = module.config;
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
