#pragma once
// A rider on flat ground in a real physics world, with the level's input side: the drag panel on a
// camera canvas, the four on-screen buttons, a run toggle bound to the mapping, and one
// AnimalInput. The mapping drives the rider and the panel, as in a level (the rider world's own
// driver is switched off). Frames are one physics step each.
#include "input/AnimalInput.h"
#include "input/ButtonHandler.h"
#include "input/DragPanelScene.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Toggle.h"
#include "rider/RiderWorld.h"

struct RiderWithInput : RiderWorld, UiScene, DragPanel {
    using RiderWorld::engine;
    using RiderWorld::journal;
    using RiderWorld::scene;

    AnimalInput* mapping;
    SceneObject* backwardButton;
    SceneObject* dashButton;
    Toggle* runToggle;

    // Screen centres of the buttons (canvas units are pixels on the 1280x720 screen).
    static constexpr Vec2 kForward{140, 110}, kBackward{300, 110}, kJump{1140, 110}, kDash{980, 110},
        kRunToggle{1200, 660};

    explicit RiderWithInput(bool withRider = true)
        : UiScene(RiderWorld::engine, RiderWorld::scene, RiderWorld::journal), DragPanel(*this, false) {
        frameDelta = kStep;
        mapping = scene.CreateObject("RiderInput")->AddComponent<AnimalInput>();
        backwardButton = Element("BackwardBtn", kBackward - Vec2{640, 360}, {120, 120});
        dashButton = Element("DashBtn", kDash - Vec2{640, 360}, {120, 120});
        Wire(forwardButton, ButtonType::Forward);
        Wire(backwardButton, ButtonType::Backward);
        Wire(jumpButton, ButtonType::Jump);
        Wire(dashButton, ButtonType::Dash);
        SceneObject* toggle = Element("RunToggle", kRunToggle - Vec2{640, 360}, {60, 60});
        runToggle = toggle->AddComponent<Toggle>();
        runToggle->SetIsOnWithoutNotify(false);
        runToggle->onValueChanged.AddListener(
            [this](const OperationArg& on) { mapping->ButtonRunToggle(std::get<bool>(on)); });
        FlatGround();
        if (withRider) Rider();
    }

    void Rider() {
        BuildRider();
        driver->SetEnabled(false);
    }
    void Wire(SceneObject* button, ButtonType type) {
        button->AddComponent<EventTrigger>();
        button->AddComponent<ButtonHandler>()->type = type;
    }
    void Touch(const char* what, int finger, Vec2 at) {
        SendFrame(fmt::format("touch {} {} {} {}", what, finger, at.x, at.y));
    }
};
