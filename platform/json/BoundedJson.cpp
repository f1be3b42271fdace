/*
 * Parses JSON text and reads files within fixed bounds, telling what went wrong through return
 * values. The ParseBounded and ParseDataFile overloads all pass through one template, which scans
 * the nesting first and only then hands the text to nlohmann's parser. ParseDataFile also hangs a
 * key watcher on the parser's callback and turns its first finding into an error. ReadRegularFile
 * stands apart from the parsing and hands back a file's bytes. Both sides build their result in a
 * local or temporary and move it to the caller only on success.
 */
#include "platform/json/BoundedJson.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <set>
#include <vector>

namespace platform {

namespace {

// Longest parser message kept, in bytes; a longer one is cut here or just before and gets "..."
// added.
constexpr std::size_t kMaxWhat = 200;

// The place of byte `offset` (from 0) in `text`, both from 1.
JsonError At(std::string_view text, std::size_t offset, std::string what) {
    JsonError e{1, 1, std::move(what)};
    // An error at the end of the input can point past the last byte, so the walk stops with the
    // text.
    const std::size_t end = std::min(offset, text.size());
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++e.line;
            e.column = 1;
        } else {
            ++e.column;
        }
    }
    return e;
}

// Watches a parse for a key given twice in one object, which the reader would otherwise
// settle silently by keeping one of the two values. Keeps the path to where it is.
class DuplicateKeys {
public:
    // Called by the parser in document order. frames_ mirrors the containers now open: a start
    // pushes, an end pops, so at a key event the top frame is the object that owns the key.
    template <class Json>
    bool Event(typename Json::parse_event_t event, const Json& parsed) {
        using Event = typename Json::parse_event_t;
        switch (event) {
            case Event::object_start:
            case Event::array_start:
                // Segment() is evaluated before the push, so it still reads the parent's frame,
                // which knows the key or index of the new container.
                frames_.push_back({event == Event::object_start, Segment(), {}, {}, 0});
                break;
            case Event::key: {
                Frame& top = frames_.back();
                top.key = parsed.template get<std::string>();
                // The insert runs for every key; found_ only decides whether to record, so a later
                // duplicate does not replace the first.
                if (!top.keys.insert(top.key).second && found_.empty()) {
                    std::string path;
                    // Starts at 1 because the outermost container has an empty segment. In
                    // {"a":[{"b":1,"b":2}]} the segments are "", ".a" and "[0]", giving ".a[0]",
                    // which is shown as "a[0]" without its leading dot.
                    for (size_t i = 1; i < frames_.size(); ++i) path += frames_[i].segment;
                    found_ = "duplicate key \"" + top.key + "\"" +
                             (path.empty() ? std::string(" at the top")
                                           : " in " + (path[0] == '.' ? path.substr(1) : path));
                }
                break;
            }
            case Event::object_end:
            case Event::array_end:
                frames_.pop_back();
                // The closed container was itself a value in its parent, so the parent's index
                // moves on, and only after the pop has made the parent the top frame.
                Next();
                break;
            case Event::value:
                Next();
                break;
        }
        // False would make the parser discard the value; the watcher only observes.
        return true;
    }
    // The first duplicate, in words; empty when there was none.
    const std::string& Found() const { return found_; }

private:
    struct Frame {
        bool isObject;
        std::string segment;  // ".key" or "[i]": where this value sits in its parent
        std::string key;      // the key whose value comes next
        std::set<std::string> keys;
        size_t index;  // arrays: the element that comes next
    };
    std::string Segment() const {
        if (frames_.empty()) return {};
        const Frame& top = frames_.back();
        // Appended, not "literal" + string: GCC 12 at -O3 misreads that insert at the front
        // as an overlapping copy (-Wrestrict).
        std::string segment(1, top.isObject ? '.' : '[');
        segment += top.isObject ? top.key : std::to_string(top.index);
        if (!top.isObject) segment += ']';
        return segment;
    }
    void Next() {
        // Objects need no step, as their next key event sets the place. A document that is a
        // single scalar has no frame at all.
        if (!frames_.empty() && !frames_.back().isObject) ++frames_.back().index;
    }
    std::vector<Frame> frames_;
    std::string found_;
};

