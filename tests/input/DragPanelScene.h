#pragma once
// A level's input side in miniature: a camera canvas with the screen-covering drag panel, its two
// markers and drag line, and two buttons on top ("JumpBtn" at the bottom right, "ForwardBtn" at the
// bottom left). The camera stands at (0, 0, -10) with orthographic size 5, so on the 1280x720
// screen one world unit is 72 pixels and the screen centre (640, 360) is the world origin.
// Gestures are journalled as "Drag(true)", "Swipe(Tap)"...
#include "Recorder.h"
#include "input/DragInput.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/ui/UiFixture.h"

#include <fmt/format.h>

#include <functional>

// Builds the panel, its markers and line, the camera and the two buttons on a UI scene.
struct DragPanel {
    Camera* camera;
    SceneObject* panelObject;
    DragInput* panel;
    SceneObject* jumpButton;
    SceneObject* forwardButton;
    LineRenderer* line;
    Subscription dragEvents, swipes;

    DragPanel(UiScene& ui, bool drivePanel) {
        SceneObject* eye = ui.scene.CreateObject("Main Camera");
        eye->transform().SetPosition({0, 0, -10});
        camera = eye->AddComponent<Camera>();
        ui.canvas->renderMode = CanvasRenderMode::ScreenSpaceCamera;
        ui.canvas->worldCamera = camera;

        panelObject = ui.Stretched("DragPanel");
        panelObject->GetComponent<UiImage>()->color = Color::Clear();
        panel = panelObject->AddComponent<DragInput>();
        panel->startPosition = &ui.scene.CreateObject("StartMarker")->transform();
        panel->endPosition = &ui.scene.CreateObject("EndMarker")->transform();
        line = ui.scene.CreateObject("DragLine")->AddComponent<LineRenderer>();
        panel->inputLine = line;
        jumpButton = ui.Element("JumpBtn", {500, -250}, {120, 120});
        forwardButton = ui.Element("ForwardBtn", {-500, -250}, {120, 120});
        if (drivePanel)
            ui.scene.CreateObject("Driver")->AddComponent<EachFrame>()->call = [this] { panel->InputLoop(); };

        Journal& journal = ui.journal;
        dragEvents = DragInput::OnDragEvent.Subscribe(
            [&journal](bool on) { journal.Add(fmt::format("Drag({})", on)); });
        swipes = DragInput::OnSwipe.Subscribe([&journal](SwipeDirection d) {
            journal.Add(fmt::format("Swipe({})", EnumNames<SwipeDirection>::names[static_cast<int>(d)]));
        });
    }

    // Screen pixels of a world point on the z = 0 plane.
    static Vec2 Pixel(float x, float y) { return {640 + 72 * x, 360 + 72 * y}; }
};

struct DragPanelScene : UiFixture, DragPanel {
    explicit DragPanelScene(bool drivePanel = true) : DragPanel(*this, drivePanel) {
        Frame();  // starts the panel
    }
};
