/*
 * Feeds scripted touches and mouse events to the event system and checks which objects are
 * notified, in what order and with what data. SendFrame plays one frame of script; probes on the
 * scene objects write each notification to a shared journal as "Name.Event" and keep the data of
 * the latest one. Other tests ask Raycast directly, or hand Process a raw input that a script
 * would not produce. The default screen is 1280x720, so 640 360 is its centre.
 */
#include "platform/render/Camera.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// A panel over the whole screen with a probe, and a probed button on top of it at the centre.
struct PanelAndButton : UiFixture {
    // Members are initialised in this order, which makes the button the later sibling and so the
    // one on top. Swapping the two would put the panel over it.
    SceneObject* panel = Stretched("Panel");
    // Covers 590 to 690 by 310 to 410; the scripts rely on this to choose points on the button or
    // on the bare panel.
    SceneObject* button = Element("Btn", {0, 0}, {100, 100});
    PanelAndButton() {
        panel->AddComponent<PointerProbe>();
        button->AddComponent<PointerProbe>();
    }
};

struct GestureCase {
    const char* name;
    // A '|' ends a frame, while a newline keeps the next event in the same frame.
    const char* script;  // one frame a line
    Lines want;
};
// Printed by name: ctest names and failure lines stay the same on every build.
void PrintTo(const GestureCase& c, std::ostream* os) { *os << c.name; }

class Gestures : public ::testing::TestWithParam<GestureCase> {};

TEST_P(Gestures, DeliverNotificationsInOrder) {
    PanelAndButton ui;
    std::string s = GetParam().script;
    // Cuts the script at each '|'. For "a|b|" the frames start at 0 and 2, then start becomes 4,
    // the length, and the loop ends, so a trailing '|' adds no empty frame. Without one, the last
    // piece runs to the end of the string.
    for (std::size_t start = 0; start < s.size();) {
        std::size_t end = s.find('|', start);
        if (end == std::string::npos) end = s.size();
        ui.SendFrame(s.substr(start, end - start));
        start = end + 1;
    }
    EXPECT_EQ(ui.journal.lines, GetParam().want);
}

