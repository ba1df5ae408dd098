#pragma once
// The game's window as an engine module: it opens and owns the Window, pumps SDL's event queue and
// hands the events on to the input service (as one of its sources, so they arrive in the input
// phase of the frame; without the service it pumps in its own PollInput), with mouse positions and
// window sizes in drawable pixels.
//
// Other modules see the window through its events: OnEvent gets every event before the game does
// (a listener that sets `consumed` keeps it from the input service: the renderer's F3 and F12),
// then OnResized, OnFocusChanged and OnCloseRequested for what they say. Closing the window asks the
// engine to quit; F11, the window's own developer key, toggles fullscreen. OnClosed is raised just
// before the window (and the renderer drawing into it) goes, so whoever draws into it lets go.
#include "platform/Engine.h"
#include "platform/Event.h"
#include "platform/render/Window.h"

#include <SDL2/SDL.h>

#include <memory>

class Input;

class WindowModule : public EngineModule {
public:
    explicit WindowModule(Engine& engine);
    ~WindowModule() override;

    // False (logged) when there is no display or SDL fails. Opening again replaces the window.
    bool Open(const WindowSettings& settings);
    void Close();
    Window* window() const { return window_.get(); }

    Event<const SDL_Event&, bool&> OnEvent;  // set the flag to keep the event from the game
    Event<int, int> OnResized;               // the drawable size in pixels
    Event<bool> OnFocusChanged;              // true: gained
    Event<> OnCloseRequested;                // the player closed the window
    Event<> OnClosed;

    void PollInput() override;
    // Drains SDL's queue: window events here, the rest to `input` (when given).
    void PumpEvents(Input* input);

private:
    class EventPump;
    // False when the game should not see the event.
    bool Handle(const SDL_Event& event);

    Engine* engine_;
    std::unique_ptr<Window> window_;
    bool inputHasEvents_ = false;  // the input service pumps our events as one of its sources
};
