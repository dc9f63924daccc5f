// The tablebase files checked before the prober sees them. The prober writes its own complaints
// about a short file to standard output, which belongs to the GUI, and gives up the whole
// program when it cannot map a file; a table whose header is not a Syzygy header fails every
// probe with a message on standard error. So every file the prober would open is looked at
// first, and when one of them is unusable the prober gets a private folder that links only to
// the usable files.
#pragma once

#include <string>
#include <vector>

namespace Tovrin {

// What separates the folders of a tablebase path: ';' on Windows, whose paths hold ':' after the
// drive letter (the prober splits its list at the same character), ':' elsewhere.
#ifdef _WIN32
constexpr char TablebasePathSeparator = ';';
#else
constexpr char TablebasePathSeparator = ':';
#endif

// Why a tablebase file is not handed to the prober; Usable when nothing is wrong.
enum class TablebaseFileProblem { Usable, NotAFile, Truncated, NotATable };

// The problem of one file of a table: a regular file, of a length that holds whole 64-byte
// blocks after the 16-byte header, starting with the magic number of its kind (.rtbw or .rtbz;
// the distance-to-mate .rtbm files are only checked for their length).
TablebaseFileProblem checkTablebaseFile(const std::string& fileName);

// The folders of a tablebase path (separated by TablebasePathSeparator, empty parts dropped;
// "<empty>" is none).
std::vector<std::string> tablebaseFolders(const std::string& path);

// Checks every table file the prober would open for this path (the first file of each name in
// folder order, as the prober looks them up) and logs each unusable one at WARNING level.
// Returns the path's folders, empty parts dropped, when all are usable (an empty text when it
// names none); otherwise a new folder of links to the usable files, whose name is also stored
// in linkFolder (the caller removes it with removeTablebaseLinkFolder). Returns an empty text
// when that folder cannot be made.
std::string vetTablebasePath(const std::string& path, std::string& linkFolder);

void removeTablebaseLinkFolder(std::string& linkFolder);

}  // namespace Tovrin
