/*
 * Checks the UI controls through their own state rather than through drawn pixels. The tests build
 * a small tree with UiFixture, then either call a control's setters or feed it scripted pointer
 * frames, and read back values, tints, rectangles and the calls heard by listeners. Elements are
 * centred on the screen, so the point 640 360 lands on them. The canvas group tests cover both the
 * static queries and the effect on a real button.
 */
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// FilledRect keeps the rectangle's origin and shortens one side by the fill: half of 200 is 100
// across, a quarter of 40 is 10 up. The image belongs to no scene object, as the result depends
// only on its fields and the argument.
TEST(UiImage, FillCoversItsShareOfTheRectangle) {
    struct Case {
        ImageFillMethod method;
        float fill;
        UiRect want;
    };
    const UiRect rect{{100, 50}, {200, 40}};
    for (const Case& c : {Case{ImageFillMethod::Horizontal, 0.5f, {{100, 50}, {100, 40}}},
                          Case{ImageFillMethod::Horizontal, 1.0f, rect},
                          Case{ImageFillMethod::Horizontal, 0.0f, {{100, 50}, {0, 40}}},
                          Case{ImageFillMethod::Vertical, 0.25f, {{100, 50}, {200, 10}}},
                          Case{ImageFillMethod::Horizontal, 3.0f, rect}}) {  // beyond 1 fills once
        UiImage image;
        image.fillMethod = c.method;
        image.fillAmount = c.fill;
        EXPECT_EQ(image.FilledRect(rect), c.want) << c.fill;
    }
}

TEST(Slider, KeepsItsValueInRangeAndSizesTheFill) {
    UiFixture ui;
    SceneObject* bar = ui.Element("Health", {}, {200, 20});
    SceneObject* fill = ui.Stretched("Fill", bar);
    auto* slider = bar->AddComponent<Slider>();
    slider->fillRect = fill->GetComponent<RectTransform>();

    slider->SetMaxValue(1);
    slider->SetValue(0.25f);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.25f);
    // A quarter of the 200-wide bar. No frame runs after SetValue, so the fill must already have
    // its new size when it is asked for.
    EXPECT_NEAR(fill->GetComponent<RectTransform>()->ScreenRect().size.x, 50, 1e-3f);

    // Values outside the range are pulled to its nearer end, here the maximum of 1 and then the
    // minimum, which is left at 0.
    slider->SetValue(7);
    EXPECT_FLOAT_EQ(slider->value(), 1);
    slider->SetValue(-1);
    EXPECT_FLOAT_EQ(slider->value(), 0);
    slider->SetMaxValue(10);
    slider->SetValue(5);
    slider->SetMaxValue(2);  // a lower maximum pulls the value down with it
    EXPECT_FLOAT_EQ(slider->value(), 2);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 1);
}

TEST(Toggle, NotifiesChangesWithTheNewValueUnlessToldNotTo) {
    UiFixture ui;
    SceneObject* box = ui.Element("Run", {}, {40, 40});
    SceneObject* check = ui.Element("Check", {}, {30, 30}, box);
    auto* toggle = box->AddComponent<Toggle>();
    toggle->graphic = check;
    std::vector<bool> heard;
    std::vector<int> fixed;
    toggle->onValueChanged.AddListener([&](const OperationArg& a) { heard.push_back(std::get<bool>(a)); });
    // A call authored with its own argument keeps it.
    toggle->onValueChanged.calls.push_back(
        {nullptr, {}, "Count", OperationArg{3}, [&](const OperationArg& a) {
             // std::get throws if the argument holds another type, so this also proves that the
             // authored int arrives and not the toggle's bool.
             fixed.push_back(std::get<int>(a));
         }, {}, false});

    // A toggle starts switched on, so this first call is a real change and gives the first of the
    // two notifications.
    toggle->SetIsOn(false);
    EXPECT_FALSE(check->activeSelf());
    toggle->SetIsOn(false);  // no change, no notification
    toggle->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(check->activeSelf());
    EXPECT_TRUE(toggle->isOn());

    // The check mark lies on top at this point and has no handler of its own, so the press goes up
    // to its parent, the toggle.
    ui.SendFrame("pointer down 640 360");
    ui.SendFrame("pointer up 640 360");  // a click flips it
    EXPECT_FALSE(toggle->isOn());
    // One entry from the first SetIsOn and one from the click; the repeated and the silent change
    // add none.
    EXPECT_EQ(heard, (std::vector<bool>{false, false}));
    EXPECT_EQ(fixed, (std::vector<int>{3, 3}));
}

