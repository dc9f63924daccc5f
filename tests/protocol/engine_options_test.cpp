// The option table against the engine: after a protocol has applied a configuration, every
// default the options announce is the setting the engine searches with (read from the settings
// snapshot of a search and the engine's own state), and option names match whatever their case.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app_test_helpers.h"
#include "app/config_keys.h"
#include "core/bitboard.h"
#include "protocol/engine_options.h"
#include "protocol/module.h"
#include "test_support.h"

using namespace Tovrin;

namespace {

// The settings snapshot of a depth-1 search, in a position no book holds (a book move ends the
// request before the snapshot is taken).
SearchSettings searchedSettings(ChessEngine& engine) {
    EXPECT_TRUE(engine.setPosition("4k3/8/8/8/8/8/3QP3/4K3 w - - 0 1"));
    SearchLimits limits;
    limits.mode = SearchMode::Depth;
    limits.depthLimit = 1;
    engine.go(limits, false);
    engine.waitForSearch();
    return engine.threadPool().job().input.settings;
}

}  // namespace

TEST(EngineOptionsTest, AnnouncedDefaultsAreTheEngineSettings) {
    initSliderTables();
    TovrinTest::TempDir dir;
    const std::string style = dir.write("style.txt", "PawnValueMid=90\n");
    const std::string book = TovrinTest::sharedPath("books/gnuchess-book.bin");
    const std::string cases[] = {
        "",
        "UCILimitMode=1\nUseStrength=0\nSyzygy50MoveRule=2\nSyzygyProbeDepth=0\nDrawScore=-250\nUseNullMovePruning=0\n",
        "UseStrength=1\nStrengthELO=900\nUCILimitMode=0\nUseLMR=0\nSMPMode=lazy\nMaxThreads=2\nUsePersonality=1\n"
        "PersonalityFile=" + style + "\n",
        "UsePersonality=2\nPersonalityFile=" + style + "\nBook=1\nBookFile=missing.bin\nSyzygy50MoveRule=0\n"
        "SyzygyProbeDepth=300\nSMPMode=LAZY\nMaxThreads=0\nUseStrength=1\nStrengthELO=2000\nUCILimitMode=1\n",
        "UsePersonality=1\nPersonalityFile=missing.txt\nBook=1\nBookFile=" + book + "\nDrawScore=7\n",
    };
    for (const std::string& ini : cases) {
        SCOPED_TRACE(ini);
        ChessModule module;
        ASSERT_TRUE(readConfiguration(module.config, dir.write("tovrin.ini", "Hash=1\n" + ini)));
        // What start-up does with the configured SMP mode.
        module.engine.setSMPMode(module.config.smpMode == "lazy" ? SMPMode::Lazy : SMPMode::YBWC);
        applyConfiguration(module);
        ChessEngine& engine = module.engine;
        const ChessConfig& config = module.config;
        const SearchSettings settings = searchedSettings(engine);

        const auto number = [&](const char* name) { return optionNumber(engineOption(name), config); };
        const auto text = [&](const char* name) { return optionText(engineOption(name), config); };
        EXPECT_EQ(module.config.ponder != 0, number("Ponder") != 0);
        EXPECT_EQ(engine.bookOpen(), number("OwnBook") != 0);
        EXPECT_EQ(engine.evaluation().personalityActive, number("UsePersonality") != 0);
        EXPECT_EQ(engine.getBoard().chess960 != 0, number("UCI_Chess960") != 0);
        EXPECT_EQ(settings.multiPv, number("MultiPV"));
        EXPECT_EQ(settings.nullMovePruning, number("NullMovePruning") != 0);
        EXPECT_EQ(settings.lateMoveReduction, number("LateMoveReduction") != 0);
        EXPECT_EQ(engine.threadCount(), number("Threads"));
        EXPECT_EQ(engine.smpMode() == SMPMode::Lazy, text("SMPMode") == "lazy");
        EXPECT_EQ(engine.strengthElo() != ChessStrengthLimiter::MaxElo,
                  number("UCI_LimitStrength") != 0 && number("UCI_Elo") != ChessStrengthLimiter::MaxElo);
        if (number("UCI_LimitStrength")) {
            EXPECT_EQ(engine.strengthElo(), number("UCI_Elo"));
        }
        EXPECT_EQ(settings.drawScore, number("DrawScore"));
        EXPECT_EQ(settings.tbProbeDepth, number("SyzygyProbeDepth"));
        EXPECT_EQ(settings.tb50MoveRule, number("Syzygy50MoveRule") != 0);
        // The configured limit; a search lowers it to the largest tables loaded.
        EXPECT_EQ(engine.searchSettings().tbProbeLimit, number("SyzygyProbeLimit"));
        // The mode shows once a limit is on: a node budget per move, or a node rate.
        engine.setStrength(1500);
        const SearchSettings limited = searchedSettings(engine);
        EXPECT_EQ(limited.nodeLimited, text("LimitStrengthMode") == "nodes");
        EXPECT_EQ(limited.throttling, text("LimitStrengthMode") == "speed");
    }
}

