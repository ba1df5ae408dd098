/*
 * Converts between world units and screen pixels, and keeps the camera in its engine's
 * RenderRegistry while it is enabled. The projections without a size pass the current screen's to
 * the ones that take it. Both directions share PixelsPerUnit, one scale for x and y, so for the
 * same size they undo each other up to rounding.
 */
#include "platform/render/Camera.h"

#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/Screen.h"

SUNDOWN_REGISTER_COMPONENT(Camera);

namespace {
// Guards the projections against an unset or nonsensical size.
float SafeSize(float s) { return std::isfinite(s) && s > 1e-4f ? s : 1e-4f; }
}  // namespace

Camera* Camera::main() {
    Engine* e = Engine::Current();
    // Null carries through each step, so without a current engine or a registry the result is
    // null.
    RenderRegistry* reg = e ? RenderRegistry::Find(*e) : nullptr;
    return reg ? reg->MainCamera() : nullptr;
}

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }

float Camera::PixelsPerUnit(int height) const {
    // The visible height is twice orthographicSize: size 5 on 1080 pixels gives 108 pixels per
    // unit. A height of 0 counts as 1, as ScreenToWorldPoint divides by this result.
    return static_cast<float>(std::max(height, 1)) / (2.0f * SafeSize(orthographicSize));
}

float Camera::HalfWidth(int width, int height) const {
    return static_cast<float>(std::max(width, 1)) / PixelsPerUnit(height) * 0.5f;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    return WorldToScreenPoint(world, pixelWidth(), pixelHeight());
}
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    return ScreenToWorldPoint(screen, pixelWidth(), pixelHeight());
}

Vec3 Camera::WorldToScreenPoint(Vec3 world, int width, int height) const {
    const Transform& t = transform();
    const Vec3 eye = t.position();
    // The world turns against the camera's rotation. For a camera at the origin turned 90 degrees,
    // world (0, 1) becomes view (1, 0), right of the centre.
    const float a = -t.rotation() * kDeg2Rad, c = std::cos(a), s = std::sin(a);
    const Vec2 d = world.xy() - eye.xy();
    const Vec2 view{d.x * c - d.y * s, d.x * s + d.y * c};
    const float ppu = PixelsPerUnit(height);
    return {std::max(width, 1) * 0.5f + view.x * ppu, std::max(height, 1) * 0.5f + view.y * ppu,
            world.z - eye.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen, int width, int height) const {
    const Transform& t = transform();
    const Vec3 eye = t.position();
    const float ppu = PixelsPerUnit(height);
    const Vec2 view{(screen.x - std::max(width, 1) * 0.5f) / ppu,
                    (screen.y - std::max(height, 1) * 0.5f) / ppu};
    // The angle is positive here, undoing the turn made in WorldToScreenPoint.
    const float a = t.rotation() * kDeg2Rad, c = std::cos(a), s = std::sin(a);
    return {eye.x + view.x * c - view.y * s, eye.y + view.x * s + view.y * c, eye.z + screen.z};
}

void Camera::Describe(Fields& f) {
    f("orthographicSize", orthographicSize);
    f("depth", depth);
    f("clear", clear);
    f("backgroundColor", backgroundColor);
    f("gradientBackground", gradientBackground);
    f("gradientTop", gradientTop);
    f("gradientMiddle", gradientMiddle);
    f("gradientMiddleAt", gradientMiddleAt);
    f("cullingMask", cullingMask);
}

void Camera::OnEnable() { RenderRegistry::Of(gameObject().scene().engine()).Add(this); }
void Camera::OnDisable() { RenderRegistry::Of(gameObject().scene().engine()).Remove(this); }