// Drag deltas count from the previous frame, not from the press: in TouchDrag the step to 212 is
// 12 pixels from the start and begins the drag, yet reports (6,0). The frame that repeats 212
// reports nothing. A release over the pressed object still clicks after a drag, and the click
// comes before EndDrag; in TouchSlidesOntoButton the release is over another object, so there is
// no click. A touch ends with an exit because the pointer goes away with the finger.
INSTANTIATE_TEST_SUITE_P(
    EventSystem, Gestures,
    ::testing::Values(
        GestureCase{"TouchTap",
                    "touch down 0 200 200|touch up 0 200 200|",
                    {"Panel.Enter", "Panel.Down", "Panel.Up", "Panel.Click", "Panel.Exit"}},
        // Under the drag threshold of 10 px: no drag, still a click.
        GestureCase{"TouchWiggle",
                    "touch down 0 200 200|touch move 0 206 200|touch up 0 206 200|",
                    {"Panel.Enter", "Panel.Down", "Panel.Up", "Panel.Click", "Panel.Exit"}},
        GestureCase{"TouchDrag",
                    "touch down 0 200 200|touch move 0 206 200|touch move 0 212 200|touch move 0 212 200|"
                    "touch move 0 232 210|touch up 0 232 210|",
                    {"Panel.Enter", "Panel.Down", "Panel.BeginDrag", "Panel.Drag(6,0)", "Panel.Drag(20,10)",
                     "Panel.Up", "Panel.Click", "Panel.EndDrag", "Panel.Exit"}},
        // The press stays with the panel; the button is only entered and left.
        GestureCase{"TouchSlidesOntoButton",
                    "touch down 0 500 360|touch move 0 640 360|touch up 0 640 360|",
                    {"Panel.Enter", "Panel.Down", "Panel.Exit", "Btn.Enter", "Panel.BeginDrag",
                     "Panel.Drag(140,0)", "Panel.Up", "Panel.EndDrag", "Btn.Exit"}},
        GestureCase{"TouchOnTheTopmost",
                    "touch down 3 640 360|touch up 3 640 360|",
                    {"Btn.Enter", "Btn.Down", "Btn.Up", "Btn.Click", "Btn.Exit"}},
        // The mouse hovers, so it enters and leaves without pressing, and stays after a click.
        GestureCase{"MouseHoverAndClick",
                    "pointer move 200 200|pointer move 640 360|pointer down 640 360|pointer up 640 360|",
                    {"Panel.Enter", "Panel.Exit", "Btn.Enter", "Btn.Down", "Btn.Up", "Btn.Click"}},
        // A press and release within one frame still makes a click.
        GestureCase{"MouseClickWithinAFrame",
                    "pointer down 200 200\npointer up 200 200|",
                    {"Panel.Enter", "Panel.Down", "Panel.Up", "Panel.Click"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EventSystem, EachTouchHasItsOwnPress) {
    PanelAndButton ui;
    // Both touches go down in one frame and are handled in script order. Lifting the second first
    // must leave the panel's press intact, so that it can still click a frame later.
    ui.SendFrame("touch down 0 200 200\ntouch down 1 640 360");
    ui.SendFrame("touch up 1 640 360");
    ui.SendFrame("touch up 0 200 200");
    EXPECT_EQ(ui.journal.lines, (Lines{"Panel.Enter", "Panel.Down", "Btn.Enter", "Btn.Down", "Btn.Up",
                                       "Btn.Click", "Btn.Exit", "Panel.Up", "Panel.Click", "Panel.Exit"}));
}

TEST(EventSystem, NotificationsCarryPositionDeltaAndRaycast) {
    PanelAndButton ui;
    auto* probe = ui.panel->GetComponent<PointerProbe>();
    // Left of the button, whose edge is at 590, so the panel takes the press.
    ui.SendFrame("touch down 0 500 360");
    EXPECT_EQ(probe->last.position, (Vec2{500, 360}));
    EXPECT_EQ(probe->last.pointerCurrentRaycast.name(), "Panel");
    EXPECT_TRUE(probe->last.pointerCurrentRaycast.isValid());
    EXPECT_EQ(probe->last.pressEventCamera(), nullptr);  // an overlay canvas has no camera
    // The panel keeps the press while the touch is over the button, so it goes on receiving
    // notifications and its probe stays current.
    ui.SendFrame("touch move 0 640 360");
    // The exit reports what the pointer has moved onto.
    EXPECT_EQ(ui.journal.lines.at(2), "Panel.Exit");
    EXPECT_EQ(probe->last.pointerCurrentRaycast.name(), "Btn");
    // 640 - 500 = 140 across in one frame, while pressPosition stays where the touch went down.
    EXPECT_EQ(probe->last.delta, (Vec2{140, 0}));
    EXPECT_EQ(probe->last.pressPosition, (Vec2{500, 360}));
}

TEST(EventSystem, PressesGoUpTheTreeToTheFirstHandler) {
    UiFixture ui;
    SceneObject* button = ui.Element("Btn", {}, {200, 100});
    button->AddComponent<PointerProbe>();
    // The icon covers the touched point and is what the raycast hits, but enter, press and click
    // all land on its parent, the nearest object with a handler.
    ui.Element("Icon", {}, {50, 50}, button);  // an image without handlers on top
    ui.SendFrame("touch down 0 640 360");
    ui.SendFrame("touch up 0 640 360");
    EXPECT_EQ(ui.journal.lines, (Lines{"Btn.Enter", "Btn.Down", "Btn.Up", "Btn.Click", "Btn.Exit"}));
}

TEST(EventSystem, WhatIsHitFollowsDrawingOrderAndTheRaycastFlags) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below can't capture; everything they need comes
        // in as an argument.
        void (*arrange)(UiFixture&, SceneObject* back, SceneObject* front);
        const char* want;
    };
    const Case cases[] = {
        {"later sibling on top", [](UiFixture&, SceneObject*, SceneObject*) {}, "Front"},
        {"not a raycast target",
         [](UiFixture&, SceneObject*, SceneObject* f) { f->GetComponent<UiImage>()->raycastTarget = false; },
         "Back"},
        {"graphic disabled",
         [](UiFixture&, SceneObject*, SceneObject* f) { f->GetComponent<UiImage>()->SetEnabled(false); },
         "Back"},
        {"object inactive", [](UiFixture&, SceneObject*, SceneObject* f) { f->SetActive(false); }, "Back"},
        {"group lets pointers through",
         [](UiFixture&, SceneObject*, SceneObject* f) {
             f->AddComponent<CanvasGroup>()->blocksRaycasts = false;
         },
         "Back"},
        {"invisible still catches",
         [](UiFixture&, SceneObject*, SceneObject* f) { f->GetComponent<UiImage>()->color.a = 0; }, "Front"},
        {"higher canvas on top",
         [](UiFixture& ui, SceneObject* b, SceneObject*) {
             SceneObject* top = ui.scene.CreateObject("Top");
             top->AddComponent<Canvas>()->sortingOrder = 5;
             // Passing false keeps the local placement, so Back stays centred under its new
             // canvas. It would otherwise lose to Front; the order of 5 lifts it above.
             b->transform().SetParent(&top->transform(), false);
         },
         "Back"},
        {"overlay over camera canvas",
         [](UiFixture& ui, SceneObject*, SceneObject*) {
             ui.canvas->renderMode = CanvasRenderMode::ScreenSpaceCamera;
             SceneObject* overlay = ui.scene.CreateObject("Overlay");
             // The negative order shows that the render mode is compared before the sorting order:
             // an overlay wins over a camera canvas even at -5.
             overlay->AddComponent<Canvas>()->sortingOrder = -5;
             ui.Element("Hud", {}, {50, 50}, overlay);
         },
         "Hud"},
        {"outside everything",
         [](UiFixture&, SceneObject* b, SceneObject* f) { b->SetActive(false), f->SetActive(false); }, ""},
    };
    for (const Case& c : cases) {
        // A fresh scene for each case, since arrange changes objects and canvases for good.
        UiFixture ui;
        SceneObject* back = ui.Element("Back", {}, {300, 300});
        SceneObject* front = ui.Element("Front", {}, {100, 100});
        c.arrange(ui, back, front);
        RaycastResult hit = ui.events.Raycast({640, 360});
        EXPECT_EQ(hit.name(), c.want) << c.name;
        // A hit is valid exactly when the case expects a name.
        EXPECT_EQ(hit.isValid(), *c.want != '\0') << c.name;
    }
}

TEST(EventSystem, AnElementDestroyedWhilePressedIsForgotten) {
    PanelAndButton ui;
    ui.SendFrame("touch down 0 640 360");
    ui.engine.Destroy(ui.button);
    // Lets a frame pass with the object gone, before any new input for the touch arrives.
    ui.Frame();
    ASSERT_NE(ui.events.Pointer(0), nullptr);
    // The pointer lives on, as the finger is still down, but it must not hold on to the destroyed
    // button.
    EXPECT_EQ(ui.events.Pointer(0)->pointerPress, nullptr);
    ui.SendFrame("touch move 0 300 300");
    ui.SendFrame("touch up 0 300 300");
    // The button hears nothing after its destruction. The panel is entered and left but gets no Up
    // or Click, because the press was never its own.
    EXPECT_EQ(ui.journal.lines, (Lines{"Btn.Enter", "Btn.Down", "Panel.Enter", "Panel.Exit"}));
    EXPECT_EQ(ui.events.Pointer(0), nullptr);
}

TEST(EventSystem, CameraCanvasesReportTheirCameraAndWorldPointsOnTheGround) {
    PanelAndButton ui;
    SceneObject* eye = ui.scene.CreateObject("Camera");
    eye->transform().SetPosition({10, 2, -10});
    auto* camera = eye->AddComponent<Camera>();
    // The size is half the visible height, so 10 units span 720 pixels.
    camera->orthographicSize = 5;  // 72 pixels a unit on the 720-pixel screen
    ui.canvas->renderMode = CanvasRenderMode::ScreenSpaceCamera;
    ui.canvas->worldCamera = camera;
    auto* probe = ui.panel->GetComponent<PointerProbe>();

    // 72 pixels right of and 36 above the centre, which is 1 and 0.5 units from the camera at (10,
    // 2): the point (11, 2.5). It lies on the plane z = 0, not at the camera's depth of -10.
    ui.SendFrame("touch down 0 712 396");
    EXPECT_EQ(probe->last.pressEventCamera(), camera);
    Vec3 world = probe->last.pointerCurrentRaycast.worldPosition;
    EXPECT_NEAR(world.x, 10 + 72.0f / 72, 1e-4f);
    EXPECT_NEAR(world.y, 2 + 36.0f / 72, 1e-4f);
    EXPECT_EQ(world.z, 0);
    // Released where nothing is hit: no object, but still the point under the finger.
    ui.panel->SetActive(false);
    // With both objects inactive the next raycast finds no element at all.
    ui.button->SetActive(false);
    ui.SendFrame("touch move 0 640 360");
    // Read while the touch is still down, as the pointer is dropped on release. The centre of the
    // screen maps to the camera's own x and y.
    RaycastResult nothing = ui.events.Pointer(0)->pointerCurrentRaycast;
    EXPECT_FALSE(nothing.isValid());
    EXPECT_NEAR(nothing.worldPosition.x, 10, 1e-4f);
    EXPECT_NEAR(nothing.worldPosition.y, 2, 1e-4f);
}

TEST(EventSystem, ATouchWhosePressWasNeverSeenIsIgnored) {
    PanelAndButton ui;
    // Given to Process directly, as a finger already down when the event system first sees it:
    // held is set with no press before it. The point is over the button, so silence can't come
    // from missing it.
    EventSystem::PointerInput held;
    held.id = 4;
    held.touch = true;
    held.position = {640, 360};
    held.held = true;
    ui.events.Process(std::span(&held, 1));
    held.held = false;
    held.released = true;
    ui.events.Process(std::span(&held, 1));
    EXPECT_TRUE(ui.journal.lines.empty());
    EXPECT_EQ(ui.events.Pointer(4), nullptr);
}

TEST(EventSystem, LayoutFollowsTheScreenSize) {
    PanelAndButton ui;
    // Twice the default size in both directions, so the button's half width grows from 50 to 100
    // pixels and its right edge moves to 1380. The two points lie 10 pixels to either side of that
    // edge.
    ui.SetScreen(2560, 1440);
    // The button doubled with the screen and stays in the middle.
    EXPECT_EQ(ui.events.Raycast({1280 + 90, 720}).name(), "Btn");
    EXPECT_EQ(ui.events.Raycast({1280 + 110, 720}).name(), "Panel");
}

}  // namespace
