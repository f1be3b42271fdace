// The scene and template files: reading and parsing them, and the keys at their top.
#include "platform/scene/SceneCheck.h"

#include <algorithm>

#include "platform/assets/AssetDatabase.h"
#include "platform/json/BoundedJson.h"

namespace platform {

using scene_check::Describe;
using scene_check::json;
using scene_check::Quote;

namespace {

bool ReadFile(const std::filesystem::path& file, std::string& text, std::string& why) {
    const FileRead read = ReadRegularFile(file, AssetDatabase::kMaxFileBytes, text);
    why = FileReadProblem(read, AssetDatabase::kMaxFileBytes);
    return read == FileRead::kRead;
}

}  // namespace

// Null means there is nothing to go on with. A wrong or missing `kind` key and unknown keys are
// reported, but the document is still returned so that its contents are checked in the same run.
// Callers must therefore judge success by `errors_`, not by the pointer.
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

// The order matters. The scene enters `includeStack_` and `included_` first, so that an include
// leading back to it is found. ReadContents then collects the ids of all files, ResolveAttaches
// needs them complete, and CompileValues comes last so that a value can refer to an object read
// after it.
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

// A template has one object and no includes, so there are no attaches to resolve. An object that
// could not be made gives -1 and leaves the blueprint without a root.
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

// A file that cannot be read is reported at the place that asked for it, such as an include entry,
// but broken JSON is reported against the file itself.
const json* SceneValidator::Run::Parse(const std::string& file, const std::string& from,
                                       const std::string& where, const std::string& missing) {
    std::string text, why;
    if (!ReadFile(owner_.root_ / file, text, why)) {
        Error(from, -1, where, why == "not found" ? missing : Quote(file) + ": " + why);
        return nullptr;
    }
    auto doc = std::make_unique<json>();
    if (JsonError parse; !ParseDataFile(text, *doc, parse)) {
        Error(file, -1, "json", parse.Message());
        return nullptr;
    }
    // The run keeps each document because NodeInfo holds pointers into it. Each sits behind its
    // own unique_ptr, so its address stays the same when `docs_` grows.
    docs_.push_back(std::move(doc));
    return docs_.back().get();
}

}  // namespace platform
