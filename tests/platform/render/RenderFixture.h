#pragma once
// A scene drawn into an offscreen frame by the real renderer module, and sprites of plain colours
// to find again in its pixels.
#include "EngineFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/RenderModule.h"
#include "platform/render/SpriteLibrary.h"

#include <gtest/gtest.h>

#include <string>

// A solid sprite of one colour: size in units, 32 pixels a unit, pivot at the centre.
inline void DefineSolidSprite(const std::string& name, Color color, Vec2 size = {1, 1},
                              Vec2 pivot = {0.5f, 0.5f}) {
    SpriteLibrary::Instance().Define(
        {name,
         static_cast<int>(size.x * 32),
         static_cast<int>(size.y * 32),
         pivot,
         32,
         {},
         [color](Painter& p) {
             p.Fill(Shape::Box((p.lo() + p.hi()) * 0.5f, (p.hi() - p.lo()) * 0.5f), color);
         }});
}

inline bool Near(Rgba8 a, Rgba8 b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

struct RenderFixture : EngineFixture {
    RenderModule& render;
    Camera* camera = nullptr;

    explicit RenderFixture(int width = 320, int height = 180) : render(engine.Module<RenderModule>()) {
        render.UseOffscreen(width, height);
        SceneObject* cam = scene.CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 0, -10});
        camera = cam->AddComponent<Camera>();
        camera->backgroundColor = Color::Hex(0x102030);
    }
    Image Draw() {
        Image img;
        EXPECT_TRUE(render.DrawFrame());
        EXPECT_TRUE(render.Capture(img));
        return img;
    }
    // The pixel under a world point, through the camera's own projection.
    Rgba8 PixelAtWorld(const Image& img, Vec3 world) const {
        const Vec3 s = camera->WorldToScreenPoint(world);
        return img.AtFromBottom(static_cast<int>(s.x), static_cast<int>(s.y));
    }
};
