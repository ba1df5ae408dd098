// The player's keys: binding, swapping and refusing (no action is ever left without a key, no key
// does two things), what a store holds and what a broken one reads as, and the mapping riding on
// the bound keys.
#include "TempDir.h"
#include "input/KeyBindings.h"
#include "input/RiderWithInput.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Time.h"
#include "rider/AnimalMotor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

Input::KeyCode K(const char* name) { return Input::KeyFromName(name); }

// Every action keeps a key and no key sits in two slots.
void ExpectSound(const KeyBindings& b) {
    std::set<Input::KeyCode> seen;
    for (int a = 0; a < KeyBindings::kActions; ++a) {
        const KeyBindings::Keys& k = b.keys(static_cast<KeyAction>(a));
        EXPECT_NE(k[0], 0) << EnumNames<KeyAction>::names[a] << " has no key";
        for (Input::KeyCode key : k) {
            if (key == 0) continue;
            EXPECT_TRUE(seen.insert(key).second) << Input::KeyName(key) << " is bound twice";
        }
    }
}

TEST(KeyBindings, BindingSwapsWithTheActionThatHadTheKeyOrRefusesToStripIt) {
    using R = KeyBindings::Result;
    struct Case {
        const char* name;
        KeyAction action;
        int slot;
        const char* key;
        R result;
        const char* actionKeys;  // KeysName afterwards
        KeyAction other;
        const char* otherKeys;
    };
    const Case cases[] = {
        {"a free key", KeyAction::Jump, 0, "J", R::Bound, "J", KeyAction::Jump, "J"},
        {"another action's only key swaps", KeyAction::Jump, 0, "X", R::Swapped, "X", KeyAction::Dash,
         "Space"},
        {"an alternative may not take an only key", KeyAction::Jump, 1, "X", R::Refused, "Space",
         KeyAction::Dash, "X"},
        {"an alternative takes a spare key", KeyAction::Jump, 1, "A", R::Swapped, "Space / A",
         KeyAction::Left, "Left"},
        {"an action's own alternative swaps places", KeyAction::Left, 0, "A", R::Swapped, "A / Left",
         KeyAction::Left, "A / Left"},
        {"the key it has", KeyAction::Run, 0, "Left Shift", R::Unchanged, "Left Shift", KeyAction::Run,
         "Left Shift"},
        {"an alternative swaps into another's key", KeyAction::Left, 1, "Right", R::Swapped, "Left / Right",
         KeyAction::Right, "A / D"},
        {"no key", KeyAction::Jump, 0, "", R::Refused, "Space", KeyAction::Jump, "Space"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyBindings b;
        KeyAction other = c.action;
        const Input::KeyCode key = *c.key ? K(c.key) : 0;
        EXPECT_EQ(b.Bind(c.action, c.slot, key, &other), c.result);
        EXPECT_EQ(b.KeysName(c.action), c.actionKeys);
        EXPECT_EQ(other, c.other);
        EXPECT_EQ(b.KeysName(c.other), c.otherKeys);
        ExpectSound(b);
    }
}

TEST(KeyBindings, ARunOfBindingsNeverLeavesAnActionWithoutAKey) {
    KeyBindings b;
    const char* keys[] = {"Space", "X", "Left Shift", "A", "D", "Left", "Right", "J", "K", "Space"};
    int n = 0;
    for (int round = 0; round < 3; ++round)
        for (int a = 0; a < KeyBindings::kActions; ++a)
            for (int slot = 0; slot < KeyBindings::kSlots; ++slot) {
                b.Bind(static_cast<KeyAction>(a), slot, K(keys[n++ % std::size(keys)]));
                ExpectSound(b);
            }
}

class StoredBindings : public ::testing::Test {
protected:
    TempDir temp{"sundown-keys"};
    const std::filesystem::path dir = temp.path / "prefs";
};

TEST_F(StoredBindings, KeysSavedInOneLaunchAreTheNextLaunchsAndBrokenStoresReadAsTheDefaults) {
    {
        Preferences p;
        p.Open(dir);
        KeyBindings b;
        b.Bind(KeyAction::Jump, 0, K("J"));
        b.Bind(KeyAction::Dash, 1, K("K"));
        b.Save(p);
    }
    Preferences later;
    later.Open(dir);
    EXPECT_EQ(later.GetString("Key_Jump"), "J");
    EXPECT_EQ(later.GetString("Key_Dash_Alt"), "K");
    KeyBindings b;
    b.Load(later);
    EXPECT_EQ(b.KeysName(KeyAction::Jump), "J");
    EXPECT_EQ(b.KeysName(KeyAction::Dash), "X / K");
    EXPECT_EQ(b.KeysName(KeyAction::Left), "Left / A");

    struct Broken {
        const char* name;
        const char* key;
        const char* value;
    };
    const Broken broken[] = {
        {"not a key", "Key_Jump", "Banana"},
        {"one key twice", "Key_Run", "J"},
        {"an action without keys", "Key_Dash", ""},
    };
    for (const Broken& c : broken) {
        SCOPED_TRACE(c.name);
        Preferences p;
        p.Open(dir / c.name);
        p.SetString("Key_Jump", "J");
        p.SetString(c.key, c.value);
        if (std::string(c.key) == "Key_Dash") p.SetString("Key_Dash_Alt", "");
        LogCapture log;
        KeyBindings read;
        read.Bind(KeyAction::Jump, 0, K("Q"));  // whatever it held before
        read.Load(p);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
        EXPECT_EQ(read.KeysName(KeyAction::Jump), "Space");
        ExpectSound(read);
    }
}

TEST(KeyBindings, TheMappingRidesAndJumpsOnTheBoundKeysAndNoLongerOnTheOldOnes) {
    RiderWithInput w;
    w.Settle();
    KeyBindings b;
    b.Bind(KeyAction::Jump, 0, K("J"));
    b.Bind(KeyAction::Right, 0, K("L"));
    KeyBindings::OnChanged.Raise(b);
    w.SendFrame("key down Space");
    w.Steps(10);
    EXPECT_TRUE(w.motor->IsGrounded) << "Space jumps no more";
    w.SendFrame("key up Space\nkey down J");
    EXPECT_TRUE(w.StepUntil([&] { return !w.motor->IsGrounded; }, 20)) << "J jumps";
    w.SendFrame("key up J");
    EXPECT_TRUE(w.StepUntil([&] { return w.motor->IsGrounded; }, 200));
    w.SendFrame("key down Right");
    w.Steps(2);
    EXPECT_EQ(w.controller->InputMove.x, 0) << "the Right arrow is no ride key now";
    w.SendFrame("key up Right\nkey down L");
    w.Steps(2);
    EXPECT_EQ(w.controller->InputMove.x, 1);
    w.SendFrame("key down D");
    EXPECT_EQ(w.controller->InputMove.x, 1) << "the alternative still rides";
}

}  // namespace

namespace {

TEST(KeyBindings, AKeyPressedWhilePausedCommandsNothingOnResume) {
    RiderWithInput w;
    w.Settle();
    Time::SetTimeScale(0);
    w.SendFrame("key down Space");
    w.SendFrame("key up Space\nkey down X");
    w.SendFrame("key up X");
    Time::SetTimeScale(1);
    w.Steps(20);
    EXPECT_TRUE(w.motor->IsGrounded) << "no jump was kept for later";
    EXPECT_LT(std::abs(w.rb->velocity().x), 0.5f) << "nor a dash";
}

}  // namespace
