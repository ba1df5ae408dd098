#pragma once
// Base of everything drawn in the world (sprites, lines, particles, terrain). Renderers draw in
// sorting order: sortingLayer first, then sortingOrder, then the farther z first, then the order in
// which they were enabled. Derived classes that override OnEnable or OnDisable call these.
#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/render/Bounds.h"

#include <cstdint>

class DrawContext;

class Renderer : public Component {
public:
    int sortingLayer = 0;
    int sortingOrder = 0;

    // The world-space area this renderer draws into (empty extents when it draws nothing).
    virtual Bounds bounds() const = 0;
    virtual void Draw(DrawContext& context) = 0;

    void OnEnable() override;
    void OnDisable() override;

    std::uint64_t sequence() const { return sequence_; }

protected:
    void DescribeSorting(Fields& f);

private:
    friend class RenderRegistry;
    int registryIndex_ = -1;
    std::uint64_t sequence_ = 0;
};
