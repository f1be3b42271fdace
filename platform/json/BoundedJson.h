#pragma once
// Reading outside JSON (files, downloads) within bounds. Every JSON document the game reads
// goes through these.
//
// Depth: nlohmann's parser builds its tree without recursion and frees it without recursion,
// but copying a tree, growing an ordered object while parsing and dumping recurse once per
// level, so a document nested some thousands deep overflows the stack. ParseBounded scans the
// text for its nesting first, in a loop, and refuses a document deeper than kMaxJsonDepth
// before anything is parsed.
//
// Files: ReadRegularFile reads only a regular file, and at most a given size, so a FIFO, a
// device (/dev/zero) or a folder is refused at once instead of blocking or reading forever.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

// The deepest nesting of arrays and objects any document may have. Scenes need the most:
// 128 levels of objects take two each, and the values inside an object a few more.
inline constexpr int kMaxJsonDepth = 512;

// Why a document was refused, and where.
struct JsonError {
    std::size_t line = 0;    // from 1; 0 when the problem has no place (a number out of range)
    std::size_t column = 0;  // from 1, in bytes
    std::string what;        // "nested deeper than 512 levels", "syntax error while parsing..."

    // "line L, column C: what", or `what` alone when it has no place.
    std::string Message() const;
};

// The first bracket that opens level maxDepth + 1, or nullopt. Strings (with their escapes)
// and comments are skipped.
std::optional<JsonError> FindTooDeep(std::string_view text, int maxDepth = kMaxJsonDepth);

// Parses `text` into `out` (comments allowed when asked). Never throws: false with `error`
// set on a document nested deeper than maxDepth, a syntax error or a number too large to hold;
// `out` is then left as it was.
bool ParseBounded(std::string_view text, nlohmann::json& out, JsonError& error,
                  bool allowComments = false, int maxDepth = kMaxJsonDepth);
bool ParseBounded(std::string_view text, nlohmann::ordered_json& out, JsonError& error,
                  bool allowComments = false, int maxDepth = kMaxJsonDepth);

// Scene, template and asset files: ParseBounded with comments allowed, and a key given twice
// in one object refused ("duplicate key \"Time\" in objects[0].components[1]"), since the
// reader would otherwise keep one of the two values without a word.
bool ParseDataFile(std::string_view text, nlohmann::json& out, JsonError& error);
bool ParseDataFile(std::string_view text, nlohmann::ordered_json& out, JsonError& error);

enum class FileRead {
    kRead,
    kMissing,     // nothing of that name
    kNotRegular,  // a FIFO, a socket, a device, a folder
    kTooLarge,    // more than maxBytes
    kFailed,      // cannot be opened (permissions) or read
};

// The whole of a regular file of at most maxBytes. The file's status is looked at before it
// is opened, and it is opened without waiting, so a FIFO put in its place meanwhile is
// refused too. `text` holds the file only when kRead is returned.
FileRead ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes,
                         std::string& text);
// What went wrong, in words: "not found", "not a regular file", "larger than N bytes",
// "cannot be read" (empty for kRead).
std::string FileReadProblem(FileRead result, std::size_t maxBytes);

}  // namespace platform