// A value set is the default the options announce from then on: xboard reads the option features
// again at every "protover", and a GUI shows what they announce. OwnBook announces whether the
// book is in use, whatever the order in which OwnBook and Book come.
TEST(EngineOptionsTest, ValuesSetAreAnnounced) {
    TovrinTest::TempDir dir;
    const std::string book = dir.write("book.bin", std::string(16, '\0'));
    struct Set {
        const char* name;
        OptionValue value;
    };
    struct Case {
        std::vector<Set> sets;
        const char* announced;
        int number;        // spins and checks
        std::string text;  // strings and combos
    };
    const Set bookOn{"OwnBook", {"true", 0, true}};
    const Set bookOff{"OwnBook", {"false", 0, false}};
    const Set bookFile{"Book", {book, 0, false}};
    const Set missingFile{"Book", {dir.file("missing.bin"), 0, false}};
    const Case cases[] = {
        {{{"Hash", {"8", 8, false}}}, "Hash", 8, ""},
        {{{"Hash", {"0", 0, false}}}, "Hash", 1, ""},
        {{{"LimitStrengthMode", {"nodes", 0, false}}}, "LimitStrengthMode", 0, "nodes"},
        {{{"LimitStrengthMode", {"nodes", 0, false}}, {"LimitStrengthMode", {"speed", 0, false}}},
         "LimitStrengthMode", 0, "speed"},
        {{bookOn, bookFile}, "OwnBook", 1, ""},
        {{bookFile, bookOn}, "OwnBook", 1, ""},
        {{bookOn, bookFile, bookOff}, "OwnBook", 0, ""},
        {{bookOn, bookFile, missingFile}, "OwnBook", 0, ""},
        {{bookOn, missingFile, bookFile}, "OwnBook", 1, ""},
        {{bookFile}, "OwnBook", 0, ""},
        // Bounded by the row, once: the engine takes the value as the record holds it.
        {{{"Threads", {"100", 100, false}}}, "Threads", 64, ""},
        {{{"Threads", {"0", 0, false}}, {"Threads", {"2", 2, false}}}, "Threads", 2, ""},
        {{{"MultiPV", {"50", 50, false}}}, "MultiPV", 32, ""},
        {{{"MultiPV", {"3", 3, false}}}, "MultiPV", 3, ""},
        {{{"DrawScore", {"-250", -250, false}}}, "DrawScore", -100, ""},
        {{{"Ponder", {"true", 0, true}}}, "Ponder", 1, ""},
        {{{"UCI_Chess960", {"true", 0, true}}}, "UCI_Chess960", 1, ""},
        // A word that is no choice: SMPMode ignores it, LimitStrengthMode takes anything but
        // "nodes" as speed.
        {{{"SMPMode", {"lazy", 0, false}}, {"SMPMode", {"YBWC", 0, false}}}, "SMPMode", 0, "lazy"},
        {{{"LimitStrengthMode", {"nodes", 0, false}}, {"LimitStrengthMode", {"Speed", 0, false}}},
         "LimitStrengthMode", 0, "speed"},
        {{{"LimitStrengthMode", {"nodes", 0, false}}, {"LimitStrengthMode", {"bogus", 0, false}}},
         "LimitStrengthMode", 0, "speed"},
    };
    initSliderTables();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sets.front().name + std::string(" ... ") + c.sets.back().name);
        ChessModule module;
        module.config.hash = 1;
        applyConfiguration(module);
        for (const Set& set : c.sets) applyOption(module, engineOption(set.name), set.value);
        const EngineOption& option = engineOption(c.announced);
        EXPECT_EQ(optionNumber(option, module.config), c.number);
        EXPECT_EQ(optionText(option, module.config), c.text);
        EXPECT_EQ(optionNumber(engineOption("OwnBook"), module.config) != 0, module.engine.bookOpen());
        // The record holds what the engine was given.
        const ChessEngine& engine = module.engine;
        EXPECT_EQ(optionNumber(engineOption("Threads"), module.config), engine.threadCount());
        EXPECT_EQ(optionText(engineOption("SMPMode"), module.config) == "lazy", engine.smpMode() == SMPMode::Lazy);
        EXPECT_EQ(optionNumber(engineOption("MultiPV"), module.config), engine.searchSettings().multiPv);
        EXPECT_EQ(optionNumber(engineOption("DrawScore"), module.config), engine.searchSettings().drawScore);
        EXPECT_EQ(optionNumber(engineOption("UCI_Chess960"), module.config) != 0, engine.getBoard().chess960 != 0);
    }
}

