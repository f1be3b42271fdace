#pragma once
// The work of SceneValidator, shared by its pieces: one Run checks one id space and builds
// its blueprint as it goes. Files and includes, objects, templates, values, references and
// callback calls each have their own SceneCheck*.cpp; this header is internal to them.

#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/SceneBlueprint.h"
#include "platform/scene/SceneCheckHelpers.h"
#include "platform/scene/SceneValidator.h"

namespace platform {

// One check of one id space: a scene with its includes, or one template.
class SceneValidator::Run {
public:
    explicit Run(SceneValidator& owner) : owner_(owner) {}

    // Checks scenes/<name>.json with its includes; true when there is no error.
    bool CheckScene(std::string_view name);
    // Checks scenes/templates/<name>.json; true when there is no error and it has an object.
    bool CheckTemplate(std::string_view name);

    SceneBlueprint TakeBlueprint() { return std::move(bp_); }

    // Appends the errors as finished lines, each once, in the order they were found.
    void TakeErrors(std::vector<std::string>& out);

private:
    using json = scene_check::json;

    struct Pending {
        std::string file;
        int node = -1;
        std::string where, what;
        std::string verbatim;  // a finished line (a used template's own errors)
    };
    struct NodeInfo {
        std::string file;
        int parent = -1;
        std::vector<const json*> components;  // beside bp_.nodes[i].components
        bool broken = false;  // its template failed: references to it are not checked
        int depth = 0;        // levels of parents within its file
        // A view's overrides: the index of the component and its field map.
        std::vector<std::pair<size_t, const json*>> overrides;
    };
    // Included roots waiting for their "parent" id, resolved once every file is read.
    struct Attach {
        std::string file, where, parentId;
        std::vector<int> roots;
    };
    struct Site {
        const std::string& file;
        int node;
    };

    // --- Errors (SceneCheckErrors.cpp) -------------------------------------------------------

    void Error(const std::string& file, int node, std::string where, std::string what);
    std::string DisplayName(const SceneBlueprint& bp, int n) const;
    std::string Path(int n) const;

    // --- Files (SceneCheckFiles.cpp, SceneCheckIncludes.cpp) ---------------------------------

    // Reads a scene or template file (`kind` "scene" or "template"): checks the name, the
    // top-level object, its `kind` key against `name`, and that every other key is one of
    // `contents`. Null when the file cannot be read or is not an object.
    const json* ReadDataFile(const std::string& file, std::string_view name, const char* kind,
                             std::initializer_list<std::string_view> contents);

    // Reads and parses `file`; a missing or unreadable one is reported at (from, where).
    const json* Parse(const std::string& file, const std::string& from, const std::string& where,
                      const std::string& missing);
    // The objects of a scene or included file, then those of its includes: the roots that are
    // not attached to a "parent".
    std::vector<int> ReadContents(const json& doc, const std::string& file);
    // The package-relative path of an include, or empty (reported) when it leaves scenes/.
    std::string ResolveInclude(const std::string& from, const std::string& target,
                               const std::string& where);
    std::vector<int> ReadIncluded(const std::string& path, const std::string& from,
                                  const std::string& where);
    void ResolveAttaches();

    // --- Objects (SceneCheckObjects.cpp) -----------------------------------------------------

    std::vector<int> ReadObjects(const json& list, const std::string& file, int parent,
                                 const std::string& where);
    int ReadObject(const json& j, const std::string& file, int parent, const std::string& where);
    void ReadComponents(const json& list, const std::string& file, int n);

    // --- Templates (SceneCheckTemplates.cpp) -------------------------------------------------

    std::shared_ptr<const TemplateAsset> UseTemplate(const std::string& name,
                                                     const std::string& file, int node,
                                                     const std::string& where);
    void AddTemplateErrors(const std::string& name, const std::vector<std::string>& lines);
    // A copy's "overrides": views into the copy, their ids and which fields they set.
    void ReadOverrides(const json& overrides, const std::string& file, int copy);
    int MakeView(int copy, int innerNode, const std::string& name, int parent);
    // Checks and compiles the override fields once every id of the run is known.
    void CompileOverrides();

    // --- Values (SceneCheckValues.cpp) -------------------------------------------------------

    void CompileValues();
    void CompileComponent(const json& j, BlueprintComponent& out, const Site& site);
    bool Mismatch(const json& j, const FieldType& t, const Site& site, const std::string& where);
    bool Value(const json& j, const FieldType& t, BlueprintValue& out, const Site& site,
               const std::string& where, bool required);
    bool OutOfRange(const json& j, const char* type, const Site& site, const std::string& where);
    bool EnumValue(const json& j, const FieldType& t, BlueprintValue& out, const Site& site,
                   const std::string& where);
    bool ColorValue(const json& j, const FieldType& t, BlueprintValue& out, const Site& site,
                    const std::string& where);
    bool RecordValue(const json& j, const FieldType& t, BlueprintValue& out, const Site& site,
                     const std::string& where);

    // --- Declared rules, tags and layers (SceneCheckRules.cpp) ---------------------------------

    // The rules `field` declares (FieldRules), checked on its compiled value. `owner` is the
    // component or record the field sits in, for indices into a sibling list.
    void CheckRules(const FieldInfo& field, const json& j, const BlueprintValue& value,
                    const json& owner, const Site& site, const std::string& where);
    void CheckElementRules(const FieldInfo& field, const FieldType& t, const json& j,
                           const BlueprintValue& value, const json& owner, const Site& site,
                           const std::string& where);
    void CheckUnique(const json& j, const BlueprintValue& list, const Site& site,
                     const std::string& where);
    // The package's tags and layers, read once per validator; their file's problems join this
    // check's errors.
    const TagsAndLayers& Known();
    void CheckTag(const std::string& tag, const std::string& file, int node,
                  const std::string& where);
    void CheckLayer(int layer, const std::string& file, int node, const std::string& where);

    // --- References (SceneCheckReferences.cpp) -----------------------------------------------

    // {"ref": id} (an object) or {"ref": id, "component": Type}. `need` is the class the
    // component must be; `fallback` the class used when "component" is left out (null: the
    // reference is to the object). Sets the reference and, for components, the class named.
    bool Reference(const json& j, const ClassInfo* need, const ClassInfo* fallback,
                   bool takesComponent, BlueprintRef& ref, const ClassInfo*& named,
                   const Site& site, const std::string& where, const std::string& expected);
    bool RefValue(const json& j, const FieldType& t, BlueprintValue& out, const Site& site,
                  const std::string& where, bool required);
    bool AssetValue(const json& j, const FieldType& t, BlueprintValue& out, const Site& site,
                    const std::string& where, bool required);

    // --- Callback calls (SceneCheckCalls.cpp) ------------------------------------------------

    bool CallbackValue(const json& j, const FieldType& t, BlueprintValue& out, const Site& site,
                       const std::string& where);
    bool Call(const json& j, BlueprintCall& call, const Site& site, const std::string& where);

    SceneValidator& owner_;
    SceneBlueprint bp_;
    std::vector<NodeInfo> info_;
    std::map<std::string, int, std::less<>> ids_;
    std::vector<Pending> errors_;
    std::vector<Pending>* sink_ = &errors_;
    std::vector<std::unique_ptr<json>> docs_;
    std::vector<std::string> includeStack_;
    std::set<std::string> included_;
    std::vector<Attach> attaches_;
    std::set<std::string> reportedTemplates_;
    bool knownReported_ = false;
};

}  // namespace platform
