#pragma once
// Writes what a type declares in its Describe (authored fields, run-time state and properties) as
// a JSON object: the state dump of the headless harness, and anything else that wants to show a
// component's fields. Floats are written in their shortest round-trip form (0.1f as 0.1).
//
// References print as the referenced object's path ("Rider/Body"); a component reference as
// {"object": path, "type": "AnimalMotor"}; data assets and templates by name. A reference to an
// object or component that no longer exists prints as "(destroyed)" instead of being followed.
#include "platform/Fields.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <unordered_set>

class BuildSettings;

class FieldDumper {
public:
    // What is alive, so references are never followed into freed objects.
    struct Live {
        std::unordered_set<const SceneObject*> objects;
        std::unordered_set<const Component*> components;
        std::unordered_set<const Transform*> transforms;
    };
    struct Context {
        const BuildSettings* settings = nullptr;  // layer names for masks; numbers without
        const Live* live = nullptr;               // without it every reference is trusted
    };

    static nlohmann::ordered_json Dump(const std::function<void(Fields&)>& describe, const Context& context);
    static nlohmann::ordered_json Number(float v);
    static nlohmann::ordered_json Vector(Vec3 v);
};
