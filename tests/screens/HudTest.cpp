// The rider's HUD on a real engine: weapon panels repaint from weapon assets on events, the lamp
// counts the reload time on scaled time, and the HUD binds to an announced rider.
#include "EngineFixture.h"
#include "combat/Weapon.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "rider/AnimalController.h"
#include "rider/AnimalData.h"
#include "screens/AnimalUI.h"
#include "screens/WeaponUI.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Differs from the black, red and green that the panels paint, so a label or lamp that still has
// it was not repainted.
constexpr Color kAuthored = Color::Hex(0x123456);

// Weapons hold their listeners, so they are set up in place rather than returned.
void MakeBow(Weapon& w, int ammo, float capacity = 10) {
    w.type = WeaponType::Range;
    w.ammoType = AmmoType::Arrows;
    w.weaponName = "Bow";
    w.currentAmmo = ammo;
    w.ammoCapacity = capacity;
    // The lamp tests are timed against this value: a cool-down counts as over once 0.5 s of scaled
    // time has passed.
    w.reloadTime = 0.5f;
    w.IsReady = true;
}

// Its reload of 0.3 s is shorter than the bow's 0.5 s, so with both cooling down there is a moment
// when only the sword's lamp is green. The ammunition fields are left alone, as a melee panel
// shows no count.
void MakeSword(Weapon& w) {
    w.type = WeaponType::Melee;
    w.weaponName = "Sword";
    w.reloadTime = 0.3f;
    w.IsReady = true;
}

// One weapon panel with its three labels and lamp, authored as "-" in kAuthored.
struct Panel {
    // These are plain pointers to components that belong to the scene. When a Panel goes out of
    // scope, its objects live on until the engine destroys them.
    WeaponUI* ui;
    Text *kind, *name, *ammo;
    UiImage* lamp;

    Panel(Scene& scene, const std::string& label) {
        SceneObject* root = scene.CreateObject(label);
        root->AddComponent<RectTransform>();
        // The lambda creates each label as a child of the root, so destroying the root's object
        // takes the labels with it.
        auto label_ = [&](const char* n) {
            Text* t = scene.CreateObject(n, &root->transform())->AddComponent<Text>();
            t->text = "-";
            t->color = kAuthored;
            return t;
        };
        kind = label_("Kind");
        name = label_("Name");
        ammo = label_("Ammo");
        lamp = scene.CreateObject("Lamp", &root->transform())->AddComponent<UiImage>();
        lamp->color = kAuthored;
        // The component is added to an object already in the scene and gets its references
        // afterwards, so they must all be set before a test calls Init or an update method.
        ui = root->AddComponent<WeaponUI>();
        ui->weaponType = kind;
        ui->weaponName = name;
        ui->weaponAmmo = ammo;
        ui->weaponStateImg = lamp;
    }
};

// The time scale is static and outlives a test. Resetting it at both ends keeps a paused or slowed
// test from affecting the next one, even if an assertion ends the test early.
struct HudWorld : EngineFixture {
    HudWorld() { Time::SetTimeScale(1); }
    ~HudWorld() { Time::SetTimeScale(1); }
    // Adding 0.5 rounds to the nearest frame count, because a quotient such as 0.45 / 0.05 may
    // come out just under 9 and would be cut to 8. The seconds are unscaled, so at half speed they
    // advance the count-down by half as much.
    void Seconds(float s, float dt = 0.05f) { Frames(static_cast<int>(s / dt + 0.5f), dt); }
};

TEST(WeaponUITest, AmmunitionTextIsTheCountOverTheShortestCapacity) {
    struct Case {
        int ammo;
        float capacity;
        const char* want;
    };
    // The capacity is a float printed with no more digits than it needs: 10 gives "10", not
    // "10.0", while 7.5 and 0.25 keep their decimals.
    for (const Case& c : {Case{5, 10, "5/10"}, Case{0, 10, "0/10"}, Case{10, 10, "10/10"},
                          Case{3, 7.5f, "3/7.5"}, Case{1, 0.25f, "1/0.25"}, Case{12, 100, "12/100"}})
        EXPECT_EQ(WeaponUI::AmmoText(c.ammo, c.capacity), c.want) << c.ammo << " of " << c.capacity;
}

