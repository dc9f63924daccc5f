#include "tablebases/tablebase_files.h"

#ifdef _WIN32
#include <io.h>
#else
#include <stdlib.h>
#endif

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

#include "app/logger.h"

namespace Tovrin {

namespace fs = std::filesystem;

namespace {

// The first four bytes of a win/draw/loss table and of a distance-to-zero table.
constexpr std::array<uint8_t, 4> WdlMagic = {0x71, 0xE8, 0x23, 0x5D};
constexpr std::array<uint8_t, 4> DtzMagic = {0xD7, 0x66, 0x0C, 0xA5};

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool isTableFileName(const std::string& name) {
    return endsWith(name, ".rtbw") || endsWith(name, ".rtbz") || endsWith(name, ".rtbm");
}

const char* problemText(TablebaseFileProblem problem) {
    switch (problem) {
        case TablebaseFileProblem::NotAFile: return "not a regular file";
        case TablebaseFileProblem::Truncated: return "truncated";
        case TablebaseFileProblem::NotATable: return "not a Syzygy table";
        case TablebaseFileProblem::Usable: break;
    }
    return "usable";
}

// Makes a new folder named after the pattern, whose last six characters (XXXXXX) are replaced
// to make the name unique; false when none can be made.
bool makeUniqueFolder(std::string& pattern) {
#ifdef _WIN32
    // Windows has no mkdtemp: _mktemp_s picks a name that is not taken, then the folder is made.
    std::error_code ec;
    return _mktemp_s(pattern.data(), pattern.size() + 1) == 0 && fs::create_directory(pattern, ec);
#else
    return ::mkdtemp(pattern.data()) != nullptr;
#endif
}

}  // namespace

TablebaseFileProblem checkTablebaseFile(const std::string& fileName) {
    std::error_code ec;
    if (!fs::is_regular_file(fileName, ec)) return TablebaseFileProblem::NotAFile;
    const auto size = fs::file_size(fileName, ec);
    if (ec) return TablebaseFileProblem::NotAFile;
    if (size % 64 != 16) return TablebaseFileProblem::Truncated;
    if (endsWith(fileName, ".rtbm")) return TablebaseFileProblem::Usable;

    std::ifstream in(fileName, std::ios::binary);
    std::array<char, 4> head{};
    if (!in.read(head.data(), head.size())) return TablebaseFileProblem::NotAFile;
    const auto& magic = endsWith(fileName, ".rtbw") ? WdlMagic : DtzMagic;
    for (size_t i = 0; i < magic.size(); ++i)
        if (static_cast<uint8_t>(head[i]) != magic[i]) return TablebaseFileProblem::NotATable;
    return TablebaseFileProblem::Usable;
}

std::vector<std::string> tablebaseFolders(const std::string& path) {
    std::vector<std::string> folders;
    if (path == "<empty>") return folders;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(TablebasePathSeparator, start);
        if (end == std::string::npos) end = path.size();
        if (end > start) folders.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

std::string vetTablebasePath(const std::string& path, std::string& linkFolder) {
    // Table name -> the file the prober would open for it, when that file is usable.
    std::map<std::string, std::string> usable;
    std::map<std::string, bool> seen;
    bool anyRejected = false;
    const std::vector<std::string> folders = tablebaseFolders(path);
    for (const auto& folder : folders) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) {
            LogLine(LogWarning) << "tablebase folder not found : " << folder;
            continue;
        }
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (!isTableFileName(name) || seen[name]) continue;
            seen[name] = true;
            const std::string full = it->path().string();
            const TablebaseFileProblem problem = checkTablebaseFile(full);
            if (problem == TablebaseFileProblem::Usable) {
                usable[name] = full;
            } else {
                anyRejected = true;
                LogLine(LogWarning) << "tablebase file skipped (" << problemText(problem) << ") : " << full;
            }
        }
    }
    if (!anyRejected) {
        // The prober takes an empty part of the list (a leading, doubled or trailing separator,
        // as in "/tb/345:") for one more folder and then reads past the end of its copy of the
        // path: it is only ever given the folders themselves.
        std::string list;
        for (const auto& folder : folders) {
            if (!list.empty()) list += TablebasePathSeparator;
            list += folder;
        }
        return list;
    }

    std::string pattern = (fs::temp_directory_path() / "tovrin-tb-XXXXXX").string();
    if (!makeUniqueFolder(pattern)) {
        LogLine(LogError) << "cannot make a folder for the usable tablebase files in " << fs::temp_directory_path().string();
        return "";
    }
    linkFolder = pattern;
    for (const auto& [name, target] : usable) {
        // Distance-to-mate tables are never probed: leave them out.
        if (endsWith(name, ".rtbm")) continue;
        std::error_code ec;
        fs::create_symlink(fs::absolute(target, ec), fs::path(linkFolder) / name, ec);
        if (ec) LogLine(LogError) << "cannot link tablebase file " << target << " : " << ec.message();
    }
    return linkFolder;
}

void removeTablebaseLinkFolder(std::string& linkFolder) {
    if (linkFolder.empty()) return;
    std::error_code ec;
    fs::remove_all(linkFolder, ec);
    linkFolder.clear();
}

}  // namespace Tovrin
