/*
 * Turns C++ types, data members and methods into runtime records holding plain function pointers,
 * so that callers can set fields and call methods without knowing the types. ClassInfoOf builds a
 * class record on first use: it fills in the base, factory and hook bits, then hands a
 * ClassBuilder to the class's Reflect. Field adds a FieldInfo whose type comes from TypeOf, and
 * Method adds a thunk that unpacks a CallArg through ConvertArg. Records take a similar path
 * through RecordInfoOf and RecordBuilder, without methods. A field type that MakeFieldType does
 * not support fails to compile.
 */
#pragma once
// Declaring a class to the engine. A component class writes, in its body,
//
//     TB_CLASS(SoundHandler, platform::Component)
//
// and in its .cpp a Reflect function and the registration:
//
//     void SoundHandler::Reflect(platform::ClassBuilder<SoundHandler>& b) {
//         b.Field<&SoundHandler::MainMusic>("MainMusic")
//          .Method<static_cast<void
//          (SoundHandler::*)(int)>(&SoundHandler::PlayMusic)>("PlayMusic");
//     }
//     TB_REGISTER_CLASS(SoundHandler)
//
// A plain record (GameplayEvent, ...) declares `static void Reflect(platform::RecordBuilder<T>&)`.
// An enumeration may give names for scene data through an ADL function
// `std::span<const platform::EnumValue> EnumNames(E)`.

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/CallbackList.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Hooks.h"
#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace platform {

class SceneObject;
class Component;
template <class T>
class ClassBuilder;
template <class T>
class RecordBuilder;

template <class T>
const ClassInfo& ClassInfoOf();
template <class T>
const RecordInfo& RecordInfoOf();
template <class T>
const FieldType* TypeOf();

