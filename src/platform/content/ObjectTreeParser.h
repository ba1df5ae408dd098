#pragma once
// Reads the objects of a scene file or an object template into an ObjectTree, checking structure:
// ids (unique), parents (by id or by nesting, no cycles, bounded depth), names, tags and layers
// (declared in build.json), transforms, component types (registered) and template instances. The
// components' fields are checked later, against each type's field declaration (TreeCheck).
//
// Document: {"objects": [ object, ... ]}, where an object is
//   {"id": "body", "name": "Body", "tag": "Player", "layer": "Ground", "active": true,
//    "parent": "rider",                      (or nest it in the parent's "children")
//    "transform": {"position": [x, y, z], "rotation": degrees, "scale": [x, y, z]},
//    "components": [{"type": "AnimalMotor", "enabled": true, "fields": {...}}],
//    "children": [ object, ... ]}
// or a template instance:
//   {"id": "rider", "template": "Rider", "name": ..., "active": ..., "tag": ..., "layer": ...,
//    "transform": {...}, "parent": ..., "children": [...],
//    "overrides": [{"object": "camera", "active": true, "component": "Camera", "fields": {...}}]}
#include "platform/content/BuildSettings.h"
#include "platform/content/ContentProblems.h"
#include "platform/content/ObjectTree.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class ObjectTreeParser {
public:
    static constexpr int kMaxHierarchyDepth = 100;
    // Templates nested in templates multiply; a tree larger than this is refused.
    static constexpr std::size_t kMaxObjects = 100000;

    // Finds a template's tree by name; when there is none (unknown, broken, or it would contain
    // itself) returns null and says why.
    using TemplateLookup = std::function<const ObjectTree*(std::string_view name, std::string& why)>;

    ObjectTreeParser(const BuildSettings& settings, TemplateLookup templates)
        : settings_(settings), templates_(std::move(templates)) {}

    // Returns false when any problem was found; `out` then holds what could be read.
    bool Parse(const nlohmann::json& doc, const std::string& file, ObjectTree& out,
               ContentProblems& problems);

private:
    const BuildSettings& settings_;
    TemplateLookup templates_;
};
