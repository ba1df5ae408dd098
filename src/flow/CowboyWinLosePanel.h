#pragma once
// The one component that ends a level. It detects the end (a rider collider touching an object
// tagged as finish line or, when enabled, death zone; the rider's health reaching zero), shows the
// result panel (title, random message, Next after a win or Restart after a loss), pauses the game
// and changes scene when the button is pressed. It also carries the ads around the level end: the
// remote switch fetched once per level, the policy that owes an interstitial every Nth win or loss,
// and the interstitial itself, shown on the panel or just before the next scene loads.
//
// Panel, delays and ad waits count real time, so they run while the panel has paused the game.
// Every answer of the ad service (initialisation, loads and the ad's own events) goes through the
// panel's main-thread queue, drained in Update, whatever thread the service answers on.
#include "flow/MainThreadQueue.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Log.h"
#include "platform/Math.h"
#include "platform/ads/AdService.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class AnimalHealth;
class Button;
class CanvasGroup;
class InterstitialAd;
class RaceTimer;
class RectTransform;
class Text;
struct RemoteGameConfig;

class CowboyWinLosePanel : public Component {
    SUNDOWN_COMPONENT(CowboyWinLosePanel)
public:
    using Action = std::function<void()>;

    // "Finish Line Detection"
    std::string finishLineTag = "finishline";
    bool enableAutomaticCollisionRelay = true;
    SceneObject* collisionOwnerOverride = nullptr;  // the rider's root, when the panel is not on it
    bool attachRelayToAllChildColliders = true;
    // "Death Detection"
    AnimalHealth* animalHealth = nullptr;  // found at start when empty
    bool listenToAnimalControllerHealthChange = true;
    // "Lose Delay"
    bool delayLosePanel = true;
    float delayBeforeLosePanel = 2.0f;  // real seconds
    // "Optional Death Zone Detection"
    bool enableDeathZoneDetection = false;
    std::string deathZoneTag = "deathzone";
    // "Main Panel"
    SceneObject* panel = nullptr;
    CanvasGroup* canvasGroup = nullptr;    // taken from or added to panel when empty
    RectTransform* animatedBox = nullptr;  // panel's own when empty
    // "Texts"
    Text* titleText = nullptr;
    Text* messageText = nullptr;
    // "Buttons"
    Button* restartButton = nullptr;
    Button* nextButton = nullptr;
    // "Optional Visual Objects"
    SceneObject* winVisual = nullptr;
    SceneObject* loseVisual = nullptr;
    // "Win Messages" / "Lose Messages"
    std::vector<std::string> winMessages{
        "Yeehaw! You crossed the finish line!", "Victory, partner! The horse rode like a legend!",
        "Wild West win! Keep riding!", "You made it, cowboy!", "Perfect ride! The trail is yours!"};
    std::vector<std::string> loseMessages{
        "You fell, partner! Try again!", "The horse stumbled, but legends ride again!",
        "Not this time, cowboy!", "Dust yourself off and get back in the saddle!",
        "The Wild West is tough, but so are you!"};
    // "Animation"
    float animationDuration = 0.25f;  // real seconds
    Vec3 hiddenScale{0.7f, 0.7f, 0.7f};
    Vec3 shownScale{1, 1, 1};
    // "Game Pause"
    bool pauseGameWhenPanelShows = true;
    // "Next Scene"
    bool useSceneNameForNext = false;
    std::string nextSceneName;
    bool useSavedLevelProgress = true;
    // "Race": the run's time and the level's best, under the message
    RaceTimer* raceTimer = nullptr;  // found in the scene when empty
    Text* timeText = nullptr;

    // "Google Play In-App Review"
    bool enableGooglePlayReview = true;
    int reviewAfterCompletedLevelNumber = 1;
    float delayBeforeReview = 0.6f;
    // "Interstitial After Player Wins"
    bool enableInterstitialAfterWins = true;
    int winsBetweenInterstitial = 2;  // 2 means show on win 2, 4, 6. 5 means show on win 5, 10, 15.
    bool onlyShowWinInterstitialOnce = false;
    // "Interstitial After Player Losses"
    bool enableInterstitialAfterLosses = true;
    int lossesBetweenInterstitial = 2;  // 2 means show on loss 2, 4, 6.
    bool onlyShowLossInterstitialOnce = false;
    // "Interstitial Timing"
    bool showInterstitialBeforeSceneChange = true;
    bool autoShowInterstitialOnEndPanel = true;
    float delayBeforeWinInterstitial = 0.6f;
    float delayBeforeLossInterstitial = 0.6f;

    // "Remote Ads Control API"
    std::string remoteAdsControlUrl;  // empty: no fetch; may carry an access key in its query
    bool adsEnabledIfRemoteCheckFails = true;
    float remoteCheckTimeoutSeconds = 5.0f;

    // "AdMob Interstitial Direct"
    bool initializeMobileAdsInThisScript = true;
    bool loadInterstitialOnStart = true;
    bool reloadInterstitialAfterClosed = true;
    bool retryLoadOnFailure = true;
    float retryLoadDelaySeconds = 2.0f;  // real seconds
    int maxLoadRetries = 5;
    std::string androidInterstitialAdUnitId = "ca-app-pub-7420183615249802/5810347196";
    bool waitForInterstitialToLoadBeforeSceneChange = true;
    float maxWaitForInterstitialReady = 2.0f;  // real seconds

