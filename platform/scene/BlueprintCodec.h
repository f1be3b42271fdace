#pragma once
// A SceneBlueprint as bytes and back, for the compiled scenes (CompiledScenes). Classes,
// fields and methods are written by name or by their place in their class, templates by
// their index in the file's table and other assets by kind and name, so reading needs this
// executable's reflection (the file's schema digest says it is the same one) and loads the
// assets as the validator would. Internal to the scene layer.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/scene/SceneBlueprint.h"
#include "platform/scene/SceneBytes.h"

namespace platform {

class Asset;
class TemplateAsset;

namespace blueprint_codec {

// The file's index of a template, adding it to the table when new.
using TemplateIndex = std::function<int(const TemplateAsset&)>;
// The template of an index, decoded on first use; null with `error` set.
using TemplateLookup =
    std::function<std::shared_ptr<const TemplateAsset>(int index, std::string& error)>;

// False with `error` set when the blueprint holds something the format cannot name.
bool Write(scene_bytes::ByteWriter& out, const SceneBlueprint& bp, const TemplateIndex& index,
           std::string& error);
// False with `error` set for bytes that do not make a blueprint that builds safely.
// Assets other than templates are loaded from `packageRoot` through the AssetDatabase, each
// once per `loaded` (by kind and name), which the reads of one scene share.
using LoadedAssets = std::map<std::pair<std::string, std::string>, std::shared_ptr<Asset>>;
bool Read(scene_bytes::ByteReader& in, const std::filesystem::path& packageRoot, SceneBlueprint& bp,
          const TemplateLookup& lookup, LoadedAssets& loaded, std::string& error);

// The reflection this executable gives scene data: classes, fields with their types and
// rules, and methods, in order. A compiled file written by another build does not match.
uint64_t SchemaDigest();

}  // namespace blueprint_codec
}  // namespace platform
