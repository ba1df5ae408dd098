/*
 * Turns load and show calls into callbacks that arrive later through AdDelivery, with outcomes
 * drawn from a seeded generator. The network and its ads work on one shared Core, which the
 * network owns and the ads hold weakly. A load settles its outcome at the call and queues only the
 * answer. Showing the loaded ad hands callbacks to the presenter, and each of these comes back
 * through the delivery as an event of the ad. The presenter has to be set before Show is called,
 * or the show fails.
 */
#include "platform/ads/SimulatedAdNetwork.h"

#include "platform/BlockPool.h"

#include <cctype>

namespace {
// Every answer the network gives over and over keeps its captures in place, off the heap.
template <typename F>
AdDelivery::Answer InPlace(F answer) {
    // A capture that outgrows the room in Answer stops the build here instead of quietly costing
    // an allocation for each answer.
    static_assert(AdDelivery::Answer::kFitsInPlace<F>, "give AdDelivery::Answer more room");
    return answer;
}
}  // namespace

// What the network's ads share with it; they hold it weakly, so an ad outliving the network does nothing.
struct SimulatedAdNetwork::Core {
    AdNetworkSettings settings;
    AdDelivery delivery;
    AdPresenter* presenter = nullptr;
    std::mt19937 random;
    // The ad-unit id of the last ad made, shared by the ads made for it (main thread).
    std::shared_ptr<const std::string> lastAdUnitId;

    // settings must stay declared above random: members are initialized in declaration order, and
    // the seed is read from the settings member after s has been moved from.
    Core(AdNetworkSettings s, AdDelivery::Mode mode, AdDelivery::Clock clock)
        : settings(std::move(s)), delivery(mode, clock), random(settings.seed) {}

    // Only the latest id is remembered: ads for A, A, B, A make three strings. Ads made earlier
    // keep their own string alive through their shared pointer when lastAdUnitId is replaced.
    std::shared_ptr<const std::string> AdUnitId(const std::string& id) {
        if (!lastAdUnitId || *lastAdUnitId != id) lastAdUnitId = std::make_shared<const std::string>(id);
        return lastAdUnitId;
    }

    bool Chance(float rate) {
        // Always draws, so later outcomes do not depend on the rates of earlier calls.
        const float roll = std::uniform_real_distribution<float>(0.0f, 1.0f)(random);
        // The comparison is strict, so a rate of 0 never succeeds; at a rate of 0.25 a roll of 0.2
        // succeeds and a roll of 0.25 does not.
        return roll < rate;
    }
};

// A loaded ad of the simulated network. Its liveness token goes with Destroy; every answer that
// concerns it (its events) is tied to that token.
class SimulatedAdNetwork::Ad : public InterstitialAd, public std::enable_shared_from_this<Ad> {
public:
    Ad(const std::shared_ptr<Core>& core, std::shared_ptr<const std::string> adUnitId)
        : core_(core), id_(std::move(adUnitId)) {}

    bool CanShowAd() const override { return !destroyed_ && !shown_; }
    const std::string& adUnitId() const override { return *id_; }

    void Show() override {
        // The strong reference keeps the Core alive until Show returns, even if the network is
        // destroyed meanwhile.
        std::shared_ptr<Core> core = core_.lock();
        if (destroyed_ || !core) return;  // a destroyed ad raises nothing
        if (shown_) {
            Fail({AdError::kAlreadyShown, "The ad has already been shown."});
            return;
        }
        // Set before anything can fail, so a failed show also uses the ad up: a second Show
        // reports kAlreadyShown and CanShowAd stays false.
        shown_ = true;
        if (core->Chance(core->settings.showFailureRate)) {
            Fail({AdError::kInternal, "The ad could not be shown: the app is not in the foreground."});
            return;
        }
        AdPresenter* screen = core->presenter;
        AdPresenter::Request request{core->settings.card, core->settings.countdownSeconds,
                                     core->settings.headlessCloseSeconds};
        // The presenter's callbacks hold the ad weakly, so a card on screen does not keep an ad
        // alive that the game has let go; its events are then dropped.
        std::weak_ptr<Ad> self = weak_from_this();
        AdPresenter::Callbacks callbacks;
        // A network raises these three as the ad covers the screen.
        AdValue value{core->settings.paidValueMicros,
                      core->settings.currencyCode};  // not const: moves in place
        // The paid value is captured when Show is called, so a SetSettings while the card is up
        // does not change what this ad reports.
        callbacks.opened = [self, value] {
            if (auto ad = self.lock()) {
                ad->Raise([](Ad& a) { a.OnAdFullScreenContentOpened.Raise(); });
                ad->Raise([](Ad& a) { a.OnAdImpressionRecorded.Raise(); });
                ad->Raise([value](Ad& a) { a.OnAdPaid.Raise(value); });
            }
        };
        callbacks.clicked = [self] {
            if (auto ad = self.lock()) ad->Raise([](Ad& a) { a.OnAdClicked.Raise(); });
        };
        callbacks.closed = [self] {
            if (auto ad = self.lock()) ad->Raise([](Ad& a) { a.OnAdFullScreenContentClosed.Raise(); });
        };
        // Checked after the roll, so a show without a screen still takes its random number and
        // leaves the later outcomes where they would have been.
        if (!screen) {
            Fail({AdError::kInternal, "The ad could not be shown: there is no screen to show it on."});
            return;
        }
        if (!screen->Present(request, std::move(callbacks)))
            Fail({AdError::kInternal, "The ad could not be shown: another ad is showing."});
    }