namespace detail {

// The primary templates of these traits say false and define no Element or Target, so `value` has
// to be tested before the nested type is named.
template <class T>
struct VectorTraits : std::false_type {};
template <class T, class A>
struct VectorTraits<std::vector<T, A>> : std::true_type {
    using Element = T;
};
template <class T>
struct HandleTraits : std::false_type {};
template <class T>
struct HandleTraits<Handle<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct SharedTraits : std::false_type {};
template <class T>
struct SharedTraits<std::shared_ptr<T>> : std::true_type {
    using Target = T;
};

// A type counts as a record when its Reflect accepts a RecordBuilder. Objects are excluded, as
// fields reach them through handles.
template <class T>
concept Record = requires(RecordBuilder<T>& b) {
    T::Reflect(b);
}
&&!std::is_base_of_v<Object, T>;

// EnumNames is found through the enumeration's own namespace. An enumeration without it is still
// accepted, with `enumValues` left empty.
template <class E>
concept NamedEnum = requires(E e) {
    { EnumNames(e) } -> std::convertible_to<std::span<const EnumValue>>;
};

template <class T>
std::string TypeNameOf();

// Builds the description of T from the first branch that fits. Storage operations the chosen kind
// does not need stay null, so callers must look at `kind` before using one.
template <class T>
FieldType MakeFieldType() {
    FieldType t{};
    if constexpr (std::is_same_v<T, int>) {
        t.kind = FieldKind::Int;
    } else if constexpr (std::is_same_v<T, float>) {
        t.kind = FieldKind::Float;
    } else if constexpr (std::is_same_v<T, bool>) {
        t.kind = FieldKind::Bool;
    } else if constexpr (std::is_same_v<T, std::string>) {
        t.kind = FieldKind::String;
    } else if constexpr (std::is_enum_v<T>) {
        // Values travel as int through setInt and CallArg. An unscoped enumeration without `: int`
        // may get another underlying type and is then refused here.
        static_assert(std::is_same_v<std::underlying_type_t<T>, int>, "enumerations are int-based");
        t.kind = FieldKind::Enum;
        // The argument only selects the overload. The span is kept in a static description, so the
        // array behind it must be static too.
        if constexpr (NamedEnum<T>) t.enumValues = EnumNames(T{});
        t.setInt = [](void* dst, int v) { *static_cast<T*>(dst) = static_cast<T>(v); };
    } else if constexpr (std::is_same_v<T, Vector2>) {
        t.kind = FieldKind::Vector2;
    } else if constexpr (std::is_same_v<T, Vector3>) {
        t.kind = FieldKind::Vector3;
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        t.kind = FieldKind::Quaternion;
    } else if constexpr (std::is_same_v<T, Color>) {
        t.kind = FieldKind::Color;
    } else if constexpr (HandleTraits<T>::value) {
        using U = typename HandleTraits<T>::Target;
        if constexpr (std::is_same_v<U, SceneObject>) {
            t.kind = FieldKind::ObjectRef;
        } else {
            static_assert(std::is_base_of_v<Component, U>,
                          "handles in fields point at objects or components");
            t.kind = FieldKind::ComponentRef;
            // Stored as a function and not called here: a class with a handle to its own type
            // would otherwise re-enter ClassInfoOf while its static record is still being built.
            t.componentClass = [] { return &ClassInfoOf<U>(); };
        }
        // `dst` must point at a field of exactly type T. A target that is not a U makes the cast
        // null, which leaves the handle empty.
        t.setObject = [](void* dst, Object* o) {
            *static_cast<T*>(dst) = Handle<U>(dynamic_cast<U*>(o));
        };
    } else if constexpr (SharedTraits<T>::value) {
        using U = typename SharedTraits<T>::Target;
        static_assert(std::is_base_of_v<Asset, U>, "shared pointers in fields point at assets");
        t.kind = FieldKind::AssetRef;
        t.assetKind = U::StaticKind;
        t.setAsset = [](void* dst, std::shared_ptr<Asset> a) {
            *static_cast<T*>(dst) = std::dynamic_pointer_cast<U>(std::move(a));
        };
    } else if constexpr (VectorTraits<T>::value) {
        using E = typename VectorTraits<T>::Element;
        t.kind = FieldKind::List;
        // Asked for at once, which ends even for a record holding a list of itself, since the
        // Record branch defers its fields.
        t.element = TypeOf<E>();
        t.listSize = [](const void* v) { return static_cast<const T*>(v)->size(); };
        t.listResize = [](void* v, size_t n) { static_cast<T*>(v)->resize(n); };
        // `i` must be below listSize, and a later listResize can invalidate the pointer. A real
        // element address is needed, so a std::vector of bool does not compile.
        t.listAt = [](void* v, size_t i) -> void* { return &(*static_cast<T*>(v))[i]; };
    } else if constexpr (Record<T>) {
        t.kind = FieldKind::Record;
        t.record = [] { return &RecordInfoOf<T>(); };
    } else if constexpr (std::is_same_v<T, CallbackList>) {
        t.kind = FieldKind::CallbackList;
    } else {
        static_assert(sizeof(T) == 0, "this type cannot be set from scene data");
    }
    t.typeName = TypeNameOf<T>();
    return t;
}

template <class T>
std::string TypeNameOf() {
    if constexpr (std::is_same_v<T, int>)
        return "int";
    else if constexpr (std::is_same_v<T, float>)
        return "float";
    else if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_same_v<T, std::string>)
        return "text";
    else if constexpr (std::is_enum_v<T>)
        return "enumeration";
    else if constexpr (std::is_same_v<T, Vector2>)
        return "Vector2";
    else if constexpr (std::is_same_v<T, Vector3>)
        return "Vector3";
    else if constexpr (std::is_same_v<T, Quaternion>)
        return "rotation";
    else if constexpr (std::is_same_v<T, Color>)
        return "colour";
    else if constexpr (HandleTraits<T>::value) {
        using U = typename HandleTraits<T>::Target;
        if constexpr (std::is_same_v<U, SceneObject>)
            return "object reference";
        else
            return std::string("reference to ") + U::ClassName;
    } else if constexpr (SharedTraits<T>::value) {
        return std::string("asset ") + SharedTraits<T>::Target::StaticKind;
    } else if constexpr (VectorTraits<T>::value) {
        return "list of " + TypeNameOf<typename VectorTraits<T>::Element>();
    } else if constexpr (Record<T>) {
        return T::RecordName;
    } else if constexpr (std::is_same_v<T, CallbackList>) {
        return "callback list";
    } else {
        return "?";
    }
}

