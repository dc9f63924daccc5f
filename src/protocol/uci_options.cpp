// The UCI option list and "setoption".
#include <algorithm>

#include "app/logger.h"
#include "protocol/module.h"
#include "protocol/uci.h"
#include "protocol/words.h"

namespace Tovrin {

namespace {

const char* checkText(bool value) { return value ? "true" : "false"; }

// A configured value outside the range is announced clamped into it: a GUI may reject an
// option line whose default lies outside its own bounds.
std::string spin(const std::string& name, int value, int min, int max) {
    return "option name " + name + " type spin default " + std::to_string(std::clamp(value, min, max)) + " min " +
           std::to_string(min) + " max " + std::to_string(max);
}

std::string check(const std::string& name, bool value) {
    return "option name " + name + " type check default " + checkText(value);
}

std::string text(const std::string& name, const std::string& value) {
    return "option name " + name + " type string default " + value;
}

}  // namespace

void ChessProtocolUCI::sendOptions() {
    const ChessConfig& c = module->config;
    module->send(spin("Hash", c.hash, 1, 65536));
    module->send(check("Ponder", false));
    module->send(check("OwnBook", c.book != 0));
    module->send(text("Book", c.bookFile));
    module->send("option name Clear Hash type button");
    module->send(check("UsePersonality", c.usePersonality != 0));
    module->send(text("PersonalityFile", c.personalityFile));
    module->send(check("UCI_Chess960", false));
    module->send(spin("MultiPV", 1, 1, 32));
    module->send(check("NullMovePruning", c.useNullMovePruning != 0));
    module->send(check("LateMoveReduction", c.useLMR != 0));
    module->send(spin("Threads", c.maxThreads, 1, 64));
    module->send("option name SMPMode type combo default " + c.smpMode + " var ybwc var lazy");
    module->send(check("UCI_LimitStrength", c.useStrength != 0));
    module->send(spin("UCI_Elo", c.strengthElo, ChessStrengthLimiter::MinElo, ChessStrengthLimiter::MaxElo));
    module->send(std::string("option name LimitStrengthMode type combo default ") +
                 (c.uciLimitMode == 0 ? "speed" : "nodes") + " var speed var nodes");
    module->send(spin("DrawScore", c.drawScore, -100, 100));
    module->send(text("SyzygyPath", c.syzygyPath));
    module->send(spin("SyzygyProbeDepth", c.syzygyProbeDepth, 1, 100));
    module->send(check("Syzygy50MoveRule", c.syzygy50MoveRule == 1));
    module->send(spin("SyzygyProbeLimit", c.syzygyProbeLimit, 0, 6));
}

void ChessProtocolUCI::setOption(std::istringstream& stream) {
    std::string word;
    if (!nextWord(stream, word) || word != "name") return;
    std::string name, value;
    const bool hasValue = readOptionNameAndValue(stream, name, value);
    ChessConfig& config = module->config;

    if (name == "Clear Hash") {
        engine->clearHash();
        return;
    }
    if (!hasValue) return;
    const bool isTrue = value == "true";
    const int number = textToInt(value);

    if (name == "Hash") {
        engine->setHashSize(number);
    } else if (name == "Ponder") {
        module->ponderEnabled = isTrue;
    } else if (name == "OwnBook" || name == "Book") {
        if (name == "Book") config.bookFile = value;
        // The book is on when its file is open: OwnBook switches it, Book names the file (and
        // opens it when the book is on).
        const bool wanted = name == "OwnBook" ? isTrue : engine->bookOpen();
        if (!wanted) {
            engine->closeBook();
        } else if (!engine->openBook(config.bookFile)) {
            module->send("info string book file not found");
        }
    } else if (name == "UsePersonality") {
        config.personality = isTrue;
        config.usePersonality = isTrue ? 1 : 0;
        engine->loadPersonality(isTrue ? config.personalityFile : std::string());
    } else if (name == "PersonalityFile") {
        config.personalityFile = value;
        engine->loadPersonality(config.personality ? config.personalityFile : std::string());
    } else if (name == "UCI_Chess960") {
        engine->setChess960(isTrue);
    } else if (name == "MultiPV") {
        engine->setMultiPv(number);
    } else if (name == "NullMovePruning") {
        engine->setNullMovePruning(isTrue);
    } else if (name == "LateMoveReduction") {
        engine->setLateMoveReduction(isTrue);
    } else if (name == "Threads") {
        if (number == config.maxThreads) return;
        engine->setThreads(number);
        config.maxThreads = number;
        LogLine(LogInfo) << "Using " << number << " threads";
    } else if (name == "SMPMode") {
        if (value == config.smpMode || (value != "ybwc" && value != "lazy")) return;
        engine->setSMPMode(value == "ybwc" ? SMPMode::YBWC : SMPMode::Lazy);
        config.smpMode = value;
        engine->setThreads(config.maxThreads);
        LogLine(LogInfo) << "SMPMode = " << value;
    } else if (name == "UCI_LimitStrength") {
        engine->setStrength(isTrue ? config.strengthElo : ChessStrengthLimiter::MaxElo);
        config.useStrength = isTrue ? 1 : 0;
    } else if (name == "UCI_Elo") {
        if (config.useStrength) engine->setStrength(number);
        config.strengthElo = number;
    } else if (name == "LimitStrengthMode") {
        engine->setStrengthByNodes(value == "nodes");
    } else if (name == "DrawScore") {
        engine->setDrawScore(number);
    } else if (name == "SyzygyPath") {
        config.syzygyPath = value;
        engine->setTablebasePath(value);
    } else if (name == "SyzygyProbeDepth") {
        engine->setTablebaseProbeDepth(number);
    } else if (name == "Syzygy50MoveRule") {
        engine->setTablebase50MoveRule(isTrue);
    } else if (name == "SyzygyProbeLimit") {
        engine->setTablebaseProbeLimit(number);
    }
}

}  // namespace Tovrin