    // "Debug"
    bool logDebugMessages = true;

    // Called by the relays and by the panel's own contact handlers.
    void CheckFinishLineOrDeathZone(SceneObject* otherObject);
    void ShowWinPanel();
    void ShowLosePanel();
    // For content (a button, an authored call): also report the finished game to analytics.
    void ForceWin();
    void ForceLose();
    void RestartScene();
    void LoadNextScene();
    // Developer commands.
    void ResetLevelProgress();
    void TestShowWinPanel() { ShowWinPanel(); }
    void TestShowLosePanel() { ShowLosePanel(); }
    void ResetRemoteConfigCache();
    void ResetReviewAndAdCounters();
    void TestLoadInterstitial() { LoadInterstitialAd(); }
    void TestShowInterstitial() { ShowInterstitial(nullptr, "manual test"); }

    // Hands an action to the main thread (any thread may call it); run at the next Update.
    void RunOnMainThread(Action action);

    // Read-outs for the dump and tests.
    bool PanelAlreadyShown() const { return panelAlreadyShown; }
    bool LosePanelRequested() const { return losePanelRequested; }
    bool RemoteAdsEnabled() const { return remoteAdsEnabled; }
    bool RemoteAdsCheckFinished() const { return remoteAdsCheckFinished; }
    bool PendingInterstitial() const { return pendingInterstitialForCurrentEnd; }
    bool InterstitialIsLoading() const { return interstitialIsLoading; }
    bool InterstitialIsShowing() const { return interstitialIsShowing; }
    bool InterstitialReady() const;
    int LoadRetryCount() const { return loadRetryCount; }

    void Describe(Fields& f) override;
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnCollisionEnter2D(const Collision2D& collision) override;

private:
    // Level end and panel.
    void FindAnimalHealth();
    void SetupCollisionRelay();
    void AddRelayToObject(SceneObject& target);
    void SetupPanel();
    void SetupButtons();
    static bool HasTagInSelfOrParents(const Transform* target, const std::string& tagToCheck);
    void OnAnimalDamage(int currentHealth, int damage, bool isDead, SceneObject* hitBy);
    void OnAnimalControllerHealthChanged(float normalizedHealth);
    Sequence ShowLosePanelAfterDelay();
    bool ShowPanel(bool isWin);
    void ShowRunTime(bool isWin);
    float Score() const;
    static std::string GetRandomMessage(const std::vector<std::string>& messages,
                                        const std::string& fallback);
    Sequence AnimatePanelIn();
    Sequence RestartSceneRoutine();
    Sequence LoadNextSceneRoutine();
    Sequence SceneChange(Action afterAdAction);

    // Remote configuration.
    Sequence LoadRemoteAdsFlag();
    void ApplyRemoteConfig(const RemoteGameConfig& config, const std::string& rawJson, bool saveToCache);
    void SaveRemoteConfigCache();
    void ApplyCachedRemoteConfigOrFallback(const std::string& reason);
    Sequence WaitForRemoteAdsCheck();

    // Policy.
    Sequence HandleWinRewardsAndAds();
    Sequence HandleLossAds();
    static bool IntervalOwesAd(int interval, int count, bool onceOnly, const char* onceKey);
    void MarkPendingInterstitial(const std::string& reason);
    Sequence TryAutoShowInterstitialOnPanel();
    Sequence TryShowPendingInterstitialBeforeAction(Action afterAdAction);
    Sequence WaitForInterstitialReadyIfNeeded();
    void RequestGooglePlayReview();

    // Ad unit.
    void StartAds();
    void LoadInterstitialAd();
    void HandleInterstitialLoaded(std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error);
    Sequence RetryLoadAfterDelay();
    void RegisterInterstitialEvents(InterstitialAd& ad);
    void OnInterstitialClosing();
    void ShowInterstitial(Action afterAdAction, const std::string& reason);
    void DestroyInterstitialAd();
    // A line of the panel's own chatter, when logDebugMessages is on; formatted only then.
    template <typename... Args>
    void Info(fmt::format_string<Args...> format, Args&&... args) const {
        if (logDebugMessages) Log::Writef(LogLevel::Info, &gameObject(), format, std::forward<Args>(args)...);
    }

    // Level-end state.
    bool panelAlreadyShown = false;
    bool losePanelRequested = false;
    SequenceHandle loseDelayRoutine;
    SequenceHandle animationRoutine;
    // Shared with the ad service's callbacks, which may outlive the panel by a moment.
    std::shared_ptr<MainThreadQueue> mainThreadQueue = std::make_shared<MainThreadQueue>();
    Subscription damageSubscription, healthChangeSubscription;
    AnimalHealth* subscribedHealth = nullptr;
    std::weak_ptr<const void> restartButtonAlive, nextButtonAlive;

    // Remote configuration state.
    bool remoteAdsEnabled = true;
    bool remoteAdsCheckFinished = false;

    // Policy state.
    bool pendingInterstitialForCurrentEnd = false;
    std::string pendingInterstitialReason;
    bool interstitialAlreadyShownThisRound = false;

    // Ad unit state.
    std::shared_ptr<InterstitialAd> interstitialAd;
    bool interstitialIsLoading = false;
    bool interstitialIsShowing = false;
    Action pendingActionAfterInterstitial;
    int loadRetryCount = 0;
    PendingAdLoad pendingLoad;
    std::vector<Subscription> adSubscriptions;
};
