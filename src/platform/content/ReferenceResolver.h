#pragma once
// How a FieldReader turns the names in reference fields into things: objects of the tree being
// built (by id, in a scope), shared data assets and object templates (by name).
#include <string>
#include <string_view>

class SceneObject;
class DataAsset;
class ObjectTemplate;

class ReferenceResolver {
public:
    virtual ~ReferenceResolver() = default;
    // The object `id` names from `scope`; null (and why) when there is none.
    virtual SceneObject* Object(std::string_view scope, std::string_view id, std::string& why) = 0;
    virtual DataAsset* Asset(std::string_view name) = 0;
    virtual const ObjectTemplate* Template(std::string_view name) = 0;
};
