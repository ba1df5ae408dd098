#pragma once
// The ad service: serves interstitials for ad-unit ids. The calls are made on the main thread; the
// service answers (initialisation, loads, the ads' events) from a thread of its own, unless the
// process-wide option to raise ad events on the main thread is set, in which case every answer
// arrives through the main-thread hand-over (MainThread.h) at the start of a frame. A build without
// threads (the web build) always answers on the main thread.
//
//   AdService& ads = AdService::Shared();
//   AdService::SetRaiseAdEventsOnMainThread(true);          // once, before Initialize
//   ads.Initialize([](AdInitializationStatus) { ... });
//   pending = ads.LoadInterstitial(id, AdRequest::Default(),
//                                  [](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> e) { ... });
//
// A load can be taken back: destroying or cancelling its PendingAdLoad means its callback never runs.
//
// The callbacks are InlineFunctions: a load made again and again (a retry, the next ad) keeps its
// completion without the heap.
#include "platform/InlineFunction.h"
#include "platform/ads/AdError.h"
#include "platform/ads/InterstitialAd.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

struct AdInitializationStatus {
    bool ready = true;
};

// Targeting of a request; the default asks for anything.
struct AdRequest {
    std::string contentUrl;
    static AdRequest Default() { return {}; }
};

// A load on its way. Cancel (or destroy) it, and its completion never runs. Main thread.
class [[nodiscard]] PendingAdLoad {
public:
    PendingAdLoad() = default;
    using Canceller = InlineFunction<void()>;
    explicit PendingAdLoad(Canceller cancel) : cancel_(std::move(cancel)) {}
    PendingAdLoad(PendingAdLoad&& o) noexcept : cancel_(std::exchange(o.cancel_, nullptr)) {}
    PendingAdLoad& operator=(PendingAdLoad&& o) noexcept {
        if (this != &o) {
            Cancel();
            cancel_ = std::exchange(o.cancel_, nullptr);
        }
        return *this;
    }
    PendingAdLoad(const PendingAdLoad&) = delete;
    PendingAdLoad& operator=(const PendingAdLoad&) = delete;
    ~PendingAdLoad() { Cancel(); }

    void Cancel() {
        if (auto c = std::exchange(cancel_, nullptr)) c();
    }

private:
    Canceller cancel_;
};

class AdService {
public:
    using InitializeDone = InlineFunction<void(AdInitializationStatus)>;
    using LoadDone = InlineFunction<void(std::shared_ptr<InterstitialAd>, std::optional<AdError>)>;

    virtual ~AdService() = default;

    virtual void Initialize(InitializeDone done) = 0;
    // The completion gets an ad or an error, never both.
    virtual PendingAdLoad LoadInterstitial(const std::string& adUnitId, const AdRequest& request,
                                           LoadDone done) = 0;

    // Process-wide: raise every answer and ad event on the main thread. Read when each answer is
    // delivered, so it holds for answers already on their way.
    static void SetRaiseAdEventsOnMainThread(bool on);
    static bool RaiseAdEventsOnMainThread();

    // The service the game uses. The harness installs the simulated network configured from the
    // content; without one, a simulated network with default settings and no screen to show on.
    static AdService& Shared();
    static void UseShared(std::unique_ptr<AdService> service);  // null: back to the default
};
