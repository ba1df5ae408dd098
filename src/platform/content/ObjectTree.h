#pragma once
// The content model of a scene file or an object template: a flat list of object descriptions,
// parents before children, in the order the objects are created. Template instances inside a file
// are already expanded into copies of the template's objects, so building a tree never looks
// anything up but references.
//
// Ids. An object's id is unique in its tree. Objects copied from a template instance get the
// instance's id as a prefix ("rider/body" for the object "body" of the instance "rider"), and the
// copy of the template's root answers to the instance id itself. References in a component's fields
// are looked up in the component's scope: the prefix of the instance it came from, so a template's
// own references always stay inside its copy.
#include "platform/Math.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct ComponentDecl {
    std::string type;
    bool enabled = true;
    nlohmann::json fields = nlohmann::json::object();
};

struct ObjectDecl {
    std::string name;
    std::string id;     // full id in the tree; empty when the object has none
    std::string scope;  // prefix for the ids its components reference ("" at the top)
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    int parent = -1;  // index in ObjectTree::objects, or -1 for a root
    Vec3 position{};
    float rotation = 0;  // degrees about z, local
    Vec3 scale{1, 1, 1};
    std::vector<ComponentDecl> components;
    std::string path;           // names from the tree's root: "Rider/Body"
    std::string file;           // the file that declared it (the template's, for copies)
    bool fromTemplate = false;  // its fields were checked with its template
};

class ObjectTree {
public:
    std::string file;
    std::vector<ObjectDecl> objects;

    // The object `id` names from `scope`, or -1.
    int Find(std::string_view scope, std::string_view id) const;
    // Registers an id; false when it is taken.
    bool AddId(const std::string& id, int index);
    std::size_t RootCount() const;

private:
    std::unordered_map<std::string, int> ids_;
};