// The button spans 590 to 690 by 335 to 385, so 650 365 is on it and 100 100 is not.
TEST(Button, ClicksWhenReleasedOverItAndShowsItsPressedState) {
    struct Case {
        const char* name;
        const char* release;
        int clicks;
    };
    for (const Case& c : {Case{"released over it", "pointer up 650 365", 1},
                          Case{"released elsewhere", "pointer up 100 100", 0}}) {
        UiFixture ui;
        SceneObject* o = ui.Element("Ok", {}, {100, 50});
        auto* button = o->AddComponent<Button>();
        int clicks = 0;
        button->onClick.AddListener([&](const OperationArg&) { ++clicks; });
        ui.SendFrame("pointer down 640 360");
        EXPECT_TRUE(button->IsPressed()) << c.name;
        EXPECT_EQ(button->CurrentTint(), button->pressedColor) << c.name;
        ui.SendFrame("pointer move 100 100");
        EXPECT_TRUE(button->IsPressed()) << c.name << ": the press holds while the pointer is away";
        // Both cases come back over the button first, so only the place of release decides whether
        // it clicks. Having wandered off in between does not cost the click.
        ui.SendFrame("pointer move 650 365");
        ui.SendFrame(c.release);
        EXPECT_FALSE(button->IsPressed()) << c.name;
        EXPECT_EQ(clicks, c.clicks) << c.name;
        EXPECT_EQ(button->CurrentTint(), button->normalColor) << c.name;
    }
}

TEST(CanvasGroup, CombinesDownTheTree) {
    UiFixture ui;
    SceneObject* panel = ui.Element("Panel", {}, {400, 400});
    SceneObject* ok = ui.Element("Ok", {}, {100, 50}, panel);
    auto* outer = panel->AddComponent<CanvasGroup>();
    auto* inner = ok->AddComponent<CanvasGroup>();
    outer->alpha = 0.5f;
    inner->alpha = 0.5f;
    // Alphas multiply from the element upwards: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*ok), 0.25f);
    outer->interactable = false;
    EXPECT_FALSE(CanvasGroup::AllowsInteraction(*ok));
    // The canvas is above the panel, and a group acts only on its own object and what is below it.
    EXPECT_TRUE(CanvasGroup::AllowsInteraction(*ui.canvasObject));
    outer->SetEnabled(false);  // a disabled group has no say
    EXPECT_TRUE(CanvasGroup::AllowsInteraction(*ok));
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*ok), 0.5f);

    // The walk a renderer uses sees the same values.
    outer->SetEnabled(true);
    // Both start at values the checks reject, so the test also fails if the walk never visits the
    // button.
    float walkedAlpha = -1;
    bool walkedInteractable = true;
    ui.canvas->Walk([&](const UiNode& n) {
        if (n.object == ok) walkedAlpha = n.alpha, walkedInteractable = n.interactable;
    });
    EXPECT_FLOAT_EQ(walkedAlpha, 0.25f);
    EXPECT_FALSE(walkedInteractable);
}

TEST(CanvasGroup, NotInteractableButtonsNeitherClickNorLookPressed) {
    UiFixture ui;
    SceneObject* panel = ui.Element("Panel", {}, {400, 400});
    SceneObject* o = ui.Element("Ok", {}, {100, 50}, panel);
    auto* button = o->AddComponent<Button>();
    // The button's own flag is untouched; the group on its parent alone has to block the press and
    // bring up the disabled tint.
    panel->AddComponent<CanvasGroup>()->interactable = false;
    int clicks = 0;
    button->onClick.AddListener([&](const OperationArg&) { ++clicks; });
    ui.SendFrame("pointer down 640 360");
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(button->CurrentTint(), button->disabledColor);
    ui.SendFrame("pointer up 640 360");
    EXPECT_EQ(clicks, 0);
}

TEST(Text, LabelsLetPointersThroughToWhatIsBehind) {
    UiFixture ui;
    SceneObject* o = ui.Element("JumpBtn", {}, {100, 50});
    // Built by hand because Element would add an image, which would catch the pointer in place of
    // the text. The label keeps the default size of its rectangle, which has to cover the centre
    // for the last check.
    SceneObject* label = ui.scene.CreateObject("Label", &o->transform());
    label->AddComponent<RectTransform>();
    label->AddComponent<Text>()->text = "Jump";
    EXPECT_EQ(ui.events.Raycast({640, 360}).name(), "JumpBtn");
    label->GetComponent<Text>()->raycastTarget = true;
    EXPECT_EQ(ui.events.Raycast({640, 360}).name(), "Label");
}

}  // namespace
