#pragma once
// One declaration of fields per type. A component (or data asset, or record) lists its fields once:
//
//   void Describe(Fields& f) override {
//       f("groundCheckDistance", groundCheckDistance);          // authored: content may set it
//       f("motor", motor);                                       // a reference (component, object, asset...)
//       f("isStuck", isStuck, FieldUse::State);                  // run-time state: dumped, never loaded
//       f.Property("NormalizedVelocity", NormalizedVelocity());  // computed, read-only
//       f.Operation("ShowPanel", [this] { ShowPanel(); });       // callable from authored events
//   }
//
// The content loader, the validator, the state dump and the developer overlay are visitors over
// that one declaration; defaults are the members' own initialisers.
#include "platform/Math.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

class Component;
class SceneObject;
class Transform;
class DataAsset;
class ObjectTemplate;
class AuthoredEvent;
class Fields;

enum class FieldUse {
    Authored,  // set from content, shown in the dump
    State,     // run-time state: shown in the dump, not settable from content
    ReadOnly,  // a computed property (visited on a temporary copy)
};

// A set of layers, one bit per layer 0..31.
struct LayerMask {
    std::uint32_t value = 0;
    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
    static constexpr LayerMask Of(int layer) { return {1u << layer}; }
    static constexpr LayerMask All() { return {0xFFFFFFFFu}; }
    constexpr bool operator==(const LayerMask&) const = default;
};

// Names of an enumeration's values, in value order from 0. Specialise for each authored enum:
//   template <> struct EnumNames<SwipeDirection> {
//       static constexpr std::string_view names[] = {"Up", "Down", "Left", "Right", "Tap"};
//   };
template <typename E>
struct EnumNames;  // provides: static constexpr std::string_view names[] = {...};

// The argument of an authored call (none, or one value).
using OperationArg = std::variant<std::monostate, bool, int, float, std::string, SceneObject*>;
using Operation = std::function<void(const OperationArg&)>;

// Typed access to a reference field, so visitors can read, check and set it without knowing T.
struct ComponentSlot {
    std::string_view typeName;                 // the referenced component type
    std::function<Component*()> get;
    std::function<bool(Component*)> set;       // false when the component is not of the type
};
struct AssetSlot {
    std::string_view typeName;
    std::function<DataAsset*()> get;
    std::function<bool(DataAsset*)> set;
};
// A list field: element i is visited as a field named "" on the visitor.
struct ListAccess {
    std::function<std::size_t()> size;
    std::function<void(std::size_t)> resize;
    std::function<void(Fields&, std::size_t)> element;
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Value(std::string_view name, bool& v, FieldUse use) = 0;
    virtual void Value(std::string_view name, int& v, FieldUse use) = 0;
    virtual void Value(std::string_view name, float& v, FieldUse use) = 0;
    virtual void Value(std::string_view name, std::string& v, FieldUse use) = 0;
    virtual void Value(std::string_view name, Vec2& v, FieldUse use) = 0;
    virtual void Value(std::string_view name, Vec3& v, FieldUse use) = 0;
    virtual void Value(std::string_view name, Color& v, FieldUse use) = 0;
    virtual void Value(std::string_view name, LayerMask& v, FieldUse use) = 0;
    virtual void Enum(std::string_view name, int& v, std::span<const std::string_view> names, FieldUse use) = 0;
    virtual void ObjectRef(std::string_view name, SceneObject*& v, FieldUse use) = 0;
    virtual void TransformRef(std::string_view name, Transform*& v, FieldUse use) = 0;
    virtual void ComponentRef(std::string_view name, const ComponentSlot& slot, FieldUse use) = 0;
    virtual void AssetRef(std::string_view name, const AssetSlot& slot, FieldUse use) = 0;
    virtual void TemplateRef(std::string_view name, const ObjectTemplate*& v, FieldUse use) = 0;
    virtual void Event(std::string_view name, AuthoredEvent& v) = 0;
    virtual void Record(std::string_view name, const std::function<void(Fields&)>& describe, FieldUse use) = 0;
    virtual void List(std::string_view name, const ListAccess& list, FieldUse use) = 0;
    virtual void Operation(std::string_view /*name*/, const ::Operation& /*call*/) {}
};

namespace fields_detail {
template <typename T>
inline constexpr bool kIsVector = false;
template <typename T, typename Alloc>
inline constexpr bool kIsVector<std::vector<T, Alloc>> = true;
}  // namespace fields_detail

// A visitor that ignores every kind of field; derive from it to look at only some of them.
class PartialFieldVisitor : public FieldVisitor {
public:
    void Value(std::string_view, bool&, FieldUse) override {}
    void Value(std::string_view, int&, FieldUse) override {}
    void Value(std::string_view, float&, FieldUse) override {}
    void Value(std::string_view, std::string&, FieldUse) override {}
    void Value(std::string_view, Vec2&, FieldUse) override {}
    void Value(std::string_view, Vec3&, FieldUse) override {}
    void Value(std::string_view, Color&, FieldUse) override {}
    void Value(std::string_view, LayerMask&, FieldUse) override {}
    void Enum(std::string_view, int&, std::span<const std::string_view>, FieldUse) override {}
    void ObjectRef(std::string_view, SceneObject*&, FieldUse) override {}
    void TransformRef(std::string_view, Transform*&, FieldUse) override {}
    void ComponentRef(std::string_view, const ComponentSlot&, FieldUse) override {}
    void AssetRef(std::string_view, const AssetSlot&, FieldUse) override {}
    void TemplateRef(std::string_view, const ObjectTemplate*&, FieldUse) override {}
    void Event(std::string_view, AuthoredEvent&) override {}
    void Record(std::string_view, const std::function<void(Fields&)>&, FieldUse) override {}
    void List(std::string_view, const ListAccess&, FieldUse) override {}
};

