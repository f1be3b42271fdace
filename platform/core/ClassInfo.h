#pragma once
// Reflection of the game's classes: the fields scene data may set and the methods that
// callback lists and scheduled calls may reach by name. Built once per class from its
// static Reflect function (see Reflect.h); read by the scene loader and the call sites.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/Handle.h"

namespace platform {

class Asset;
class Component;
class ClassInfo;
struct RecordInfo;

enum class FieldKind {
    Int,
    Float,
    Bool,
    String,
    Enum,  // int-based enumeration; scene data gives the int or the value's name
    Vector2,
    Vector3,
    Quaternion,    // scene data gives Euler degrees [x, y, z]
    Color,         // [r, g, b, a] or "#RRGGBB(AA)"
    ObjectRef,     // Handle<SceneObject>
    ComponentRef,  // Handle<T>, T a component class
    AssetRef,      // std::shared_ptr<T>, T an asset kind
    List,          // std::vector<element>
    Record,        // a plain struct with reflected fields
    CallbackList,  // platform::CallbackList
};

struct EnumValue {
    const char* name;
    int value;
};

// How a C++ type is stored and what scene data may put into it. One static instance per type.
struct FieldType {
    FieldKind kind;
    std::string typeName;                // for error messages: "int", "list of GameplayEvent", ...
    const FieldType* element = nullptr;  // List
    // Record and ComponentRef resolve their class lazily, so classes may refer to each other.
    const RecordInfo* (*record)() = nullptr;         // Record
    const ClassInfo* (*componentClass)() = nullptr;  // ComponentRef: the required class
    const char* assetKind = nullptr;                 // AssetRef: the required Asset::Kind()
    std::span<const EnumValue> enumValues;           // Enum: names accepted besides ints

    // Storage operations, set for the kinds that need them.
    void (*setInt)(void* dst, int value) = nullptr;                       // Enum
    void (*setObject)(void* dst, class Object* target) = nullptr;         // ObjectRef, ComponentRef
    void (*setAsset)(void* dst, std::shared_ptr<Asset> asset) = nullptr;  // AssetRef
    size_t (*listSize)(const void* list) = nullptr;                       // List
    void (*listResize)(void* list, size_t n) = nullptr;                   // List
    void* (*listAt)(void* list, size_t i) = nullptr;                      // List
};

enum class FieldFlag { None, Required };

// What scene data may put in a field beyond its type, declared with the field (see the
// builders in Reflect.h) and checked by the scene validator. For a list, every rule but
// `unique` holds for each element.
struct FieldRules {
    // Numbers (int, float, enumeration values): the bounds, each optional.
    bool hasMin = false, hasMax = false;
    bool minExclusive = false;  // `min` itself is refused (a size that must be positive)
    double min = 0, max = 0;
    // An int that indexes the sibling list field of this name (in the same component or
    // record): 0 <= value < that list's length in the data.
    std::string indexInto;
    bool unique = false;  // a list whose elements (numbers, texts, references) differ
    bool tag = false;     // text naming one of the package's known tags
    bool layer = false;   // int naming one of the package's known layers
};

struct FieldInfo {
    std::string name;
    const FieldType* type;
    void* (*address)(void* self);  // self is the component (as Component*) or the record
    bool required = false;         // scene data must set it (a reference that must resolve)
    FieldRules rules;
};

struct RecordInfo {
    std::string name;
    std::vector<FieldInfo> fields;
    const FieldInfo* FindField(std::string_view fieldName) const;
};

// The constant argument of a bound call: nothing, int, float, bool, text, object or asset.
using CallArg = std::variant<std::monostate, int, float, bool, std::string, Handle<Object>,
                             std::shared_ptr<Asset>>;

struct MethodInfo {
    std::string name;
    const FieldType* param;  // null for a method without argument
    void (*invoke)(Object& target, const CallArg& arg);
};

class ClassInfo {
public:
    std::string name;
    const ClassInfo* base = nullptr;
    std::unique_ptr<Component> (*create)() = nullptr;  // null for abstract classes
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    uint32_t hooks = 0;  // HookMask bits of the hooks the class overrides

    // Field or method of this class or a base class; null when absent.
    const FieldInfo* FindField(std::string_view fieldName) const;
    // Method by name taking no argument (scheduled calls use these).
    const MethodInfo* FindMethod(std::string_view methodName) const;
    // Every method of that name in this class and its bases, most derived first.
    void FindMethods(std::string_view methodName, std::vector<const MethodInfo*>& out) const;
    bool IsA(const ClassInfo& other) const;
};

// Classes by name, for the scene loader.
class ClassRegistry {
public:
    static void Add(const ClassInfo& info);
    static const ClassInfo* Find(std::string_view name);
    static std::span<const ClassInfo* const> All();
};

}  // namespace platform
