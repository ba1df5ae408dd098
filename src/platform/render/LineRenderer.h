#pragma once
// A polyline of points with a width and a colour that blend from the first point to the last. Solid
// lines are drawn as a strip with mitred joints; dotted lines as round dots every `dotSpacing` units
// along the path (the trajectory preview). Points are in world space, or in the object's local
// space when useWorldSpace is off.
#include "platform/render/Renderer.h"

#include <span>
#include <vector>

// Works a line's points out when something reads them (drawing, bounds, the state dump) rather than
// each time they change: for points that change every frame and are seldom looked at, such as a
// preview that stays hidden most of the time.
class LinePointSource {
public:
    virtual void FillLinePoints(std::vector<Vec3>& points) const = 0;

protected:
    ~LinePointSource() = default;
};

class LineRenderer : public Renderer {
    SUNDOWN_COMPONENT(LineRenderer)

    bool useWorldSpace = true;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::White();
    Color endColor = Color::White();
    bool dotted = false;
    float dotSpacing = 0.3f;  // distance between dot centres, world units

    int positionCount() const { return static_cast<int>(points().size()); }
    // New points start at the origin. Growing allocates; a steady count does not.
    void SetPositionCount(int count);
    // Out-of-range indices are reported (once) and ignored.
    void SetPosition(int index, Vec3 position);
    Vec3 GetPosition(int index) const;
    void SetPositions(std::span<const Vec3> positions);
    const std::vector<Vec3>& positions() const { return points(); }

    // From now on the points are the source's, asked for at the first read after each
    // PointsChanged(). Null, or setting points by hand, ends that and keeps the points the source
    // gave last. A source must be taken off (set null) before it goes away.
    void SetPointSource(const LinePointSource* source);
    const LinePointSource* pointSource() const { return source_; }
    void PointsChanged() { stale_ = source_ != nullptr; }

    Bounds bounds() const override;
    void Draw(DrawContext& context) override;
    void Describe(Fields& f) override;

private:
    Vec2 WorldPoint(int i) const;
    void DrawSolid(DrawContext& context);
    void DrawDots(DrawContext& context);

    const std::vector<Vec3>& points() const {
        if (stale_) Refill();
        return positions_;
    }
    void Refill() const;

    mutable std::vector<Vec3> positions_;
    const LinePointSource* source_ = nullptr;
    mutable bool stale_ = false;  // the source's points changed since positions_ was filled
    std::vector<float> scratch_;  // cumulative lengths, reused
    bool reportedIndex_ = false;
};
