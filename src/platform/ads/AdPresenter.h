#pragma once
// Puts a full-screen ad on the screen for an ad service (the engine's interstitial card does). Main
// thread only; the callbacks run on the main thread.
#include "platform/Math.h"

#include <functional>
#include <string>

// What a full-screen ad shows: texts and the names of the sprites it is drawn with (from the sprite
// library, so a PNG in the art directory can replace any of them). An empty or unknown sprite name
// draws a flat stand-in.
struct AdCreative {
    std::string title = "Advertisement";
    std::string tagline;
    std::string callToAction = "Learn more";
    std::string poster;       // covers the screen
    std::string panel;        // nine-sliced, behind the title and tagline
    std::string button;       // nine-sliced, the call to action
    std::string roundButton;  // the countdown and the close button
    std::string closeIcon;    // on the close button, tinted with the text colour
    Color textColor{1, 1, 1, 1};
};

class AdPresenter {
public:
    struct Request {
        AdCreative creative;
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
