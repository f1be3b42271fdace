/*
 * Reads a package's tags and layers from JSON and answers whether a given one is known. Read
 * starts from the built-in entries and adds each good one it finds, so a bad entry costs only
 * itself and a line in the caller's error list. The two lookups also serve Read, to find
 * duplicates, and the list methods format the same entries for messages.
 */
#include "platform/scene/TagsAndLayers.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/assets/AssetDatabase.h"
#include "platform/json/BoundedJson.h"
#include "platform/scene/JsonExcerpt.h"

namespace platform {

TagsAndLayers TagsAndLayers::Read(const std::filesystem::path& packageRoot,
                                  std::vector<std::string>& errors) {
    TagsAndLayers known;
    const auto fail = [&errors](const std::string& where, const std::string& what) {
        errors.push_back(OneLine(std::string(kFile) + ": -: " + where + ": " + what));
    };
    std::string text;
    const FileRead read = ReadRegularFile(packageRoot / kFile, AssetDatabase::kMaxFileBytes, text);
    if (read == FileRead::kMissing) return known;
    // Set before the content is looked at: a file that exists but cannot be read or parsed still
    // counts as a list, one that holds just the built-in entries.
    known.listed_ = true;
    if (read != FileRead::kRead) {
        fail("-", FileReadProblem(read, AssetDatabase::kMaxFileBytes));
        return known;
    }
    nlohmann::ordered_json doc;  // problems in the order of the file
    if (JsonError parse; !ParseDataFile(text, doc, parse)) {
        fail("json", parse.Message());
        return known;
    }
    if (!doc.is_object()) {
        fail("-", "expected {\"tags\": [...], \"layers\": {...}}");
        return known;
    }
    for (auto& [key, value] : doc.items()) {
        if (key == "tags") {
            if (!value.is_array()) {
                fail(key, "expected a list of tags, got " + JsonExcerpt(value));
                continue;
            }
            for (size_t i = 0; i < value.size(); ++i) {
                const std::string where = "tags[" + std::to_string(i) + "]";
                if (!value[i].is_string() || value[i].get<std::string>().empty()) {
                    fail(where, "expected a tag name, got " + JsonExcerpt(value[i]));
                    continue;
                }
                const std::string tag = value[i].get<std::string>();
                // The built-in tags are in the list from the start, so a file that names
                // "MainCamera" gets this line as well.
                if (known.KnowsTag(tag))
                    fail(where, "\"" + tag + "\" is listed twice");
                else
                    known.tags_.push_back(tag);
            }
        } else if (key == "layers") {
            if (!value.is_object()) {
                fail(key, "expected {\"name\": index, ...}, got " + JsonExcerpt(value));
                continue;
            }
            for (auto& [name, index] : value.items()) {
                const std::string where = "layers." + name;
                // The type is tested first because get would throw on a string. The range is
                // tested in the wide type, so 4294967296 is refused instead of being cut down to
                // layer 0.
                if (!index.is_number_integer() || index.get<long long>() < 0 ||
                    index.get<long long>() > 31) {
                    fail(where, "expected a layer 0..31, got " + JsonExcerpt(index));
                    continue;
                }
                const int layer = index.get<int>();
                // Layer 0 is exempt because it starts out as "Default" and the file may give it
                // another name. For other layers the first name stays.
                if (layer != 0 && known.KnowsLayer(layer))
                    fail(where, "layer " + std::to_string(layer) + " is named twice");
                else
                    known.layers_[layer] = name;
            }
        } else {
            fail(key, "unknown key");
        }
    }
    return known;
}

// Does not look at Listed: without a file it knows the built-in tags alone, so a caller has to ask
// Listed first. The same holds for KnowsLayer.
bool TagsAndLayers::KnowsTag(std::string_view tag) const {
    return std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

bool TagsAndLayers::KnowsLayer(int layer) const {
    return layers_.count(layer) != 0;
}

std::string TagsAndLayers::TagList() const {
    std::string list;
    for (const std::string& tag : tags_) list += (list.empty() ? "" : ", ") + tag;
    return list;
}

// The map is ordered by layer number, so the text is ascending whatever the order in the file.
std::string TagsAndLayers::LayerList() const {
    std::string list;
    for (const auto& [layer, name] : layers_)
        list += (list.empty() ? "" : ", ") + std::to_string(layer) + " (" + name + ")";
    return list;
}

}  // namespace platform
