/*
 * Draws a path through a list of points as a solid band or a row of dots, with width and colour
 * blended from start to end by distance. The points are either set directly or copied from a
 * LinePointSource by Refill, and setting them directly detaches the source. Draw first stores the
 * running distance of each point in scratch_, which DrawSolid and DrawDots both read. WorldPoint
 * reads positions_ as it stands, so the points must be brought up to date before it is called.
 */
#include "platform/render/LineRenderer.h"

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"
#include "platform/render/DrawContext.h"

SUNDOWN_REGISTER_COMPONENT(LineRenderer);

void LineRenderer::Refill() const {
    stale_ = false;
    // Uses source_ unchecked, so it may only run while a source is set; SetPointSource marks the
    // points stale only in that case.
    source_->FillLinePoints(positions_);
}

void LineRenderer::SetPointSource(const LinePointSource* source) {
    points();  // a source going away leaves the points it gave last
    // The new source is not read here, only marked as due, so it must stay alive until it is
    // replaced or cleared.
    source_ = source;
    stale_ = source != nullptr;
}

void LineRenderer::SetPositionCount(int count) {
    // The source is detached first, otherwise its next refill would overwrite the change. The
    // points it gave last are kept and resized.
    if (source_) SetPointSource(nullptr);
    positions_.resize(static_cast<std::size_t>(std::max(count, 0)));
}

