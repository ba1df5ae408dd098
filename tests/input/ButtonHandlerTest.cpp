/*
 * Sends scripted touch and pointer input to on-screen buttons and checks the presses and releases
 * they report. The fixture listens to the static OnButtonPressed event and journals each call as
 * text such as "Forward(true)", so comparing the journal checks order as well as content. Buttons
 * are built first and a frame is run before any input, because Start is what connects a handler to
 * its EventTrigger.
 */
#include "input/ButtonHandler.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/UiFixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

struct Buttons : UiFixture {
    Subscription pressed = ButtonHandler::OnButtonPressed.Subscribe([this](ButtonType type, bool down) {
        journal.Add(fmt::format("{}({})", EnumNames<ButtonType>::names[static_cast<int>(type)], down));
    });

    // Positions are offsets from the canvas centre, while input is in screen pixels with the
    // centre at (640, 360). A button at {-300, 0} is therefore pressed at (340, 360) and, being
    // 100 wide, spans x from 290 to 390.
    ButtonHandler* Add(std::string name, ButtonType type, Vec2 at) {
        SceneObject* o = Element(std::move(name), at, {100, 100});
        o->AddComponent<EventTrigger>();
        auto* handler = o->AddComponent<ButtonHandler>();
        handler->type = type;
        return handler;
    }
};

TEST(ButtonHandler, ReportsPressAndReleaseOfItsButton) {
    Buttons ui;
    ui.Add("ForwardBtn", ButtonType::Forward, {-300, 0});
    ui.Add("DashBtn", ButtonType::Dash, {300, 0});
    ui.Frame();
    ui.SendFrame("touch down 0 340 360");
    ui.SendFrame("touch move 0 500 500");  // released away from it: still its release
    ui.SendFrame("touch up 0 500 500");
    ui.SendFrame("pointer down 940 360");
    ui.SendFrame("pointer up 940 360");
    EXPECT_EQ(ui.journal.lines, (Lines{"Forward(true)", "Forward(false)", "Dash(true)", "Dash(false)"}));
}

// The second finger lifts first, so each release has to be matched to its own finger rather than
// to the oldest press.
TEST(ButtonHandler, TwoFingersHoldTwoButtons) {
    Buttons ui;
    ui.Add("ForwardBtn", ButtonType::Forward, {-300, 0});
    ui.Add("JumpBtn", ButtonType::Jump, {300, 0});
    ui.Frame();
    ui.SendFrame("touch down 0 340 360");
    ui.SendFrame("touch down 1 940 360");
    ui.SendFrame("touch up 1 940 360");
    ui.SendFrame("touch up 0 340 360");
    EXPECT_EQ(ui.journal.lines, (Lines{"Forward(true)", "Jump(true)", "Jump(false)", "Forward(false)"}));
}

TEST(ButtonHandler, InitReplacesTheTriggersEntriesWithDownThenUp) {
    Buttons ui;
    ButtonHandler* handler = ui.Add("BackwardBtn", ButtonType::Backward, {0, 0});
    auto* trigger = handler->gameObject().GetComponent<EventTrigger>();
    int stale = 0;
    // Added before the first frame so that it already exists when Init runs; the size of 2 below
    // shows that it was dropped, not kept beside the new entries.
    trigger->Add(EventTriggerType::PointerClick).callback.AddListener([&](const OperationArg&) { ++stale; });
    ui.Frame();  // Start runs Init
    ASSERT_EQ(trigger->triggers.size(), 2u);
    EXPECT_EQ(trigger->triggers[0].eventID, EventTriggerType::PointerDown);
    EXPECT_EQ(trigger->triggers[1].eventID, EventTriggerType::PointerUp);
    ui.SendFrame("touch down 0 640 360");
    ui.SendFrame("touch up 0 640 360");
    EXPECT_EQ(stale, 0);
    EXPECT_EQ(ui.journal.lines, (Lines{"Backward(true)", "Backward(false)"}));
}

TEST(ButtonHandler, WithoutAnEventTriggerItSaysSo) {
    LogCapture log;
    Buttons ui;
    SceneObject* o = ui.Element("JumpBtn", {}, {100, 100});
    o->AddComponent<ButtonHandler>()->type = ButtonType::Jump;
    ui.Frame();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Please add Event Trigger component (Canvas/JumpBtn)"));
    ui.SendFrame("touch down 0 640 360");
    EXPECT_TRUE(ui.journal.lines.empty());
}

TEST(ButtonHandler, ItsEntriesGoWithIt) {
    Buttons ui;
    ButtonHandler* handler = ui.Add("ForwardBtn", ButtonType::Forward, {0, 0});
    ui.Frame();
    // Only the handler is destroyed. The object and its EventTrigger stay, so the touch still
    // lands on a live trigger.
    ui.engine.Destroy(handler);
    ui.Frame();
    ui.SendFrame("touch down 0 640 360");  // would call into the destroyed handler
    ui.SendFrame("touch up 0 640 360");
    EXPECT_TRUE(ui.journal.lines.empty());
}

}  // namespace
