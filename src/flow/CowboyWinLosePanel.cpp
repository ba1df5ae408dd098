/*
 * Decides when a level is won or lost, shows the result panel and steers saved progress,
 * interstitial ads and the next scene load. Contacts and health events lead to ShowWinPanel or
 * ShowLosePanel, whose flags let one result through per level. A shown panel starts a sequence
 * that updates the stored counters and may mark an ad as pending. That ad is shown over the panel
 * or, failing that, before the scene change a button asks for. Remote settings, or their cached
 * copy, adjust this policy, and ad service answers reach the panel through a queue drained in
 * Update.
 */
#include "flow/CowboyWinLosePanel.h"

#include "flow/CowboyFinishLineCollisionRelay.h"
#include "flow/LevelProgress.h"
#include "flow/RemoteGameConfig.h"
#include "platform/Application.h"
#include "platform/AuthoredEvent.h"
#include "platform/Fields.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Random.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/TypeRegistry.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/analytics/Analytics.h"
#include "platform/content/SceneManager.h"
#include "platform/net/WebRequest.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "race/RaceTimer.h"
#include "rider/AnimalController.h"
#include "rider/AnimalHealth.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

SUNDOWN_REGISTER_COMPONENT(CowboyWinLosePanel);

namespace {

constexpr const char* kCompletedLevels = "Cowboy_CompletedLevels";
constexpr const char* kPlayerLosses = "Cowboy_PlayerLosses";
constexpr const char* kReviewRequested = "Cowboy_ReviewRequested";
constexpr const char* kWinShownOnce = "Cowboy_WinInterstitialShownOnce";
constexpr const char* kLossShownOnce = "Cowboy_LossInterstitialShownOnce";
constexpr const char* kCacheAvailable = "Cowboy_RemoteConfig_Available";
constexpr const char* kCacheAdsEnabled = "Cowboy_RemoteConfig_AdsEnabled";
constexpr const char* kCacheWinInterval = "Cowboy_RemoteConfig_WinInterval";
constexpr const char* kCacheLossInterval = "Cowboy_RemoteConfig_LossInterval";
constexpr const char* kCacheAutoShow = "Cowboy_RemoteConfig_AutoShow";
constexpr const char* kCacheShowBefore = "Cowboy_RemoteConfig_ShowBeforeSceneChange";
constexpr const char* kUserAgentProduct = "SundownRemoteConfig/1";

const char* TrueFalse(bool v) { return v ? "True" : "False"; }

// A cached switch is on only when it reads exactly 1.
bool CachedBool(const Preferences& prefs, const char* key, bool current) {
    // A missing key falls back to the value passed as current.
    return prefs.GetInt(key, current ? 1 : 0) == 1;
}

}  // namespace