template <class>
struct MemberTraits;
template <class C, class F>
struct MemberTraits<F C::*> {
    using Class = C;
    using Field = F;
};

// Accepts methods with no parameter or one. Other signatures match no specialisation, so binding a
// method with two parameters fails to compile.
template <class>
struct MethodTraits;
template <class C, class R>
struct MethodTraits<R (C::*)()> {
    static constexpr int Arity = 0;
    using Arg = void;
};
// noexcept and const are part of a method pointer's type, so each combination needs its own
// specialisation, which inherits from a simpler form.
template <class C, class R>
struct MethodTraits<R (C::*)() noexcept> : MethodTraits<R (C::*)()> {};
template <class C, class R, class A>
struct MethodTraits<R (C::*)(A)> {
    static constexpr int Arity = 1;
    using Arg = A;
};
template <class C, class R, class A>
struct MethodTraits<R (C::*)(A) noexcept> : MethodTraits<R (C::*)(A)> {};
template <class C, class R>
struct MethodTraits<R (C::*)() const> : MethodTraits<R (C::*)()> {};
template <class C, class R>
struct MethodTraits<R (C::*)() const noexcept> : MethodTraits<R (C::*)()> {};
template <class C, class R, class A>
struct MethodTraits<R (C::*)(A) const> : MethodTraits<R (C::*)(A)> {};
template <class C, class R, class A>
struct MethodTraits<R (C::*)(A) const noexcept> : MethodTraits<R (C::*)(A)> {};

// The storage type a method's parameter is described by: T* becomes a handle or asset.
template <class P>
auto ParamStorage() {
    using D = std::remove_cvref_t<P>;
    // Used only inside decltype, so nothing is constructed at run time. `const std::string&` is
    // described as std::string, and `const T*` as a handle or shared pointer to plain T.
    if constexpr (std::is_pointer_v<D>) {
        using U = std::remove_cv_t<std::remove_pointer_t<D>>;
        if constexpr (std::is_base_of_v<Asset, U>)
            return std::shared_ptr<U>{};
        else
            return Handle<U>{};
    } else {
        return D{};
    }
}

template <class P>
decltype(auto) ConvertArg(const CallArg& arg) {
    using D = std::remove_cvref_t<P>;
    // get_if gives null when the argument holds another type, and the branches then fall back to
    // 0, false, empty or null. Numbers are not converted: an int 3 sent to a float parameter
    // arrives as 0.
    if constexpr (std::is_same_v<D, int>) {
        const int* v = std::get_if<int>(&arg);
        return v ? *v : 0;
    } else if constexpr (std::is_enum_v<D>) {
        const int* v = std::get_if<int>(&arg);
        return static_cast<D>(v ? *v : 0);
    } else if constexpr (std::is_same_v<D, float>) {
        const float* v = std::get_if<float>(&arg);
        return v ? *v : 0.0f;
    } else if constexpr (std::is_same_v<D, bool>) {
        const bool* v = std::get_if<bool>(&arg);
        return v ? *v : false;
    } else if constexpr (std::is_same_v<D, std::string>) {
        // This branch returns a reference, so the fallback must outlive the call; a local string
        // would dangle.
        static const std::string empty;
        const std::string* v = std::get_if<std::string>(&arg);
        return static_cast<const std::string&>(v ? *v : empty);
    } else if constexpr (SharedTraits<D>::value) {
        const auto* v = std::get_if<std::shared_ptr<Asset>>(&arg);
        return v ? std::dynamic_pointer_cast<typename SharedTraits<D>::Target>(*v) : D{};
    } else if constexpr (std::is_pointer_v<D>) {
        using U = std::remove_cv_t<std::remove_pointer_t<D>>;
        if constexpr (std::is_base_of_v<Asset, U>) {
            // The raw pointer adds no ownership, so a method that keeps the asset should take a
            // shared pointer parameter.
            const auto* v = std::get_if<std::shared_ptr<Asset>>(&arg);
            return v ? dynamic_cast<U*>(v->get()) : static_cast<U*>(nullptr);
        } else {
            // The handle is resolved at call time, so an argument object that was destroyed, or is
            // not a U, arrives as null.
            const auto* v = std::get_if<Handle<Object>>(&arg);
            return v ? dynamic_cast<U*>(v->Get()) : static_cast<U*>(nullptr);
        }
    } else {
        static_assert(
            sizeof(D) == 0,
            "bound methods take int, float, bool, text, an enumeration, a pointer or an asset");
    }
}

