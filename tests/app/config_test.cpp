// The configuration file, the key=value reader and the text helpers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/app_test_helpers.h"
#include "app/config.h"
#include "app/logger.h"

using namespace Tovrin;
using TovrinTest::GlobalLogCapture;
using TovrinTest::TempDir;

namespace {

// Reads a configuration written to a temporary file.
struct ConfigFile {
    // Must stay the first member: members are initialised in order of declaration, and the
    // initialiser of name already writes into this directory. The file lives as long as the
    // object, so a test can read it again through name.
    TempDir dir;
    std::string name;
    ChessConfig config;
    // The return value of readConfiguration: true for an existing file, even one without a key.
    bool found = false;
    explicit ConfigFile(const std::string& bytes) : name(dir.write("tovrin.ini", bytes)) {
        found = readConfiguration(config, name);
    }
};

// The list owns its strings, so it stays valid after the directory is removed on return. The check
// is an EXPECT because the ASSERT macros can be used only in functions that return nothing.
KeyValueList readList(const std::string& bytes) {
    TempDir dir;
    KeyValueList list;
    EXPECT_TRUE(readKeyValueFile(dir.write("values.txt", bytes), list));
    return list;
}

// The text as GlobalLogCapture::messages() gives it, with the channel word but without the stamp.
// For an empty value the line ends in the blank after the colon, as in "Book : ".
std::string errorLine(const std::string& key, const std::string& value) {
    return "ERROR wrong integer value in parameter " + key + " : " + value;
}

// Every field of the record, compared one by one so a failure names the field.
void expectConfig(const ChessConfig& c, const ChessConfig& expected) {
    // A field added to ChessConfig needs a line here and in defaultsWithoutFile(), or the tests of
    // the defaults would not notice a wrong value in it.
    EXPECT_EQ(c.hash, expected.hash);
    EXPECT_EQ(c.book, expected.book);
    EXPECT_EQ(c.useStrength, expected.useStrength);
    EXPECT_EQ(c.strengthElo, expected.strengthElo);
    EXPECT_EQ(c.maxThreads, expected.maxThreads);
    EXPECT_EQ(c.minSplitDepth, expected.minSplitDepth);
    EXPECT_EQ(c.usePersonality, expected.usePersonality);
    EXPECT_EQ(c.logLevel, expected.logLevel);
    EXPECT_EQ(c.useNullMovePruning, expected.useNullMovePruning);
    EXPECT_EQ(c.useLMR, expected.useLMR);
    EXPECT_EQ(c.drawScore, expected.drawScore);
    EXPECT_EQ(c.personality, expected.personality);
    EXPECT_EQ(c.uciLimitMode, expected.uciLimitMode);
    EXPECT_EQ(c.usePersonalityOptions, expected.usePersonalityOptions);
    EXPECT_EQ(c.syzygy50MoveRule, expected.syzygy50MoveRule);
    EXPECT_EQ(c.syzygyProbeDepth, expected.syzygyProbeDepth);
    EXPECT_EQ(c.syzygyProbeLimit, expected.syzygyProbeLimit);
    EXPECT_EQ(c.smpMode, expected.smpMode);
    EXPECT_EQ(c.bookFile, expected.bookFile);
    EXPECT_EQ(c.personalityFile, expected.personalityFile);
    EXPECT_EQ(c.syzygyPath, expected.syzygyPath);
}

// The values without any file, written out so the record's own defaults are checked too.
ChessConfig defaultsWithoutFile() {
    // The literals below overwrite the constructed values on purpose: comparing ChessConfig{} with
    // an untouched copy of itself would prove nothing.
    ChessConfig d;
    d.hash = 32;
    d.book = 0;
    d.useStrength = 0;
    d.strengthElo = 3200;
    d.maxThreads = 1;
    d.minSplitDepth = 4;
    d.usePersonality = 0;
    d.logLevel = 7;
    d.useNullMovePruning = 1;
    d.useLMR = 1;
    d.drawScore = 0;
    // Not a setting of its own: it is true exactly when usePersonality is 1, so it has to agree
    // with the 0 given above.
    d.personality = false;
    d.uciLimitMode = 0;
    d.usePersonalityOptions = 0;
    d.syzygy50MoveRule = 1;
    d.syzygyProbeDepth = 1;
    d.syzygyProbeLimit = 6;
    d.smpMode = "ybwc";
    d.bookFile = "tovrinbook-30.bin";
    d.personalityFile = "";
    d.syzygyPath = "";
    return d;
}

void expectDefaultsWithoutFile(const ChessConfig& c) { expectConfig(c, defaultsWithoutFile()); }

// A file that lacks every key differs only in LogLevel, the personality flag and SyzygyPath.
void expectDefaultsWithEmptyFile(const ChessConfig& c) {
    // Without the LogLevel key the level is 0 instead of 7, so an existing file turns logging off
    // unless it asks for it. The path becomes the text "<empty>", which tells a missing key from a
    // key with an empty value.
    ChessConfig expected = defaultsWithoutFile();
    expected.logLevel = 0;
    expected.syzygyPath = "<empty>";
    expectConfig(c, expected);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Program constants and build texts

TEST(Config, ProgramConstants) {
    // STREQ compares the characters; a plain EQ on these C strings would compare addresses.
    EXPECT_STREQ(programName, "Tovrin");
    EXPECT_STREQ(programVersion, "3.2.0");
    EXPECT_GT(std::string(programAuthor).size(), 0u);
    EXPECT_STREQ(architectureName, "64 bits");
    EXPECT_STREQ(configFileName, "tovrin.ini");
    EXPECT_STREQ(defaultBookFileName, "tovrinbook-30.bin");
    EXPECT_STREQ(logFileName, "logfile.txt");
}

TEST(Config, BuildDateAndCompilerLines) {
    // The day is two characters wide with a blank in place of a leading zero, as the compiler's
    // date macro gives it.
    EXPECT_TRUE(std::regex_match(buildDateLine(),
                                 std::regex(R"(^Compiled on [A-Z][a-z]{2} [ 1-3][0-9] \d{4} at \d{2}:\d{2}:\d{2}$)")))
        << buildDateLine();
    // The fourth number is optional, since some compilers report a build number after the patch
    // level.
    EXPECT_TRUE(std::regex_match(compilerLine(), std::regex(R"(^Compiled by \S+ \d+\.\d+\.\d+(\.\d+)?$)")))
        << compilerLine();
#if defined(__GNUC__) && !defined(__clang__)
    // Clang defines __GNUC__ as well, with a version that is not its own, so it is excluded by the
    // condition above. The comparison holds as long as this test and the program's sources are
    // built with the same compiler.
    EXPECT_EQ(compilerLine(), "Compiled by g++ " + std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__) +
                                  "." + std::to_string(__GNUC_PATCHLEVEL__));
#endif
}

// ---------------------------------------------------------------------------------------------
// Text helpers

TEST(Config, TrimBlanksRemovesOnlyBlanks) {
    EXPECT_EQ(trimBlanks("  Hash  "), "Hash");
    EXPECT_EQ(trimBlanks("a b"), "a b");
    EXPECT_EQ(trimBlanks("    "), "");
    EXPECT_EQ(trimBlanks(""), "");
    // A tab is not a blank for this function. The file reader does not depend on it, as it deletes
    // tabs before it trims.
    EXPECT_EQ(trimBlanks("\tx\t"), "\tx\t");
    EXPECT_EQ(trimBlanks(" x"), "x");
    EXPECT_EQ(trimBlanks("x "), "x");
}

TEST(Config, IsIntegerText) {
    // Only the form is judged, not the size: "99999999999" passes although it does not fit an int.
    // The range is the concern of textToInt and textToIntChecked.
    for (const char* yes : {"0", "7", "64", "+64", "-64", "007", "-0", "99999999999", "+0"})
        EXPECT_TRUE(isIntegerText(yes)) << yes;
    // An optional sign and then nothing but digits, at least one of them. Blanks are refused even
    // at the ends, so callers have to trim first.
    for (const char* no : {"", "+", "-", "1.5", "64 ; comment", " 64", "64 ", "--1", "+-1", "1-", "0x10", "1e3",
                           "a", "6 4", "\t1"})
        EXPECT_FALSE(isIntegerText(no)) << no;
}

TEST(Config, IsNumberText) {
    // A sign makes up for missing digits: "-." and "+." count as numbers, with the value 0, while
    // "." alone does not.
    for (const char* yes : {"0", "1.5", ".5", "5.", "-.5", "+1.25", "-3", "12", "-.", "+.", "0.0"})
        EXPECT_TRUE(isNumberText(yes)) << yes;
    for (const char* no : {"", ".", "+", "-", "1.2.3", "..", "1e5", " 1.5", "1,5", "+-1", "1.-5", "abc", "1.5x"})
        EXPECT_FALSE(isNumberText(no)) << no;
}

TEST(Config, TextToInt) {
    // Text that is not an integer gives 0, the same as a real "0". A caller who must tell them
    // apart needs isIntegerText or textToIntChecked.
    EXPECT_EQ(textToInt("64"), 64);
    EXPECT_EQ(textToInt("+64"), 64);
    EXPECT_EQ(textToInt("-64"), -64);
    // Leading zeros must not count towards overflow, so a limit on the number of digits would be
    // wrong here.
    EXPECT_EQ(textToInt("0000000000000000000000000128"), 128);
    EXPECT_EQ(textToInt("1.5"), 0);
    EXPECT_EQ(textToInt(""), 0);
    EXPECT_EQ(textToInt("abc"), 0);
    EXPECT_EQ(textToInt("2147483647"), INT_MAX);
    EXPECT_EQ(textToInt("-2147483648"), INT_MIN);
    // Beyond 32 bits: clamped, never wrapped.
    EXPECT_EQ(textToInt("2147483648"), INT_MAX);
    EXPECT_EQ(textToInt("-2147483649"), INT_MIN);
    EXPECT_EQ(textToInt("99999999999"), INT_MAX);
    EXPECT_EQ(textToInt("-99999999999999999999999999999999"), INT_MIN);
    // Far beyond 64 bits too, so the conversion has to saturate while it reads and cannot rely on
    // a wider type to hold the number first.
    EXPECT_EQ(textToInt(std::string(5000, '9')), INT_MAX);
}

TEST(Config, TextToIntChecked) {
    // A value that none of the texts stands for, so a write by a failed conversion would be
    // visible.
    int value = 17;
    EXPECT_TRUE(textToIntChecked("+64", value));
    EXPECT_EQ(value, 64);
    EXPECT_TRUE(textToIntChecked("-2147483648", value));
    EXPECT_EQ(value, INT_MIN);
    EXPECT_TRUE(textToIntChecked("2147483647", value));
    EXPECT_EQ(value, INT_MAX);
    value = 17;
    // Where textToInt clamps these, the checked form refuses them: one past either limit is
    // already an error.
    EXPECT_FALSE(textToIntChecked("2147483648", value));
    EXPECT_FALSE(textToIntChecked("-2147483649", value));
    EXPECT_FALSE(textToIntChecked("99999999999", value));
    EXPECT_FALSE(textToIntChecked("1.5", value));
    EXPECT_FALSE(textToIntChecked("", value));
    // The five failed calls above must have left the output untouched; callers can therefore load
    // it with a default beforehand.
    EXPECT_EQ(value, 17);
}

TEST(Config, TextToDouble) {
    EXPECT_DOUBLE_EQ(textToDouble("1.5"), 1.5);
    EXPECT_DOUBLE_EQ(textToDouble("+1.5"), 1.5);
    EXPECT_DOUBLE_EQ(textToDouble("-1.5"), -1.5);
    EXPECT_DOUBLE_EQ(textToDouble(".25"), 0.25);
    EXPECT_DOUBLE_EQ(textToDouble("-.25"), -0.25);
    EXPECT_DOUBLE_EQ(textToDouble("5."), 5.0);
    EXPECT_DOUBLE_EQ(textToDouble("42"), 42.0);
    // These two pass isNumberText without a single digit and give 0 as numbers; the texts from "."
    // on give 0 because they are refused.
    EXPECT_DOUBLE_EQ(textToDouble("-."), 0.0);
    EXPECT_DOUBLE_EQ(textToDouble("+."), 0.0);
    EXPECT_DOUBLE_EQ(textToDouble("."), 0.0);
    EXPECT_DOUBLE_EQ(textToDouble("1e5"), 0.0);
    EXPECT_DOUBLE_EQ(textToDouble("abc"), 0.0);
    EXPECT_DOUBLE_EQ(textToDouble(""), 0.0);
    // Out of the double range: clamped to the largest finite value, or 0.
    EXPECT_EQ(textToDouble(std::string(400, '9')), DBL_MAX);
    EXPECT_EQ(textToDouble("-" + std::string(400, '9')), -DBL_MAX);
    // 1e-401 lies below the smallest positive double, near 4.9e-324, so it becomes 0.
    EXPECT_EQ(textToDouble("0." + std::string(400, '0') + "1"), 0.0);
    EXPECT_TRUE(std::isfinite(textToDouble(std::string(400, '9') + ".5")));
}

// ---------------------------------------------------------------------------------------------
// The key=value reader

TEST(Config, ReadKeyValueFileMissingFileGivesFalseAndEmptyList) {
    TempDir dir;
    // Filled beforehand to show that the list is cleared even when the file cannot be opened, so
    // no entry of an earlier read survives.
    KeyValueList list{{"stale", "entry"}};
    EXPECT_FALSE(readKeyValueFile(dir.file("missing.ini"), list));
    EXPECT_TRUE(list.empty());
}

TEST(Config, ReadKeyValueFileKeepsOrderOfFirstAppearanceAndLastValue) {
    // A repeated key keeps its first place and takes the new value: b is first met before a, so it
    // stays in front although its final value 3 comes from the third line.
    const auto list = readList("b=1\na=2\nb=3\nc=4\na=5\n");
    EXPECT_EQ(list, (KeyValueList{{"b", "3"}, {"a", "5"}, {"c", "4"}}));
}

TEST(Config, ReadKeyValueFileSyntax) {
    // The adjacent literals form one file. The length rule drops "x=" with its two characters but
    // keeps "ab=", and a comment sign counts only as the first character after leading blanks.
    const auto list = readList(
        "; comment\n"
        "   # indented comment = with equals\n"
        "x=\n"                          // shorter than 3 characters: skipped
        "ab=\n"                         // key ab, empty value
        "no equals sign here\n"         // skipped
        "   \n"                         // blanks only: skipped
        "Book File = my book.bin # not a comment\n"
        "eq=a=b=c\n"                    // later '=' belong to the value
        "  spaced   =   value  with  blanks   \n"
        "=orphan\n"                     // empty key, as the algorithm gives it
        "semi=64 ; comment\n"
        "lastline=no line feed");
    // Skipped lines leave no entry behind, so the list holds just these seven. The line is cut at
    // its first '=', after which key and value are trimmed on their own; blanks inside a value
    // stay as they are.
    const KeyValueList expected{{"ab", ""},
                                {"Book File", "my book.bin # not a comment"},
                                {"eq", "a=b=c"},
                                {"spaced", "value  with  blanks"},
                                {"", "orphan"},
                                {"semi", "64 ; comment"},
                                {"lastline", "no line feed"}};
    EXPECT_EQ(list, expected);
}

TEST(Config, ReadKeyValueFileDeletesNonPrintableCharacters) {
    // The bytes go before the line is examined, so the third line turns into "Hash2=128" and the
    // last one into "=", which the length rule drops. The literals are split because a hex escape
    // would take the digit after it as its own.
    const auto list = readList(
        "\xEF\xBB\xBFHash=64\r\n"       // UTF-8 byte-order mark, CRLF line end
        "\tMaxThreads\t=\t4\t\r\n"      // tabs vanish
        "Ha\x01sh2=1\x7F" "2\xFF" "8\n" // control and high bytes anywhere
        "\x01\x02=\n");                  // only "=" remains: too short
    // The three entries are indexed below, so a shorter list has to end the test here.
    ASSERT_GE(list.size(), 3u);
    EXPECT_EQ(list[0], (std::pair<std::string, std::string>{"Hash", "64"}));
    EXPECT_EQ(list[1], (std::pair<std::string, std::string>{"MaxThreads", "4"}));
    EXPECT_EQ(list[2], (std::pair<std::string, std::string>{"Hash2", "128"}));

    // The length is given because the constructor would otherwise stop at the first NUL. It counts
    // 3 letters, 2 NULs, '=', 1 NUL, 5 letters and the line feed: 13.
    const std::string withNul("key\0\0=\0value\n", 13);
    EXPECT_EQ(readList(withNul), (KeyValueList{{"key", "value"}}));
}

TEST(Config, ReadKeyValueFileOnEmptyFile) {
    // An empty file is still a file: readList checks that the reader returns true, in contrast to
    // the missing file above.
    EXPECT_TRUE(readList("").empty());
    EXPECT_TRUE(readList("\n\n\n").empty());
}

TEST(Config, GetIntValueAndGetStringValue) {
    // Level 7 includes the ERROR channel. The capture must exist before the first lookup, since
    // the messages are compared as a whole at the end.
    GlobalLogCapture capture(7);
    const KeyValueList list{{"a", "12"}, {"b", "+7"}, {"c", "1.5"}, {"empty", ""}, {"big", "99999999999"}};
    EXPECT_EQ(getIntValue(list, "a", 3), 12);
    EXPECT_EQ(getIntValue(list, "b", 3), 7);
    EXPECT_EQ(getIntValue(list, "missing", 3), 3);
    EXPECT_EQ(getIntValue(list, "c", 3), 3);
    EXPECT_EQ(getIntValue(list, "empty", 3), 3);
    // Out of range gives the caller's default, not the clamped INT_MAX of textToInt.
    EXPECT_EQ(getIntValue(list, "big", -1), -1);
    EXPECT_EQ(getIntValue(list, "A", 9), 9);  // case-sensitive
    EXPECT_EQ(getStringValue(list, "a", "x"), "12");
    // The default replaces a missing key only. An empty string is a valid text, while the same
    // entry read as an integer is malformed.
    EXPECT_EQ(getStringValue(list, "empty", "x"), "");  // present, even if empty
    EXPECT_EQ(getStringValue(list, "missing", "x"), "x");
    // A missing key is not an error and writes nothing, and neither does a string lookup. The
    // three lines come from c, empty and big, in the order of the calls.
    EXPECT_EQ(capture.messages(), (std::vector<std::string>{errorLine("c", "1.5"), errorLine("empty", ""),
                                                            errorLine("big", "99999999999")}));
}

// ---------------------------------------------------------------------------------------------
// readConfiguration

TEST(Config, MissingFileGivesDefaultsWithoutFile) {
    TempDir dir;
    ChessConfig config;
    // Values from an earlier use of the record. They must all be replaced, so a failed read leaves
    // the defaults and not a mixture.
    config.hash = 999;
    config.personality = true;
    config.syzygyPath = "stale";
    EXPECT_FALSE(readConfiguration(config, dir.file("tovrin.ini")));
    expectDefaultsWithoutFile(config);
}

TEST(Config, DefaultConstructedRecordHoldsDefaultsWithoutFile) { expectDefaultsWithoutFile(ChessConfig{}); }

TEST(Config, ReadsConfigFileNameFromWorkingDirectory) {
    TempDir dir;
    // The working directory belongs to the whole process, so it has to be put back for the tests
    // that run later.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    ChessConfig config;
    // The first read comes before the file is written and the second after it, so one directory
    // serves both cases.
    const bool missing = readConfiguration(config);
    dir.write("tovrin.ini", "Hash=77\n");
    ChessConfig config2;
    const bool found = readConfiguration(config2);
    // Restored before the checks and before the TempDir goes, so that the process does not stand
    // in a directory that is being removed.
    std::filesystem::current_path(previous);
    EXPECT_FALSE(missing);
    expectDefaultsWithoutFile(config);
    EXPECT_TRUE(found);
    EXPECT_EQ(config2.hash, 77);
}

TEST(Config, CommentOnlyFileGivesDefaultsOfAFileWithoutKeys) {
    // Success with no key found: the result reports the file, not its content, and the defaults of
    // an existing file apply.
    ConfigFile f("; Tovrin configuration\n");
    EXPECT_TRUE(f.found);
    expectDefaultsWithEmptyFile(f.config);
}

TEST(Config, EmptyFileGivesDefaultsOfAFileWithoutKeys) {
    ConfigFile f("");
    EXPECT_TRUE(f.found);
    expectDefaultsWithEmptyFile(f.config);
}

TEST(Config, EveryKeyIsRead) {
    // Each key gets a value different from its default, so a key that was not read, or was stored
    // in the wrong field, shows up below.
    ConfigFile f(
        "Hash=128\nBook=1\nBookFile=other.bin\nUseStrength=1\nStrengthELO=1800\nUCILimitMode=2\n"
        "MaxThreads=8\nMinSplitDepth=6\nSyzygyPath=/tb/a:/tb/b\nSyzygy50MoveRule=0\nSyzygyProbeDepth=3\n"
        "SyzygyProbeLimit=5\nUsePersonality=1\nPersonalityFile=aggressive.txt\nSMPMode=lazy\nLogLevel=31\n"
        "UseNullMovePruning=0\nUseLMR=0\nDrawScore=-25\nUsePersonalityOptions=1\n");
    const ChessConfig& c = f.config;
    EXPECT_TRUE(f.found);
    EXPECT_EQ(c.hash, 128);
    EXPECT_EQ(c.book, 1);
    EXPECT_EQ(c.bookFile, "other.bin");
    EXPECT_EQ(c.useStrength, 1);
    // Taken from the file only because UseStrength is 1 in the same text.
    EXPECT_EQ(c.strengthElo, 1800);
    EXPECT_EQ(c.uciLimitMode, 2);
    EXPECT_EQ(c.maxThreads, 8);
    EXPECT_EQ(c.minSplitDepth, 6);
    EXPECT_EQ(c.syzygyPath, "/tb/a:/tb/b");
    EXPECT_EQ(c.syzygy50MoveRule, 0);
    EXPECT_EQ(c.syzygyProbeDepth, 3);
    EXPECT_EQ(c.syzygyProbeLimit, 5);
    EXPECT_EQ(c.usePersonality, 1);
    // Follows from UsePersonality=1; the file has no key for it.
    EXPECT_TRUE(c.personality);
    EXPECT_EQ(c.personalityFile, "aggressive.txt");
    EXPECT_EQ(c.smpMode, "lazy");
    EXPECT_EQ(c.logLevel, 31);
    EXPECT_EQ(c.useNullMovePruning, 0);
    EXPECT_EQ(c.useLMR, 0);
    EXPECT_EQ(c.drawScore, -25);
    EXPECT_EQ(c.usePersonalityOptions, 1);
}

// The temporary ConfigFile lives to the end of the full expression, so its field can be read
// directly, and its directory is removed afterwards.
TEST(Config, BlanksAroundEqualsSign) { EXPECT_EQ(ConfigFile("Hash = 128\n").config.hash, 128); }

// Handled differently from blanks: the tabs are deleted as non-printable characters before the
// line is split, so trimming has nothing left to do.
TEST(Config, TabsAroundEqualsSignAreDeleted) { EXPECT_EQ(ConfigFile("Hash\t=\t128\n").config.hash, 128); }

TEST(Config, ByteOrderMarkBeforeFirstKey) {
    // If the three bytes stayed in the line, the first key would not equal "Hash" and the value
    // would silently remain 32. The second key shows that the following lines are not affected.
    ConfigFile f("\xEF\xBB\xBFHash=96\nLogLevel=3\n");
    EXPECT_EQ(f.config.hash, 96);
    EXPECT_EQ(f.config.logLevel, 3);
}

TEST(Config, WindowsLineEnds) {
    // A carriage return left on the line would end up in the value: "lazy\r" would not be a known
    // mode, and "64\r" would not be an integer.
    ConfigFile f("Hash=64\r\nSMPMode=lazy\r\nSyzygyPath=C:/tb\r\n");
    EXPECT_EQ(f.config.hash, 64);
    EXPECT_EQ(f.config.smpMode, "lazy");
    EXPECT_EQ(f.config.syzygyPath, "C:/tb");
}

TEST(Config, LastValueWins) { EXPECT_EQ(ConfigFile("Hash=64\nMaxThreads=2\nHash=256\n").config.hash, 256); }

TEST(Config, StrengthEloReadOnlyWhenUseStrengthIsSet) {
    // One capture spans the whole test, so the empty log at the end covers each of the files read
    // here.
    GlobalLogCapture capture(7);
    EXPECT_EQ(ConfigFile("UseStrength=0\nStrengthELO=1500\n").config.strengthElo, 3200);
    EXPECT_EQ(ConfigFile("StrengthELO=1500\n").config.strengthElo, 3200);
    EXPECT_EQ(ConfigFile("UseStrength=1\nStrengthELO=1500\n").config.strengthElo, 1500);
    // Any value other than 0 switches the strength on, not just 1.
    EXPECT_EQ(ConfigFile("UseStrength=-1\nStrengthELO=1500\n").config.strengthElo, 1500);
    // Switched on but without the key, the default of 3200 stays.
    EXPECT_EQ(ConfigFile("UseStrength=1\n").config.strengthElo, 3200);
    // Not read at all, so a malformed value is not reported.
    EXPECT_EQ(ConfigFile("UseStrength=0\nStrengthELO=strong\n").config.strengthElo, 3200);
    EXPECT_EQ(capture.text(), "");
}

TEST(Config, PersonalityFlagOnlyForUsePersonalityOne) {
    // The number is stored as written while the flag stays false, so code that asks for the flag
    // and code that asks for the number can see different answers for 2 or -1.
    EXPECT_FALSE(ConfigFile("UsePersonality=2\n").config.personality);
    EXPECT_EQ(ConfigFile("UsePersonality=2\n").config.usePersonality, 2);
    EXPECT_FALSE(ConfigFile("UsePersonality=0\n").config.personality);
    EXPECT_FALSE(ConfigFile("UsePersonality=-1\n").config.personality);
    EXPECT_TRUE(ConfigFile("UsePersonality=1\n").config.personality);
    // The number is compared, not its text, so an explicit plus sign makes no difference.
    EXPECT_TRUE(ConfigFile("UsePersonality=+1\n").config.personality);
}

TEST(Config, ShortAndEmptyValueLines) {
    // "x=" is too short to be kept. The other three lines have an empty value, which counts as
    // present and so hides the default, for the book file as well.
    ConfigFile f("x=\nab=\nSyzygyPath=\nBookFile=\n");
    EXPECT_EQ(f.config.syzygyPath, "");  // present but empty: not "<empty>"
    EXPECT_EQ(f.config.bookFile, "");
    KeyValueList list;
    // Reads the same file again, which still exists because f owns its directory.
    ASSERT_TRUE(readKeyValueFile(f.name, list));
    EXPECT_EQ(list, (KeyValueList{{"ab", ""}, {"SyzygyPath", ""}, {"BookFile", ""}}));
}

TEST(Config, KeysAreCaseSensitiveAndUnknownKeysIgnored) {
    GlobalLogCapture capture(7);
    // "hash" and "HASH" are simply unknown keys here, so the default 32 remains. Unknown keys are
    // passed over without a message, which the empty capture confirms; a misspelt key therefore
    // goes unnoticed.
    ConfigFile f("hash=128\nHASH=64\nUnknownKey=abc\nLogLevel=5\n");
    EXPECT_EQ(f.config.hash, 32);
    EXPECT_EQ(f.config.logLevel, 5);
    EXPECT_EQ(capture.text(), "");
}

TEST(Config, SmpModeTextIsStoredAsWritten) {
    // Correcting an unknown mode to "ybwc" is start-up's job.
    EXPECT_EQ(ConfigFile("SMPMode=Lazy\n").config.smpMode, "Lazy");
}

TEST(Config, MalformedIntegersAreReportedAndGiveTheDefault) {
    // Has to be set up before the ConfigFile, whose constructor does the reading and thereby the
    // logging.
    GlobalLogCapture capture(7);
    // Valid and malformed values are mixed to show that one bad key does not stop the reading of
    // the others. The limits of int are approached from both sides: 2147483647 and -2147483648 are
    // accepted, one step further is not.
    ConfigFile f(
        "Hash=64 ; comment\n"
        "MaxThreads=1.5\n"
        "MinSplitDepth=+6\n"
        "DrawScore=-10\n"
        "LogLevel=abc\n"
        "Book=\n"
        "SyzygyProbeLimit=99999999999\n"
        "SyzygyProbeDepth=2147483648\n"
        "UCILimitMode=2147483647\n"
        "UseLMR=-2147483648\n"
        "Syzygy50MoveRule=-2147483649\n"
        "UsePersonalityOptions=0x10\n");
    const ChessConfig& c = f.config;
    EXPECT_EQ(c.hash, 32);
    EXPECT_EQ(c.maxThreads, 1);
    EXPECT_EQ(c.minSplitDepth, 6);
    EXPECT_EQ(c.drawScore, -10);
    // The default of an existing file, 0, and not the 7 used without one. The errors are still
    // captured, as reading the level does not apply it to the logger.
    EXPECT_EQ(c.logLevel, 0);
    EXPECT_EQ(c.book, 0);
    // Not clamped: a value out of range counts as malformed and gives the default.
    EXPECT_EQ(c.syzygyProbeLimit, 6);
    EXPECT_EQ(c.syzygyProbeDepth, 1);
    EXPECT_EQ(c.uciLimitMode, INT_MAX);
    EXPECT_EQ(c.useLMR, INT_MIN);
    EXPECT_EQ(c.syzygy50MoveRule, 1);
    EXPECT_EQ(c.usePersonalityOptions, 0);
    // One ERROR line per malformed key, in the reading order of the keys (not the file's order).
    EXPECT_EQ(capture.messages(), (std::vector<std::string>{
                                      errorLine("Hash", "64 ; comment"),
                                      errorLine("Book", ""),
                                      errorLine("MaxThreads", "1.5"),
                                      errorLine("Syzygy50MoveRule", "-2147483649"),
                                      errorLine("SyzygyProbeDepth", "2147483648"),
                                      errorLine("SyzygyProbeLimit", "99999999999"),
                                      errorLine("LogLevel", "abc"),
                                      errorLine("UsePersonalityOptions", "0x10"),
                                  }));
    // Each error line carries a proper time stamp.
    for (const auto& line : capture.lines())
        EXPECT_TRUE(std::regex_match(line, std::regex(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\.\d{3} ERROR .*$)")))
            << line;
}

TEST(Config, ErrorLinesFollowTheReadingOrderOfEveryIntegerKey) {
    GlobalLogCapture capture(7);
    // The sixteen integer keys in the order in which readConfiguration asks for them. A new
    // integer key belongs here at its place in that order, otherwise its error line is missing
    // from the expected list.
    const std::vector<std::string> order{"Hash",           "Book",          "UseStrength",      "StrengthELO",
                                         "UCILimitMode",   "MaxThreads",    "MinSplitDepth",    "Syzygy50MoveRule",
                                         "SyzygyProbeDepth", "SyzygyProbeLimit", "UsePersonality", "LogLevel",
                                         "UseNullMovePruning", "UseLMR",     "DrawScore",        "UsePersonalityOptions"};
    // UseStrength must be valid and non-zero for StrengthELO to be read, so it is written "1"
    // and left out of the expected list; the file lists the keys in reverse.
    std::string text;
    // Walking the table backwards makes the file's order the opposite of the reading order, so
    // errors reported line by line while the file is parsed would come out reversed and fail.
    for (auto it = order.rbegin(); it != order.rend(); ++it) text += *it + (*it == "UseStrength" ? "=1\n" : "=bad\n");
    ConfigFile f(text);
    std::vector<std::string> expected;
    for (const auto& key : order)
        if (key != "UseStrength") expected.push_back(errorLine(key, "bad"));
    // Fifteen lines, one for each key but UseStrength. Comparing the whole list checks both their
    // order and that none is reported twice.
    EXPECT_EQ(capture.messages(), expected);
}

TEST(Config, MalformedValueIsNotLoggedWhenErrorChannelIsOff) {
    GlobalLogCapture capture(1);  // INFO only
    // The fallback to the default does not depend on the message: the value is 32 although the log
    // stays empty.
    EXPECT_EQ(ConfigFile("Hash=big\n").config.hash, 32);
    EXPECT_EQ(capture.text(), "");
}

// ---------------------------------------------------------------------------------------------
// Bounded fuzzing (fixed seed, a few thousand iterations; also meant for the sanitizer build)

namespace {

// Checks what holds for a list read from arbitrary bytes: unique keys, no '=' in a key, trimmed
// texts and printable characters only. Values are free to hold '=', since the line is cut at the
// first one.
void expectWellFormedList(const KeyValueList& list) {
    std::set<std::string> keys;
    for (const auto& [key, value] : list) {
        // insert() reports false in second when the key is already in the set, which means that a
        // repeated key was appended and not updated in place.
        EXPECT_TRUE(keys.insert(key).second) << "duplicate key " << key;
        EXPECT_EQ(key.find('='), std::string::npos);
        // Trimming a trimmed text changes nothing, so equality shows that no blank is left at
        // either end.
        EXPECT_EQ(trimBlanks(key), key);
        EXPECT_EQ(trimBlanks(value), value);
        for (const char ch : key + value) {
            // char may be signed, in which case bytes from 0x80 up would be negative; the
            // conversion gives them their real value for the range check and the message.
            const auto u = static_cast<unsigned char>(ch);
            EXPECT_TRUE(u >= 0x20 && u <= 0x7E) << static_cast<int>(u);
        }
        // An empty key is allowed, as a line like "=orphan" gives one, so the first character is
        // looked at only when there is one.
        if (!key.empty()) {
            EXPECT_NE(key[0], ';');
            EXPECT_NE(key[0], '#');
        }
    }
}

}  // namespace

TEST(Config, FuzzReaderWithRandomAndMutatedFiles) {
    GlobalLogCapture capture(7);  // the error path writes to the log
    TempDir dir;
    const std::string name = dir.file("fuzz.ini");
    // A valid file that begins with a byte-order mark and names all twenty keys, so mutations hit
    // real keys and values and not just noise.
    const std::string seedText =
        "\xEF\xBB\xBF; Tovrin\nHash = 128\nBook=1\nBookFile=tovrinbook-30.bin\nUseStrength=1\nStrengthELO=1500\n"
        "UCILimitMode=0\nMaxThreads=4\nMinSplitDepth=4\nSyzygyPath=/tb\nSyzygy50MoveRule=1\nSyzygyProbeDepth=1\n"
        "SyzygyProbeLimit=6\nUsePersonality=1\nPersonalityFile=p.txt\nSMPMode=lazy\nLogLevel=31\n"
        "UseNullMovePruning=1\nUseLMR=1\nDrawScore=-5\nUsePersonalityOptions=0\n";
    // Characters that steer the parser: separators, comment signs, line ends, a NUL, the
    // byte-order mark, signs and digits.
    const char interestingBytes[] = "=;# \t\r\n\0\xEF\xBB\xBF+-.0123456789Hash";
    // sizeof counts the NUL inside the array, where strlen would stop at it; the 1 taken off is
    // the terminator the compiler adds.
    const std::string interesting(interestingBytes, sizeof interestingBytes - 1);  // keeps the NUL
    // With a fixed seed the same build goes through the same files, so the iteration number
    // printed on a failure is enough to find the case again.
    std::mt19937 rng(20231209);
#if defined(TOVRIN_SANITIZED)
    constexpr int iterations = 1500;
#else
    constexpr int iterations = 3000;
#endif
    for (int i = 0; i < iterations; i++) {
        std::string bytes;
        // The three kinds of input take turns, a third of the iterations each.
        switch (i % 3) {
        case 0: {  // random bytes
            const size_t length = rng() % 300;
            for (size_t k = 0; k < length; k++) bytes += static_cast<char>(rng() & 0xFF);
            break;
        }
        case 1: {  // the valid file with random mutations
            bytes = seedText;
            const int mutations = 1 + static_cast<int>(rng() % 12);
            for (int m = 0; m < mutations; m++) {
                // Earlier deletions may have emptied the text, and a remainder by zero is
                // undefined, so position 0 is used then. Insertion works there, while the
                // overwriting and erasing cases check for emptiness themselves.
                const size_t at = bytes.empty() ? 0 : rng() % bytes.size();
                // Half of the characters come from the steering set, because a uniformly random
                // byte would seldom be a separator or a line end.
                const char ch = (rng() % 2) ? interesting[rng() % interesting.size()] : static_cast<char>(rng() & 0xFF);
                switch (rng() % 4) {
                case 0:
                    if (!bytes.empty()) bytes[at] = ch;
                    break;
                case 1: bytes.insert(bytes.begin() + static_cast<long>(at), ch); break;
                case 2:
                    // The position is inside the text but the length may reach past its end;
                    // erase() then removes just what is there.
                    if (!bytes.empty()) bytes.erase(at, 1 + rng() % 8);
                    break;
                // Inserts a run of 1 to 30 equal characters. Half of the runs are nines, which
                // turn numbers such as a hash size into values beyond the integer range.
                default: bytes.insert(at, std::string(1 + rng() % 30, (rng() % 2) ? '9' : ch)); break;
                }
            }
            break;
        }
        default: {  // lines assembled from fragments
            // The remainders by 8 and 11 used below are the lengths of these two arrays and must
            // be changed together with them.
            const char* const keys[] = {"Hash", "LogLevel", "StrengthELO", "UseStrength", "SMPMode", "x", "", "ab"};
            const char* const values[] = {"64", "+64", "-1", "1.5", "64 ; c", "99999999999", "", "=", "2147483648",
                                          "-2147483648", "lazy"};
            const int lines = static_cast<int>(rng() % 20);
            for (int l = 0; l < lines; l++) {
                // Each part varies on its own: up to two leading blanks, a tab after the key half
                // of the time, no '=' in one line of five, and a Windows line end in one of four.
                // A possible line is "  Hash\t= 64".
                bytes += std::string(rng() % 3, ' ') + keys[rng() % 8] + std::string(rng() % 2, '\t') +
                         ((rng() % 5) ? "=" : "") + std::string(rng() % 3, ' ') + values[rng() % 11] +
                         ((rng() % 4) ? "\n" : "\r\n");
            }
            break;
        }
        }
        // The same file is truncated and written anew in each iteration, so name stays valid and
        // no content carries over.
        dir.write("fuzz.ini", bytes);
        KeyValueList list;
        // The file exists, so the reader has to succeed whatever bytes it holds; malformed content
        // may only lead to skipped lines.
        ASSERT_TRUE(readKeyValueFile(name, list));
        expectWellFormedList(list);
        ChessConfig config;
        ASSERT_TRUE(readConfiguration(config, name));
        // Cross-check the record against the list.
        EXPECT_EQ(config.personality, config.usePersonality == 1);
        // The file is present in each iteration, so the defaults given here are those of an
        // existing file, "<empty>" for the path included.
        EXPECT_EQ(config.smpMode, getStringValue(list, "SMPMode", "ybwc"));
        EXPECT_EQ(config.syzygyPath, getStringValue(list, "SyzygyPath", "<empty>"));
        // With the strength off the key is not read, so even a valid StrengthELO in the text must
        // not show in the record.
        if (config.useStrength == 0) {
            EXPECT_EQ(config.strengthElo, 3200);
        }
        int expectedHash = 32;
        // A missing key gives the text "32" and so takes the same way through the conversion as a
        // written value. The text goes through textToIntChecked because an out-of-range number
        // must give 32 and not a clamped one.
        const std::string hashText = getStringValue(list, "Hash", "32");
        if (!textToIntChecked(hashText, expectedHash)) expectedHash = 32;
        EXPECT_EQ(config.hash, expectedHash);
        // EXPECT failures do not end the loop by themselves; stopping at the first bad file names
        // its iteration and avoids a flood of follow-up messages.
        if (HasFailure()) {
            ADD_FAILURE() << "iteration " << i;
            break;
        }
    }
}

TEST(Config, FuzzTextHelpersAgainstReference) {
    std::mt19937 rng(7);
    // The first two characters come from the whole alphabet, the others from digits and '.'.
    const std::string alphabet = "0123456789.+- a";
    const std::regex integer(R"(^[+-]?[0-9]+$)");
    // Looser than the real rule, as it lets several points and a lone "." through; the count and
    // the comparison below exclude them.
    const std::regex number(R"(^[+-]?[0-9.]+$)");
    for (int i = 0; i < 20000; i++) {
        std::string text;
        const size_t length = rng() % 16;
        // Signs, the blank and the letter can appear only in the first two places. Spread over the
        // whole text they would make nearly all longer texts invalid, and the conversions would
        // hardly be tested.
        for (size_t k = 0; k < length; k++) text += alphabet[rng() % (k < 2 ? alphabet.size() : 11)];

        const bool isInt = std::regex_match(text, integer);
        ASSERT_EQ(isIntegerText(text), isInt) << "'" << text << "'";
        const bool isNum = std::regex_match(text, number) && std::count(text.begin(), text.end(), '.') <= 1 &&
                           text != ".";
        ASSERT_EQ(isNumberText(text), isNum) << "'" << text << "'";

        if (isInt) {
            errno = 0;
            long long reference = std::strtoll(text.c_str(), nullptr, 10);  // saturates at the 64-bit range
            // textToInt clamps to the int range, so the wider reference has to be cut the same
            // way: for "99999999999" both sides give INT_MAX.
            if (reference > INT_MAX) reference = INT_MAX;
            if (reference < INT_MIN) reference = INT_MIN;
            ASSERT_EQ(textToInt(text), static_cast<int>(reference)) << text;
        } else {
            ASSERT_EQ(textToInt(text), 0) << text;
        }
        if (isNum) {
            const double reference = std::strtod(text.c_str(), nullptr);  // "-." and "+." parse as 0
            // Compared exactly and without a tolerance, so textToDouble has to round as strtod
            // does. A negative zero, as from "-0", equals 0 here.
            ASSERT_EQ(textToDouble(text), reference) << text;
        } else {
            // Refused text must give exactly 0, even when it begins with digits that strtod alone
            // would have converted, as in "1a5".
            ASSERT_EQ(textToDouble(text), 0.0) << text;
        }
    }
}
