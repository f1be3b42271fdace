/*
 * Turns a blueprint into bytes and back by walking it in the same order both ways: each Reader
 * method takes what its Writer twin puts, so the two have to change together. Values are written
 * and read by the field types of the reflection; the bytes carry a kind for each value but no
 * further description. Writer keeps its first error and walks on, while Reader stops at the first.
 * A reference can name a node that comes later, so Reader gathers pointers to the references and
 * Check resolves them once the blueprint is complete. SchemaHasher digests the reflection that
 * gives the bytes their meaning.
 */
#include "platform/scene/BlueprintCodec.h"

#include <algorithm>
#include <set>

#include "platform/assets/AssetDatabase.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/scene/TemplateAsset.h"

namespace platform::blueprint_codec {

namespace {

using scene_bytes::ByteReader;
using scene_bytes::ByteWriter;

// Calls may reach the object and its Transform, which are not in the registry.
const ClassInfo* FindClass(std::string_view name) {
    if (const ClassInfo* c = ClassRegistry::Find(name)) return c;
    for (const ClassInfo* c : {&ClassInfoOf<SceneObject>(), &ClassInfoOf<Transform>()})
        if (c->name == name) return c;
    // Null for a name this executable does not know; Reader turns that into an error.
    return nullptr;
}

// Finds the class whose own method list holds m. It compares addresses, not names, so m must point
// into the reflection and not at a copy. An inherited method is found under the base that declares
// it. index is set only when a class is found.
const ClassInfo* MethodOwner(const MethodInfo* m, size_t& index) {
    auto owns = [&](const ClassInfo* c) {
        for (size_t i = 0; i < c->methods.size(); ++i)
            if (&c->methods[i] == m) {
                index = i;
                return true;
            }
        return false;
    };
    for (const ClassInfo* c : ClassRegistry::All())
        if (owns(c)) return c;
    for (const ClassInfo* c : {&ClassInfoOf<SceneObject>(), &ClassInfoOf<Transform>()})
        if (owns(c)) return c;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

class Writer {
public:
    Writer(ByteWriter& out, const TemplateIndex& index) : out_(out), index_(index) {}

    // Node and the methods below it return nothing, so the walk runs to its end even after a
    // failure. Only an empty error_ says that the bytes are good.
    bool Blueprint(const SceneBlueprint& bp) {
        out_.Put<uint32_t>(static_cast<uint32_t>(bp.nodes.size()));
        for (const BlueprintNode& n : bp.nodes) Node(n);
        Ints(bp.roots);
        return error_.empty();
    }
    std::string& Error() { return error_; }

private:
    // Keeps the first reason; a later one may only follow from it.
    void Fail(std::string what) {
        if (error_.empty()) error_ = std::move(what);
    }
    // A 32-bit count and then 32 bits for each index, so {4, 7} takes 4 + 2 * 4 = 12 bytes.
    void Ints(const std::vector<int>& v) {
        out_.Put<uint32_t>(static_cast<uint32_t>(v.size()));
        for (int i : v) out_.Put<int32_t>(i);
    }
    void Vec(const Vector3& v) {
        out_.Put(v.x);
        out_.Put(v.y);
        out_.Put(v.z);
    }
    // One byte says whether a vector follows. An unset one is read back as unset, not as zero.
    void OptionalVec(const std::optional<Vector3>& v) {
        out_.Put<uint8_t>(v.has_value());
        if (v) Vec(*v);
    }
    // The numbers go out as they are, special values for the object or its Transform included.
    // Check decides on reading which ones are acceptable.
    void Ref(const BlueprintRef& r) {
        out_.Put<int32_t>(r.node);
        out_.Put<int32_t>(r.component);
    }

    // Each optional part has a presence byte, so a part that was not given stays apart from one
    // given with a default value. The order of the lines is the format.
    void Node(const BlueprintNode& n) {
        out_.PutString(n.name);
        out_.Put<uint8_t>(n.tag.has_value());
        if (n.tag) out_.PutString(*n.tag);
        out_.Put<uint8_t>(n.layer.has_value());
        if (n.layer) out_.Put<int32_t>(*n.layer);
        out_.Put<uint8_t>(n.active.has_value());
        if (n.active) out_.Put<uint8_t>(*n.active);
        OptionalVec(n.position);
        OptionalVec(n.rotation);
        OptionalVec(n.scale);
        // Asking for the index may add the template to the table, which encodes it with a Writer
        // of its own before this line goes on. -1 stands for no template, and Reader::Template
        // takes any negative index that way.
        out_.Put<int32_t>(n.copyOf ? index_(*n.copyOf) : -1);
        out_.Put<uint32_t>(static_cast<uint32_t>(n.components.size()));
        for (const BlueprintComponent& c : n.components) Component(c);
        Ints(n.children);
        out_.Put<int32_t>(n.viewOf);
        out_.Put<int32_t>(n.innerNode);
        Ints(n.views);
    }

    // A component without a type is written with an empty name, which Reader accepts only when no
    // fields follow.
    void Component(const BlueprintComponent& c) {
        out_.PutString(c.type ? c.type->name : std::string());
        out_.Put<uint8_t>(c.enabled);
        out_.Put<uint32_t>(static_cast<uint32_t>(c.fields.size()));
        for (const BlueprintField& f : c.fields) {
            // A field by its class (the component's or a base) and its place there.
            uint32_t depth = 0;
            const ClassInfo* owner = c.type;
            size_t at = 0;
            // Climbs from the component's class through its bases until one holds this very
            // FieldInfo, compared by address. A field of the class itself gives depth 0, one of
            // its base's base depth 2; at is the place in that class's list. Names play no part,
            // so two fields of one name in a class and its base stay distinct.
            for (; owner; owner = owner->base, ++depth) {
                auto& fs = owner->fields;
                auto it = std::find_if(fs.begin(), fs.end(),
                                       [&](const FieldInfo& x) { return &x == f.field; });
                if (it != fs.end()) {
                    at = static_cast<size_t>(it - fs.begin());
                    break;
                }
            }
            // Also reached by a component that has fields but no type, since the loop then never
            // runs.
            if (!owner) return Fail("a field outside its component's class");
            out_.Put<uint32_t>(depth);
            out_.Put<uint32_t>(static_cast<uint32_t>(at));
            Value(*f.field->type, f.value);
        }
    }

    // Writes the kind and then what that kind holds, coming back here for list items, record
    // fields and call arguments. The kind must be the field's: Reader picks how to read from the
    // field's type and uses the stored byte only to compare.
    void Value(const FieldType& t, const BlueprintValue& v) {
        if (v.kind != t.kind) return Fail("a value of another kind than its field: " + t.typeName);
        out_.Put<uint8_t>(static_cast<uint8_t>(v.kind));
        switch (v.kind) {
            case FieldKind::Int:
            case FieldKind::Enum:
                out_.Put<int32_t>(v.i);
                break;
            case FieldKind::Float:
                out_.Put(v.f);
                break;
            case FieldKind::Bool:
                out_.Put<uint8_t>(v.b);
                break;
            case FieldKind::String:
                out_.PutString(v.s);
                break;
            // Both kinds share one form, so a Vector2 carries its z as well.
            case FieldKind::Vector2:
            case FieldKind::Vector3:
                Vec(v.v);
                break;
            case FieldKind::Quaternion:
                out_.Put(v.q);
                break;
            case FieldKind::Color:
                out_.Put(v.c);
                break;
            case FieldKind::ObjectRef:
            case FieldKind::ComponentRef:
                Ref(v.ref);
                break;
            case FieldKind::AssetRef:
                Asset(v.asset.get());
                break;
            // Each item repeats its kind byte although the element type is the same for all. A
            // list of two ints takes 1 + 4 + 2 * (1 + 4) = 15 bytes.
            case FieldKind::List:
                out_.Put<uint32_t>(static_cast<uint32_t>(v.items.size()));
                for (const BlueprintValue& item : v.items) Value(*t.element, item);
                break;
            case FieldKind::Record: {
                const RecordInfo* record = t.record();
                out_.Put<uint32_t>(static_cast<uint32_t>(v.fields.size()));
                for (const BlueprintField& f : v.fields) {
                    // A record's fields are looked up in one list with no base to climb, so the
                    // place alone names the field. For a foreign field find_if gives the end, and
                    // at then equals the size of the list.
                    auto& fs = record->fields;
                    const size_t at = static_cast<size_t>(
                        std::find_if(fs.begin(), fs.end(),
                                     [&](const FieldInfo& x) { return &x == f.field; }) -
                        fs.begin());
                    if (at >= fs.size()) return Fail("a field outside its record");
                    out_.Put<uint32_t>(static_cast<uint32_t>(at));
                    Value(*f.field->type, f.value);
                }
                break;
            }
            case FieldKind::CallbackList:
                out_.Put<uint32_t>(static_cast<uint32_t>(v.calls.size()));
                for (const BlueprintCall& call : v.calls) Call(call);
                break;
        }
    }

    // The first byte picks the form: 0 for none, 1 for a template by its table index, 2 for
    // another asset by kind and name. Templates are told apart because their blueprints travel in
    // the compiled file, while the other assets are loaded from the package on reading.
    void Asset(const platform::Asset* a) {
        if (!a) {
            out_.Put<uint8_t>(0);
        } else if (auto* t = dynamic_cast<const TemplateAsset*>(a)) {
            out_.Put<uint8_t>(1);
            out_.Put<int32_t>(index_(*t));
        } else {
            out_.Put<uint8_t>(2);
            out_.PutString(a->Kind());
            out_.PutString(a->AssetName());
        }
    }

    // Names the method by the class that declares it and the place in that class's list. Whether
    // the target is of that class is not tested here; Check does so on reading.
    void Call(const BlueprintCall& call) {
        Ref(call.target);
        size_t at = 0;
        const ClassInfo* owner = MethodOwner(call.method, at);
        if (!owner) return Fail("a call to a method of no known class");
        out_.PutString(owner->name);
        out_.Put<uint32_t>(static_cast<uint32_t>(at));
        out_.Put<uint8_t>(call.arg.has_value());
        if (call.arg) {
            // The argument is written by the type of the method's parameter, so without a
            // parameter there is no type to write it by.
            if (!call.method->param) return Fail("an argument to a method that takes none");
            Value(*call.method->param, *call.arg);
        }
    }

    ByteWriter& out_;
    // Called in the middle of writing and may add to the table behind it. It is held by reference
    // and has to outlive the Writer.
    const TemplateIndex& index_;
    std::string error_;
};

// ---------------------------------------------------------------------------------------------

class Reader {
public:
    // All four arguments are held by reference and have to outlive the Reader. One Reader serves
    // one blueprint, because the references it gathers point into it; a nested template gets
    // another Reader through lookup.
    Reader(ByteReader& in, const std::filesystem::path& root, const TemplateLookup& lookup,
           LoadedAssets& loaded)
        : in_(in), root_(root), lookup_(lookup), loaded_(loaded) {}

    // A false return can leave bp half filled.
    bool Blueprint(SceneBlueprint& bp) {
        uint32_t count = 0;
        if (!in_.GetCount(count, 16)) return Fail("node count");
        bp.nodes.resize(count);
        for (BlueprintNode& n : bp.nodes)
            if (!Node(n)) return false;
        if (!Ints(bp.roots)) return Fail("roots");
        // Only now is every node present, so indices that point forward can be tested.
        return Check(bp);
    }
    std::string& Error() { return error_; }

private:
    // Gives false, so that callers can write it after return or after ||. When the bytes ran out,
    // the reason for "node count" becomes "cut short reading node count", which tells a short
    // input from a wrong one. The first reason stays.
    bool Fail(const std::string& what) {
        if (error_.empty()) error_ = in_.Ok() ? what : "cut short reading " + what;
        return false;
    }
    bool Ints(std::vector<int>& v) {
        uint32_t n = 0;
        if (!in_.GetCount(n, 4)) return false;
        v.resize(n);
        for (int& i : v) {
            int32_t x = 0;
            if (!in_.Get(x)) return false;
            i = x;
        }
        return true;
    }
    bool Vec(Vector3& v) { return in_.Get(v.x) && in_.Get(v.y) && in_.Get(v.z); }
    // A presence byte of 0 is a success that leaves v unset.
    bool OptionalVec(std::optional<Vector3>& v) {
        uint8_t has = 0;
        if (!in_.Get(has)) return false;
        if (!has) return true;
        v.emplace();
        return Vec(*v);
    }
    bool Ref(BlueprintRef& r) {
        int32_t node = 0, component = 0;
        if (!in_.Get(node) || !in_.Get(component)) return false;
        r.node = node;
        r.component = component;
        // The pointer has to hold until Check uses it. It does because each vector that leads here
        // gets its full size before its elements are read and is not resized afterwards; growing
        // one element by element would leave dangling pointers.
        refs_.push_back(&r);
        return true;
    }
    // A negative index succeeds and leaves out null, so a caller that must have a template tests
    // out itself. A failed lookup passes on its own reason. The lookup may decode the template on
    // the spot, which runs another Reader inside this one.
    bool Template(std::shared_ptr<const TemplateAsset>& out) {
        int32_t index = 0;
        if (!in_.Get(index)) return Fail("template index");
        if (index < 0) return true;
        std::string why;
        out = lookup_(index, why);
        return out ? true : Fail(why);
    }

    // has is used again for each presence byte, so its read must stay directly before the part it
    // guards.
    bool Node(BlueprintNode& n) {
        uint8_t has = 0;
        if (!in_.GetString(n.name) || !in_.Get(has)) return Fail("node");
        if (has && !in_.GetString(n.tag.emplace())) return Fail("tag");
        if (!in_.Get(has)) return Fail("node");
        if (has) {
            int32_t layer = 0;
            if (!in_.Get(layer)) return Fail("layer");
            n.layer = layer;
        }
        if (!in_.Get(has)) return Fail("node");
        if (has) {
            uint8_t active = 0;
            if (!in_.Get(active)) return Fail("active");
            n.active = active != 0;
        }
        if (!OptionalVec(n.position) || !OptionalVec(n.rotation) || !OptionalVec(n.scale))
            return Fail("transform");
        // Template has already set the error.
        if (!Template(n.copyOf)) return false;
        uint32_t count = 0;
        if (!in_.GetCount(count, 9)) return Fail("component count");
        n.components.resize(count);
        for (BlueprintComponent& c : n.components)
            if (!Component(c)) return false;
        int32_t viewOf = 0, innerNode = 0;
        if (!Ints(n.children) || !in_.Get(viewOf) || !in_.Get(innerNode) || !Ints(n.views))
            return Fail("node links");
        // Stored without a range test, since the nodes they point at may not be read yet; Check
        // tests them.
        n.viewOf = viewOf;
        n.innerNode = innerNode;
        return true;
    }

    bool Component(BlueprintComponent& c) {
        std::string name;
        uint8_t enabled = 0;
        uint32_t count = 0;
        // 9 is the least a field takes: 4 bytes of depth, 4 of place and 1 of kind.
        if (!in_.GetString(name) || !in_.Get(enabled) || !in_.GetCount(count, 9))
            return Fail("component");
        c.enabled = enabled != 0;
        if (!name.empty()) {
            c.type = FindClass(name);
            // Knowing the class is not enough: without a create function no component can be made
            // from it.
            if (!c.type || !c.type->create) return Fail("component class " + name);
        } else if (count) {
            // Without a class there is no list to look fields up in, so any count but 0 is
            // refused. A count of 0 leaves a component whose type is null.
            return Fail("fields of a component without class");
        }
        c.fields.resize(count);
        for (BlueprintField& f : c.fields) {
            uint32_t depth = 0, at = 0;
            if (!in_.Get(depth) || !in_.Get(at)) return Fail("field");
            const ClassInfo* owner = c.type;
            // Repeats the climb Writer made: depth 2 ends at the base's base. When the bases run
            // out, owner is null and the loop stops, however large depth is.
            for (; owner && depth; --depth) owner = owner->base;
            if (!owner || at >= owner->fields.size()) return Fail("field of " + name);
            f.field = &owner->fields[at];
            if (!Value(*f.field->type, f.value)) return false;
        }
        return true;
    }

    // The field's type decides what is read. A stored kind that differs is an error and not
    // another way to read the value.
    bool Value(const FieldType& t, BlueprintValue& v) {
        uint8_t kind = 0;
        if (!in_.Get(kind)) return Fail("value");
        if (kind != static_cast<uint8_t>(t.kind)) return Fail("value of " + t.typeName);
        v.kind = t.kind;
        switch (t.kind) {
            case FieldKind::Int:
            case FieldKind::Enum: {
                int32_t i = 0;
                if (!in_.Get(i)) return Fail("int");
                v.i = i;
                return true;
            }
            case FieldKind::Float:
                // True when the read succeeds; otherwise Fail notes the reason and its false
                // becomes the result.
                return in_.Get(v.f) || Fail("float");
            case FieldKind::Bool: {
                uint8_t b = 0;
                if (!in_.Get(b)) return Fail("bool");
                v.b = b != 0;
                return true;
            }
            case FieldKind::String:
                return in_.GetString(v.s) || Fail("text");
            case FieldKind::Vector2:
            case FieldKind::Vector3:
                return Vec(v.v) || Fail("vector");
            case FieldKind::Quaternion:
                return in_.Get(v.q) || Fail("quaternion");
            case FieldKind::Color:
                return in_.Get(v.c) || Fail("color");
            case FieldKind::ObjectRef:
            case FieldKind::ComponentRef:
                if (!Ref(v.ref)) return Fail("reference");
                // A reference to an object needs only a good index. One to a component must also
                // land on the class its field expects, so the field's type is kept for Check.
                if (t.kind == FieldKind::ComponentRef) typedRefs_.push_back({&v.ref, &t});
                return true;
            case FieldKind::AssetRef:
                return Asset(t, v.asset);
            case FieldKind::List: {
                uint32_t n = 0;
                if (!t.element || !in_.GetCount(n)) return Fail("list");
                v.items.resize(n);
                for (BlueprintValue& item : v.items)
                    if (!Value(*t.element, item)) return false;
                return true;
            }
            case FieldKind::Record: {
                const RecordInfo* record = t.record ? t.record() : nullptr;
                uint32_t n = 0;
                // 5 is the least a record's field takes: 4 bytes of place and 1 of kind.
                if (!record || !in_.GetCount(n, 5)) return Fail("record");
                v.fields.resize(n);
                for (BlueprintField& f : v.fields) {
                    uint32_t at = 0;
                    if (!in_.Get(at) || at >= record->fields.size())
                        return Fail("field of " + record->name);
                    f.field = &record->fields[at];
                    if (!Value(*f.field->type, f.value)) return false;
                }
                return true;
            }
            case FieldKind::CallbackList: {
                uint32_t n = 0;
                if (!in_.GetCount(n, 17)) return Fail("calls");
                v.calls.resize(n);
                for (BlueprintCall& call : v.calls)
                    if (!Call(call)) return false;
                return true;
            }
        }
        // Reached when the field's kind has no case above, even though the stored byte matched it.
        return Fail("value kind");
    }

    // An empty reference returns early, before the kind test at the end. Templates and loaded
    // assets both go through that test.
    bool Asset(const FieldType& t, std::shared_ptr<platform::Asset>& out) {
        uint8_t tag = 0;
        if (!in_.Get(tag)) return Fail("asset");
        if (tag == 0) return true;
        if (tag == 1) {
            std::shared_ptr<const TemplateAsset> used;
            if (!Template(used)) return false;
            // Template takes a negative index as no template, but tag 1 says there is one.
            if (!used) return Fail("template asset");
            // Assets are shared read-only; the field type holds them as non-const.
            out = std::const_pointer_cast<TemplateAsset>(used);
        } else if (tag == 2) {
            std::pair<std::string, std::string> key;
            if (!in_.GetString(key.first) || !in_.GetString(key.second)) return Fail("asset name");
            // Each kind and name is loaded once for the whole scene, as its templates' reads share
            // the map. The key may have been moved into the map here, so the names are taken from
            // it->first afterwards.
            auto [it, added] = loaded_.try_emplace(std::move(key));
            if (added) {
                std::string why;
                // A failed load leaves its null entry in the map. CompiledScenes::Scene looks for
                // such an entry to tell an asset that would not load from damaged bytes.
                it->second =
                    AssetDatabase::Instance().Load(root_, it->first.first, it->first.second, why);
                if (!it->second)
                    return Fail("asset " + it->first.first + " " + it->first.second + ": " + why);
            }
            out = it->second;
            // An entry that was there before may be the null of an earlier failure, so it is
            // tested too.
            if (!out) return Fail("asset " + it->first.first + " " + it->first.second);
        } else {
            return Fail("asset");
        }
        // A field without an assetKind takes any asset. The string_view makes this compare the
        // text and not the two pointers.
        if (t.assetKind && std::string_view(out->Kind()) != t.assetKind)
            return Fail("asset of kind " + std::string(out->Kind()) + " for " + t.typeName);
        return true;
    }

    // The method is found before its argument is read, because its parameter says how to read it.
    // The class is kept with the call until the target's node is certain to be there.
    bool Call(BlueprintCall& call) {
        std::string owner;
        uint32_t at = 0;
        uint8_t hasArg = 0;
        if (!Ref(call.target) || !in_.GetString(owner) || !in_.Get(at) || !in_.Get(hasArg))
            return Fail("call");
        const ClassInfo* cls = FindClass(owner);
        if (!cls || at >= cls->methods.size()) return Fail("method of " + owner);
        call.method = &cls->methods[at];
        calls_.push_back({&call, cls});
        if (!hasArg) return true;
        if (!call.method->param) return Fail("argument of " + call.method->name);
        return Value(*call.method->param, call.arg.emplace());
    }

    // What building needs to hold: every index in range, every reference to a component of
    // the class its field or call expects.
    bool Check(const SceneBlueprint& bp) {
        // The order of the steps matters: componentsOf follows viewOf and innerNode without
        // testing them, so the loop over the nodes has to pass before any reference is resolved.
        const int count = static_cast<int>(bp.nodes.size());
        auto node = [&](int i) { return i >= 0 && i < count; };
        for (int r : bp.roots)
            if (!node(r)) return Fail("root index");
        for (const BlueprintNode& n : bp.nodes) {
            for (int c : n.children)
                if (!node(c)) return Fail("child index");
            // A listed view must be a node that is itself a view. The range test stands first
            // because it guards the access to nodes[v] beside it.
            for (int v : n.views)
                if (!node(v) || bp.nodes[v].viewOf < 0) return Fail("view index");
            // A copy's components are those of its template's root, so a template without roots
            // has nothing to give.
            if (n.copyOf && n.copyOf->Blueprint().roots.empty()) return Fail("empty template");
            if (n.viewOf >= 0) {
                if (!node(n.viewOf) || !bp.nodes[n.viewOf].copyOf) return Fail("view's copy");
                // innerNode counts the nodes of the template's blueprint, not those of bp. For a
                // template of three nodes, 0 to 2 are accepted.
                const auto& inner = bp.nodes[n.viewOf].copyOf->Blueprint();
                if (n.innerNode < 0 || n.innerNode >= static_cast<int>(inner.nodes.size()))
                    return Fail("view's object");
            }
        }
        // A view's components mirror its object's; a copy's are its template root's.
        auto componentsOf = [&](int i) -> const std::vector<BlueprintComponent>& {
            const BlueprintNode& n = bp.nodes[i];
            if (n.viewOf >= 0)
                return bp.nodes[n.viewOf].copyOf->Blueprint().ComponentsOf(n.innerNode);
            return bp.ComponentsOf(i);
        };
        // Says whether a reference is acceptable and which class it lands on. Node -1 is the empty
        // reference: true, with cls null. Any other negative node, such as -2, is refused, and so
        // is a component that has no class.
        auto classAt = [&](const BlueprintRef& r, const ClassInfo*& cls) {
            cls = nullptr;
            if (r.node < 0) return r.node == -1;
            if (!node(r.node)) return false;
            if (r.component == BlueprintRef::kObject) {
                cls = &ClassInfoOf<SceneObject>();
                return true;
            }
            if (r.component == BlueprintRef::kTransform) {
                cls = &ClassInfoOf<Transform>();
                return true;
            }
            const auto& components = componentsOf(r.node);
            if (r.component < 0 || r.component >= static_cast<int>(components.size())) return false;
            cls = components[static_cast<size_t>(r.component)].type;
            return cls != nullptr;
        };
        const ClassInfo* cls = nullptr;
        for (const BlueprintRef* r : refs_)
            if (!classAt(*r, cls)) return Fail("reference index");
        for (auto [r, t] : typedRefs_) {
            // The result can be dropped: refs_ holds this reference too and the loop above has
            // accepted it. The call is made for cls alone, and a null cls is an empty reference,
            // which fits any field.
            classAt(*r, cls);
            const ClassInfo* need = t->componentClass ? t->componentClass() : nullptr;
            if (cls && need && !cls->IsA(*need)) return Fail("reference to a " + cls->name);
        }
        for (auto [call, owner] : calls_) {
            // Ref noted the target in refs_, so its index is known to be good. The target's class
            // must be the one that declares the method or derive from it; a call without a target
            // passes.
            classAt(call->target, cls);
            if (cls && !cls->IsA(*owner)) return Fail("call on a " + cls->name);
        }
        return true;
    }

    // A component reference together with the field type that names the class it may point at.
    struct TypedRef {
        const BlueprintRef* ref;
        const FieldType* type;
    };
    struct OwnedCall {
        const BlueprintCall* call;
        const ClassInfo* owner;
    };
    ByteReader& in_;
    const std::filesystem::path& root_;
    const TemplateLookup& lookup_;
    LoadedAssets& loaded_;
    std::string error_;
    // Pointers into the blueprint being read, not used after Check. Moving that blueprint's nodes
    // before then would break them.
    std::vector<const BlueprintRef*> refs_;
    std::vector<TypedRef> typedRefs_;
    std::vector<OwnedCall> calls_;
};

// ---------------------------------------------------------------------------------------------

class SchemaHasher {
public:
    // Takes the classes in registry order and then the two that are outside it. Counts go before
    // the lists, so an item cannot pass from one list to the next unnoticed. The file names fields
    // and methods by place, so their order counts as much as their names.
    uint64_t Run() {
        std::vector<const ClassInfo*> classes(ClassRegistry::All().begin(),
                                              ClassRegistry::All().end());
        classes.push_back(&ClassInfoOf<SceneObject>());
        classes.push_back(&ClassInfoOf<Transform>());
        for (const ClassInfo* c : classes) {
            h_.Add(c->name);
            h_.Add(c->base ? std::string_view(c->base->name) : std::string_view());
            // Reader refuses a component whose class has no create, so gaining or losing one
            // changes which files can be read.
            h_.AddNumber(c->create != nullptr);
            h_.AddNumber(c->fields.size());
            for (const FieldInfo& f : c->fields) Field(f);
            h_.AddNumber(c->methods.size());
            for (const MethodInfo& m : c->methods) {
                h_.Add(m.name);
                Type(m.param);
            }
        }
        return h_.Value();
    }

private:
    void Field(const FieldInfo& f) {
        h_.Add(f.name);
        h_.AddNumber(f.required);
        const FieldRules& r = f.rules;
        // Six yes-or-no rules, one bit each: a minimum that is exclusive gives 1 + 4 = 5.
        h_.AddNumber(r.hasMin | r.hasMax << 1 | r.minExclusive << 2 | r.unique << 3 | r.tag << 4 |
                     r.layer << 5);
        // The limits are hashed as their raw bytes, so no small change is lost to rounding.
        h_.Add(std::string_view(reinterpret_cast<const char*>(&r.min), sizeof r.min));
        h_.Add(std::string_view(reinterpret_cast<const char*>(&r.max), sizeof r.max));
        h_.Add(r.indexInto);
        Type(f.type);
    }
    void Type(const FieldType* t) {
        // Stands for a method without a parameter. No kind has this number, since kinds fit the
        // single byte Writer gives them.
        if (!t) return h_.AddNumber(0xFFFF);
        h_.AddNumber(static_cast<uint64_t>(t->kind));
        h_.Add(t->typeName);
        if (t->assetKind) h_.Add(t->assetKind);
        for (const EnumValue& e : t->enumValues) {
            h_.Add(e.name);
            h_.AddNumber(static_cast<uint64_t>(e.value));
        }
        if (t->componentClass) h_.Add(t->componentClass()->name);
        if (t->element) Type(t->element);
        if (t->record) {
            const RecordInfo* record = t->record();
            h_.Add(record->name);
            // A record can hold itself, for instance through a list. It is entered in the set
            // before its fields are walked, so a second meeting adds only its name and ends the
            // recursion.
            if (!records_.insert(record).second) return;
            h_.AddNumber(record->fields.size());
            for (const FieldInfo& f : record->fields) Field(f);
        }
    }
    scene_bytes::Hasher h_;
    std::set<const RecordInfo*> records_;
};

}  // namespace

// After a false return, out still holds the bytes put before and after the failure, so the caller
// has to drop them.
bool Write(ByteWriter& out, const SceneBlueprint& bp, const TemplateIndex& index,
           std::string& error) {
    Writer writer(out, index);
    if (writer.Blueprint(bp)) return true;
    error = writer.Error();
    return false;
}

// Bytes left over after the blueprint are no error here; a caller that expects none asks the
// ByteReader itself.
bool Read(ByteReader& in, const std::filesystem::path& packageRoot, SceneBlueprint& bp,
          const TemplateLookup& lookup, LoadedAssets& loaded, std::string& error) {
    Reader reader(in, packageRoot, lookup, loaded);
    if (reader.Blueprint(bp)) return true;
    error = reader.Error();
    return false;
}

uint64_t SchemaDigest() {
    // Computed on the first call and then kept, also when several threads call at once. A class
    // registered after that call is not counted.
    static const uint64_t digest = SchemaHasher().Run();
    return digest;
}

}  // namespace platform::blueprint_codec