void CowboyWinLosePanel::Describe(Fields& f) {
    f("finishLineTag", finishLineTag)("enableAutomaticCollisionRelay", enableAutomaticCollisionRelay);
    f("collisionOwnerOverride", collisionOwnerOverride)("attachRelayToAllChildColliders",
                                                        attachRelayToAllChildColliders);
    f("animalHealth", animalHealth)("listenToAnimalControllerHealthChange",
                                    listenToAnimalControllerHealthChange);
    f("delayLosePanel", delayLosePanel)("delayBeforeLosePanel", delayBeforeLosePanel);
    f("enableDeathZoneDetection", enableDeathZoneDetection)("deathZoneTag", deathZoneTag);
    f("panel", panel)("canvasGroup", canvasGroup)("animatedBox", animatedBox);
    f("titleText", titleText)("messageText", messageText);
    f("restartButton", restartButton)("nextButton", nextButton);
    f("winVisual", winVisual)("loseVisual", loseVisual);
    f("winMessages", winMessages)("loseMessages", loseMessages);
    f("animationDuration", animationDuration)("hiddenScale", hiddenScale)("shownScale", shownScale);
    f("pauseGameWhenPanelShows", pauseGameWhenPanelShows);
    f("useSceneNameForNext", useSceneNameForNext)("nextSceneName", nextSceneName);
    f("useSavedLevelProgress", useSavedLevelProgress);
    f("raceTimer", raceTimer)("timeText", timeText);

    f("enableGooglePlayReview", enableGooglePlayReview)("reviewAfterCompletedLevelNumber",
                                                        reviewAfterCompletedLevelNumber);
    f("delayBeforeReview", delayBeforeReview);
    f("enableInterstitialAfterWins", enableInterstitialAfterWins)("winsBetweenInterstitial",
                                                                  winsBetweenInterstitial);
    f("onlyShowWinInterstitialOnce", onlyShowWinInterstitialOnce);
    f("enableInterstitialAfterLosses", enableInterstitialAfterLosses)("lossesBetweenInterstitial",
                                                                      lossesBetweenInterstitial);
    f("onlyShowLossInterstitialOnce", onlyShowLossInterstitialOnce);
    f("showInterstitialBeforeSceneChange", showInterstitialBeforeSceneChange);
    f("autoShowInterstitialOnEndPanel", autoShowInterstitialOnEndPanel);
    f("delayBeforeWinInterstitial", delayBeforeWinInterstitial)("delayBeforeLossInterstitial",
                                                                delayBeforeLossInterstitial);

    f("remoteAdsControlUrl", remoteAdsControlUrl)("adsEnabledIfRemoteCheckFails",
                                                  adsEnabledIfRemoteCheckFails);
    f("remoteCheckTimeoutSeconds", remoteCheckTimeoutSeconds);

    f("initializeMobileAdsInThisScript", initializeMobileAdsInThisScript)("loadInterstitialOnStart",
                                                                          loadInterstitialOnStart);
    f("reloadInterstitialAfterClosed", reloadInterstitialAfterClosed)("retryLoadOnFailure",
                                                                      retryLoadOnFailure);
    f("retryLoadDelaySeconds", retryLoadDelaySeconds)("maxLoadRetries", maxLoadRetries);
    f("androidInterstitialAdUnitId", androidInterstitialAdUnitId);
    f("waitForInterstitialToLoadBeforeSceneChange", waitForInterstitialToLoadBeforeSceneChange);
    f("maxWaitForInterstitialReady", maxWaitForInterstitialReady);
    f("logDebugMessages", logDebugMessages);

    f("panelAlreadyShown", panelAlreadyShown, FieldUse::State)("losePanelRequested", losePanelRequested,
                                                               FieldUse::State);
    f("remoteAdsEnabled", remoteAdsEnabled, FieldUse::State)("remoteAdsCheckFinished", remoteAdsCheckFinished,
                                                             FieldUse::State);
    f("pendingInterstitialForCurrentEnd", pendingInterstitialForCurrentEnd, FieldUse::State);
    f("pendingInterstitialReason", pendingInterstitialReason, FieldUse::State);
    f("interstitialAlreadyShownThisRound", interstitialAlreadyShownThisRound, FieldUse::State);
    f("interstitialIsLoading", interstitialIsLoading, FieldUse::State)(
        "interstitialIsShowing", interstitialIsShowing, FieldUse::State);
    f("loadRetryCount", loadRetryCount, FieldUse::State);
    f.Property("interstitialReady", InterstitialReady());

    f.Operation("CheckFinishLineOrDeathZone",
                std::function<void(SceneObject*)>([this](SceneObject* o) { CheckFinishLineOrDeathZone(o); }));
    f.Operation("ShowWinPanel", [this] { ShowWinPanel(); });
    f.Operation("ShowLosePanel", [this] { ShowLosePanel(); });
    f.Operation("ForceWin", [this] { ForceWin(); });
    f.Operation("ForceLose", [this] { ForceLose(); });
    f.Operation("RestartScene", [this] { RestartScene(); });
    f.Operation("LoadNextScene", [this] { LoadNextScene(); });
    // The developer commands, by the labels the overlay shows them under.
    f.Operation("Reset Level Progress", [this] { ResetLevelProgress(); });
    f.Operation("Test Show Win Panel", [this] { TestShowWinPanel(); });
    f.Operation("Test Show Lose Panel", [this] { TestShowLosePanel(); });
    f.Operation("Reset Remote Config Cache", [this] { ResetRemoteConfigCache(); });
    f.Operation("Reset Review And Ad Counters", [this] { ResetReviewAndAdCounters(); });
    f.Operation("Test Load Interstitial", [this] { TestLoadInterstitial(); });
    f.Operation("Test Show Interstitial", [this] { TestShowInterstitial(); });
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void CowboyWinLosePanel::Awake() {
    // Until the remote check ends, the authored fallback decides whether ads are on.
    remoteAdsEnabled = adsEnabledIfRemoteCheckFails;
    if (!raceTimer)
        if (const SceneManager* scenes = SceneManager::Current())
            raceTimer = scenes->FindObjectOfType<RaceTimer>();
    // The order matters: without an override the relay goes on the object that carries the health
    // component, so that has to be found first.
    FindAnimalHealth();
    SetupCollisionRelay();
    SetupPanel();
    SetupButtons();
}

void CowboyWinLosePanel::OnEnable() {
    // Repeats the search and the relay setup from Awake, which picks up a rider that was not there
    // yet. Both steps can be repeated freely: a health component already found is kept and an
    // existing relay is reused.
    FindAnimalHealth();
    SetupCollisionRelay();
    if (animalHealth) {
        subscribedHealth = animalHealth;
        damageSubscription =
            animalHealth->OnDamage.Subscribe([this](int health, int damage, bool dead, SceneObject* by) {
                OnAnimalDamage(health, damage, dead, by);
            });
    }
    if (listenToAnimalControllerHealthChange)
        healthChangeSubscription = AnimalController::OnHealthChange.Subscribe(
            [this](float h) { OnAnimalControllerHealthChanged(h); });
}

void CowboyWinLosePanel::OnDisable() {
    // While disabled the panel hears no health reports; OnEnable subscribes afresh.
    damageSubscription.Reset();
    healthChangeSubscription.Reset();
    subscribedHealth = nullptr;
}

void CowboyWinLosePanel::Start() {
    // The check runs alongside the ad start and does not hold it back: an ad may be loaded before
    // the answer is known, but the pending-ad sequences wait for the answer before showing one.
    StartSequence(LoadRemoteAdsFlag());
    StartAds();
    Analytics::Shared().GameStarted(LevelProgress::GetLevelToLoadAfterSplash());
}

// Work posted by ad callbacks runs here, on the main thread, and no longer runs once the panel
// stops updating.
void CowboyWinLosePanel::Update() { mainThreadQueue->Drain(); }

void CowboyWinLosePanel::OnDestroy() {
    const std::weak_ptr<const void> me = Lifetime();
    const auto mine = [&me](const AuthoredEvent::Call& c) {
        // Two weak pointers share an owner when neither orders before the other, a test that works
        // even if the lifetime has already expired. The guarded flag limits the removal to calls
        // marked the way SetupButtons marks its own.
        return !c.receiver.owner_before(me) && !me.owner_before(c.receiver) && c.guarded;
    };
    // A scene torn down whole may have destroyed the buttons first.
    if (restartButton && !restartButtonAlive.expired()) std::erase_if(restartButton->onClick.calls, mine);
    if (nextButton && !nextButtonAlive.expired()) std::erase_if(nextButton->onClick.calls, mine);
    // Withdraws interest in a load still under way, then releases the ad already held.
    pendingLoad.Cancel();
    DestroyInterstitialAd();
}

void CowboyWinLosePanel::OnTriggerEnter2D(Collider2D& other) {
    CheckFinishLineOrDeathZone(&other.gameObject());
}

void CowboyWinLosePanel::OnCollisionEnter2D(const Collision2D& collision) {
    if (collision.gameObject) CheckFinishLineOrDeathZone(collision.gameObject);
}

// The action is queued even when the caller is already on the main thread, so it does not run
// inside this call.
void CowboyWinLosePanel::RunOnMainThread(Action action) { mainThreadQueue->Post(std::move(action)); }

// ---------------------------------------------------------------------------------------------
// Level end

void CowboyWinLosePanel::FindAnimalHealth() {
    // An assigned component wins. Otherwise the search widens from this object to its children,
    // inactive ones included, then its parents, and last the whole scene, so a rider close to the
    // panel is preferred over another one elsewhere.
    if (animalHealth) return;
    SceneObject& self = gameObject();
    animalHealth = self.GetComponent<AnimalHealth>();
    if (!animalHealth) animalHealth = self.GetComponentInChildren<AnimalHealth>(true);
    if (!animalHealth) animalHealth = self.GetComponentInParent<AnimalHealth>();
    if (!animalHealth)
        if (const SceneManager* scenes = SceneManager::Current())
            animalHealth = scenes->FindObjectOfType<AnimalHealth>();
}

void CowboyWinLosePanel::SetupCollisionRelay() {
    if (!enableAutomaticCollisionRelay) return;
    // Contacts are watched on the override if set, else on the rider's object, else on the panel's
    // own object.
    SceneObject* target = collisionOwnerOverride;
    if (!target && animalHealth) target = &animalHealth->gameObject();
    if (!target) target = &gameObject();
    AddRelayToObject(*target);
    if (!attachRelayToAllChildColliders) return;
    std::vector<Collider2D*> colliders;
    target->GetComponentsInChildren<Collider2D>(colliders, true);
    // An object with several colliders comes up once for each of them, but AddRelayToObject reuses
    // its relay.
    for (Collider2D* c : colliders) AddRelayToObject(c->gameObject());
    Info("CowboyWinLosePanel: Collision relay setup finished on {}", target->name);
}

void CowboyWinLosePanel::AddRelayToObject(SceneObject& target) {
    // A second relay on one object would report each contact twice. Reusing one also redirects it:
    // the last panel to call this becomes its owner.
    auto* relay = target.GetComponent<CowboyFinishLineCollisionRelay>();
    if (!relay) relay = target.AddComponent<CowboyFinishLineCollisionRelay>();
    relay->SetOwner(this);
}

void CowboyWinLosePanel::SetupPanel() {
    if (!panel) return;
    if (!canvasGroup) canvasGroup = panel->GetComponent<CanvasGroup>();
    if (!canvasGroup) canvasGroup = panel->AddComponent<CanvasGroup>();
    if (!animatedBox) animatedBox = panel->GetComponent<RectTransform>();
    // The panel starts inactive, transparent and at the hidden scale, the same state
    // AnimatePanelIn begins from, so it does not flash at full size when first activated.
    panel->SetActive(false);
    canvasGroup->alpha = 0;
    if (animatedBox) animatedBox->transform().SetLocalScale(hiddenScale);
}

void CowboyWinLosePanel::SetupButtons() {
    // Guarded by the panel's lifetime, so a button that outlives the panel calls nothing.
    const auto bind = [this](Button* button, const char* name, void (CowboyWinLosePanel::*call)()) {
        if (!button) return;
        AuthoredEvent::Call c;
        c.operation = name;
        c.bound = [this, call](const OperationArg&) { (this->*call)(); };
        c.receiver = Lifetime();
        c.guarded = true;
        button->onClick.calls.push_back(std::move(c));
    };
    // The buttons' lifetimes are remembered so that OnDestroy can tell whether the raw pointers
    // may still be followed.
    if (restartButton) restartButtonAlive = restartButton->Lifetime();
    if (nextButton) nextButtonAlive = nextButton->Lifetime();
    bind(restartButton, "RestartScene", &CowboyWinLosePanel::RestartScene);
    bind(nextButton, "LoadNextScene", &CowboyWinLosePanel::LoadNextScene);
}

bool CowboyWinLosePanel::HasTagInSelfOrParents(const Transform* target, const std::string& tagToCheck) {
    // An empty tag matches nothing, so clearing a tag field switches that test off.
    if (!target || tagToCheck.empty()) return false;
    // Climbing the parents lets a collider on an untagged child count for the tagged finish line
    // or death zone above it.
    for (const SceneObject* o = &target->gameObject(); o; o = o->parent())
        if (o->tag() == tagToCheck) return true;
    return false;
}

void CowboyWinLosePanel::CheckFinishLineOrDeathZone(SceneObject* otherObject) {
    if (panelAlreadyShown || !otherObject) return;
    Info("CowboyWinLosePanel touched object: {} | Tag: {}", otherObject->name, otherObject->tag());
    // The finish line is tested first, so an object under both tags counts as a win, unless a loss
    // has already been requested.
    if (HasTagInSelfOrParents(&otherObject->transform(), finishLineTag)) {
        Info("Finish line detected. Showing win panel.");
        ShowWinPanel();
    } else if (enableDeathZoneDetection && HasTagInSelfOrParents(&otherObject->transform(), deathZoneTag)) {
        Info("Death zone detected. Requesting lose panel.");
        ShowLosePanel();
    }
}

void CowboyWinLosePanel::OnAnimalDamage(int currentHealth, int, bool isDead, SceneObject*) {
    // Either sign of death is enough. The controller's health event may report the same death, and
    // the second request is ignored because losePanelRequested is already set.
    if (!panelAlreadyShown && (currentHealth <= 0 || isDead)) ShowLosePanel();
}

void CowboyWinLosePanel::OnAnimalControllerHealthChanged(float normalizedHealth) {
    if (normalizedHealth <= 0 && !panelAlreadyShown) ShowLosePanel();
}

void CowboyWinLosePanel::ShowWinPanel() {
    // A rider that died and then slid over the line still loses.
    if (losePanelRequested) return;
    // Progress, counters and ads follow only when ShowPanel really displayed something; a repeated
    // win or an unassigned panel starts none of them.
    if (ShowPanel(true)) StartSequence(HandleWinRewardsAndAds());
}

void CowboyWinLosePanel::ShowLosePanel() {
    if (panelAlreadyShown || losePanelRequested) return;
    // Set before any delay, so that further hits during the wait start no second countdown and a
    // late finish-line contact cannot turn the loss into a win.
    losePanelRequested = true;
    if (delayLosePanel && delayBeforeLosePanel > 0) {
        loseDelayRoutine = StartSequence(ShowLosePanelAfterDelay());
    } else if (ShowPanel(false)) {
        StartSequence(HandleLossAds());
    }
}

Sequence CowboyWinLosePanel::ShowLosePanelAfterDelay() {
    Info("Lose detected. Showing lose panel after {} seconds.", delayBeforeLosePanel);
    // Real time, so the countdown does not depend on the time scale.
    co_await WaitRealtime(delayBeforeLosePanel);
    loseDelayRoutine = {};
    if (!panelAlreadyShown && ShowPanel(false)) StartSequence(HandleLossAds());
}

void CowboyWinLosePanel::ForceWin() {
    // Read before the panel is shown, because the win sequence can move the saved level on and the
    // report must name the level just played.
    const int level = LevelProgress::GetLevelToLoadAfterSplash();
    ShowWinPanel();
    Analytics::Shared().GameFinished(true, Score(), level);
}

void CowboyWinLosePanel::ForceLose() {
    const int level = LevelProgress::GetLevelToLoadAfterSplash();
    ShowLosePanel();
    Analytics::Shared().GameFinished(false, Score(), level);
}

bool CowboyWinLosePanel::ShowPanel(bool isWin) {
    if (panelAlreadyShown) return false;
    interstitialAlreadyShownThisRound = false;
    // Set even if no panel object is assigned, so later contacts and damage are ignored either
    // way. The result tells the caller whether the end-of-level sequence should start.
    panelAlreadyShown = true;
    if (!panel) {
        Log::Warning("CowboyWinLosePanel: Panel is not assigned.", &gameObject());
        return false;
    }
    panel->SetActive(true);
    if (titleText) titleText->text = isWin ? "YOU WIN!" : "YOU LOSE!";
    if (messageText)
        messageText->text =
            isWin ? GetRandomMessage(winMessages, "You Win!") : GetRandomMessage(loseMessages, "You Lose!");
    ShowRunTime(isWin);
    if (winVisual) winVisual->SetActive(isWin);
    if (loseVisual) loseVisual->SetActive(!isWin);
    // A win offers only the next button and a loss only the restart button.
    if (nextButton) nextButton->gameObject().SetActive(isWin);
    if (restartButton) restartButton->gameObject().SetActive(!isWin);
    // With scaled time stopped, what follows has to run on real time: the fade counts unscaled
    // seconds and the ad delays use WaitRealtime.
    if (pauseGameWhenPanelShows) Time::SetTimeScale(0);
    // Two fades running together would both write the alpha and the scale.
    StopSequence(animationRoutine);
    animationRoutine = StartSequence(AnimatePanelIn());
    return true;
}

// The score of a finished game is the run's time: scaled seconds from the first rider input to the
// level's end (so far, while a loss waits out its delay).
float CowboyWinLosePanel::Score() const { return raceTimer ? raceTimer->Elapsed() : 0.0f; }

void CowboyWinLosePanel::ShowRunTime(bool isWin) {
    // The timer is told the result before its run time and best time are read for the text.
    if (raceTimer) raceTimer->Finish(isWin);
    if (!timeText) return;
    if (!raceTimer) {
        // Clears authored text that would otherwise appear as a time when nothing was measured.
        timeText->text.clear();
        return;
    }
    std::string line = "Time " + RaceTimer::FormatTime(raceTimer->RunTime());
    if (raceTimer->IsNewBest()) line += "  \u2014  New best!";
    else if (const auto best = raceTimer->BestTime())
        line += "  \u2014  Best " + RaceTimer::FormatTime(*best);
    timeText->text = line;
}

std::string CowboyWinLosePanel::GetRandomMessage(const std::vector<std::string>& messages,
                                                 const std::string& fallback) {
    // Drawing from an empty list would index out of range, so the fallback answers first. The
    // draw's upper argument is the last index, for example 2 for three messages.
    if (messages.empty()) return fallback;
    return messages[static_cast<std::size_t>(Random::Range(0, static_cast<int>(messages.size()) - 1))];
}

Sequence CowboyWinLosePanel::AnimatePanelIn() {
    float timer = 0;
    if (canvasGroup) canvasGroup->alpha = 0;
    if (animatedBox) animatedBox->transform().SetLocalScale(hiddenScale);
    while (timer < animationDuration) {
        // Unscaled time keeps the fade moving while the game is paused.
        timer += Time::unscaledDeltaTime();
        const float p = Mathf::Clamp01(timer / animationDuration);
        // Eases in and out: a quarter of the way gives 0.0625 * 2.5, about 0.16, halfway gives
        // 0.5, and both ends are reached with no speed.
        const float e = p * p * (3 - 2 * p);
        if (canvasGroup) canvasGroup->alpha = e;
        if (animatedBox) animatedBox->transform().SetLocalScale(hiddenScale + (shownScale - hiddenScale) * e);
        co_await NextFrame();
    }
    // Sets the exact end state, and is the only step that does so when the duration is zero or
    // less and the loop is skipped.
    if (canvasGroup) canvasGroup->alpha = 1;
    if (animatedBox) animatedBox->transform().SetLocalScale(shownScale);
}

void CowboyWinLosePanel::RestartScene() { StartSequence(RestartSceneRoutine()); }
void CowboyWinLosePanel::LoadNextScene() { StartSequence(LoadNextSceneRoutine()); }

Sequence CowboyWinLosePanel::RestartSceneRoutine() {
    co_await SceneChange([] {
        SceneManager* scenes = SceneManager::Current();
        if (!scenes) return;
        // A scene outside the build order has no index to reload by; its name still finds it.
        const int index = scenes->ActiveSceneBuildIndex();
        if (index >= 0) scenes->LoadScene(index);
        else scenes->LoadScene(scenes->ActiveSceneName());
    });
}

Sequence CowboyWinLosePanel::LoadNextSceneRoutine() {
    co_await SceneChange([this] {
        SceneManager* scenes = SceneManager::Current();
        if (!scenes) return;
        // A configured scene name comes first, then saved progress, then the build order.
        if (useSceneNameForNext && !nextSceneName.empty()) {
            scenes->LoadScene(nextSceneName);
        } else if (useSavedLevelProgress) {
            // The win sequence stores the completed level under this same switch before its first
            // wait, so this win is already counted here.
            scenes->LoadScene(LevelProgress::GetLastUnlockedLevel());
        } else {
            const int next = scenes->ActiveSceneBuildIndex() + 1;
            // Past the last scene the game returns to the first level: with five scenes and scene
            // 4 active, next is 5, which is not below 5.
            scenes->LoadScene(next < scenes->sceneCountInBuildSettings() ? next
                                                                         : LevelProgress::FirstLevelIndex());
        }
    });
}

Sequence CowboyWinLosePanel::SceneChange(Action afterAdAction) {
    // Undoes the pause from ShowPanel before the next scene or an ad wait begins.
    Time::SetTimeScale(1);
    // An ad is pending only after the end-of-level sequence has marked it. A win waits
    // delayBeforeReview first, so a button pressed earlier than that changes the scene without an
    // ad. When one is pending, the scene load is handed over and runs after the ad or once the ad
    // is given up.
    if (showInterstitialBeforeSceneChange && pendingInterstitialForCurrentEnd)
        co_await TryShowPendingInterstitialBeforeAction(std::move(afterAdAction));
    else afterAdAction();
}

void CowboyWinLosePanel::ResetLevelProgress() {
    LevelProgress::ResetProgress();
    Log::Info("Level progress reset. Splash screen will load the first playable level again.", &gameObject());
}

// ---------------------------------------------------------------------------------------------
// Remote configuration

Sequence CowboyWinLosePanel::LoadRemoteAdsFlag() {
    // Each way out of this sequence raises the flag again, and only after the settings are in
    // place, so a sequence polling it finds the final values. A path that left it down would hold
    // such a sequence until its own timeout.
    remoteAdsCheckFinished = false;
    const std::string url = RemoteGameConfig::EffectiveUrl(remoteAdsControlUrl);
    if (url.empty()) {
        ApplyCachedRemoteConfigOrFallback("Remote API URL is empty");
        remoteAdsCheckFinished = true;
        co_return;
    }
    // Whole seconds, halves to the even neighbour, at least one.
    const int timeout = std::max(1, static_cast<int>(std::nearbyint(remoteCheckTimeoutSeconds)));
    // The sequence owns the request: it is released on every path, and with the sequence.
    WebRequest request = WebRequest::Get(url);
    request.SetRequestHeader("Accept", "application/json,text/plain,*/*");
    request.SetRequestHeader("User-Agent", fmt::format("{}/{} {}", Application::identifier(),
                                                       Application::version(), kUserAgentProduct));
    request.SetRequestHeader("Cache-Control", "no-cache");
    request.SetTimeout(timeout);
    request.Send();
    co_await WaitFor(request);

    if (!request.Succeeded()) {
        ApplyCachedRemoteConfigOrFallback("Remote API request failed: " + request.error());
        remoteAdsCheckFinished = true;
        co_return;
    }
    // The text is copied out first, because the request is released before the copy is parsed.
    const std::string body = request.text();
    request.Release();
    Info("Remote API response: {}", body);
    RemoteGameConfig config;
    std::string error;
    const bool parsed = RemoteGameConfig::Parse(body, config, error);
    if (!parsed) Log::Warning("Remote API JSON parse failed: " + error, &gameObject());
    // A readable answer with success=false is treated like a broken one: the cached settings apply
    // and nothing from the answer is used or stored.
    if (!parsed || !config.success) {
        ApplyCachedRemoteConfigOrFallback("Remote API returned invalid JSON or success=false");
        remoteAdsCheckFinished = true;
        co_return;
    }
    // The raw text goes along because the parsed struct alone cannot tell an absent field from one
    // that holds its default.
    ApplyRemoteConfig(config, body, true);
    remoteAdsCheckFinished = true;
}

void CowboyWinLosePanel::ApplyRemoteConfig(const RemoteGameConfig& config, const std::string& rawJson,
                                           bool saveToCache) {
    remoteAdsEnabled = config.ads_enabled;
    // An interval of zero or less keeps the current value instead of replacing it.
    if (config.win_interval > 0) winsBetweenInterstitial = config.win_interval;
    if (config.loss_interval > 0) lossesBetweenInterstitial = config.loss_interval;
    // The two switches change only if the answer names them, so a shorter answer leaves the
    // panel's own setting alone.
    if (RemoteGameConfig::JsonHasField(rawJson, "auto_show_interstitial"))
        autoShowInterstitialOnEndPanel = config.auto_show_interstitial;
    if (RemoteGameConfig::JsonHasField(rawJson, "show_before_scene_change"))
        showInterstitialBeforeSceneChange = config.show_before_scene_change;
    // Saved last, so the cache holds the merged result, including values the answer did not
    // mention.
    if (saveToCache) SaveRemoteConfigCache();
    if (!logDebugMessages) return;
    Info("Remote config applied.");
    Info("Ads enabled: {}", TrueFalse(remoteAdsEnabled));
    Info("Win interstitial interval: {}", winsBetweenInterstitial);
    Info("Loss interstitial interval: {}", lossesBetweenInterstitial);
    Info("Auto show interstitial on panel: {}", TrueFalse(autoShowInterstitialOnEndPanel));
    Info("Show interstitial before scene change: {}", TrueFalse(showInterstitialBeforeSceneChange));
}

void CowboyWinLosePanel::SaveRemoteConfigCache() {
    Preferences& prefs = Preferences::Shared();
    prefs.SetInt(kCacheAvailable, 1);
    prefs.SetInt(kCacheAdsEnabled, remoteAdsEnabled ? 1 : 0);
    // Intervals are stored as at least 1, the smallest step the ad policy counts with.
    prefs.SetInt(kCacheWinInterval, std::max(1, winsBetweenInterstitial));
    prefs.SetInt(kCacheLossInterval, std::max(1, lossesBetweenInterstitial));
    prefs.SetInt(kCacheAutoShow, autoShowInterstitialOnEndPanel ? 1 : 0);
    prefs.SetInt(kCacheShowBefore, showInterstitialBeforeSceneChange ? 1 : 0);
    prefs.Save();
}

void CowboyWinLosePanel::ApplyCachedRemoteConfigOrFallback(const std::string& reason) {
    const Preferences& prefs = Preferences::Shared();
    // This marker is written together with the cached values; without it they are ignored and only
    // the ad switch falls back, leaving intervals and show settings as they are.
    if (prefs.GetInt(kCacheAvailable, 0) == 1) {
        remoteAdsEnabled = CachedBool(prefs, kCacheAdsEnabled, adsEnabledIfRemoteCheckFails);
        // A missing interval keeps the current one, and a stored value below 1 is raised to 1.
        winsBetweenInterstitial = std::max(1, prefs.GetInt(kCacheWinInterval, winsBetweenInterstitial));
        lossesBetweenInterstitial = std::max(1, prefs.GetInt(kCacheLossInterval, lossesBetweenInterstitial));
        autoShowInterstitialOnEndPanel = CachedBool(prefs, kCacheAutoShow, autoShowInterstitialOnEndPanel);
        showInterstitialBeforeSceneChange =
            CachedBool(prefs, kCacheShowBefore, showInterstitialBeforeSceneChange);
        Log::Warning(reason + ". Using cached remote config. Ads enabled: " + TrueFalse(remoteAdsEnabled),
                     &gameObject());
        return;
    }
    remoteAdsEnabled = adsEnabledIfRemoteCheckFails;
    Log::Warning(
        reason +
            ". No cached config found. Using the fallback set on the panel (adsEnabledIfRemoteCheckFails)." +
            " Ads enabled: " + TrueFalse(remoteAdsEnabled),
        &gameObject());
}

Sequence CowboyWinLosePanel::WaitForRemoteAdsCheck() {
    if (remoteAdsCheckFinished) co_return;
    float timer = 0;
    while (true) {
        if (remoteAdsCheckFinished) co_return;
        // The limit counts from the start of this wait, not from the request. After a timeout the
        // request sequence keeps running, so a late valid answer still replaces the cached
        // settings.
        if (timer >= remoteCheckTimeoutSeconds) {
            ApplyCachedRemoteConfigOrFallback("Remote API check timed out");
            remoteAdsCheckFinished = true;
            co_return;
        }
        // Unscaled, since this wait usually happens with the result panel pausing the game.
        timer += Time::unscaledDeltaTime();
        co_await NextFrame();
    }
}

void CowboyWinLosePanel::ResetRemoteConfigCache() {
    Preferences& prefs = Preferences::Shared();
    // Removes only the stored copy; the settings already applied to this panel stay in force.
    for (const char* key : {kCacheAvailable, kCacheAdsEnabled, kCacheWinInterval, kCacheLossInterval,
                            kCacheAutoShow, kCacheShowBefore})
        prefs.DeleteKey(key);
    prefs.Save();
    Log::Info("Remote config cache reset.", &gameObject());
}

// ---------------------------------------------------------------------------------------------
// Interstitial policy

bool CowboyWinLosePanel::IntervalOwesAd(int interval, int count, bool onceOnly, const char* onceKey) {
    // An interval of zero or less counts as 1, which also keeps the remainder below from dividing
    // by zero.
    const int k = std::max(1, interval);
    // With an interval of 3 the counts 3, 6 and 9 owe an ad.
    if (!onceOnly) return count % k == 0;
    Preferences& prefs = Preferences::Shared();
    // In once-only mode the first count at or above the interval qualifies, so a player already at
    // 5 with an interval of 3 still gets the ad.
    if (prefs.GetInt(onceKey, 0) == 1 || count < k) return false;
    // The single chance is used up when the ad becomes owed, whether or not one is shown later.
    prefs.SetInt(onceKey, 1);
    prefs.Save();
    return true;
}

Sequence CowboyWinLosePanel::HandleWinRewardsAndAds() {
    Preferences& prefs = Preferences::Shared();
    // Progress and the win count are saved before the first wait, so a player who presses the next
    // button at once loses neither.
    if (useSavedLevelProgress) {
        const int next = LevelProgress::CompleteCurrentLevel();
        Info("Level progress saved. Next level build index: {}", next);
    }
    const int c = prefs.GetInt(kCompletedLevels, 0) + 1;
    prefs.SetInt(kCompletedLevels, c);
    prefs.Save();
    Info("Completed levels count: {}", c);

    co_await WaitRealtime(delayBeforeReview);

    // The review is tied to one exact win: with the setting at 3, only the third counted win
    // qualifies. The stored key keeps it from being asked again, and is written before the request
    // is made.
    if (enableGooglePlayReview && prefs.GetInt(kReviewRequested, 0) != 1 &&
        c == std::max(1, reviewAfterCompletedLevelNumber)) {
        prefs.SetInt(kReviewRequested, 1);
        prefs.Save();
        RequestGooglePlayReview();
        co_return;  // the win that asks for the review owes no ad
    }
    // The switch is tested first on purpose: IntervalOwesAd can use up the once-only key, which
    // must not happen while win ads are off.
    if (!enableInterstitialAfterWins ||
        !IntervalOwesAd(winsBetweenInterstitial, c, onlyShowWinInterstitialOnce, kWinShownOnce))
        co_return;
    MarkPendingInterstitial(fmt::format("win number {}", c));
    // Without auto-show the ad stays pending until a button asks for a scene change.
    if (autoShowInterstitialOnEndPanel) {
        co_await WaitRealtime(delayBeforeWinInterstitial);
        co_await TryAutoShowInterstitialOnPanel();
    }
}

Sequence CowboyWinLosePanel::HandleLossAds() {
    Preferences& prefs = Preferences::Shared();
    const int c = prefs.GetInt(kPlayerLosses, 0) + 1;
    prefs.SetInt(kPlayerLosses, c);
    prefs.Save();
    Info("Player losses count: {}", c);
    // Follows the win policy with its own counter, interval and once-only key. There is no review
    // and no wait before the ad is marked, so even a quick restart can find it pending.
    if (!enableInterstitialAfterLosses ||
        !IntervalOwesAd(lossesBetweenInterstitial, c, onlyShowLossInterstitialOnce, kLossShownOnce))
        co_return;
    MarkPendingInterstitial(fmt::format("loss number {}", c));
    if (autoShowInterstitialOnEndPanel) {
        co_await WaitRealtime(delayBeforeLossInterstitial);
        co_await TryAutoShowInterstitialOnPanel();
    }
}

void CowboyWinLosePanel::MarkPendingInterstitial(const std::string& reason) {
    // Stays set until an ad sequence shows the ad or gives it up, which is how an unshown ad
    // carries over to the scene change.
    pendingInterstitialForCurrentEnd = true;
    pendingInterstitialReason = reason;
    Info("Interstitial is pending. Reason: {}", reason);
}

Sequence CowboyWinLosePanel::TryAutoShowInterstitialOnPanel() {
    if (!pendingInterstitialForCurrentEnd) co_return;
    co_await WaitForRemoteAdsCheck();
    if (!remoteAdsEnabled) {
        Info("Auto-show interstitial skipped: remote ads control is false.");
        // Drops the debt, so the later scene change does not wait for an ad that is switched off.
        pendingInterstitialForCurrentEnd = false;
        co_return;
    }
    co_await WaitForInterstitialReadyIfNeeded();
    if (InterstitialReady()) {
        Info("Auto-showing interstitial on end panel. Reason: {}", pendingInterstitialReason);
        // The pending flag is left set here; this second flag tells the scene-change path that the
        // ad has been used, and that path then clears both the debt and the way ahead without
        // showing another.
        interstitialAlreadyShownThisRound = true;
        // No action follows the ad, because the player returns to the result panel.
        ShowInterstitial(nullptr, pendingInterstitialReason);
    } else if (logDebugMessages) {
        Log::Warning("Auto-show: ad still not ready. Will retry before scene change. Reason: " +
                         pendingInterstitialReason,
                     &gameObject());
    }
}

Sequence CowboyWinLosePanel::TryShowPendingInterstitialBeforeAction(Action afterAdAction) {
    // Whichever branch is taken below, the action is either run directly or handed to
    // ShowInterstitial, so the requested scene change is not dropped when no ad can be shown.
    if (!pendingInterstitialForCurrentEnd) {
        if (afterAdAction) afterAdAction();
        co_return;
    }
    if (interstitialAlreadyShownThisRound) {
        Info("Interstitial already shown on end panel. Skipping second show before scene change.");
        pendingInterstitialForCurrentEnd = false;
        if (afterAdAction) afterAdAction();
        co_return;
    }
    co_await WaitForRemoteAdsCheck();
    if (!remoteAdsEnabled) {
        Info("Scene change interstitial skipped: remote ads control is false.");
        pendingInterstitialForCurrentEnd = false;
        if (afterAdAction) afterAdAction();
        co_return;
    }
    co_await WaitForInterstitialReadyIfNeeded();
    if (InterstitialReady()) {
        pendingInterstitialForCurrentEnd = false;
        // The action now belongs to the ad and runs when the ad closes or fails to open.
        ShowInterstitial(std::move(afterAdAction), pendingInterstitialReason);
        co_return;
    }
    Log::Warning("Interstitial was pending but not ready. Loading scene without ad.", &gameObject());
    pendingInterstitialForCurrentEnd = false;
    LoadInterstitialAd();
    if (afterAdAction) afterAdAction();
}

Sequence CowboyWinLosePanel::WaitForInterstitialReadyIfNeeded() {
    // With waiting switched off the caller goes on to test readiness at once, and an ad that is
    // already loaded can still be shown.
    if (!waitForInterstitialToLoadBeforeSceneChange || InterstitialReady()) co_return;
    // Starts a load if none is running, so that the wait has something to wait for.
    if (!interstitialIsLoading) LoadInterstitialAd();
    float timer = 0;
    while (true) {
        // Returns without saying which condition ended the wait, so callers test InterstitialReady
        // again. A maximum of zero allows a single look and no waiting.
        if (InterstitialReady() || timer >= maxWaitForInterstitialReady) co_return;
        timer += Time::unscaledDeltaTime();
        co_await NextFrame();
    }
}

void CowboyWinLosePanel::RequestGooglePlayReview() {
    Info(
        "Google Play review skipped. Add the store's in-app review package to the build to ask for reviews.");
}

void CowboyWinLosePanel::ResetReviewAndAdCounters() {
    Preferences& prefs = Preferences::Shared();
    // The once-only and review keys go too, so each of those can happen again.
    for (const char* key : {kCompletedLevels, kPlayerLosses, kReviewRequested, kWinShownOnce, kLossShownOnce})
        prefs.DeleteKey(key);
    prefs.Save();
    Log::Info("Review, win ad, and loss ad counters reset.", &gameObject());
}

// ---------------------------------------------------------------------------------------------
// Interstitial ad unit. Every answer of the ad service is handed to this panel's queue, so whatever
// thread the service answers on, the panel's state is touched only on the main thread.

bool CowboyWinLosePanel::InterstitialReady() const {
    // An ad on screen does not count as ready, which prevents a second Show on it.
    return interstitialAd && interstitialAd->CanShowAd() && !interstitialIsShowing;
}

void CowboyWinLosePanel::StartAds() {
    if (initializeMobileAdsInThisScript) {
        // The callback holds the queue weakly: once the panel and its queue are gone, the answer
        // is discarded and the captured panel pointer is never followed.
        std::weak_ptr<MainThreadQueue> queue = mainThreadQueue;
        AdService::Shared().Initialize([queue, this](AdInitializationStatus) {
            if (auto q = queue.lock())
                q->Post([this] {
                    Info("CowboyWinLosePanel: Mobile Ads initialized inside the panel.");
                    // The load waits for the service to report that it is initialised, unlike the
                    // branch below, which loads immediately.
                    if (loadInterstitialOnStart) RunOnMainThread([this] { LoadInterstitialAd(); });
                });
        });
    } else if (loadInterstitialOnStart) {
        LoadInterstitialAd();
    }
}

void CowboyWinLosePanel::LoadInterstitialAd() {
    // One load at a time; the flag falls again in HandleInterstitialLoaded.
    if (interstitialIsLoading) return;
    if (androidInterstitialAdUnitId.empty() || androidInterstitialAdUnitId == "unused") {
        Info("Interstitial not loaded: ad unit id is empty or unused.");
        return;
    }
    // The panel holds a single ad, so the old one is released before its replacement is requested.
    if (interstitialAd) DestroyInterstitialAd();
    interstitialIsLoading = true;
    Info("Loading interstitial ad: {}", androidInterstitialAdUnitId);
    std::weak_ptr<MainThreadQueue> queue = mainThreadQueue;
    // The returned handle is kept so that OnDestroy can cancel the load.
    pendingLoad = AdService::Shared().LoadInterstitial(
        androidInterstitialAdUnitId, AdRequest::Default(),
        [queue, this](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error) {
            if (auto q = queue.lock())
                q->Post([this, ad = std::move(ad), error = std::move(error)]() mutable {
                    HandleInterstitialLoaded(std::move(ad), std::move(error));
                });
        });
}

void CowboyWinLosePanel::HandleInterstitialLoaded(std::shared_ptr<InterstitialAd> ad,
                                                  std::optional<AdError> error) {
    // Cleared on success and failure alike; left set, it would make LoadInterstitialAd return
    // early and block every retry.
    interstitialIsLoading = false;
    if (!error) {
        if (!ad) {
            Log::Error("Interstitial load callback returned null ad.", &gameObject());
            return;
        }
        // A success gives the next ad its full number of retries again.
        loadRetryCount = 0;
        interstitialAd = std::move(ad);
        Info("Interstitial loaded successfully.");
        RegisterInterstitialEvents(*interstitialAd);
        return;
    }
    Log::Writef(LogLevel::Error, &gameObject(), "Interstitial failed to load: {}", error->ToString());
    // With a maximum of 3, a first failure can be followed by three more attempts. After that the
    // count stays at the limit until some load succeeds, so later failures are not retried on
    // their own.
    if (retryLoadOnFailure && loadRetryCount < maxLoadRetries) {
        ++loadRetryCount;
        Info("Retrying interstitial load ({}/{}) in {}s.", loadRetryCount, maxLoadRetries,
             retryLoadDelaySeconds);
        StartSequence(RetryLoadAfterDelay());
    }
}

Sequence CowboyWinLosePanel::RetryLoadAfterDelay() {
    // Real time lets retries go on behind a paused result panel. If another load has started by
    // then, the call below does nothing.
    co_await WaitRealtime(retryLoadDelaySeconds);
    LoadInterstitialAd();
}

void CowboyWinLosePanel::RegisterInterstitialEvents(InterstitialAd& ad) {
    // Drops the handlers of the previous ad so that only the current one is heard.
    adSubscriptions.clear();
    std::weak_ptr<MainThreadQueue> queue = mainThreadQueue;
    // Wraps each handler's work for the panel's queue, and drops it if the queue no longer exists.
    const auto hand = [queue](MainThreadQueue::Action work) {
        if (auto q = queue.lock()) q->Post(std::move(work));
    };
    adSubscriptions.push_back(ad.OnAdPaid.Subscribe([this, hand](AdValue v) {
        hand([this, v] {
            Log::Writef(LogLevel::Info, &gameObject(), "Interstitial ad paid {0} {1}.", v.valueMicros,
                        v.currencyCode);
        });
    }));
    adSubscriptions.push_back(ad.OnAdImpressionRecorded.Subscribe(
        [this, hand] { hand([this] { Info("Interstitial impression recorded."); }); }));
    adSubscriptions.push_back(
        ad.OnAdClicked.Subscribe([this, hand] { hand([this] { Info("Interstitial clicked."); }); }));
    adSubscriptions.push_back(ad.OnAdFullScreenContentOpened.Subscribe(
        [this, hand] { hand([this] { Info("Interstitial opened."); }); }));
    adSubscriptions.push_back(ad.OnAdFullScreenContentClosed.Subscribe([this, hand] {
        hand([this] {
            Info("Interstitial closed.");
            OnInterstitialClosing();
        });
    }));
    // Failing to open ends the same way as closing, so a scene change waiting on the ad still goes
    // ahead.
    adSubscriptions.push_back(ad.OnAdFullScreenContentFailed.Subscribe([this, hand](AdError e) {
        hand([this, e] {
            Log::Writef(LogLevel::Error, &gameObject(), "Interstitial failed to open: {}", e.ToString());
            OnInterstitialClosing();
        });
    }));
}

void CowboyWinLosePanel::OnInterstitialClosing() {
    // Taken out before anything else, which leaves the slot empty: a second closing report would
    // find no action and could not load the scene twice.
    Action action = std::exchange(pendingActionAfterInterstitial, nullptr);
    interstitialIsShowing = false;
    DestroyInterstitialAd();
    // The reload is queued instead of called here, so the waiting action below comes first.
    if (reloadInterstitialAfterClosed) RunOnMainThread([this] { LoadInterstitialAd(); });
    // Runs last because it may load another scene, after the panel's own ad state has been
    // settled.
    if (action) action();
}

void CowboyWinLosePanel::ShowInterstitial(Action afterAdAction, const std::string& reason) {
    if (InterstitialReady()) {
        Info("Showing interstitial. Reason: {}", reason);
        // The action and the showing flag are in place before Show, so that an event raised during
        // the call finds them set.
        pendingActionAfterInterstitial = std::move(afterAdAction);
        interstitialIsShowing = true;
        interstitialAd->Show();
        return;
    }
    Log::Warning("Tried to show interstitial but it is not ready. Reason: " + reason, &gameObject());
    // With no ad to wait for, the action runs straight away.
    if (afterAdAction) afterAdAction();
}

void CowboyWinLosePanel::DestroyInterstitialAd() {
    // Repeated calls are harmless, which lets both the closing path and OnDestroy use this.
    if (!interstitialAd) return;
    // Subscriptions go before the ad, so nothing it raises while being destroyed reaches the
    // panel.
    adSubscriptions.clear();
    interstitialAd->Destroy();
    interstitialAd.reset();
}
