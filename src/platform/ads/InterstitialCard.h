#pragma once
// The full-screen interstitial card: how the simulated ad network's ads appear. An engine module and
// the network's AdPresenter. While a card is up it covers everything (drawn after the UI canvases)
// and takes every input event (Input::Grab), so neither the game nor its UI sees a key or a touch.
//
// The card shows the creative's poster over the whole screen, its title and tagline on a panel, a
// call-to-action button (a press on it is a click), an "Ad" badge, and a round countdown in the
// top-right corner that turns into the close button after the countdown. A press on the close
// button, or Escape, then closes the card. Its time is real (unscaled) time, so it runs while the
// game is paused. With no window (headless runs) it also closes itself after the request's
// headlessCloseSeconds; a scripted pointer press on the close button closes it sooner.
//
// Main thread only. Set-up: `network.SetPresenter(&engine.Module<InterstitialCard>())`, after the
// input service and the render module have been added.
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/ads/AdPresenter.h"
#include "platform/render/GeometryBatch.h"

#include <SDL2/SDL.h>

class InterstitialCard : public EngineModule, public AdPresenter, public Input::Grab {
public:
    explicit InterstitialCard(Engine& engine);
    ~InterstitialCard() override;

    bool Present(const Request& request, Callbacks callbacks) override;

    bool showing() const { return showing_; }
    float secondsShown() const { return shown_; }
    bool closable() const { return showing_ && shown_ >= request_.countdownSeconds; }

    // Where the parts sit on a screen of w x h pixels (top-left origin).
    struct Layout {
        SDL_FRect panel, button, badge, round;
        float unit;  // one hundredth of the screen's height, at most a 130th of its width
    };
    static Layout LayoutFor(int width, int height);

    void PollInput() override;
    void HandleGrabbedEvent(const SDL_Event& event) override;

private:
    void Draw(SDL_Renderer* renderer, int width, int height);
    void Close();
    void Press(Vec2 bottomLeft);

    Engine* engine_;
    Request request_;
    Callbacks callbacks_;
    bool showing_ = false;
    bool headless_ = false;
    float shown_ = 0;  // seconds of real time since it opened
    GeometryBatch batch_;
};
