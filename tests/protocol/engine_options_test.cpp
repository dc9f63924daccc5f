// The option table against the engine: after a protocol has applied a configuration, every
// default the options announce is the setting the engine searches with (read from the settings
// snapshot of a search and the engine's own state), and option names match whatever their case.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app_test_helpers.h"
#include "app/options.h"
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

        for (const OptionDeclaration& option : optionDeclarations()) {
            SCOPED_TRACE(option.name);
            const int number = optionNumber(option, config);
            const std::string text = optionText(option, config);
            switch (option.id) {
                case OptionId::Ponder:
                    EXPECT_EQ(module.ponderEnabled, number != 0);
                    break;
                case OptionId::OwnBook:
                    EXPECT_EQ(engine.bookOpen(), number != 0);
                    break;
                case OptionId::UsePersonality:
                    EXPECT_EQ(engine.evaluation().personalityActive, number != 0);
                    break;
                case OptionId::Chess960:
                    EXPECT_EQ(engine.getBoard().chess960 != 0, number != 0);
                    break;
                case OptionId::MultiPv:
                    EXPECT_EQ(settings.multiPv, number);
                    break;
                case OptionId::NullMovePruning:
                    EXPECT_EQ(settings.nullMovePruning, number != 0);
                    break;
                case OptionId::LateMoveReduction:
                    EXPECT_EQ(settings.lateMoveReduction, number != 0);
                    break;
                case OptionId::Threads:
                    EXPECT_EQ(engine.threadCount(), number);
                    break;
                case OptionId::SmpMode:
                    EXPECT_EQ(engine.smpMode() == SMPMode::Lazy, text == "lazy");
                    break;
                case OptionId::LimitStrength:
                    EXPECT_EQ(engine.strengthElo() != ChessStrengthLimiter::MaxElo,
                              number != 0 && optionNumber(optionDeclaration(OptionId::Elo), config) !=
                                                 ChessStrengthLimiter::MaxElo);
                    break;
                case OptionId::Elo:
                    if (optionNumber(optionDeclaration(OptionId::LimitStrength), config)) {
                        EXPECT_EQ(engine.strengthElo(), number);
                    }
                    break;
                case OptionId::DrawScore:
                    EXPECT_EQ(settings.drawScore, number);
                    break;
                case OptionId::SyzygyProbeDepth:
                    EXPECT_EQ(settings.tbProbeDepth, number);
                    break;
                case OptionId::Syzygy50MoveRule:
                    EXPECT_EQ(settings.tb50MoveRule, number != 0);
                    break;
                case OptionId::LimitStrengthMode: {
                    // The mode shows once a limit is on: a node budget per move, or a node rate.
                    engine.setStrength(1500);
                    const SearchSettings limited = searchedSettings(engine);
                    EXPECT_EQ(limited.nodeLimited, text == "nodes");
                    EXPECT_EQ(limited.throttling, text == "speed");
                    break;
                }
                default:  // hash size, file names and the button: nothing the engine shows
                    break;
            }
        }
    }
}

// A value set is the default the options announce from then on: xboard reads the option features
// again at every "protover", and a GUI shows what they announce. OwnBook announces whether the
// book is in use, whatever the order in which OwnBook and Book come.
TEST(EngineOptionsTest, ValuesSetAreAnnounced) {
    TovrinTest::TempDir dir;
    const std::string book = dir.write("book.bin", std::string(16, '\0'));
    struct Set {
        OptionId id;
        OptionValue value;
    };
    struct Case {
        std::vector<Set> sets;
        OptionId announced;
        int number;        // spins and checks
        std::string text;  // strings and combos
    };
    const Set bookOn{OptionId::OwnBook, {"true", 0, true}};
    const Set bookOff{OptionId::OwnBook, {"false", 0, false}};
    const Set bookFile{OptionId::Book, {book, 0, false}};
    const Set missingFile{OptionId::Book, {dir.file("missing.bin"), 0, false}};
    const Case cases[] = {
        {{{OptionId::Hash, {"8", 8, false}}}, OptionId::Hash, 8, ""},
        {{{OptionId::Hash, {"0", 0, false}}}, OptionId::Hash, 1, ""},
        {{{OptionId::LimitStrengthMode, {"nodes", 0, false}}}, OptionId::LimitStrengthMode, 0, "nodes"},
        {{{OptionId::LimitStrengthMode, {"nodes", 0, false}}, {OptionId::LimitStrengthMode, {"speed", 0, false}}},
         OptionId::LimitStrengthMode, 0, "speed"},
        {{bookOn, bookFile}, OptionId::OwnBook, 1, ""},
        {{bookFile, bookOn}, OptionId::OwnBook, 1, ""},
        {{bookOn, bookFile, bookOff}, OptionId::OwnBook, 0, ""},
        {{bookOn, bookFile, missingFile}, OptionId::OwnBook, 0, ""},
        {{bookOn, missingFile, bookFile}, OptionId::OwnBook, 1, ""},
        {{bookFile}, OptionId::OwnBook, 0, ""},
    };
    initSliderTables();
    for (const Case& c : cases) {
        SCOPED_TRACE(optionDeclaration(c.sets.front().id).name + std::string(" ... ") +
                     optionDeclaration(c.sets.back().id).name);
        ChessModule module;
        module.config.hash = 1;
        applyConfiguration(module);
        for (const Set& set : c.sets) applyOption(module, optionDeclaration(set.id), set.value);
        const OptionDeclaration& option = optionDeclaration(c.announced);
        EXPECT_EQ(optionNumber(option, module.config), c.number);
        EXPECT_EQ(optionText(option, module.config), c.text);
        EXPECT_EQ(optionNumber(optionDeclaration(OptionId::OwnBook), module.config) != 0, module.engine.bookOpen());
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
        const OptionDeclaration* option = findOption(c.spelling);
        if (!c.name) {
            EXPECT_EQ(option, nullptr) << c.spelling;
        } else {
            ASSERT_NE(option, nullptr) << c.spelling;
            EXPECT_STREQ(option->name, c.name);
        }
    }
    const OptionDeclaration& multiPv = optionDeclaration(OptionId::MultiPv);
    EXPECT_EQ(clampToOption(multiPv, 50), 32);
    EXPECT_EQ(clampToOption(multiPv, 0), 1);
    EXPECT_EQ(clampToOption(optionDeclaration(OptionId::DrawScore), -2147483647 - 1), -100);
    EXPECT_EQ(clampToOption(optionDeclaration(OptionId::Ponder), 7), 7);
}

// Every option that takes its default from tovrin.ini names a key the reader reads, with a field
// of the option's kind (a text for strings, a number for spins and checks).
TEST(EngineOptionsTest, OptionsNameKeysOfTheirKind) {
    for (const OptionDeclaration& option : optionDeclarations()) {
        SCOPED_TRACE(option.name);
        if (!option.configKey) continue;
        const ConfigKey& key = configKey(option.configKey);
        const bool textual = option.type == OptionType::String ||
                             (option.type == OptionType::Combo && key.text != nullptr);
        EXPECT_EQ(key.text != nullptr, textual);
        EXPECT_EQ(key.number != nullptr, !textual);
    }
}
