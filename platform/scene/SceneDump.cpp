/*
 * Turns built object trees into indented text, one fact to a line. A Dumper works in two passes:
 * its constructor walks the trees and gives each object, transform and component a path, then Run
 * walks them again and writes the lines. Naming has to be finished first, because a reference may
 * lead to an object that the second pass has not reached yet. Field values are read from raw
 * storage through the reflected class data, with lists and records handled by recursion.
 * DumpSceneData puts a load in front of this: it builds a scene or template into a private world
 * and dumps the roots.
 */
#include "platform/scene/SceneDump.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "platform/core/CallbackList.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/device/FileHost.h"
#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/scene/TemplateAsset.h"

namespace platform {

namespace {

// Nine significant digits tell any two different finite floats apart, so values that differ never
// print alike: 0.1f gives 0.100000001. The longest number, such as -1.17549435e-38, takes 15
// characters and fits the buffer.
std::string Number(float f) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(f));
    return text;
}

std::string Numbers(std::initializer_list<float> values) {
    std::string out = "[";
    // A length above 1 means that something follows the opening bracket, so the first value gets
    // no comma: 1 and 0.5 give [1, 0.5].
    for (float v : values) out += (out.size() > 1 ? ", " : "") + Number(v);
    return out + "]";
}

std::string Quoted(const std::string& text) {
    // The file host's address changes from run to run: show the placeholder it came from.
    std::string s = text;
    const std::string base = FileHost::Substitute("${fileHost}");
    // The search resumes at the start of the text just put in. A base equal to the placeholder
    // would be found at the same spot again and again, and an empty base matches everywhere, so
    // either would keep the loop from ending.
    if (!base.empty() && base != "${fileHost}")
        for (size_t at = s.find(base); at != std::string::npos; at = s.find(base, at))
            s.replace(at, base.size(), "${fileHost}");
    std::string out = "\"";
    for (char c : s) {
        // Escaping both characters keeps the closing quote unambiguous: a"b is written as "a\"b".
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Holds the path table and the growing text of one dump. The table is keyed by object address, so
// the trees must stay alive and unchanged from construction to the end of Run, and Run must get
// the same roots as the constructor.
class Dumper {
public:
    explicit Dumper(std::span<SceneObject* const> roots) {
        std::vector<SceneObject*> list(roots.begin(), roots.end());
        NameAll(list, "");
    }

    // Moves the text out of the member, so a Dumper is good for one Run.
    std::string Run(std::span<SceneObject* const> roots) {
        for (SceneObject* root : roots) Object(*root);
        return std::move(out_);
    }

private:
    // Paths by name, with "[k]" for the k-th of several siblings of one name, so every
    // object has a path of its own.
    void NameAll(const std::vector<SceneObject*>& siblings, const std::string& prefix) {
        // The totals are needed before the first path is made, since the first of several
        // namesakes already carries an index. Under Car, the children Wheel, Body, Wheel become
        // Car/Wheel[0], Car/Body and Car/Wheel[1].
        std::map<std::string, int> count, seen;
        for (SceneObject* s : siblings) ++count[s->Name()];
        for (SceneObject* s : siblings) {
            std::string path = prefix + s->Name();
            if (count[s->Name()] > 1) {
                // Appended piece by piece: "[" + string trips GCC 12's -Wrestrict at -O3.
                path += '[';
                path += std::to_string(seen[s->Name()]++);
                path += ']';
            }
            paths_[s] = path;
            // Transforms and components get entries of their own, so a reference that leads to one
            // prints as a path. The position keeps two components of one class apart, as in
            // Car#0:Wheel and Car#1:Wheel.
            paths_[&s->GetTransform()] = path + "#Transform";
            const auto components = s->Components();
            for (size_t k = 0; k < components.size(); ++k)
                paths_[components[k].get()] =
                    path + "#" + std::to_string(k) + ":" + components[k]->Class().name;
            std::vector<SceneObject*> children;
            for (size_t i = 0; i < s->ChildCount(); ++i) children.push_back(s->Child(i));
            NameAll(children, path + "/");
        }
    }

    // A target outside the dumped trees has no path and is shown by its class alone; its address
    // would differ from run to run and spoil a comparison of two dumps.
    std::string PathOf(const platform::Object* o) const {
        if (!o) return "null";
        auto it = paths_.find(o);
        return it == paths_.end() ? "<outside: " + o->Class().name + ">" : it->second;
    }

    void Line(int indent, const std::string& text) {
        out_.append(static_cast<size_t>(indent) * 2, ' ');
        out_ += text;
        out_ += '\n';
    }

    // Writes the object, then its components, then its children in order. Children start at indent
    // 0 as well: the hierarchy shows in the paths, not in the indentation.
    void Object(SceneObject& o) {
        const Transform& t = o.GetTransform();
        const Quaternion q = t.LocalRotation();
        Line(0, "object " + paths_[&o]);
        Line(1, "name " + Quoted(o.Name()) + " tag " + Quoted(o.Tag()) + " layer " +
                    std::to_string(o.Layer()) + " active " + (o.ActiveSelf() ? "true" : "false"));
        const Vector3 p = t.LocalPosition(), s = t.LocalScale();
        Line(1, "position " + Numbers({p.x, p.y, p.z}) + " rotation " +
                    Numbers({q.x, q.y, q.z, q.w}) + " scale " + Numbers({s.x, s.y, s.z}));
        const auto components = o.Components();
        for (size_t k = 0; k < components.size(); ++k) {
            Component& c = *components[k];
            Line(1, "component " + std::to_string(k) + " " + c.Class().name +
                        (c.IsEnabled() ? "" : " disabled"));
            // The walk goes from the component's own class up to its bases, and inserting at the
            // front reverses it. Inherited fields therefore come first: for Truck based on
            // Vehicle, the fields of Vehicle precede those of Truck.
            std::vector<const ClassInfo*> chain;
            for (const ClassInfo* cls = &c.Class(); cls; cls = cls->base)
                chain.insert(chain.begin(), cls);
            for (const ClassInfo* cls : chain)
                for (const FieldInfo& f : cls->fields)
                    Field(2, f.name, *f.type, f.address(static_cast<void*>(&c)));
        }
        for (size_t i = 0; i < o.ChildCount(); ++i) Object(*o.Child(i));
    }

    // Values are read in the storage MakeFieldType gives each kind: enumerations are int
    // based, every Handle<T> is the same weak handle, assets are shared pointers to a class
    // whose first base is Asset.
    void Field(int indent, const std::string& name, const FieldType& type, void* p) {
        const std::string head = name + " = ";
        switch (type.kind) {
            case FieldKind::Int:
            case FieldKind::Enum: {
                // The storage may hold an enumeration type, which must not be read through an int
                // pointer; copying the bytes is allowed for both kinds. Enumerations thus print as
                // their number.
                int v = 0;
                std::memcpy(&v, p, sizeof v);
                Line(indent, head + std::to_string(v));
                return;
            }
            case FieldKind::Float:
                Line(indent, head + Number(*static_cast<float*>(p)));
                return;
            case FieldKind::Bool:
                Line(indent, head + (*static_cast<bool*>(p) ? "true" : "false"));
                return;
            case FieldKind::String:
                Line(indent, head + Quoted(*static_cast<std::string*>(p)));
                return;
            case FieldKind::Vector2: {
                const auto& v = *static_cast<Vector2*>(p);
                Line(indent, head + Numbers({v.x, v.y}));
                return;
            }
            case FieldKind::Vector3: {
                const auto& v = *static_cast<Vector3*>(p);
                Line(indent, head + Numbers({v.x, v.y, v.z}));
                return;
            }
            case FieldKind::Quaternion: {
                const auto& v = *static_cast<Quaternion*>(p);
                Line(indent, head + Numbers({v.x, v.y, v.z, v.w}));
                return;
            }
            case FieldKind::Color: {
                const auto& v = *static_cast<Color*>(p);
                Line(indent, head + Numbers({v.r, v.g, v.b, v.a}));
                return;
            }
            case FieldKind::ObjectRef:
            case FieldKind::ComponentRef: {
                // The field is a handle to some other class, so its bytes are copied into a
                // general one instead of casting the pointer. This rests on all handles having one
                // layout; the assertion checks the size of one of them at compile time.
                Handle<platform::Object> h;
                static_assert(sizeof h == sizeof(Handle<SceneObject>));
                std::memcpy(static_cast<void*>(&h), p, sizeof h);
                Line(indent, head + (h.IsEmpty() ? "null" : PathOf(h.Get())));
                return;
            }
            case FieldKind::AssetRef: {
                const auto& a = *static_cast<std::shared_ptr<Asset>*>(p);
                Line(indent, head + (a ? "asset " + Quoted(a->AssetName()) : "null"));
                return;
            }
            case FieldKind::List: {
                // Each element goes through Field again, one level deeper and with its index as
                // the name, so lists of records or of lists work too. A list "ids" holding 4 and 7
                // prints "ids = list of 2", "[0] = 4" and "[1] = 7"; an empty one prints just the
                // count.
                const size_t n = type.listSize(p);
                Line(indent, head + "list of " + std::to_string(n));
                for (size_t i = 0; i < n; ++i)
                    Field(indent + 1, "[" + std::to_string(i) + "]", *type.element,
                          type.listAt(p, i));
                return;
            }
            case FieldKind::Record: {
                Line(indent, head + "record");
                // Here p is the storage of the record itself, so the accessors of its fields start
                // from it and not from the component around it.
                for (const FieldInfo& f : type.record()->fields)
                    Field(indent + 1, f.name, *f.type, f.address(p));
                return;
            }
            case FieldKind::CallbackList: {
                const auto& entries = static_cast<CallbackList*>(p)->Entries();
                Line(indent, head + "calls " + std::to_string(entries.size()));
                // An entry reads as target, method and argument, for example "Car#0:Engine Start
                // int 3". An entry without a method shows "?" and still takes its line.
                for (const CallbackEntry& e : entries)
                    Line(indent + 1, PathOf(e.target.Get()) + " " +
                                         (e.method ? e.method->name : "?") + Arg(e.arg));
                return;
            }
        }
    }

    // Each non-empty result brings its own leading space, so a call without an argument adds
    // nothing to the line. The type word keeps int 1 and float 1 apart. A new alternative in
    // CallArg needs an overload here.
    std::string Arg(const CallArg& arg) const {
        struct Visit {
            const Dumper& d;
            std::string operator()(std::monostate) const { return ""; }
            std::string operator()(int v) const { return " int " + std::to_string(v); }
            std::string operator()(float v) const { return " float " + Number(v); }
            std::string operator()(bool v) const { return v ? " true" : " false"; }
            std::string operator()(const std::string& v) const { return " " + Quoted(v); }
            std::string operator()(const Handle<platform::Object>& v) const {
                return " " + (v.IsEmpty() ? std::string("null") : d.PathOf(v.Get()));
            }
            std::string operator()(const std::shared_ptr<Asset>& v) const {
                return v ? " asset " + Quoted(v->AssetName()) : " null";
            }
        };
        return std::visit(Visit{*this}, arg);
    }

    // Used for lookup and never iterated, so the order of the addresses has no influence on the
    // text.
    std::map<const platform::Object*, std::string> paths_;
    std::string out_;
};

}  // namespace

std::string DumpObjects(std::span<SceneObject* const> roots) {
    return Dumper(roots).Run(roots);
}

std::string DumpSceneData(const std::filesystem::path& packageRoot, std::string_view name,
                          std::vector<std::string>& errors) {
    // The scope must be open before anything is built. Being declared after the world, it also
    // ends before the world does, and by then the text is complete.
    World world;
    World::BuildScope scope(world);
    // Nothing wakes: the dump shows what the data made, before any game code runs.
    scope.Discard();
    constexpr std::string_view kTemplates = "templates/";
    if (name.starts_with(kTemplates)) {
        auto asset = TemplateAsset::LoadFile(packageRoot, name.substr(kTemplates.size()), errors);
        if (!asset) return {};
        SceneObject* root = asset->Build(world, nullptr);
        return DumpObjects(std::span<SceneObject* const>(&root, 1));
    }
    // No compiled form is set on this library, so the dump always shows what the JSON files say.
    SceneLibrary library(packageRoot);
    if (!library.Build(world, name, errors)) return {};
    std::vector<SceneObject*> roots;
    // These pointers are borrowed from the world, which lives until the text is returned.
    for (const auto& r : world.Roots()) roots.push_back(r.get());
    return DumpObjects(roots);
}

}  // namespace platform