void LineRenderer::SetPosition(int index, Vec3 p) {
    if (source_) SetPointSource(nullptr);
    if (index < 0 || static_cast<std::size_t>(index) >= positions_.size()) {
        // Only the first bad index is logged, so a caller repeating the mistake every frame does
        // not flood the log.
        if (!reportedIndex_)
            Log::Errorf("LineRenderer: position index {} is outside 0..{}; set positionCount first.", index,
                        positionCount() - 1);
        reportedIndex_ = true;
        return;
    }
    positions_[static_cast<std::size_t>(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
    // positionCount() also brings the points up to date, so it has to come before positions_ is
    // read.
    if (index < 0 || index >= positionCount()) return {};
    return positions_[static_cast<std::size_t>(index)];
}

void LineRenderer::SetPositions(std::span<const Vec3> ps) {
    if (source_) SetPointSource(nullptr);
    positions_.assign(ps.begin(), ps.end());
}

// Callers have brought the points up to date (positionCount() or points()).
Vec2 LineRenderer::WorldPoint(int i) const {
    const Vec3 p = positions_[static_cast<std::size_t>(i)];
    return useWorldSpace ? p.xy() : transform().ShownPoint(p).xy();
}

Bounds LineRenderer::bounds() const {
    const Vec3 pos = transform().position();
    if (points().empty()) return {pos, {}};
    Vec2 lo = WorldPoint(0), hi = lo;
    for (int i = 1; i < positionCount(); ++i) {
        const Vec2 p = WorldPoint(i);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    // Half the greater width on every side: widths 0.2 and 0.6 pad by 0.3. The absolute values
    // keep a negative width from shrinking the box.
    const float pad = std::max(std::abs(startWidth), std::abs(endWidth)) * 0.5f;
    return Bounds::FromMinMax({lo.x - pad, lo.y - pad, pos.z}, {hi.x + pad, hi.y + pad, pos.z});
}

void LineRenderer::Draw(DrawContext& ctx) {
    if (positionCount() < 2) return;
    // Widths and colours blend by distance along the line.
    scratch_.resize(positions_.size());
    // Each entry is the path length up to that point: (0,0), (3,0), (3,4) give 0, 3, 7.
    scratch_[0] = 0;
    for (int i = 1; i < positionCount(); ++i)
        scratch_[static_cast<std::size_t>(i)] =
            scratch_[static_cast<std::size_t>(i - 1)] + Vec2::Distance(WorldPoint(i - 1), WorldPoint(i));
    if (dotted) DrawDots(ctx);
    else DrawSolid(ctx);
}

void LineRenderer::DrawSolid(DrawContext& ctx) {
    // The floor avoids dividing by zero when all the points coincide.
    const float total = std::max(scratch_.back(), 1e-6f);
    const int n = positionCount();
    Vec2 prevL, prevR;
    Color prevC;
    for (int i = 0; i < n; ++i) {
        const Vec2 p = WorldPoint(i);
        // Joint direction: the mean of the neighbouring segments' normals, stretched to keep width
        // (capped so sharp turns do not spike).
        const Vec2 dIn = i > 0 ? (p - WorldPoint(i - 1)).Normalized() : Vec2{};
        const Vec2 dOut = i + 1 < n ? (WorldPoint(i + 1) - p).Normalized() : Vec2{};
        Vec2 dir = (dIn + dOut).Normalized();
        // Where the path doubles straight back the two directions cancel out, so the outgoing one
        // is used, or the incoming one at the last point.
        if (dir.SqrLength() == 0) dir = dOut.SqrLength() > 0 ? dOut : dIn;
        const Vec2 normal{-dir.y, dir.x};
        const Vec2 segNormal = dOut.SqrLength() > 0 ? Vec2{-dOut.y, dOut.x} : Vec2{-dIn.y, dIn.x};
        // Dividing by this cosine keeps the band's width through a bend: a 90° turn gives about
        // 0.71 and stretches the joint 1.41 times. The floor of 0.5 limits the stretch to double,
        // reached at a 120° turn.
        const float cosHalf = std::max(Vec2::Dot(normal, segNormal), 0.5f);
        const float t = scratch_[static_cast<std::size_t>(i)] / total;
        const float half = Mathf::Lerp(startWidth, endWidth, t) * 0.5f / cosHalf;
        const Color c = Mathf::Lerp(startColor, endColor, t);
        const Vec2 l = p + normal * half, r = p - normal * half;
        // Each quad starts on the edge where the last one ended, so the band has no gaps; the
        // first point only sets that edge.
        if (i > 0) ctx.FillQuad(prevL, l, r, prevR, prevC, c, c, prevC);
        prevL = l;
        prevR = r;
        prevC = c;
    }
}

void LineRenderer::DrawDots(DrawContext& ctx) {
    const float total = scratch_.back();
    // The minimum keeps the loop moving when dotSpacing is zero or negative.
    const float step = std::max(dotSpacing, 0.01f);
    // Never more dots than fit on a screen's worth of path: a huge line must not stall a frame.
    const int maxDots = 2000;
    int seg = 0, dots = 0;
    // The small allowance keeps rounding from losing the last dot: length 1 at spacing 0.25 gives
    // five dots, both ends included.
    for (float s = 0; s <= total + 1e-5f && dots < maxDots; s += step, ++dots) {
        while (seg + 2 < positionCount() && scratch_[static_cast<std::size_t>(seg + 1)] < s) ++seg;
        // `seg` only moves forward, as s only grows. With distances 0, 3, 7 and s = 5 it is 1, and
        // the dot lies (5 - 3) / 4 = 0.5 along that segment; repeated points make b equal a, hence
        // the check below.
        const float a = scratch_[static_cast<std::size_t>(seg)],
                    b = scratch_[static_cast<std::size_t>(seg + 1)];
        const Vec2 p = Mathf::Lerp(WorldPoint(seg), WorldPoint(seg + 1), b > a ? (s - a) / (b - a) : 0.0f);
        const float t = total > 0 ? s / total : 0.0f;
        const float radius = Mathf::Lerp(startWidth, endWidth, t) * 0.5f;
        if (radius <= 0) continue;
        // Detail follows the radius in pixels: 0.25 units at 40 pixels per unit gives 10 sides,
        // within the limits of 6 and 16.
        const int segments = std::clamp(static_cast<int>(radius * ctx.pixelsPerUnit()), 6, 16);
        ctx.FillCircle(p, radius, Mathf::Lerp(startColor, endColor, t), segments);
    }
}

void LineRenderer::Describe(Fields& f) {
    points();  // a dump shows the source's latest points
    f("positions", positions_);
    f("useWorldSpace", useWorldSpace);
    f("startWidth", startWidth);
    f("endWidth", endWidth);
    f("startColor", startColor);
    f("endColor", endColor);
    f("dotted", dotted);
    f("dotSpacing", dotSpacing);
    DescribeSorting(f);
    f.Property("positionCount", positionCount());
}
