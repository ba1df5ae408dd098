/*
 * Maps type names to factories that make a new object on each call. The macros define a static
 * bool whose initializer adds the entry during static initialization, so lookups belong after
 * that.
 */
#pragma once
// Component and data-asset types by name, for the content loader. Each type registers itself in its
// source file with SUNDOWN_REGISTER_COMPONENT(Type) / SUNDOWN_REGISTER_ASSET(Type); the libraries
// are linked whole so those registrations are never dropped.
#include "platform/Component.h"
#include "platform/DataAsset.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class TypeRegistry {
public:
    struct ComponentType {
        std::function<std::unique_ptr<Component>()> create;
        std::uint32_t hooks = 0;
    };
    struct AssetType {
        std::function<std::unique_ptr<DataAsset>()> create;
    };

    static TypeRegistry& Instance();

    template <typename T>
    bool RegisterComponent() {
        // Assignment means a second type with the same name replaces the first.
        components_[std::string(T::StaticTypeName())] = {[] { return std::make_unique<T>(); },
                                                          Component::HookMaskOf<T>()};
        // The value only gives the macro's static something to be initialized with.
        return true;
    }
    template <typename T>
    bool RegisterAsset() {
        assets_[std::string(T::StaticTypeName())] = {[] { return std::make_unique<T>(); }};
        return true;
    }

    const ComponentType* FindComponent(std::string_view name) const;
    const AssetType* FindAsset(std::string_view name) const;
    const std::map<std::string, ComponentType, std::less<>>& components() const { return components_; }
    const std::map<std::string, AssetType, std::less<>>& assets() const { return assets_; }

private:
    // std::less<> lets find take a string_view without building a string.
    std::map<std::string, ComponentType, std::less<>> components_;
    std::map<std::string, AssetType, std::less<>> assets_;
};

#define SUNDOWN_REGISTRY_CAT2(a, b) a##b
#define SUNDOWN_REGISTRY_CAT(a, b) SUNDOWN_REGISTRY_CAT2(a, b)
#define SUNDOWN_REGISTER_COMPONENT(Type)                                                       \
    [[maybe_unused]] static const bool SUNDOWN_REGISTRY_CAT(kRegistered_, __LINE__) =         \
        TypeRegistry::Instance().RegisterComponent<Type>()
#define SUNDOWN_REGISTER_ASSET(Type)                                                           \
    [[maybe_unused]] static const bool SUNDOWN_REGISTRY_CAT(kRegistered_, __LINE__) =         \
        TypeRegistry::Instance().RegisterAsset<Type>()
