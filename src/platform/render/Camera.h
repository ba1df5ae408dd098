#pragma once
// An orthographic camera looking at the z = 0 plane. orthographicSize is half the visible height in
// world units; the visible width follows the screen's aspect ratio. The camera's position is the
// centre of the view and its rotation turns the view; its scale is ignored.
//
// Screen points are pixels with the origin at the bottom-left (as the input service reports the
// pointer). The z of a screen point is the distance along the view axis: WorldToScreenPoint gives
// world z minus camera z, and ScreenToWorldPoint puts the point at camera z plus screen z, so a
// camera at z = -10 maps screen z 10 onto the z = 0 plane.
#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Math.h"

class Camera : public Component {
    SUNDOWN_COMPONENT(Camera)

    float orthographicSize = 5;
    // Cameras draw in rising depth. A camera that clears fills the screen first with its
    // background (a solid colour, or a vertical gradient top -> middle -> backgroundColor).
    int depth = 0;
    bool clear = true;
    Color backgroundColor = Color::Hex(0x2B1B4A);
    bool gradientBackground = false;
    Color gradientTop = Color::Hex(0x2B1B4A);
    Color gradientMiddle = Color::Hex(0x8E3B6F);
    float gradientMiddleAt = 0.55f;            // height of the middle colour, 0 bottom .. 1 top of the screen
    LayerMask cullingMask = LayerMask::All();  // object layers this camera draws

    // The enabled camera tagged "MainCamera", else the first enabled camera; null when none.
    static Camera* main();

    // The screen this camera draws to (Screen::width/height).
    int pixelWidth() const;
    int pixelHeight() const;

    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    // The same projections for a screen of a given size.
    Vec3 WorldToScreenPoint(Vec3 world, int width, int height) const;
    Vec3 ScreenToWorldPoint(Vec3 screen, int width, int height) const;
    // Screen pixels per world unit for a screen `height` pixels tall.
    float PixelsPerUnit(int height) const;
    // Half the visible width in world units.
    float HalfWidth(int width, int height) const;

    void Describe(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderRegistry;
    int registryIndex_ = -1;
};
