/*
 * Holds the project-wide settings and fills them from the build document. The constructor sets the
 * built-in layers and tags and lets all layers collide; Parse then adds to that state, reporting
 * each slip and reading on. Layer names are read before the ignored pairs, because the pairs are
 * looked up by name. The lookups work on the result, and nothing reaches physics until ApplyLayers
 * is called.
 */
#include "platform/content/BuildSettings.h"

#include "platform/content/JsonSource.h"
#include "platform/physics/Layers.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

using nlohmann::json;

BuildSettings::BuildSettings() {
    for (int i = 0; i < kLayerCount; ++i) layers_[static_cast<std::size_t>(i)] = Layers::BuiltInName(i);
    tags_ = {"Untagged", "MainCamera"};
    // Row a holds the layers that layer a collides with, bit b standing for layer b, so all ones
    // means it collides with all 32.
    matrix_.fill(0xFFFFFFFFu);
}

// Takes 1 to 100 ASCII letters, digits, '_', '-' and inner spaces. Dots and slashes are refused,
// so a name stays a single path component and the caller adds the extension.
bool BuildSettings::IsSafeName(std::string_view name) {
    if (name.empty() || name.size() > 100 || name.front() == ' ' || name.back() == ' ') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == ' ';
    });
}

bool BuildSettings::Parse(const json& doc, const std::string& file, ContentProblems& problems) {
    // The list may already hold problems from other files, so success means that this call added
    // none.
    const std::size_t before = problems.Count();
    auto problem = [&](std::string field, std::string message) {
        problems.Add(file, {}, std::move(field), std::move(message));
    };
    if (!doc.is_object()) {
        problem({}, "expected an object with \"scenes\", \"layers\", \"tags\" and \"ignoreCollisions\"");
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "scenes" && it.key() != "layers" && it.key() != "tags" &&
            it.key() != "ignoreCollisions")
            problem(it.key(), "unknown key (expected scenes, layers, tags, ignoreCollisions)");

    // Only the scenes are cleared. Layers, tags and ignored pairs add to what is there, so a fresh
    // reading needs a newly constructed object.
    scenes_.clear();
    if (auto s = doc.find("scenes"); s == doc.end() || !s->is_array() || s->empty()) {
        problem("scenes", "expected a list of scene names; index 0 is the boot scene");
    } else {
        for (std::size_t i = 0; i < s->size(); ++i) {
            const json& name = (*s)[i];
            std::string where = fmt::format("scenes[{}]", i);
            if (!name.is_string() || !IsSafeName(name.get_ref<const std::string&>())) {
                problem(where, "expected a scene name (letters, digits, space, '_', '-'), got " +
                                   JsonSource::Describe(name));
                continue;
            }
            const std::string& n = name.get_ref<const std::string&>();
            // A repeat is reported but still kept, so later scenes hold their listed positions;
            // SceneIndex finds the first of the two.
            if (SceneIndex(n) >= 0) problem(where, fmt::format("scene \"{}\" is listed twice", n));
            scenes_.push_back(n);
        }
    }

    if (auto l = doc.find("layers"); l != doc.end()) {
        if (!l->is_object()) {
            problem("layers", "expected an object of layer number to name, such as {\"8\": \"Ground\"}");
        } else {
            for (auto it = l->begin(); it != l->end(); ++it) {
                const std::string& key = it.key();
                int index = -1;
                auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), index);
                std::string where = "layers." + key;
                // The whole key must be a number: "8x" stops early at the x and is refused, and
                // "-1" parses but falls out of range.
                if (ec != std::errc{} || end != key.data() + key.size() || index < 0 ||
                    index >= kLayerCount) {
                    problem(where, fmt::format("layer numbers go from 0 to {}", kLayerCount - 1));
                    continue;
                }
                if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
                    problem(where, "expected a layer name, got " + JsonSource::Describe(*it));
                    continue;
                }
                const std::string& name = it->get_ref<const std::string&>();
                // A built-in layer may be listed under its own name but not renamed.
                if (!Layers::BuiltInName(index).empty() && name != Layers::BuiltInName(index)) {
                    problem(where,
                            fmt::format("layer {} is built in as \"{}\"", index, Layers::BuiltInName(index)));
                    continue;
                }
                // Names must be unique because LayerIndex returns the first match. With {"8":
                // "Ground", "9": "Ground"}, layer 9 is reported and stays unnamed; giving a layer
                // its present name again is fine.
                int existing = LayerIndex(name);
                if (existing >= 0 && existing != index) {
                    problem(where, fmt::format("layer name \"{}\" is already layer {}", name, existing));
                    continue;
                }
                layers_[static_cast<std::size_t>(index)] = name;
            }
        }
    }

    if (auto t = doc.find("tags"); t != doc.end()) {
        if (!t->is_array()) {
            problem("tags", "expected a list of tag names");
        } else {
            for (std::size_t i = 0; i < t->size(); ++i) {
                const json& tag = (*t)[i];
                std::string where = fmt::format("tags[{}]", i);
                if (!tag.is_string() || tag.get_ref<const std::string&>().empty()) {
                    problem(where, "expected a tag name, got " + JsonSource::Describe(tag));
                    continue;
                }
                // The constructor has already put the built-in tags in the list, so HasTag finds
                // them on their first mention too.
                const std::string& name = tag.get_ref<const std::string&>();
                // The built-in tags may be listed again; any other repeat is a slip.
                if (HasTag(name)) {
                    if (name != "Untagged" && name != "MainCamera")
                        problem(where, fmt::format("tag \"{}\" is listed twice", name));
                    continue;
                }
                tags_.push_back(name);
            }
        }
    }

    if (auto c = doc.find("ignoreCollisions"); c != doc.end()) {
        if (!c->is_array()) {
            problem("ignoreCollisions",
                    "expected a list of layer pairs, such as [[\"Ragdoll\", \"Player\"]]");
        } else {
            for (std::size_t i = 0; i < c->size(); ++i) {
                const json& pair = (*c)[i];
                std::string where = fmt::format("ignoreCollisions[{}]", i);
                if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
                    problem(where, "expected a pair of layer names, got " + JsonSource::Describe(pair));
                    continue;
                }
                // Built-in names work here too, as do the names just read from "layers".
                int a = LayerIndex(pair[0].get_ref<const std::string&>());
                int b = LayerIndex(pair[1].get_ref<const std::string&>());
                if (a < 0 || b < 0) {
                    // Names the first unknown layer of the pair; if both are unknown, the second
                    // goes unmentioned until the first is corrected.
                    problem(where,
                            fmt::format("unknown layer \"{}\"", pair[a < 0 ? 0 : 1].get<std::string>()));
                    continue;
                }
                // Both rows change so that the matrix stays symmetric: ignoring layers 8 and 10
                // clears bit 10 in row 8 and bit 8 in row 10. A layer paired with itself clears
                // the one bit on the diagonal, so its objects ignore each other.
                matrix_[static_cast<std::size_t>(a)] &= ~(1u << b);
                matrix_[static_cast<std::size_t>(b)] &= ~(1u << a);
            }
        }
    }
    // Even when this is false, the entries that were accepted stay in place.
    return problems.Count() == before;
}

