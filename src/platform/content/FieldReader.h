#pragma once
// Sets a component's (or data asset's) fields from the "fields" object of its content entry, by
// visiting the type's one field declaration (Describe). A field the content leaves out keeps its
// default; a key the declaration does not have, a value of the wrong kind, a dangling reference, an
// unknown enumeration value, layer, operation or event target is a problem, and that field keeps
// its default. Authored events are bound here: each call is resolved to the target's operation.
//
// Values: numbers, true/false, strings, [x, y] and [x, y, z], colours [r, g, b, a] or "#RRGGBB",
// layer masks as lists of layer names, enumerations by name (or number), records as objects,
// lists as arrays. References: "id" or {"object": "id"}, {"transform": "id"},
// {"component": "id", "type": "AnimalMotor"}, {"asset": "RiderData"}, {"template": "Arrow"}, null.
// Events: [{"target": "id", "component": "Type", "call": "Operation", "arg": value}, ...].
#include "platform/Fields.h"
#include "platform/content/BuildSettings.h"
#include "platform/content/ContentProblems.h"
#include "platform/content/ReferenceResolver.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

class FieldReader {
public:
    struct Context {
        const BuildSettings& settings;
        ReferenceResolver& refs;
        std::string file;    // for problems
        std::string object;  // object path, for problems
        std::string label;   // "AnimalMotor": prefix of the field names in problems
        std::string scope;   // where ids are looked up
    };

    // Reads `fields` (a JSON object) into what `describe` declares. Returns false on any problem.
    static bool Read(const nlohmann::json& fields, const std::function<void(Fields&)>& describe,
                     const Context& context, ContentProblems& problems);

    // The operation `name` a component publishes in its Describe, or an empty function.
    static ::Operation FindOperation(Component& component, std::string_view name);
    // Every operation name a component publishes, for messages.
    static std::string OperationNames(Component& component);
};
