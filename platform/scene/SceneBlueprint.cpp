/*
 * Turns a blueprint into live objects in two passes that share tables indexed by node. The first
 * walks down from the roots, creates objects and components and records them in the tables, with
 * template copies made by a nested Build. The second sets the component fields and looks
 * references up in those tables, so it must not start before the first has ended. One build scope
 * spans both passes.
 */
#include "platform/scene/SceneBlueprint.h"

#include "platform/core/CallbackList.h"
#include "platform/core/World.h"
#include "platform/device/FileHost.h"
#include "platform/math/Vector2.h"
#include "platform/scene/TemplateAsset.h"

namespace platform {

namespace {

// Keeps only references, so the blueprint, the world and the caller's tables must outlive it; it
// serves a single Build call.
class Builder {
public:
    Builder(const SceneBlueprint& blueprint, World& world, SceneBlueprint::Built& built)
        : bp_(blueprint), world_(world), built_(built) {}

    // Works depth first, each parent before its children. A view gets its table entries from the
    // copy that owns it.
    void Create(int index, SceneObject* parent) {
        const BlueprintNode& node = bp_.nodes[index];
        SceneObject* object = nullptr;
        if (node.copyOf) {
            // These tables use the template's own node numbers, so the root's and the views'
            // entries are carried over below under this blueprint's numbers.
            SceneBlueprint::Built inner;
            object = node.copyOf->Build(world_, parent, inner);
            // A reference to component n of a copy therefore finds the n-th component of the
            // template's root.
            built_.components[index] = inner.components[node.copyOf->Blueprint().roots.front()];
            if (!node.name.empty()) object->SetName(node.name);
            for (int view : node.views) {
                // For example, if view 5 has innerNode 2, entry 5 of both tables takes entry 2 of
                // the inner tables.
                const int at = bp_.nodes[view].innerNode;
                built_.objects[view] = inner.objects[at];
                built_.components[view] = inner.components[at];
            }
        } else {
            object = world_.CreateObject(node.name, parent);
            auto& components = built_.components[index];
            for (const BlueprintComponent& c : node.components) {
                Component* made = object->AddComponent(*c.type);
                if (made && !c.enabled) made->SetEnabled(false);
                // Stored even when null, so that position k here still matches component k of the
                // node.
                components.push_back(made);
            }
        }
        built_.objects[index] = object;
        // Only values that are present get written, so a copy keeps the template's settings for
        // the rest.
        if (node.tag) object->SetTag(*node.tag);
        if (node.layer) object->SetLayer(*node.layer);
        Transform& t = object->GetTransform();
        if (node.position) t.LocalPosition(*node.position);
        if (node.rotation) t.LocalEulerAngles(*node.rotation);
        if (node.scale) t.LocalScale(*node.scale);
        // Inside the build scope this only records the flag; hooks follow when it closes.
        if (node.active) object->SetActive(*node.active);
        for (int child : node.children) Create(child, object);
        // Included objects may hang below an object inside the copy.
        for (int view : node.views)
            for (int child : bp_.nodes[view].children) Create(child, built_.objects[view]);
    }

    // Views are visited too: the nested Build has already set the template's own fields, so the
    // values written here win, and fields not listed keep the template's.
    void AssignFields() {
        for (size_t i = 0; i < bp_.nodes.size(); ++i) {
            const BlueprintNode& node = bp_.nodes[i];
            if (node.copyOf) continue;  // the template set its own
            for (size_t k = 0; k < node.components.size(); ++k) {
                Component* c = built_.components[i][k];
                if (!c) continue;
                for (const BlueprintField& f : node.components[k].fields) {
                    void* p = f.field->address(static_cast<void*>(c));
                    // An override replaces the template's calls instead of adding to them.
                    if (node.viewOf >= 0 && f.field->type->kind == FieldKind::CallbackList)
                        static_cast<CallbackList*>(p)->Clear();
                    Assign(p, *f.field->type, f.value);
                }
            }
        }
    }

private:
    // The special component values are negative and must be ruled out before indexing. For
    // example, node 3 with component 1 gives components[3][1], while component -2 gives the
    // Transform of object 3.
    Object* Resolve(const BlueprintRef& ref) const {
        if (ref.node < 0) return nullptr;
        SceneObject* object = built_.objects[ref.node];
        if (!object) return nullptr;
        if (ref.component == BlueprintRef::kObject) return object;
        if (ref.component == BlueprintRef::kTransform) return &object->GetTransform();
        return built_.components[ref.node][ref.component];
    }

