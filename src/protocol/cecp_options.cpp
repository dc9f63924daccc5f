// The xboard handler's settings: the features that offer them and the commands that set them
// ("memory", "cores", "egtpath", "option"), read from the option table.
#include "app/config.h"
#include "protocol/cecp.h"
#include "protocol/engine_options.h"
#include "protocol/module.h"
#include "protocol/words.h"
#include "tablebases/tablebases.h"

namespace Tovrin {

namespace {

// feature option="NAME -TYPE ...": the xboard spelling of an option and its configured value.
std::string optionFeature(const EngineOption& option, const ChessConfig& config) {
    std::string text = std::string("feature option=\"") + option.name;
    switch (option.type) {
        case OptionType::Spin:
            text += " -spin " + std::to_string(optionNumber(option, config)) + " " + std::to_string(option.min) + " " +
                    std::to_string(option.max);
            break;
        case OptionType::Check:
            text += optionNumber(option, config) ? " -check 1" : " -check 0";
            break;
        case OptionType::String:
            text += (option.namesFile ? " -file " : " -string ") + optionText(option, config);
            break;
        case OptionType::Combo: {
            // The choices separated by "///", the current one marked with '*'.
            const std::string chosen = optionText(option, config);
            for (int i = 0; i < 2; ++i)
                text += std::string(i == 0 ? " -combo " : " /// ") + (chosen == option.choices[i] ? "*" : "") +
                        option.choices[i];
            break;
        }
        case OptionType::Button:
            text += " -button";
            break;
    }
    return text + "\"";
}

}  // namespace

void ChessProtocolCECP::sendOptionFeatures() {
    // "memory N" gives the hash table N MB and "egtpath syzygy PATH" the tablebase folders; the
    // other settings a user needs are offered as options.
    module->send("feature memory=1");
    // A build without the prober offers no tablebase format: xboard then sends no path.
    if (tablebaseSupport()) module->send("feature egt=\"syzygy\"");
    for (const EngineOption& option : engineOptions())
        if (option.xboard) module->send(optionFeature(option, module->config));
}

void ChessProtocolCECP::setting(const std::string& command, std::istringstream& stream) {
    std::string word;
    if (command == "memory") {
        if (nextWord(stream, word)) changeSetting(engineOption("Hash"), {word, textToInt(word), false});
    } else if (command == "cores") {
        if (nextWord(stream, word)) changeSetting(engineOption("Threads"), {word, textToInt(word), false});
    } else if (command == "egtpath") {
        // Other formats than Syzygy are not read; an empty folder list changes nothing.
        const std::string path = nextWord(stream, word) && word == "syzygy" ? trimBlanks(restOfLine(stream)) : "";
        if (!path.empty()) changeSetting(engineOption("SyzygyPath"), {path, 0, false});
    } else {
        // "option NAME=VALUE", or "option NAME" for a button. The value is the rest of the line,
        // blanks included (a file name); a check is 1 or 0.
        const std::string text = restOfLine(stream);
        const size_t equals = text.find('=');
        const EngineOption* option = findOption(text.substr(0, equals));
        if (!option || !option->xboard) return;
        if (equals == std::string::npos && option->type != OptionType::Button) return;
        const std::string value = equals == std::string::npos ? std::string() : text.substr(equals + 1);
        changeSetting(*option, {value, textToInt(value), value == "true" || textToInt(value) != 0});
    }
}

void ChessProtocolCECP::changeSetting(const EngineOption& option, const OptionValue& value) {
    // A search reads the settings: one for the engine's move plays what it has found, a ponder
    // search or an analysis is dropped, and the analysis starts again under the new setting. A
    // value that changes nothing (the thread count xboard repeats at every game) leaves the
    // search alone.
    if (!takesEffect(module->config, option, value)) return;
    const SearchKind kind = runningSearch();
    if (kind != SearchKind::None) haltSearch(kind != SearchKind::Move);
    applyOption(*module, option, value);
    resumeAnalysis();
}

}  // namespace Tovrin
