#pragma once
// Puts a full-screen ad on the screen for an ad service (the engine's interstitial card does). Main
// thread only; the callbacks run on the main thread.
#include <functional>

class AdPresenter {
public:
    struct Request {
        float countdownSeconds = 3;      // before the close button shows
        float headlessCloseSeconds = 2;  // with no window to show on, it closes itself after this long
    };
    struct Callbacks {
        std::function<void()> opened;   // the ad covers the screen
        std::function<void()> clicked;  // the player tapped the ad itself
        std::function<void()> closed;   // the ad is gone again
    };

    virtual ~AdPresenter() = default;
    // False when it cannot show one now (another is up); no callback then runs.
    virtual bool Present(const Request& request, Callbacks callbacks) = 0;
};