template <typename T>
concept Describable = requires(T& t, Fields& f) { t.Describe(f); };

// The front end types use in Describe: picks the visitor call from the member's type.
class Fields {
public:
    explicit Fields(FieldVisitor& v) : v_(v) {}
    FieldVisitor& visitor() const { return v_; }

    template <typename T>
    Fields& operator()(std::string_view name, T& value, FieldUse use = FieldUse::Authored) {
        Visit(name, value, use);
        return *this;
    }
    template <typename T>
    Fields& Property(std::string_view name, T value) {
        Visit(name, value, FieldUse::ReadOnly);
        return *this;
    }
    Fields& Operation(std::string_view name, std::function<void()> call) {
        v_.Operation(name, [call = std::move(call)](const OperationArg&) { call(); });
        return *this;
    }
    template <typename A>
    Fields& Operation(std::string_view name, std::function<void(A)> call) {
        v_.Operation(name, [call = std::move(call)](const OperationArg& arg) { call(ArgAs<A>(arg)); });
        return *this;
    }

private:
    template <typename T>
    void Visit(std::string_view name, T& value, FieldUse use);
    // Content writes 2 and 2.0 alike, so a whole number reaches an int or a float operation as that
    // number; anything else of the wrong kind arrives as the type's default.
    template <typename A>
    static A ArgAs(const OperationArg& arg) {
        if (const A* a = std::get_if<A>(&arg)) return *a;
        if constexpr (std::is_same_v<A, float>) {
            if (const int* i = std::get_if<int>(&arg)) return static_cast<float>(*i);
        } else if constexpr (std::is_same_v<A, int>) {
            const float* f = std::get_if<float>(&arg);
            if (f && *f >= -2147483648.0f && *f < 2147483648.0f && *f == static_cast<float>(static_cast<int>(*f)))
                return static_cast<int>(*f);
        }
        return A{};
    }

    FieldVisitor& v_;
};

// Component and asset types name themselves (SUNDOWN_COMPONENT / SUNDOWN_ASSET).
template <typename T>
concept NamedType = requires { T::StaticTypeName(); };

template <typename T>
void Fields::Visit(std::string_view name, T& value, FieldUse use) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                  std::is_same_v<T, std::string> || std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
                  std::is_same_v<T, Color> || std::is_same_v<T, LayerMask>) {
        v_.Value(name, value, use);
    } else if constexpr (std::is_enum_v<T>) {
        int raw = static_cast<int>(value);
        v_.Enum(name, raw, std::span<const std::string_view>(EnumNames<T>::names), use);
        value = static_cast<T>(raw);
    } else if constexpr (std::is_same_v<T, SceneObject*>) {
        v_.ObjectRef(name, value, use);
    } else if constexpr (std::is_same_v<T, Transform*>) {
        v_.TransformRef(name, value, use);
    } else if constexpr (std::is_same_v<T, const ObjectTemplate*>) {
        v_.TemplateRef(name, value, use);
    } else if constexpr (std::is_same_v<T, AuthoredEvent>) {
        v_.Event(name, value);
    } else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<Component, std::remove_cv_t<std::remove_pointer_t<T>>>) {
        using C = std::remove_cv_t<std::remove_pointer_t<T>>;
        T* p = &value;
        v_.ComponentRef(name,
                        ComponentSlot{C::StaticTypeName(), [p]() -> Component* { return const_cast<C*>(*p); },
                                      [p](Component* c) {
                                          if (!c) return (*p = nullptr), true;
                                          C* typed = dynamic_cast<C*>(c);
                                          if (!typed) return false;
                                          *p = typed;
                                          return true;
                                      }},
                        use);
    } else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<DataAsset, std::remove_cv_t<std::remove_pointer_t<T>>>) {
        using A = std::remove_cv_t<std::remove_pointer_t<T>>;
        T* p = &value;
        v_.AssetRef(name,
                    AssetSlot{A::StaticTypeName(), [p]() -> DataAsset* { return const_cast<A*>(*p); },
                              [p](DataAsset* a) {
                                  if (!a) return (*p = nullptr), true;
                                  A* typed = dynamic_cast<A*>(a);
                                  if (!typed) return false;
                                  *p = typed;
                                  return true;
                              }},
                    use);
    } else if constexpr (fields_detail::kIsVector<T>) {
        T* p = &value;
        v_.List(name,
                ListAccess{[p] { return p->size(); }, [p](std::size_t n) { p->resize(n); },
                           [p](Fields& f, std::size_t i) { f("", (*p)[i]); }},
                use);
    } else if constexpr (Describable<T>) {
        T* p = &value;
        v_.Record(name, [p](Fields& f) { p->Describe(f); }, use);
    } else {
        static_assert(sizeof(T) == 0, "this member type cannot be declared as a field");
    }
}
