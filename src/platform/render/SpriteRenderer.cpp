/*
 * Draws one named library sprite and reports its world extent. Both bounds and drawing go through
 * currentSprite, which keeps its lookup in mutable members, so even a const call may write to the
 * object.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"
#include "platform/render/DrawContext.h"
#include "platform/render/SpriteLibrary.h"

SUNDOWN_REGISTER_COMPONENT(SpriteRenderer);

const Sprite* SpriteRenderer::currentSprite() const {
    SpriteLibrary& lib = SpriteLibrary::Instance();
    // Content and game code set the name directly; resolve again only when it changed.
    if (sprite != resolvedName_ || lib.generation() != resolvedGeneration_) {
        // A failed lookup is kept as null too, and is retried only once the name or the library's
        // generation changes.
        resolvedName_ = sprite;
        resolvedGeneration_ = lib.generation();
        resolved_ = sprite.empty() ? nullptr : lib.Find(sprite);
    }
    return resolved_;
}

Bounds SpriteRenderer::bounds() const {
    const Sprite* s = currentSprite();
    const Vec3 pos = transform().position();
    if (!s) return {pos, {}};
    const DrawTransform m = DrawTransform::Of(transform());
    const Vec2 size = s->worldSize();
    // Corners relative to the pivot: size 2 by 4 with pivot (0.5, 0.25) gives (-1, -1) to (1, 3).
    const Vec2 lo{-s->pivot.x * size.x, -s->pivot.y * size.y}, hi = lo + size;
    Vec2 mn{1e30f, 1e30f}, mx{-1e30f, -1e30f};
    // All four corners are needed, since after a turn lo and hi may no longer be the extremes.
    for (Vec2 c : {lo, hi, Vec2{lo.x, hi.y}, Vec2{hi.x, lo.y}}) {
        const Vec2 p = m.Apply(c);
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
    }
    return Bounds::FromMinMax({mn, pos.z}, {mx, pos.z});
}

void SpriteRenderer::Draw(DrawContext& ctx) {
    if (const Sprite* s = currentSprite())
        ctx.DrawSprite(*s, DrawTransform::Of(transform()), color, flipX, flipY);
}

void SpriteRenderer::Describe(Fields& f) {
    f("sprite", sprite);
    f("color", color);
    f("flipX", flipX);
    f("flipY", flipY);
    DescribeSorting(f);
}