TEST(WeaponUITest, AmmunitionLabelAtFullSomeAndNone) {
    struct Case {
        const char* name;
        WeaponType type;
        int ammo;
        const char* text;
        Color color;
    };
    const Case cases[] = {
        {"full bow", WeaponType::Range, 10, "10/10", WeaponUI::kBlack},
        {"some arrows", WeaponType::Range, 1, "1/10", WeaponUI::kBlack},
        {"empty bow", WeaponType::Range, 0, "0/10", WeaponUI::kRed},
        // A melee weapon has no count to show; its label keeps the authored colour.
        {"sword", WeaponType::Melee, 0, "", kAuthored},
        {"sword with ammo", WeaponType::Melee, 4, "", kAuthored},
    };
    for (const Case& c : cases) {
        // A new world and panel for each case, so that the colour left by one case cannot pass for
        // the result of the next.
        HudWorld w;
        Panel p(w.scene, "Panel");
        Weapon weapon;
        MakeBow(weapon, c.ammo);
        // Only the kind is changed after the bow setup. The "sword with ammo" case therefore still
        // has a capacity of 10 and 4 arrows, and its text must be empty because of the kind alone.
        weapon.type = c.type;
        p.ui->UpdateAmmoTxt(&weapon);
        EXPECT_EQ(p.ammo->text, c.text) << c.name;
        EXPECT_EQ(p.ammo->color, c.color) << c.name;
    }
}

TEST(WeaponUITest, InitShowsKindNameAndAmmunition) {
    HudWorld w;
    Panel bow(w.scene, "BowPanel"), sword(w.scene, "SwordPanel");
    Weapon b, s;
    MakeBow(b, 6);
    MakeSword(s);
    // Both weapons are ready, so Init fills in the labels without starting a cool-down.
    bow.ui->Init(&b);
    sword.ui->Init(&s);
    EXPECT_EQ(bow.kind->text, "Range");
    EXPECT_EQ(bow.name->text, "Bow");
    EXPECT_EQ(bow.ammo->text, "6/10");
    EXPECT_EQ(sword.kind->text, "Melee");
    EXPECT_EQ(sword.name->text, "Sword");
    EXPECT_EQ(sword.ammo->text, "");
    EXPECT_EQ(bow.lamp->color, kAuthored) << "a ready weapon leaves the lamp as authored";
    EXPECT_EQ(bow.ui->ShownWeapon(), &b);
}

TEST(WeaponUITest, AMissingWeaponLeavesThePanelAsAuthored) {
    HudWorld w;
    Panel p(w.scene, "Panel");
    p.ui->Init(nullptr);
    p.ui->UpdateUI(nullptr);
    // The frames check that the per-frame update also leaves a panel without a weapon alone.
    w.Frames(2);
    for (const Text* t : {p.kind, p.name, p.ammo}) {
        EXPECT_EQ(t->text, "-");
        EXPECT_EQ(t->color, kAuthored);
    }
    EXPECT_EQ(p.lamp->color, kAuthored);
    EXPECT_EQ(p.ui->ShownWeapon(), nullptr);
}

