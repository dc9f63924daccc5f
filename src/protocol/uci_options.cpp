// The UCI option list and "setoption", both read from the option table.
#include "protocol/engine_options.h"
#include "protocol/module.h"
#include "protocol/uci.h"
#include "protocol/words.h"

namespace Tovrin {

namespace {

// A configured value outside a spin's range is announced clamped into it: the engine runs with
// the clamped value, and a GUI may reject an option line whose default lies outside its bounds.
std::string optionLine(const EngineOption& option, const ChessConfig& config) {
    std::string line = std::string("option name ") + option.name + " type ";
    switch (option.type) {
        case OptionType::Spin:
            return line + "spin default " + std::to_string(optionNumber(option, config)) + " min " +
                   std::to_string(option.min) + " max " + std::to_string(option.max);
        case OptionType::Check:
            return line + "check default " + (optionNumber(option, config) ? "true" : "false");
        case OptionType::String:
            return line + "string default " + optionText(option, config);
        case OptionType::Combo:
            return line + "combo default " + optionText(option, config) + " var " + option.choices[0] + " var " +
                   option.choices[1];
        case OptionType::Button:
            return line + "button";
    }
    return line;
}

}  // namespace

void ChessProtocolUCI::sendOptions() {
    for (const EngineOption& option : engineOptions()) module->send(optionLine(option, module->config));
}

void ChessProtocolUCI::setOption(std::istringstream& stream) {
    std::string word;
    if (!nextWord(stream, word) || word != "name") return;
    std::string name, text;
    const bool hasValue = readOptionNameAndValue(stream, name, text);
    // The protocol leaves the case of option names free (GUIs write "MultiPv"); a value keeps its
    // case, since it may be a file name.
    const EngineOption* option = findOption(name);
    if (!option || (!hasValue && option->type != OptionType::Button)) return;
    const OptionValue value{text, textToInt(text), text == "true"};
    if (applyOption(*module, *option, value) == OptionResult::BookNotFound)
        module->send("info string book file not found");
}

}  // namespace Tovrin