    // References are resolved against this build's tables, so each copy's calls carry its own
    // objects.
    CallArg ToArg(const BlueprintValue& v) const {
        switch (v.kind) {
            case FieldKind::Int:
            case FieldKind::Enum:
                return v.i;
            case FieldKind::Float:
                return v.f;
            case FieldKind::Bool:
                return v.b;
            case FieldKind::String:
                return FileHost::Substitute(v.s);
            case FieldKind::ObjectRef:
            case FieldKind::ComponentRef:
                return Handle<Object>(Resolve(v.ref));
            case FieldKind::AssetRef:
                return v.asset;
            default:
                return {};  // the validator admits no other parameter kinds
        }
    }

    // `p` must point to storage of the kind `type` describes. The switch follows the field's type
    // and not `v.kind`, so the two have to agree. Lists and records recurse.
    void Assign(void* p, const FieldType& type, const BlueprintValue& v) const {
        switch (type.kind) {
            case FieldKind::Int:
                *static_cast<int*>(p) = v.i;
                break;
            case FieldKind::Float:
                *static_cast<float*>(p) = v.f;
                break;
            case FieldKind::Bool:
                *static_cast<bool*>(p) = v.b;
                break;
            case FieldKind::String:
                *static_cast<std::string*>(p) = FileHost::Substitute(v.s);
                break;
            case FieldKind::Enum:
                // The enum's storage type is not known here, so the write goes through the field
                // type's own setter.
                type.setInt(p, v.i);
                break;
            case FieldKind::Vector2:
                *static_cast<Vector2*>(p) = Vector2{v.v.x, v.v.y};
                break;
            case FieldKind::Vector3:
                *static_cast<Vector3*>(p) = v.v;
                break;
            case FieldKind::Quaternion:
                *static_cast<Quaternion*>(p) = v.q;
                break;
            case FieldKind::Color:
                *static_cast<Color*>(p) = v.c;
                break;
            case FieldKind::ObjectRef:
            case FieldKind::ComponentRef:
                type.setObject(p, Resolve(v.ref));
                break;
            case FieldKind::AssetRef:
                type.setAsset(p, v.asset);
                break;
            case FieldKind::List:
                // Emptied first, so every element starts from its own defaults.
                type.listResize(p, 0);
                type.listResize(p, v.items.size());
                for (size_t i = 0; i < v.items.size(); ++i)
                    Assign(type.listAt(p, i), *type.element, v.items[i]);
                break;
            case FieldKind::Record:
                // Fields the blueprint does not list keep the value they already have.
                for (const BlueprintField& f : v.fields)
                    Assign(f.field->address(p), *f.field->type, f.value);
                break;
            case FieldKind::CallbackList: {
                auto* list = static_cast<CallbackList*>(p);
                // Calls are appended to what the list holds, which is why AssignFields clears a
                // view's list first.
                for (const BlueprintCall& call : v.calls)
                    list->Add(Handle<Object>(Resolve(call.target)), *call.method,
                              call.arg ? ToArg(*call.arg) : CallArg{});
                break;
            }
        }
    }

    const SceneBlueprint& bp_;
    World& world_;
    SceneBlueprint::Built& built_;
};

}  // namespace

// Both tables are reset to one entry per node, so nothing stays from an earlier use of `built`.
void SceneBlueprint::Build(World& world, SceneObject* parent, Built& built) const {
    // Must be open before the first object is created and last until the fields are set, or hooks
    // could see half-filled components.
    World::BuildScope scope(world);
    built.objects.assign(nodes.size(), nullptr);
    built.components.assign(nodes.size(), {});
    Builder builder(*this, world, built);
    for (int root : roots) builder.Create(root, parent);
    // Second pass: every object of the file exists now, so references may point forward.
    builder.AssignFields();
}

// Recurses when the template's root is itself a copy, until it reaches a node with components of
// its own. A template needs at least one root, since front() is not checked.
const std::vector<BlueprintComponent>& SceneBlueprint::ComponentsOf(int node) const {
    const BlueprintNode& n = nodes[node];
    if (n.copyOf) {
        const SceneBlueprint& inner = n.copyOf->Blueprint();
        return inner.ComponentsOf(inner.roots.front());
    }
    return n.components;
}

}  // namespace platform