// The lamp through a cool-down: (seconds of frames, time scale) steps, the colour after each.
TEST(WeaponUITest, LampGoesBlackThenGreenAfterTheReloadTimeOfScaledTime) {
    // `seconds` is the frame time run in this step and `scale` the time scale during it. A step of
    // 0 seconds runs no frame, so it checks the colour set within the call itself.
    struct Step {
        float seconds;
        float scale;
        Color want;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The reload takes 0.5 s of scaled time. The plain case is black at 0.45 and green at 0.55.
    // The paused case adds 0.2 + 0 + 0.25 = 0.45 and then reaches 0.55. At half speed, 0.9 s of
    // frames count as 0.45, and 0.15 s more give 0.525.
    const Case cases[] = {
        {"plain", {{0.0f, 1, WeaponUI::kBlack}, {0.45f, 1, WeaponUI::kBlack}, {0.1f, 1, WeaponUI::kGreen}}},
        // Paused, the count stands still; it resumes where it stopped.
        {"paused",
         {{0.2f, 1, WeaponUI::kBlack},
          {3.0f, 0, WeaponUI::kBlack},
          {0.25f, 1, WeaponUI::kBlack},
          {0.1f, 1, WeaponUI::kGreen}}},
        {"half speed", {{0.9f, 0.5f, WeaponUI::kBlack}, {0.15f, 0.5f, WeaponUI::kGreen}}},
    };
    for (const Case& c : cases) {
        HudWorld w;
        Panel p(w.scene, "Panel");
        Weapon bow;
        MakeBow(bow, 5);
        // The flag has to be false before the report, since a ready weapon leaves the lamp as it
        // is.
        bow.IsReady = false;  // just used
        p.ui->UpdateStateImg(&bow);
        for (const Step& s : c.steps) {
            Time::SetTimeScale(s.scale);
            w.Seconds(s.seconds);
            EXPECT_EQ(p.lamp->color, s.want) << c.name << " after " << s.seconds << " s at " << s.scale;
        }
    }
}

TEST(WeaponUITest, EveryNotReadyReportStartsItsOwnCooldownTheFirstEndTurnsGreen) {
    HudWorld w;
    Panel p(w.scene, "Panel");
    Weapon bow;
    MakeBow(bow, 5);
    bow.IsReady = false;
    p.ui->UpdateStateImg(&bow);
    w.Seconds(0.3f);
    p.ui->UpdateStateImg(&bow);  // a second report 0.3 s later
    w.Seconds(0.25f);
    EXPECT_EQ(p.lamp->color, WeaponUI::kGreen) << "the first count-down ended at 0.5 s";
    // Painted over by hand, because the lamp is already green and the end of the second count-down
    // would otherwise not show. The next 0.3 s lead from 0.55 to 0.85 s, past its end at 0.8 s.
    p.lamp->color = kAuthored;
    w.Seconds(0.3f);
    EXPECT_EQ(p.lamp->color, WeaponUI::kGreen) << "the second one still ends, at 0.8 s";
}

TEST(WeaponUITest, AmmoChangedRepaintsOnlyTheText) {
    HudWorld w;
    Panel p(w.scene, "Panel");
    Weapon bow;
    // An empty bow starts with a red label, so the change to black shows that the colour is
    // repainted along with the text.
    MakeBow(bow, 0);
    p.ui->Init(&bow);
    ASSERT_EQ(p.ammo->color, WeaponUI::kRed);
    bow.IsReady = false;  // mid cool-down: a pickup must not touch the lamp
    // Adding arrows raises the weapon's ammunition event, which the panel has listened to since
    // Init. The test calls no panel method itself, and the count goes from 0 to 3.
    bow.AddAmmo(AmmoType::Arrows, 3);
    EXPECT_EQ(p.ammo->text, "3/10");
    EXPECT_EQ(p.ammo->color, WeaponUI::kBlack);
    EXPECT_EQ(p.lamp->color, kAuthored);
    // One second is twice the reload time, so a cool-down started by the pickup would have turned
    // the lamp green by now.
    w.Seconds(1);
    EXPECT_EQ(p.lamp->color, kAuthored) << "no cool-down was started";
}

TEST(WeaponUITest, ADestroyedPanelNoLongerListensToItsWeapon) {
    HudWorld w;
    // Declared outside the inner block, so the weapon outlives the panel and its listener count
    // can still be read.
    Weapon bow;
    MakeBow(bow, 2);
    {
        Panel p(w.scene, "Panel");
        p.ui->Init(&bow);
        EXPECT_EQ(bow.OnAmmoChanged.ListenerCount(), 1u);
        w.engine.Destroy(&p.ui->gameObject());
    }
    // The destruction takes effect with this frame, and the listener count is read after it.
    w.Frames(1);
    EXPECT_EQ(bow.OnAmmoChanged.ListenerCount(), 0u);
    bow.AddAmmo(AmmoType::Arrows, 1);  // reaches no dead panel
}

// The HUD with its bars and panels, and a rider controller that is announced by hand.
struct HudScene : HudWorld {
    Weapon bow, sword;
    AnimalData data;
    Panel bowPanel{scene, "BowPanel"}, swordPanel{scene, "SwordPanel"};
    Slider* health;
    UiImage* stamina;
    AnimalUI* hud;
    AnimalController* controller;
    // Members are constructed before the constructor body runs, so the capture is already in place
    // when the controller starts in the body's frame.
    LogCapture log;  // the bare controller reports its missing modules

    HudScene() {
        MakeBow(bow, 6);
        MakeSword(sword);
        data.attackData.rangeWeapon = &bow;
        data.attackData.meleeWeapon = &sword;
        SceneObject* bar = scene.CreateObject("Health");
        bar->AddComponent<RectTransform>();
        health = bar->AddComponent<Slider>();
        // A range up to 4 with the value at 2 is unlike what the HUD sets up. A test can thus tell
        // an untouched slider (2) from an initialised one, which has both its maximum and its
        // value at 1.
        health->SetMaxValue(4);
        health->SetValue(2);
        stamina = scene.CreateObject("Stamina")->AddComponent<UiImage>();
        stamina->fillAmount = 0.3f;
        hud = scene.CreateObject("HUD")->AddComponent<AnimalUI>();
        hud->healthSlider = health;
        hud->staminaImage = stamina;
        hud->rangeWeaponUI = bowPanel.ui;
        hud->meleeWeaponUI = swordPanel.ui;
        SceneObject* rider = scene.CreateObject("Rider");
        controller = rider->AddComponent<AnimalController>();
        // Set before the first frame, in which the controller starts.
        controller->animalData = &data;
        Frames(1);  // the bare controller starts and announces itself as not initialised
    }
};

TEST(AnimalUITest, InertUntilARiderAnnouncesItselfInitialised) {
    HudScene s;
    EXPECT_FALSE(s.hud->IsInitialized());
    // The events are static members of the controller class, so a test can raise them by hand and
    // reach the HUD without a working rider.
    AnimalController::OnHealthChange.Raise(0.25f);
    // An announcement carrying false must not bind the HUD, even though it names a valid
    // controller.
    AnimalController::OnInit.Raise(s.controller, false);
    s.Frames(2);
    EXPECT_EQ(s.health->value(), 2) << "health before the rider announces itself is ignored";
    EXPECT_EQ(s.stamina->fillAmount, 0.3f);
    EXPECT_EQ(s.bowPanel.name->text, "-");

    AnimalController::OnInit.Raise(s.controller, true);
    EXPECT_TRUE(s.hud->IsInitialized());
    EXPECT_EQ(s.hud->Controller(), s.controller);
    // The normalized value and the value are both 1 only if the maximum has changed from 4 to 1.
    EXPECT_EQ(s.health->normalizedValue(), 1);
    EXPECT_EQ(s.health->value(), 1);
    EXPECT_EQ(s.stamina->fillAmount, 1);
    EXPECT_EQ(s.bowPanel.name->text, "Bow");
    EXPECT_EQ(s.bowPanel.ammo->text, "6/10");
    EXPECT_EQ(s.swordPanel.name->text, "Sword");
    EXPECT_EQ(s.swordPanel.kind->text, "Melee");
}

TEST(AnimalUITest, HealthSliderFollowsTheHealthEvents) {
    struct Case {
        float sent;
        float want;
    };
    HudScene s;
    // Needed first, because health events are ignored until a rider has announced itself as
    // initialised.
    AnimalController::OnInit.Raise(s.controller, true);
    // The events carry a share of full health, and the slider keeps it within 0..1: 1.5 shows as 1
    // and -0.2 as 0.
    for (const Case& c :
         {Case{0.75f, 0.75f}, Case{0.1f, 0.1f}, Case{1, 1}, Case{1.5f, 1}, Case{-0.2f, 0}, Case{0, 0}}) {
        AnimalController::OnHealthChange.Raise(c.sent);
        EXPECT_EQ(s.health->value(), c.want) << "sent " << c.sent;
    }
}

TEST(AnimalUITest, StaminaFillIsReadEveryFrame) {
    HudScene s;
    AnimalController::OnInit.Raise(s.controller, true);
    // Initialising fills the bar to 1 at once, and the next frame replaces that with the value
    // read from the controller.
    EXPECT_EQ(s.stamina->fillAmount, 1);
    s.Frames(1);
    // This rider has no stamina module, which reads as none left.
    EXPECT_EQ(s.stamina->fillAmount, s.controller->AnimalStamina());
    EXPECT_EQ(s.stamina->fillAmount, 0);
}

TEST(AnimalUITest, WeaponUseRepaintsThePanelOfItsKindEvenBeforeInit) {
    struct Case {
        const char* name;
        bool initialised;
    };
    for (const Case& c : {Case{"before init", false}, Case{"after init", true}}) {
        HudScene s;
        // Without this the panels have not been given a weapon yet, so the repaint has to work
        // from the weapon carried by the event.
        if (c.initialised) AnimalController::OnInit.Raise(s.controller, true);
        s.bow.currentAmmo = 0;
        // Changed before the event is raised, because the panel reads the count and the ready flag
        // from the weapon while handling it.
        s.bow.IsReady = false;
        AnimalController::OnWeaponUsed.Raise(&s.bow);
        EXPECT_EQ(s.bowPanel.ammo->text, "0/10") << c.name;
        EXPECT_EQ(s.bowPanel.ammo->color, WeaponUI::kRed) << c.name;
        EXPECT_EQ(s.bowPanel.lamp->color, WeaponUI::kBlack) << c.name;
        EXPECT_EQ(s.swordPanel.lamp->color, kAuthored) << c.name << ": the other panel stays";
        s.sword.IsReady = false;
        AnimalController::OnWeaponUsed.Raise(&s.sword);
        EXPECT_EQ(s.swordPanel.ammo->text, "") << c.name;
        EXPECT_EQ(s.swordPanel.lamp->color, WeaponUI::kBlack) << c.name;
        // 0.35 s is past the sword's 0.3 s but short of the bow's 0.5 s, so each panel must run
        // its own count-down. The later 0.2 s bring the total to 0.55 s and end the bow's.
        s.Seconds(0.35f);
        EXPECT_EQ(s.swordPanel.lamp->color, WeaponUI::kGreen) << c.name;
        EXPECT_EQ(s.bowPanel.lamp->color, WeaponUI::kBlack) << c.name;
        s.Seconds(0.2f);
        EXPECT_EQ(s.bowPanel.lamp->color, WeaponUI::kGreen) << c.name;
    }
}

TEST(AnimalUITest, AMissingWeaponInTheRiderDataLeavesItsPanel) {
    HudScene s;
    // The HUD reads the weapons from the rider's data when the announcement arrives, so clearing
    // the pointer after the scene is built still counts.
    s.data.attackData.meleeWeapon = nullptr;
    AnimalController::OnInit.Raise(s.controller, true);
    EXPECT_EQ(s.bowPanel.name->text, "Bow");
    EXPECT_EQ(s.swordPanel.name->text, "-");
    EXPECT_EQ(s.swordPanel.kind->text, "-");
}

TEST(AnimalUITest, ADestroyedHudStopsListening) {
    HudScene s;
    // The listener list is static and may hold others, so the test compares with the count before
    // instead of expecting zero.
    const std::size_t before = AnimalController::OnHealthChange.ListenerCount();
    s.engine.Destroy(&s.hud->gameObject());
    s.Frames(1);
    EXPECT_EQ(AnimalController::OnHealthChange.ListenerCount(), before - 1);
    // The panels are separate objects and survive the HUD, so a handler still attached would write
    // "Bow" into the label checked below.
    AnimalController::OnInit.Raise(s.controller, true);
    AnimalController::OnWeaponUsed.Raise(&s.bow);
    EXPECT_EQ(s.bowPanel.name->text, "-");
}

}  // namespace
