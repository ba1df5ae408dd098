#pragma once
// What content/build.json declares: the build order (index 0 is the boot scene), the names of the
// 32 layers, the tags, and which layers collide (every pair does unless listed as ignored).
//
// Built in, whatever the file says: layers 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast",
// 4 "Water" and 5 "UI", and the tags "Untagged" and "MainCamera".
#include "platform/Fields.h"
#include "platform/content/ContentProblems.h"
#include "platform/physics/Layers.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class BuildSettings {
public:
    static constexpr int kLayerCount = Layers::kCount;

    BuildSettings();

    // Reads the document of build.json; `file` names it in problems. Returns false on any problem
    // (the settings then hold what could be read).
    bool Parse(const nlohmann::json& doc, const std::string& file, ContentProblems& problems);

    const std::vector<std::string>& scenes() const { return scenes_; }
    int SceneCount() const { return static_cast<int>(scenes_.size()); }
    int SceneIndex(std::string_view name) const;  // -1 when not in the build order

    int LayerIndex(std::string_view name) const;    // -1 when no layer has that name
    const std::string& LayerName(int layer) const;  // empty for an unnamed layer or out of range
    // A mask as content writes it: layer names in layer order, unnamed layers as their number.
    nlohmann::json MaskToJson(LayerMask mask) const;

    bool HasTag(std::string_view tag) const;
    const std::vector<std::string>& tags() const { return tags_; }

    bool Collides(int a, int b) const;
    // The layers `layer` collides with, one bit each; rows of the symmetric matrix.
    std::uint32_t CollisionRow(int layer) const;
    const std::array<std::uint32_t, kLayerCount>& collisionMatrix() const { return matrix_; }

    // Hands the layer names and the collision matrix to physics (process-wide), replacing what
    // was there.
    void ApplyLayers() const;

    // Scene names are file names under scenes/, so they are kept to a safe set of characters.
    static bool IsSafeName(std::string_view name);

private:
    std::vector<std::string> scenes_;
    std::array<std::string, kLayerCount> layers_;
    std::vector<std::string> tags_;
    std::array<std::uint32_t, kLayerCount> matrix_;
};
