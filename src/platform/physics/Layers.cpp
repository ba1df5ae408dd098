/*
 * Keeps one process-wide table with the layer names and the collision matrix, one 32-bit row per
 * layer. The table gets its defaults on first use, and Reset writes them again. The matrix setters
 * change a bit and its mirror in the other layer's row, so Collide needs to read only one row, and
 * then raise the version. Names are unique except the empty one, which several layers may share.
 */
#include "platform/physics/Layers.h"

#include "platform/Log.h"

#include <array>

namespace {

struct LayerTable {
    std::array<std::string, Layers::kCount> names;
    std::array<std::uint32_t, Layers::kCount> collides;  // row per layer: bit b set when it collides with b
    std::uint32_t version = 1;
};

// Raises the version rather than setting it back to 1, so a reset also shows as a change to
// whoever remembers an earlier number.
void Defaults(LayerTable& t) {
    for (int i = 0; i < Layers::kCount; ++i) t.names[static_cast<std::size_t>(i)] = Layers::BuiltInName(i);
    t.collides.fill(0xFFFFFFFFu);
    ++t.version;
}

LayerTable& Table() {
    static LayerTable table = [] {
        LayerTable t;
        Defaults(t);
        return t;
    }();
    return table;
}

// Returned by reference for a bad index, so it has to outlive the calls.
const std::string kNoName;

}  // namespace

const std::string& Layers::BuiltInName(int layer) {
    // Entries without an initialiser, 6 to 31, are empty strings.
    static const std::string names[kCount] = {"Default", "TransparentFX", "Ignore Raycast",
                                              "",        "Water",         "UI"};
    return IsValid(layer) ? names[layer] : kNoName;
}

const std::string& Layers::Name(int layer) { return IsValid(layer) ? Table().names[layer] : kNoName; }

bool Layers::SetName(int layer, std::string_view name) {
    if (!IsValid(layer)) {
        Log::Errorf("Layer index {} is out of range; layers are numbered 0 to 31.", layer);
        return false;
    }
    LayerTable& t = Table();
    // An empty name skips the duplicate search, which is how a layer loses its name.
    if (!name.empty()) {
        for (int i = 0; i < kCount; ++i) {
            if (i != layer && t.names[i] == name) {
                Log::Errorf("Layer name \"{}\" is already used by layer {}; give layer {} another name.",
                            name, i, layer);
                return false;
            }
        }
    }
    t.names[layer] = std::string(name);
    return true;
}

int Layers::NameToLayer(std::string_view name) {
    // Several layers can share the empty name, so it identifies none of them.
    if (name.empty()) return -1;
    const LayerTable& t = Table();
    for (int i = 0; i < kCount; ++i)
        if (t.names[i] == name) return i;
    return -1;
}

LayerMask Layers::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask mask;
    for (std::string_view n : names) {
        int layer = NameToLayer(n);
        if (layer < 0) {
            Log::Errorf("Unknown layer name \"{}\" in a layer mask; name it in build.json.", n);
            continue;
        }
        // One bit per layer: "Default" (0) and "Water" (4) give 0x1 | 0x10 = 0x11.
        mask.value |= 1u << layer;
    }
    return mask;
}

bool Layers::Collide(int a, int b) {
    if (!IsValid(a) || !IsValid(b)) return false;
    return (Table().collides[a] >> b) & 1u;
}

void Layers::SetCollide(int a, int b, bool collide) {
    if (!IsValid(a) || !IsValid(b)) {
        Log::Errorf("Layer collision between {} and {} ignored: layers are numbered 0 to 31.", a, b);
        return;
    }
    LayerTable& t = Table();
    if (collide) {
        // The unsigned 1u keeps the shift for layer 31 at 0x80000000. With a == b both lines touch
        // the same bit.
        t.collides[a] |= 1u << b;
        t.collides[b] |= 1u << a;
    } else {
        t.collides[a] &= ~(1u << b);
        t.collides[b] &= ~(1u << a);
    }
    ++t.version;
}

LayerMask Layers::CollisionMask(int layer) { return {IsValid(layer) ? Table().collides[layer] : 0u}; }

void Layers::SetCollisionMask(int layer, LayerMask mask) {
    if (!IsValid(layer)) {
        Log::Errorf("Collision mask for layer {} ignored: layers are numbered 0 to 31.", layer);
        return;
    }
    // The mask replaces the whole row, so bits missing from it are cleared. For layer 2 and mask
    // 0x1, row 2 becomes 0x1, row 0 gains bit 2 and rows 1 to 31 lose it.
    for (int other = 0; other < kCount; ++other) {
        const bool on = mask.Contains(other);
        LayerTable& t = Table();
        if (on) {
            t.collides[layer] |= 1u << other;
            t.collides[other] |= 1u << layer;
        } else {
            t.collides[layer] &= ~(1u << other);
            t.collides[other] &= ~(1u << layer);
        }
    }
    // Raised once for the whole row, even if no bit changed.
    ++Table().version;
}

std::uint32_t Layers::MatrixVersion() { return Table().version; }

void Layers::Reset() { Defaults(Table()); }