// An engine that no configuration has reached (the tools', a test's) searches by the settings a
// configuration without a file gives: the built-in defaults cannot drift from the file's.
TEST(EngineOptionsTest, BuiltInSearchSettingsAreThoseOfNoConfigurationFile) {
    ChessEngine engine;
    const SearchSettings builtIn = engine.searchSettings();
    engine.configureSearch(ChessConfig());
    EXPECT_TRUE(engine.searchSettings() == builtIn);
}

TEST(EngineOptionsTest, NamesMatchWhateverTheCaseAndSpinsClamp) {
    struct Case {
        const char* spelling;
        const char* name;  // the option found, or null
    };
    const Case cases[] = {
        {"MultiPV", "MultiPV"},   {"MultiPv", "MultiPV"},   {"multipv", "MultiPV"},   {"hash", "Hash"},
        {"CLEAR HASH", "Clear Hash"}, {"clear hash", "Clear Hash"}, {"syzygypath", "SyzygyPath"},
        {"uci_elo", "UCI_Elo"},   {"Clear  Hash", nullptr}, {"ClearHash", nullptr},  {"Hash ", nullptr},
        {"", nullptr},            {"MultiPVs", nullptr},    {"Multi", nullptr},
    };
    for (const Case& c : cases) {
        const EngineOption* option = findOption(c.spelling);
        if (!c.name) {
            EXPECT_EQ(option, nullptr) << c.spelling;
        } else {
            ASSERT_NE(option, nullptr) << c.spelling;
            EXPECT_STREQ(option->name, c.name);
        }
    }
    const EngineOption& multiPv = engineOption("MultiPV");
    EXPECT_EQ(boundToOption(multiPv, 50), 32);
    EXPECT_EQ(boundToOption(multiPv, 0), 1);
    EXPECT_EQ(boundToOption(engineOption("DrawScore"), -2147483647 - 1), -100);
    EXPECT_EQ(boundToOption(engineOption("Ponder"), 7), 7);
}

// Every option but the button has a field of the record of its kind (a text for strings, a number
// for spins and checks, either for a combo), and one that takes its default from tovrin.ini names
// a key the reader reads into that same field.
TEST(EngineOptionsTest, OptionsNameFieldsAndKeysOfTheirKind) {
    for (const EngineOption& option : engineOptions()) {
        SCOPED_TRACE(option.name);
        EXPECT_NE(option.apply, nullptr);
        if (option.type == OptionType::Button) {
            EXPECT_TRUE(option.number == nullptr && option.text == nullptr);
            continue;
        }
        EXPECT_NE(option.number == nullptr, option.text == nullptr);
        const bool numeric = option.type == OptionType::Spin || option.type == OptionType::Check;
        EXPECT_TRUE(option.type != OptionType::String || option.text != nullptr);
        EXPECT_TRUE(!numeric || option.number != nullptr);
        if (!option.configKey) continue;
        const ConfigKey& key = configKey(option.configKey);
        EXPECT_TRUE(key.number == option.number && key.text == option.text);
    }
}
