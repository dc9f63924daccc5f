// The configuration file "tovrin.ini" and the shared key=value reader.
#include "app/config.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

#include "app/logger.h"
#include "app/config_keys.h"

namespace Tovrin {

// Constant-initialised (no dynamic initialisation), so other translation units' static
// initialisers, the logger's constructor among them, may read them.
constinit const char* const programName = "Tovrin";
constinit const char* const programVersion = "3.2.0";
constinit const char* const programAuthor = "the Tovrin developers";
// The licence Tovrin is distributed under (COPYING holds its text); the help names it.
constinit const char* const programLicence =
    "Free software under the GNU General Public License, version 3 or later (GPL-3.0-or-later); no warranty";
constinit const char* const architectureName = "64 bits";
constinit const char* const configFileName = "tovrin.ini";
constinit const char* const defaultBookFileName = "tovrinbook-30.bin";
constinit const char* const logFileName = "logfile.txt";

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Magnitude of the digits of an integer text (sign already skipped), saturated at `limit`;
// `overflow` tells whether the true value exceeded it.
std::uint64_t digitsValue(const std::string& text, size_t start, std::uint64_t limit, bool& overflow) {
    std::uint64_t value = 0;
    overflow = false;
    for (size_t i = start; i < text.size(); i++) {
        const auto digit = static_cast<std::uint64_t>(text[i] - '0');
        if (value > (limit - digit) / 10) {
            overflow = true;
            return limit;
        }
        value = value * 10 + digit;
    }
    return value;
}

// The signed value of an integer text, saturated to the 32-bit range; `overflow` when it did.
int integerValue(const std::string& text, bool& overflow) {
    const bool negative = text[0] == '-';
    const size_t start = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : static_cast<std::uint64_t>(INT_MAX);
    const std::uint64_t magnitude = digitsValue(text, start, limit, overflow);
    if (negative) return magnitude == (std::uint64_t{1} << 31) ? INT_MIN : -static_cast<int>(magnitude);
    return static_cast<int>(magnitude);
}

}  // namespace

std::string trimBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

bool isIntegerText(const std::string& text) {
    if (text.empty()) return false;
    if (text.size() == 1) return isDigit(text[0]);
    for (size_t i = 0; i < text.size(); i++) {
        const char c = text[i];
        if (i == 0 && (c == '+' || c == '-')) continue;
        if (!isDigit(c)) return false;
    }
    return true;
}

bool isNumberText(const std::string& text) {
    if (text.empty()) return false;
    if (text.size() == 1) return isDigit(text[0]);
    bool seenPoint = false;
    for (size_t i = 0; i < text.size(); i++) {
        const char c = text[i];
        if (i == 0 && (c == '+' || c == '-')) continue;
        if (c == '.') {
            if (seenPoint) return false;
            seenPoint = true;
            continue;
        }
        if (!isDigit(c)) return false;
    }
    return true;
}

// Overflow: textToInt clamps to the 32-bit range, so a protocol
// argument such as "time 99999999999" becomes INT_MAX rather than 0 or a wrapped value.
// getIntValue, which reads the files, is strict instead: such a value is malformed there.
int textToInt(const std::string& text) {
    if (!isIntegerText(text)) return 0;
    bool overflow = false;
    return integerValue(text, overflow);
}

bool textToIntChecked(const std::string& text, int& value) {
    if (!isIntegerText(text)) return false;
    bool overflow = false;
    const int result = integerValue(text, overflow);
    if (overflow) return false;
    value = result;
    return true;
}

double textToDouble(const std::string& text) {
    if (!isNumberText(text)) return 0.0;
    // std::from_chars is locale-independent ('.' is always the decimal point) and does not
    // accept a leading '+', so the sign is handled here.
    const bool negative = text[0] == '-';
    const size_t start = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    double value = 0.0;
    const auto result = std::from_chars(first, last, value, std::chars_format::fixed);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large if any digit before the point is not zero, otherwise too small.
        bool large = false;
        for (const char* p = first; p != last && *p != '.'; ++p)
            if (*p != '0') large = true;
        value = large ? std::numeric_limits<double>::max() : 0.0;
    } else if (result.ec != std::errc() || result.ptr != last) {
        return 0.0;  // "+." or "-.": a number text without any digit
    }
    return negative ? -value : value;
}

