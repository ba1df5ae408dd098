#pragma once
// Test world for the level flow: a real content directory in a temporary folder (a build order of
// empty scenes, more scene files as a test writes them), a real SQLite preference store beside it,
// the engine with its scene manager, and the two paid outside services replaced by test doubles
// behind the game's own interfaces: an ad service whose every answer the test gives by hand, and an
// analytics recorder.
#include "Recorder.h"
#include "TempDir.h"
#include "flow/CowboyWinLosePanel.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/ads/AdService.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/analytics/Analytics.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// An interstitial whose show and events the test drives.
class ScriptedAd : public InterstitialAd {
public:
    explicit ScriptedAd(std::string id) : id_(std::move(id)) {}
    bool CanShowAd() const override { return canShow && !destroyed && !shown; }
    void Show() override {
        shown = true;
        ++shows;
    }
    void Destroy() override { destroyed = true; }
    const std::string& adUnitId() const override { return id_; }
    bool canShow = true, shown = false, destroyed = false;
    int shows = 0;

private:
    std::string id_;
};

// Keeps every call; the test answers them (from the main thread or any other).
class ScriptedAds : public AdService {
public:
    struct Load {
        std::string adUnitId;
        LoadDone done;
        std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
    };
    std::vector<InitializeDone> inits;
    std::deque<Load> loads;  // outstanding, oldest first
    int loadCount = 0;

    void Initialize(InitializeDone done) override { inits.push_back(std::move(done)); }
    PendingAdLoad LoadInterstitial(const std::string& id, const AdRequest&, LoadDone done) override {
        ++loadCount;
        loads.push_back({id, std::move(done)});
        std::weak_ptr<bool> flag = loads.back().cancelled;
        return PendingAdLoad([flag] {
            if (auto f = flag.lock()) *f = true;
        });
    }
    // Answers the oldest load with an ad; returns it.
    std::shared_ptr<ScriptedAd> Fill() {
        auto ad = std::make_shared<ScriptedAd>(loads.front().adUnitId);
        Answer(ad, std::nullopt);
        return ad;
    }
    void Fail(std::string message) { Answer(nullptr, AdError{AdError::kNoFill, std::move(message)}); }
    void Answer(std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error) {
        Load l = std::move(loads.front());
        loads.pop_front();
        if (!*l.cancelled) l.done(std::move(ad), std::move(error));
    }
};

class RecordedAnalytics : public Analytics {
public:
    struct Event {
        std::string name;
        bool complete = false;
        float score = 0;
        int level = 0;
    };
    static inline std::vector<Event>* events = nullptr;
    void GameStarted(int level) override { events->push_back({"started", false, 0, level}); }
    void GameFinished(bool complete, float score, int level) override {
        events->push_back({"finished", complete, score, level});
    }
};

// Lines that begin with `text` (a line with a context object ends with its path).
inline std::size_t Lines(const LogCapture& log, std::string_view text) {
    std::size_t n = 0;
    for (const LogLine& l : log.Lines()) n += l.message.starts_with(text) ? 1 : 0;
    return n;
}

class FlowWorld : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        temp.emplace("sundown-flow");
        dir = temp->path;
        Preferences::OpenShared(dir / "data");
        RecordedAnalytics::events = &analyticsEvents;
        Analytics::UseShared(std::make_unique<RecordedAnalytics>());
        auto scripted = std::make_unique<ScriptedAds>();
        ads = scripted.get();
        AdService::UseShared(std::move(scripted));
        engine.emplace();
    }
    void TearDown() override {
        engine.reset();  // components go before the services they talk to
        AdService::UseShared(nullptr);
        Analytics::UseShared(nullptr);
        Preferences::CloseShared();
        RecordedAnalytics::events = nullptr;
        temp.reset();
    }

    void WriteFile(const std::string& relative, const std::string& text) const {
        std::filesystem::create_directories((dir / "content" / relative).parent_path());
        std::ofstream(dir / "content" / relative) << text;
    }
    // A build order of empty scenes (plus scenes already written under these names).
    void Content(const std::vector<std::string>& scenes) {
        std::string list;
        for (const std::string& s : scenes) {
            list += (list.empty() ? "\"" : ", \"") + s + "\"";
            if (!std::filesystem::exists(dir / "content" / "scenes" / (s + ".json")))
                WriteFile("scenes/" + s + ".json", R"({"objects": []})");
        }
        WriteFile("build.json", "{\"scenes\": [" + list + "]}");
        ASSERT_TRUE(library.Open(dir / "content")) << library.problems().Summary();
        engine->Module<SceneManager>().SetContent(&library);
    }
    // Build orders named L0..L(n-1).
    void Levels(int n) {
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i) names.push_back("L" + std::to_string(i));
        Content(names);
    }
    SceneManager& Scenes() { return engine->Module<SceneManager>(); }
    void Frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) engine->Frame(dt);
    }
    void Seconds(float s, float dt = kFrame) { Frames(static_cast<int>(s / dt + 0.5f), dt); }
    Preferences& Prefs() { return Preferences::Shared(); }

    // A result panel on a manager object, its panel objects built as a level builds them. `setup`
    // sets the panel's fields before it wakes.
    struct Rig {
        SceneObject* manager = nullptr;
        CowboyWinLosePanel* panel = nullptr;
        SceneObject* root = nullptr;
        Text* title = nullptr;
        Text* message = nullptr;
        Button* next = nullptr;
        Button* restart = nullptr;
        SceneObject* winVisual = nullptr;
        SceneObject* loseVisual = nullptr;
    };
    template <typename Setup>
    Rig MakePanel(Setup&& setup, bool withPanel = true) {
        Scene& scene = engine->ActiveScene();
        Rig r;
        engine->BeginActivationBatch();
        if (withPanel) {
            r.root = scene.CreateObject("ResultPanel");
            r.root->AddComponent<RectTransform>();
            const auto child = [&](const char* name) {
                SceneObject* o = scene.CreateObject(name, &r.root->transform());
                o->AddComponent<RectTransform>();
                return o;
            };
            r.title = child("Title")->template AddComponent<Text>();
            r.message = child("Message")->template AddComponent<Text>();
            r.next = child("Next")->template AddComponent<Button>();
            r.restart = child("Restart")->template AddComponent<Button>();
            r.winVisual = child("WinVisual");
            r.loseVisual = child("LoseVisual");
        }
        r.manager = scene.CreateObject("LevelFlow");
        r.panel = r.manager->AddComponent<CowboyWinLosePanel>();
        CowboyWinLosePanel& p = *r.panel;
        p.panel = r.root;
        p.titleText = r.title;
        p.messageText = r.message;
        p.nextButton = r.next;
        p.restartButton = r.restart;
        p.winVisual = r.winVisual;
        p.loseVisual = r.loseVisual;
        setup(p);
        engine->EndActivationBatch();
        return r;
    }
    Rig MakePanel() {
        return MakePanel([](CowboyWinLosePanel&) {});
    }

    std::optional<TempDir> temp;
    std::filesystem::path dir;
    std::vector<RecordedAnalytics::Event> analyticsEvents;
    ScriptedAds* ads = nullptr;
    ContentLibrary library;  // outlives the engine
    std::optional<Engine> engine;
};