// Finds the overridden per-frame hooks from types alone: `&T::Update` has the type of a member of
// the class that declares it. If Enemy overrides Update and Boss derives from Enemy,
// `&Boss::Update` is a member of Enemy, not of Component, so Boss gets the bit too. The hooks must
// be accessible here and not overloaded, or this does not compile.
template <class T>
uint32_t HooksOf() {
    uint32_t h = 0;
    if constexpr (!std::is_void_v<typename T::Base>) {
        if (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) h |= HookUpdate;
        if (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) h |= HookFixedUpdate;
        if (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) h |= HookLateUpdate;
    }
    return h;
}

}  // namespace detail

template <class T>
const FieldType* TypeOf() {
    static const FieldType type = detail::MakeFieldType<T>();
    return &type;
}

// The rules a field declaration may carry, written after it and applying to it:
//
//     b.Field<&LevelHandler::LevelOrder>("LevelOrder").IndexInto("Levels").Unique()
//      .Field<&GameManager::MainPlayer>("MainPlayer").Required()
//
// The scene validator checks them; nothing is checked at play.
template <class Builder>
class FieldRuleBuilder {
public:
    // Scene data must set the field; a reference in it must not be null.
    Builder& Required() {
        Last().required = true;
        return Self();
    }
    // A number within min..max, both included.
    Builder& Range(double min, double max) {
        FieldRules& r = Last().rules;
        r.hasMin = r.hasMax = true;
        r.min = min;
        r.max = max;
        return Self();
    }
    Builder& NonNegative() {
        FieldRules& r = Last().rules;
        r.hasMin = true;
        r.min = 0;
        return Self();
    }
    // Above 0.
    Builder& Positive() {
        FieldRules& r = Last().rules;
        r.hasMin = r.minExclusive = true;
        r.min = 0;
        return Self();
    }
    // An index into the list field `listField` of the same component or record.
    Builder& IndexInto(const char* listField) {
        // Kept as a name and not looked up here, so the list field may be declared later.
        Last().rules.indexInto = listField;
        return Self();
    }
    // No element of the list twice.
    Builder& Unique() {
        Last().rules.unique = true;
        return Self();
    }
    // One of the package's known tags.
    Builder& Tag() {
        Last().rules.tag = true;
        return Self();
    }
    // One of the package's known layers.
    Builder& Layer() {
        Last().rules.layer = true;
        return Self();
    }

protected:
    explicit FieldRuleBuilder(std::vector<FieldInfo>& fields) : fields_(fields) {}

private:
    // Rules go to the field added last, so a Field call must come first: `back()` on an empty
    // vector is undefined. A Method call in between changes nothing, and the rule still lands on
    // that last field.
    FieldInfo& Last() { return fields_.back(); }
    // Returning the derived builder lets another Field or Method follow a rule in the same chain.
    Builder& Self() { return static_cast<Builder&>(*this); }
    std::vector<FieldInfo>& fields_;
};

template <class T>
class ClassBuilder : public FieldRuleBuilder<ClassBuilder<T>> {
public:
    explicit ClassBuilder(ClassInfo& info)
        : FieldRuleBuilder<ClassBuilder<T>>(info.fields), info_(info) {}

    // A field scene data may set, by its name.
    template <auto M>
    ClassBuilder& Field(const char* name, FieldFlag flag = FieldFlag::None) {
        using F = typename detail::MemberTraits<decltype(M)>::Field;
        info_.fields.push_back({name,
                                TypeOf<F>(),
                                [](void* self) -> void* {
                                    // The void pointer holds a Component*, so it must be cast back
                                    // to that first. Going straight to T* would give a wrong
                                    // address if Component were not at the start of T.
                                    return &(static_cast<T*>(static_cast<Component*>(self))->*M);
                                },
                                flag == FieldFlag::Required,
                                {}});
        return *this;
    }

