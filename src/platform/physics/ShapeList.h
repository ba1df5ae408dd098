#pragma once
// The shapes a collider hands to its body, already mapped from the collider object's local space
// into the body's frame and checked against what Box2D accepts (Box2D asserts on degenerate shapes,
// so nothing unchecked reaches it).
#include "platform/Math.h"
#include "platform/physics/ShapeMap.h"

#include <box2d/b2_math.h>

#include <span>
#include <string>
#include <vector>

class ShapeList {
public:
    enum class Kind { Polygon, Circle, Chain };
    struct Shape {
        Kind kind;
        int first;  // into points()
        int count;
        float radius;  // circles
    };

    explicit ShapeList(const ShapeMap& localToBody) : map_(localToBody) {}
    // Starts over for another collider, keeping the buffers (no heap work once they have grown).
    void Reset(const ShapeMap& localToBody) {
        map_ = localToBody;
        shapes_.clear();
        points_.clear();
    }

    const ShapeMap& map() const { return map_; }
    // Each returns false with `error` set, adding nothing, when the mapped shape is unusable.
    bool AddPolygon(std::span<const Vec2> local, std::string& error);
    bool AddCircle(Vec2 localCenter, float localRadius, std::string& error);
    // Adds the polyline twice, once each way: Box2D's chains collide on one side only.
    bool AddChain(std::span<const Vec2> local, std::string& error);

    const std::vector<Shape>& shapes() const { return shapes_; }
    const b2Vec2* points(const Shape& s) const { return points_.data() + s.first; }
    bool SameLayout(const ShapeList& other) const;

private:
    // Appends the mapped points; false (adding nothing) when one is not finite.
    bool MapPoints(std::span<const Vec2> local, std::string& error);

    ShapeMap map_;
    std::vector<Shape> shapes_;
    std::vector<b2Vec2> points_;
};
