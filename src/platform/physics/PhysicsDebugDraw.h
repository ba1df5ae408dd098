#pragma once
// A snapshot of the physics world as lines, circles and points in world units, for an overlay the
// renderer draws on request. Filling it allocates only while its vectors grow.
#include "platform/Math.h"

#include <vector>

struct PhysicsDebugDraw {
    struct Line {
        Vec2 a, b;
        Color color;
    };
    struct Circle {
        Vec2 center;
        float radius;
        Color color;
    };
    struct Point {
        Vec2 position;
        Color color;
    };

    // Colours by role, so a glance tells awake from sleeping and solid from trigger.
    static constexpr Color kDynamic = Color::Hex(0xE6B34D);
    static constexpr Color kSleeping = Color::Hex(0x8C8C8C);
    static constexpr Color kKinematic = Color::Hex(0x6FA8DC);
    static constexpr Color kStatic = Color::Hex(0x7FBF7F);
    static constexpr Color kTrigger = Color::Hex(0xD96CD9);
    static constexpr Color kUnsimulated = Color::Hex(0x595959);
    static constexpr Color kJoint = Color::Hex(0x59C7C7);
    static constexpr Color kContact = Color::Hex(0xFF4040);
    static constexpr Color kCenterOfMass = Color::Hex(0xFFFFFF);

    std::vector<Line> lines;
    std::vector<Circle> circles;
    std::vector<Point> points;

    void Clear() {
        lines.clear();
        circles.clear();
        points.clear();
    }
};
