// Splitting command lines: words are separated by single blanks (two blanks give an empty word;
// tabs belong to words).
#pragma once

#include <sstream>
#include <string>

namespace Tovrin {

inline bool nextWord(std::istringstream& stream, std::string& word) {
    if (stream.peek() == std::char_traits<char>::eof()) return false;
    std::getline(stream, word, ' ');
    return true;
}

// What is left of the line.
inline std::string restOfLine(std::istringstream& stream) {
    std::string rest;
    std::getline(stream, rest, '\0');
    return rest;
}

// The rest of a "setoption" line after "name": the option's name (its words up to "value",
// joined by single blanks) and its value. False when no value follows.
inline bool readOptionNameAndValue(std::istringstream& stream, std::string& name, std::string& value) {
    std::string word;
    name.clear();
    while (nextWord(stream, word)) {
        if (word == "value") return nextWord(stream, value);
        if (!name.empty()) name += ' ';
        name += word;
    }
    return false;
}

}  // namespace Tovrin
