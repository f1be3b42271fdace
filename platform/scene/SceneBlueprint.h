#pragma once
// A checked object tree ready to be created: what SceneValidator makes of a scene file (with
// its includes) or a template. Every name is resolved already (classes, fields, methods,
// references by node, assets loaded), so building cannot fail. Immutable once made; shared
// by every copy built from it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace platform {

class Asset;
class Component;
class SceneObject;
class TemplateAsset;
class World;
struct BlueprintField;
struct BlueprintCall;

// A reference to a node of the same blueprint: the object, its Transform, or the n-th of its
// data components (for a template copy: of the template's root).
struct BlueprintRef {
    static constexpr int kObject = -1;
    static constexpr int kTransform = -2;
    int node = -1;  // -1: null
    int component = kObject;
};

// A field value in the field's own kind.
struct BlueprintValue {
    FieldKind kind = FieldKind::Int;
    int i = 0;                           // Int, Enum
    float f = 0;                         // Float
    bool b = false;                      // Bool
    std::string s;                       // String
    Vector3 v;                           // Vector2 (x, y), Vector3
    Quaternion q;                        // Quaternion
    Color c;                             // Color
    BlueprintRef ref;                    // ObjectRef, ComponentRef
    std::shared_ptr<Asset> asset;        // AssetRef (null: none)
    std::vector<BlueprintValue> items;   // List
    std::vector<BlueprintField> fields;  // Record
    std::vector<BlueprintCall> calls;    // CallbackList
};

struct BlueprintField {
    const FieldInfo* field = nullptr;
    BlueprintValue value;
};

struct BlueprintCall {
    BlueprintRef target;
    const MethodInfo* method = nullptr;
    std::optional<BlueprintValue> arg;  // absent for argument-free methods
};

struct BlueprintComponent {
    const ClassInfo* type = nullptr;
    bool enabled = true;
    std::vector<BlueprintField> fields;
};

struct BlueprintNode {
    std::string name;  // for a template copy: empty keeps the template root's name
    std::optional<std::string> tag;
    std::optional<int> layer;
    std::optional<bool> active;
    std::optional<Vector3> position, rotation, scale;  // local; rotation in Euler degrees
    std::shared_ptr<const TemplateAsset> copyOf;       // set: built from this template
    std::vector<BlueprintComponent> components;
    std::vector<int> children;  // node indices, in creation order

    // A view is not built itself: it stands for node `innerNode` of the template blueprint
    // that copy `viewOf` builds, so an override's fields and the scene's references reach
    // that object. Its components mirror the object's, holding only the fields given at
    // the place of use; they are set after the template's own, replacing them.
    int viewOf = -1;
    int innerNode = -1;
    std::vector<int> views;  // of a copy: the views into it
};

class SceneBlueprint {
public:
    std::vector<BlueprintNode> nodes;
    std::vector<int> roots;

    // What one Build made: per node its object and data components (a template copy's
    // entries are its root's). Null for nothing built.
    struct Built {
        std::vector<SceneObject*> objects;
        std::vector<std::vector<Component*>> components;
    };

    // Creates every root under `parent` (null: world roots) and sets every field. Opens a
    // (nested) build scope of its own, so hooks run once all fields are set: at the end of
    // this call, or when the caller's scope closes. Costs one object per node.
    void Build(World& world, SceneObject* parent, Built& built) const;

    // The data component types of a node as references see them (a template copy: its root's,
    // a view: those of the object it stands for).
    const std::vector<BlueprintComponent>& ComponentsOf(int node) const;
};

}  // namespace platform