// Resets the shared layer table first, so names from earlier settings don't linger. Built-in
// layers are not named again, but each of the 32 gets its collision row.
void BuildSettings::ApplyLayers() const {
    Layers::Reset();
    for (int i = 0; i < kLayerCount; ++i)
        if (!layers_[static_cast<std::size_t>(i)].empty() && Layers::BuiltInName(i).empty())
            Layers::SetName(i, layers_[static_cast<std::size_t>(i)]);
    for (int i = 0; i < kLayerCount; ++i)
        Layers::SetCollisionMask(i, LayerMask{matrix_[static_cast<std::size_t>(i)]});
}

int BuildSettings::SceneIndex(std::string_view name) const {
    auto it = std::find(scenes_.begin(), scenes_.end(), name);
    return it == scenes_.end() ? -1 : static_cast<int>(it - scenes_.begin());
}

// Unnamed layers are stored as empty strings, so without the check for an empty name the search
// would return the first unnamed layer instead of -1.
int BuildSettings::LayerIndex(std::string_view name) const {
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (layers_[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

// Returns a reference, so a layer out of range needs a static empty string that outlives the call.
const std::string& BuildSettings::LayerName(int layer) const {
    static const std::string none;
    return layer >= 0 && layer < kLayerCount ? layers_[static_cast<std::size_t>(layer)] : none;
}

// With layer 8 named "Ground" and layer 9 unnamed, a mask of both becomes ["Ground", 9]. An empty
// mask becomes an empty array, not null.
json BuildSettings::MaskToJson(LayerMask mask) const {
    json out = json::array();
    for (int i = 0; i < kLayerCount; ++i)
        if (mask.Contains(i)) {
            if (LayerName(i).empty()) out.push_back(i);
            else out.push_back(LayerName(i));
        }
    return out;
}

bool BuildSettings::HasTag(std::string_view tag) const {
    return std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

bool BuildSettings::Collides(int a, int b) const {
    // The range check also guards the shift below, which is undefined for a negative count or one
    // of 32 and more.
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return (matrix_[static_cast<std::size_t>(a)] >> b) & 1u;
}

// A layer out of range gets an empty row, which agrees with Collides returning false for it.
std::uint32_t BuildSettings::CollisionRow(int layer) const {
    return layer >= 0 && layer < kLayerCount ? matrix_[static_cast<std::size_t>(layer)] : 0;
}
