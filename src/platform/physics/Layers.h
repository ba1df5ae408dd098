#pragma once
// The 32 named layers and the 32x32 matrix saying which layers collide. Process-wide, set from
// content (build.json) at start; every physics world reads them. Box2D's 16-bit filter bits cannot
// hold 32 layers, so the worlds apply the matrix through a contact filter.
#include "platform/Fields.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

class Layers {
public:
    static constexpr int kCount = 32;
    static constexpr int kDefault = 0;
    static constexpr int kTransparentFX = 1;
    static constexpr int kIgnoreRaycast = 2;  // skipped by queries that use kDefaultRaycastLayers
    static constexpr int kWater = 4;
    static constexpr int kUI = 5;
    static constexpr LayerMask kAllLayers{0xFFFFFFFFu};
    static constexpr LayerMask kDefaultRaycastLayers{~(1u << kIgnoreRaycast)};

    static bool IsValid(int layer) { return layer >= 0 && layer < kCount; }

    // "" for an unnamed or out-of-range layer.
    static const std::string& Name(int layer);
    // The names layers 0, 1, 2, 4 and 5 always have; "" for the others.
    static const std::string& BuiltInName(int layer);
    // False (with an error) for a bad index or a name another layer already has.
    static bool SetName(int layer, std::string_view name);
    // -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    // The layers of the given names; unknown names are reported and left out.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);

    // Collision matrix; symmetric. Out-of-range layers never collide.
    static bool Collide(int a, int b);
    static void SetCollide(int a, int b, bool collide);
    static LayerMask CollisionMask(int layer);                // the layers `layer` collides with
    static void SetCollisionMask(int layer, LayerMask mask);  // also updates the other layers' rows
    // Bumped on every matrix change, so worlds re-filter their existing contacts.
    static std::uint32_t MatrixVersion();

    // Default names (0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI") and a
    // matrix where every layer collides with every layer.
    static void Reset();
};