    // Later calls do nothing. Once the network is gone only the flag is set, as there is no
    // delivery left to revoke from.
    void Destroy() override {
        if (destroyed_) return;
        destroyed_ = true;
        if (auto core = core_.lock()) core->delivery.Revoke(token_);
    }

private:
    // Queues one event under the ad's token. The queued answer holds the ad weakly, so waiting
    // events do not prolong its life; the lock taken when it runs keeps the ad alive through the
    // handler, even if the handler drops the last other reference.
    template <typename F>
    void Raise(F raise) {
        std::shared_ptr<Core> core = core_.lock();
        if (!core) return;
        std::weak_ptr<Ad> self = weak_from_this();
        core->delivery.After(0, token_, InPlace([self, raise] {
                                 if (auto ad = self.lock()) raise(*ad);
                             }));
    }
    void Fail(AdError error) {
        Raise([error](Ad& a) { a.OnAdFullScreenContentFailed.Raise(error); });
    }

    std::weak_ptr<Core> core_;
    std::shared_ptr<const std::string> id_;
    AdDelivery::Token token_ = AdDelivery::NewToken();
    bool shown_ = false, destroyed_ = false;  // main thread
};

SimulatedAdNetwork::SimulatedAdNetwork(AdNetworkSettings settings, AdDelivery::Mode mode,
                                       AdDelivery::Clock clock)
    : core_(std::make_shared<Core>(std::move(settings), mode, clock)) {}

// Releases the network's strong reference to the Core, after which the weak references in ads and
// clock feeds no longer lock.
SimulatedAdNetwork::~SimulatedAdNetwork() = default;

void SimulatedAdNetwork::AdvanceClock(double seconds) { core_->delivery.AdvanceTo(seconds); }

std::function<void(double)> SimulatedAdNetwork::ClockFeed() const {
    return [core = std::weak_ptr<Core>(core_)](double seconds) {
        if (auto c = core.lock()) c->delivery.AdvanceTo(seconds);
    };
}

void SimulatedAdNetwork::SetPresenter(AdPresenter* presenter) { core_->presenter = presenter; }
const AdNetworkSettings& SimulatedAdNetwork::settings() const { return core_->settings; }

// Reseeding restarts the random sequence even when the seed is unchanged. Loads already queued
// keep the outcome and latency they were given.
void SimulatedAdNetwork::SetSettings(const AdNetworkSettings& s) {
    core_->settings = s;
    core_->random.seed(s.seed);
}

// In "ca-app-pub-12/34" the prefix takes 11 characters and the slash is at 13, so it passes.
// "ca-app-pub-/34" (slash at 11) and "ca-app-pub-12/" (nothing after the slash) fail, and a second
// slash fails the digit test.
bool SimulatedAdNetwork::IsAdUnitId(const std::string& id) {
    constexpr std::string_view kPrefix = "ca-app-pub-";
    if (id.compare(0, kPrefix.size(), kPrefix) != 0) return false;
    const std::size_t slash = id.find('/', kPrefix.size());
    if (slash == std::string::npos || slash == kPrefix.size() || slash + 1 == id.size()) return false;
    // The cast matters: isdigit is undefined for the negative values a plain char can hold.
    for (std::size_t i = kPrefix.size(); i < id.size(); ++i)
        if (i != slash && !std::isdigit(static_cast<unsigned char>(id[i]))) return false;
    return true;
}

// No token is made for this answer, so the caller gets nothing to cancel it with.
void SimulatedAdNetwork::Initialize(InitializeDone done) {
    if (!done) return;
    core_->delivery.After(core_->settings.initLatencySeconds, nullptr,
                          InPlace([done = std::move(done)] { done(AdInitializationStatus{true}); }));
}

PendingAdLoad SimulatedAdNetwork::LoadInterstitial(const std::string& adUnitId, const AdRequest&,
                                                   LoadDone done) {
    if (!done) return {};
    Core& core = *core_;
    // Both numbers are drawn before any check, so each load with a callback uses exactly two,
    // whatever its result. A malformed id wins over a network error, which wins over no fill: with
    // failureRate 0.2 and fillRate 0.5, a valid id fills 0.8 * 0.5 = 40% of the time.
    const bool failed = core.Chance(core.settings.failureRate);
    const bool filled = core.Chance(core.settings.fillRate);
    std::shared_ptr<Ad> ad;
    std::optional<AdError> error;
    if (!IsAdUnitId(adUnitId))
        error = AdError{AdError::kInvalidRequest, "Invalid request: the ad unit id \"" + adUnitId +
                                                      "\" is not of the form ca-app-pub-N/N."};
    else if (failed) error = AdError{AdError::kNetwork, "Network error."};
    else if (!filled) error = AdError{AdError::kNoFill, "No fill."};
    else ad = MakePooled<Ad>(core_, core.AdUnitId(adUnitId));

    // This token covers the load's answer alone; the ad's events use the token the ad made for
    // itself. The answer owns the ad until done receives it, and is mutable so that it can move
    // the ad and the error out.
    AdDelivery::Token load = AdDelivery::NewToken();
    core.delivery.After(
        core.settings.loadLatencySeconds, load,
        InPlace([done = std::move(done), ad = std::move(ad), error = std::move(error)]() mutable {
            done(std::move(ad), std::move(error));
        }));
    return PendingAdLoad(core.delivery.Revoker(load));
}
