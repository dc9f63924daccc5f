// "tovrin.ini" and the shared key=value reader that personality and eval data files use too.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Tovrin {

// Ordered (key, value) pairs in order of first appearance; a key occurs at most once.
using KeyValueList = std::vector<std::pair<std::string, std::string>>;

extern const char* const programName;          // "Tovrin"
extern const char* const programVersion;       // "3.2.0"
extern const char* const programAuthor;
extern const char* const programLicence;
extern const char* const architectureName;     // "64 bits"
extern const char* const configFileName;       // "tovrin.ini"
extern const char* const defaultBookFileName;  // "tovrinbook-30.bin"
extern const char* const logFileName;          // "logfile.txt"

// The configuration record; the defaults are those that hold when no file exists.
struct ChessConfig {
    // Field by field, new fields included.
    bool operator==(const ChessConfig&) const = default;
    int hash = 32;
    int book = 0;
    int useStrength = 0;
    int strengthElo = 3200;
    int maxThreads = 1;
    int minSplitDepth = 4;
    int usePersonality = 0;
    int logLevel = 7;
    int useNullMovePruning = 1;
    int useLMR = 1;
    int drawScore = 0;
    bool personality = false;
    int uciLimitMode = 0;
    int usePersonalityOptions = 0;
    int syzygy50MoveRule = 1;
    int syzygyProbeDepth = 1;
    int syzygyProbeLimit = 6;
    // Settings that only the options set (no key of the file reads them), kept here too so that
    // the record holds every value the engine was given.
    int ponder = 0;
    int chess960 = 0;
    int multiPv = 1;
    std::string smpMode = "ybwc";
    std::string bookFile = defaultBookFileName;
    std::string personalityFile;
    std::string syzygyPath;
};

// Clears the list, then reads the file's key=value lines into it. False, with the list
// empty, when the file cannot be opened.
bool readKeyValueFile(const std::string& fileName, KeyValueList& list);
int getIntValue(const KeyValueList& list, const std::string& key, int defaultValue);
std::string getStringValue(const KeyValueList& list, const std::string& key, const std::string& defaultValue);

bool isIntegerText(const std::string& text);
bool isNumberText(const std::string& text);
// 0 for a text that fails isIntegerText; a value beyond 32 bits is clamped to INT_MIN / INT_MAX.
int textToInt(const std::string& text);
// 0.0 for a text that fails isNumberText; a magnitude beyond the double range gives
// -/+ the largest finite double, one too small for it gives 0.0.
double textToDouble(const std::string& text);
// Strict conversion: true and value set only for an integer text whose value fits in 32 bits
// (getIntValue uses it, so "99999999999" in a file is a malformed value); value unchanged otherwise.
bool textToIntChecked(const std::string& text, int& value);
std::string trimBlanks(const std::string& text);

// "Compiled on Dec  9 2023 at 11:03:11" (the compiler's __DATE__ and __TIME__ of config.cpp).
std::string buildDateLine();
// "Compiled by g++ 12.2.0" (compiler name and full version number).
std::string compilerLine();

// Sets every field to its no-file default, then reads configFileName (or the given file).
// False when the file is missing.
bool readConfiguration(ChessConfig& config);
bool readConfiguration(ChessConfig& config, const std::string& fileName);

}  // namespace Tovrin
