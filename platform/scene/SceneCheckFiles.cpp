// The scene and template files: reading and parsing them, and the keys at their top.
#include "platform/scene/SceneCheck.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/assets/AssetDatabase.h"

namespace platform {

using scene_check::Describe;
using scene_check::json;
using scene_check::Quote;

namespace {

bool ReadFile(const std::filesystem::path& file, std::string& text, std::string& why) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        why = "not found";
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size > AssetDatabase::kMaxFileBytes) {
        why = ec ? ec.message() : "over the size limit of 64 MiB";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        why = "cannot be read";
        return false;
    }
    return true;
}

}  // namespace

const json* SceneValidator::Run::ReadDataFile(const std::string& file, std::string_view name,
                                              const char* kind,
                                              std::initializer_list<std::string_view> contents) {
    if (!IsSceneDataName(name)) {
        Error(file, -1, kind, std::string(kind) + " names are letters, digits, '_' and '-'");
        return nullptr;
    }
    const json* doc = Parse(file, file, kind, std::string("no such ") + kind);
    if (!doc) return nullptr;
    if (!doc->is_object()) {
        Error(file, -1, kind, "expected an object at the top, got " + Describe(*doc));
        return nullptr;
    }
    for (auto& [key, value] : doc->items()) {
        if (key == kind) {
            if (!value.is_string())
                Error(file, -1, kind, "expected text, got " + Describe(value));
            else if (value.get<std::string>() != name)
                Error(file, -1, kind,
                      "names " + Quote(value.get<std::string>()) + ", the file is " + Quote(name));
        } else if (std::find(contents.begin(), contents.end(), key) == contents.end()) {
            Error(file, -1, key, "unknown key");
        }
    }
    if (!doc->contains(kind)) Error(file, -1, kind, "missing");
    return doc;
}

bool SceneValidator::Run::CheckScene(std::string_view name) {
    const std::string file = "scenes/" + std::string(name) + ".json";
    const json* doc = ReadDataFile(file, name, "scene", {"include", "objects"});
    if (!doc) return false;
    includeStack_.push_back(file);
    included_.insert(file);
    bp_.roots = ReadContents(*doc, file);
    ResolveAttaches();
    CompileValues();
    return errors_.empty();
}

bool SceneValidator::Run::CheckTemplate(std::string_view name) {
    const std::string file = "scenes/templates/" + std::string(name) + ".json";
    const json* doc = ReadDataFile(file, name, "template", {"object"});
    if (!doc) return false;
    if (!doc->contains("object")) {
        Error(file, -1, "object", "missing");
        return false;
    }
    const int root = ReadObject((*doc)["object"], file, -1, "object");
    if (root >= 0) bp_.roots.push_back(root);
    CompileValues();
    return errors_.empty() && root >= 0;
}

const json* SceneValidator::Run::Parse(const std::string& file, const std::string& from,
                                       const std::string& where, const std::string& missing) {
    std::string text, why;
    if (!ReadFile(owner_.root_ / file, text, why)) {
        Error(from, -1, where, why == "not found" ? missing : Quote(file) + " " + why);
        return nullptr;
    }
    try {
        docs_.push_back(std::make_unique<json>(json::parse(text, nullptr, true, true)));
    } catch (const json::parse_error& e) {
        size_t line = 1, column = 1;
        const size_t end = std::min<size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
        for (size_t i = 0; i < end; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string detail = e.what();
        if (size_t at = detail.find("parse error"); at != std::string::npos)
            if (size_t colon = detail.find(": ", at); colon != std::string::npos)
                detail = detail.substr(colon + 2);
        Error(
            file, -1, "json",
            "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + detail);
        return nullptr;
    } catch (const json::exception&) {
        // The reader refuses numbers it cannot hold without saying where they are.
        Error(file, -1, "json", "a number is out of range");
        return nullptr;
    }
    return docs_.back().get();
}

}  // namespace platform
