/*
 * Creates the single registry on first use, so registrations during static initialization find it
 * built, and answers name lookups with null for an unknown name.
 */
#include "platform/TypeRegistry.h"

TypeRegistry& TypeRegistry::Instance() {
    static TypeRegistry registry;
    return registry;
}

const TypeRegistry::ComponentType* TypeRegistry::FindComponent(std::string_view name) const {
    auto it = components_.find(name);
    return it == components_.end() ? nullptr : &it->second;
}

const TypeRegistry::AssetType* TypeRegistry::FindAsset(std::string_view name) const {
    auto it = assets_.find(name);
    return it == assets_.end() ? nullptr : &it->second;
}