template <class Json>
bool Parse(std::string_view text, Json& out, JsonError& error, bool allowComments, int maxDepth,
           bool refuseDuplicateKeys = false) {
    if (auto deep = FindTooDeep(text, maxDepth)) {
        error = std::move(*deep);
        return false;
    }
    try {
        if (refuseDuplicateKeys) {
            DuplicateKeys duplicates;
            Json parsed = Json::parse(
                text.begin(), text.end(),
                [&duplicates](int, typename Json::parse_event_t event, Json& value) {
                    return duplicates.Event(event, value);
                },
                true, allowComments);
            if (!duplicates.Found().empty()) {
                error = {0, 0, duplicates.Found()};
                return false;
            }
            out = std::move(parsed);
            return true;
        }
        // A throw leaves before the assignment, so out keeps its old value.
        out = Json::parse(text.begin(), text.end(), nullptr, true, allowComments);
        return true;
    } catch (const typename Json::parse_error& e) {
        // "[json.exception.parse_error.101] parse error at line 1, column 2: what": the place
        // is ours, from the byte.
        std::string what = e.what();
        if (std::size_t at = what.find("parse error"); at != std::string::npos)
            if (std::size_t colon = what.find(": ", at); colon != std::string::npos)
                what = what.substr(colon + 2);
        // It quotes the token it stopped in, which may be a whole long string.
        if (what.size() > kMaxWhat) {
            // Steps back over UTF-8 continuation bytes so that no character is split: for a
            // three-byte character at 199 to 201, the cut moves from 200 to 199 and drops it
            // whole.
            std::size_t cut = kMaxWhat;
            while (cut > 0 && (static_cast<unsigned char>(what[cut]) & 0xc0) == 0x80) --cut;
            what = what.substr(0, cut) + "...";
        }
        // byte counts from 1, while At wants an offset from 0; a byte of 0 is mapped to the start
        // of the text.
        error = At(text, e.byte > 0 ? e.byte - 1 : 0, std::move(what));
    } catch (const typename Json::exception&) {
        // The reader refuses numbers it cannot hold without saying where they are.
        error = {0, 0, "a number is out of range"};
    } catch (const std::bad_alloc&) {
        error = {0, 0, "too large to hold in memory"};
    }
    return false;
}

}  // namespace

std::string JsonError::Message() const {
    if (line == 0) return what;
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
}

// Brackets are counted, not matched by kind, so "[}" passes here and is left for the parser to
// refuse. With maxDepth 2, "[[[" is reported at column 3.
std::optional<JsonError> FindTooDeep(std::string_view text, int maxDepth) {
    int depth = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '"') {
            // The byte after a backslash is skipped, so an escaped quote does not end the string.
            // An unclosed string runs i to the end or past it, which ends the outer loop too.
            for (++i; i < n && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            while (i < n && text[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            const std::size_t end = text.find("*/", i + 2);
            i = end == std::string_view::npos ? n : end + 1;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return At(text, i, "nested deeper than " + std::to_string(maxDepth) + " levels");
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Surplus closing brackets must not take depth below zero, or later brackets could
            // nest past the limit uncounted.
            --depth;
        }
    }
    return std::nullopt;
}

bool ParseBounded(std::string_view text, nlohmann::json& out, JsonError& error, bool allowComments,
                  int maxDepth) {
    return Parse(text, out, error, allowComments, maxDepth);
}

bool ParseBounded(std::string_view text, nlohmann::ordered_json& out, JsonError& error,
                  bool allowComments, int maxDepth) {
    return Parse(text, out, error, allowComments, maxDepth);
}

bool ParseDataFile(std::string_view text, nlohmann::json& out, JsonError& error) {
    return Parse(text, out, error, /*allowComments=*/true, kMaxJsonDepth,
                 /*refuseDuplicateKeys=*/true);
}

bool ParseDataFile(std::string_view text, nlohmann::ordered_json& out, JsonError& error) {
    return Parse(text, out, error, /*allowComments=*/true, kMaxJsonDepth,
                 /*refuseDuplicateKeys=*/true);
}

FileRead ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes,
                         std::string& text) {
    struct stat status {};
    // ENOTDIR means that a parent in the path is not a folder, so the file is just as missing.
    if (::stat(file.c_str(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileRead::kMissing : FileRead::kFailed;
    if (!S_ISREG(status.st_mode)) return FileRead::kNotRegular;
    if (static_cast<std::uintmax_t>(status.st_size) > maxBytes) return FileRead::kTooLarge;

    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, O_NOCTTY keeps a terminal
    // from becoming the controlling one, and O_CLOEXEC closes the descriptor on exec.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? FileRead::kMissing : FileRead::kFailed;
    FileRead result = FileRead::kRead;
    std::string content;
    // Checked again on the descriptor, because the path may have come to name something else since
    // the stat.
    if (::fstat(fd, &status) != 0) {
        result = FileRead::kFailed;
    } else if (!S_ISREG(status.st_mode)) {
        result = FileRead::kNotRegular;
    } else {
        // The size may have changed since, and some files report none: read until the end,
        // one byte past the limit at most.
        content.reserve(std::min<std::size_t>(static_cast<std::size_t>(status.st_size), maxBytes));
        char buffer[64 * 1024];
        while (result == FileRead::kRead) {
            // With maxBytes 10 and 10 bytes held, want is 1: getting that byte proves the file too
            // large, getting none proves it complete.
            const std::size_t want = std::min(sizeof buffer, maxBytes + 1 - content.size());
            const ssize_t got = ::read(fd, buffer, want);
            // A signal interrupted the read before any byte came; result is still kRead, so the
            // loop tries again.
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) result = FileRead::kFailed;
            if (got <= 0) break;
            content.append(buffer, static_cast<std::size_t>(got));
            if (content.size() > maxBytes) result = FileRead::kTooLarge;
        }
    }
    ::close(fd);
    if (result == FileRead::kRead) text = std::move(content);
    return result;
}

std::string FileReadProblem(FileRead result, std::size_t maxBytes) {
    switch (result) {
        case FileRead::kRead:
            return {};
        case FileRead::kMissing:
            return "not found";
        case FileRead::kNotRegular:
            return "not a regular file";
        case FileRead::kTooLarge:
            return "larger than " + std::to_string(maxBytes) + " bytes";
        case FileRead::kFailed:
            break;
    }
    return "cannot be read";
}

}  // namespace platform