bool readKeyValueFile(const std::string& fileName, KeyValueList& list) {
    list.clear();
    // Only a regular file: a directory of that name opens on some systems and then reads as
    // empty, which would hide the "not found" warning.
    std::error_code error;
    if (!std::filesystem::is_regular_file(fileName, error)) return false;
    std::ifstream file(fileName);
    if (!file.is_open()) return false;

    std::string raw;
    std::string line;
    while (std::getline(file, raw)) {
        // 1. Keep only the printable characters (C locale: 0x20..0x7E).
        line.clear();
        for (const char c : raw) {
            const auto u = static_cast<unsigned char>(c);
            if (u >= 0x20 && u <= 0x7E) line += c;
        }
        // 2. Too short to hold a key, '=' and a value.
        if (line.size() < 3) continue;
        // 3. Blank lines and comments.
        const size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        if (line[first] == ';' || line[first] == '#') continue;
        // 4. The first '=' separates key and value.
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        // 5. Only blanks are trimmed; later '=', ';' and '#' belong to the value.
        std::string key = trimBlanks(line.substr(0, equals));
        std::string value = trimBlanks(line.substr(equals + 1));
        // 6. The last line with a key wins, at the place of its first appearance.
        bool replaced = false;
        for (auto& entry : list) {
            if (entry.first == key) {
                entry.second = std::move(value);
                replaced = true;
                break;
            }
        }
        if (!replaced) list.emplace_back(std::move(key), std::move(value));
    }
    return true;
}

int getIntValue(const KeyValueList& list, const std::string& key, int defaultValue) {
    for (const auto& entry : list) {
        if (entry.first != key) continue;
        int value = 0;
        if (textToIntChecked(entry.second, value)) return value;
        LogLine(LogError) << "wrong integer value in parameter " << key << " : " << entry.second;
        return defaultValue;
    }
    return defaultValue;
}

std::string getStringValue(const KeyValueList& list, const std::string& key, const std::string& defaultValue) {
    for (const auto& entry : list)
        if (entry.first == key) return entry.second;
    return defaultValue;
}

bool readConfiguration(ChessConfig& config) { return readConfiguration(config, configFileName); }

bool readConfiguration(ChessConfig& config, const std::string& fileName) {
    const ChessConfig defaults;
    config = defaults;

    KeyValueList list;
    if (!readKeyValueFile(fileName, list)) return false;

    // Each key in the table's order (the order of the error lines in the log). A key the file
    // leaves out keeps its no-file default unless the table says otherwise.
    for (const ConfigKey& key : configKeys()) {
        if (key.onlyWith && config.*configKey(key.onlyWith).number == 0) continue;
        if (key.number) {
            const int absent = key.whenAbsent ? textToInt(key.whenAbsent) : defaults.*key.number;
            config.*key.number = getIntValue(list, key.key, absent);
        } else {
            config.*key.text = getStringValue(list, key.key, key.whenAbsent ? key.whenAbsent : defaults.*key.text);
        }
    }
    config.personality = configSwitch(config, configKey("UsePersonality"));
    return true;
}

std::string buildDateLine() { return std::string("Compiled on ") + __DATE__ + " at " + __TIME__; }

std::string compilerLine() {
#if defined(__clang__)
    return "Compiled by clang++ " + std::to_string(__clang_major__) + "." + std::to_string(__clang_minor__) + "." +
           std::to_string(__clang_patchlevel__);
#elif defined(__GNUC__)
    return "Compiled by g++ " + std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__) + "." +
           std::to_string(__GNUC_PATCHLEVEL__);
#elif defined(_MSC_FULL_VER)
    return "Compiled by MSVC " + std::to_string(_MSC_VER / 100) + "." + std::to_string(_MSC_VER % 100) + "." +
           std::to_string(_MSC_FULL_VER % 100000) + "." + std::to_string(_MSC_BUILD);
#else
    return "Compiled by an unknown compiler";
#endif
}

}  // namespace Tovrin