    // A method callback lists and scheduled calls may reach by name.
    template <auto M>
    ClassBuilder& Method(const char* name) {
        using Traits = detail::MethodTraits<decltype(M)>;
        // A null `param` marks a method without argument; FindMethod relies on it.
        MethodInfo m{name, nullptr, nullptr};
        if constexpr (Traits::Arity == 0) {
            // M is a template argument, so the lambda captures nothing and converts to a plain
            // function pointer. The static_cast does not check: `o` must really be a T, which
            // holds when the MethodInfo was found through that object's own class. A return value
            // is dropped.
            m.invoke = [](Object& o, const CallArg&) { (static_cast<T&>(o).*M)(); };
        } else {
            using P = typename Traits::Arg;
            m.param = TypeOf<decltype(detail::ParamStorage<P>())>();
            m.invoke = [](Object& o, const CallArg& a) {
                (static_cast<T&>(o).*M)(detail::ConvertArg<P>(a));
            };
        }
        info_.methods.push_back(std::move(m));
        return *this;
    }

private:
    ClassInfo& info_;
};

template <class T>
class RecordBuilder : public FieldRuleBuilder<RecordBuilder<T>> {
public:
    explicit RecordBuilder(RecordInfo& info)
        : FieldRuleBuilder<RecordBuilder<T>>(info.fields), info_(info) {}
    template <auto M>
    RecordBuilder& Field(const char* name, FieldFlag flag = FieldFlag::None) {
        using F = typename detail::MemberTraits<decltype(M)>::Field;
        // Here `self` is the record itself, so it is cast straight to T* without the step through
        // Component.
        info_.fields.push_back({name,
                                TypeOf<F>(),
                                [](void* self) -> void* { return &(static_cast<T*>(self)->*M); },
                                flag == FieldFlag::Required,
                                {}});
        return *this;
    }

private:
    RecordInfo& info_;
};

// The static's address is the identity of the class, which IsA and ComponentAs compare. Reflect
// runs during this initialisation, so it must not ask for ClassInfoOf of its own class.
template <class T>
const ClassInfo& ClassInfoOf() {
    static const ClassInfo info = [] {
        ClassInfo c;
        c.name = T::ClassName;
        if constexpr (!std::is_void_v<typename T::Base>) c.base = &ClassInfoOf<typename T::Base>();
        // Abstract classes and those without a public default constructor keep a null `create`.
        if constexpr (std::is_base_of_v<Component, T> && !std::is_abstract_v<T> &&
                      std::is_default_constructible_v<T>)
            c.create = [] { return std::unique_ptr<Component>(new T()); };
        c.hooks = detail::HooksOf<T>();
        ClassBuilder<T> builder(c);
        T::Reflect(builder);
        return c;
    }();
    return info;
}

template <class T>
const RecordInfo& RecordInfoOf() {
    static const RecordInfo info = [] {
        RecordInfo r;
        r.name = T::RecordName;
        RecordBuilder<T> builder(r);
        T::Reflect(builder);
        return r;
    }();
    return info;
}

template <class T>
struct ClassRegistrar {
    // Runs during static initialisation for the objects TB_REGISTER_CLASS defines, and builds the
    // class record, bases included, at that point.
    ClassRegistrar() { ClassRegistry::Add(ClassInfoOf<T>()); }
};

}  // namespace platform

// In a class body: names the class and its base for reflection.
#define TB_CLASS(Type, BaseType)                          \
public:                                                   \
    using Base = BaseType;                                \
    static constexpr const char* ClassName = #Type;       \
    const ::platform::ClassInfo& Class() const override { \
        return ::platform::ClassInfoOf<Type>();           \
    }                                                     \
    static void Reflect(::platform::ClassBuilder<Type>& builder);

// In a record body.
#define TB_RECORD(Type)                              \
    static constexpr const char* RecordName = #Type; \
    static void Reflect(::platform::RecordBuilder<Type>& builder);

#define TB_CONCAT_INNER(a, b) a##b
#define TB_CONCAT(a, b) TB_CONCAT_INNER(a, b)
// In the class's .cpp, at namespace scope: makes the class known to the scene loader by name.
#define TB_REGISTER_CLASS(Type) \
    static const ::platform::ClassRegistrar<Type> TB_CONCAT(tbClassRegistrar, __LINE__);
