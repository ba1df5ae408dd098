/*
 * Opens and closes the engine's window and drains SDL's event queue while one is open. An event
 * first passes through Handle, which raises the module's own events and decides whether the input
 * service may see it; what is left is rescaled to drawable pixels and handed on. The queue is
 * drained either by a source added to the input service or by PollInput, and inputHasEvents_ picks
 * which one.
 */
#include "platform/render/WindowModule.h"

#include "platform/Input.h"
#include "platform/Log.h"

#include <cmath>

// Hands the window's events to the input service inside its own input phase.
class WindowModule::EventPump : public Input::Source {
public:
    explicit EventPump(WindowModule& module) : module_(module) {}
    void Pump(Input& input) override { module_.PumpEvents(&input); }

private:
    WindowModule& module_;
};

WindowModule::WindowModule(Engine& engine) : engine_(&engine) {}

WindowModule::~WindowModule() { Close(); }

bool WindowModule::Open(const WindowSettings& settings) {
    // The old window goes first, so a failed open leaves no window at all.
    Close();
    std::string error;
    window_ = Window::Open(settings, error);
    if (!window_) {
        Log::Errorf("Window: {}.", error);
        return false;
    }
    // The source is added once and stays after Close: a reopened window is served by the same
    // pump, and with no window PumpEvents returns without polling.
    if (Input* input = engine_->FindModule<Input>(); input && !inputHasEvents_) {
        input->AddSource(std::make_unique<EventPump>(*this));
        inputHasEvents_ = true;
    }
    Log::Infof("Window open: {}x{} pixels, {} renderer{}.", window_->width(), window_->height(),
               window_->software() ? "software" : "accelerated", window_->vsync() ? ", vsync" : "");
    return true;
}

void WindowModule::Close() {
    if (!window_) return;
    OnClosed.Raise();
    window_.reset();
}

void WindowModule::PollInput() {
    // Without the input service (tools, tests) the window's events are still handled here.
    if (window_ && !inputHasEvents_) PumpEvents(nullptr);
}

void WindowModule::PumpEvents(Input* input) {
    SDL_Event e;
    while (window_ && SDL_PollEvent(&e)) {  // a listener may close the window
        // Handle sees the event unscaled, so OnEvent listeners get mouse positions in window
        // points. window_ is tested again after it because a listener may have closed the window,
        // and pixelScale() needs one.
        if (!Handle(e) || !input || !window_) continue;
        // Mouse positions and window sizes in drawable pixels, as the cameras and the UI measure them.
        const Vec2 k = window_->pixelScale();
        // With a scale of 1.5, x = 101 becomes 151.5 and rounds to 152.
        if (e.type == SDL_MOUSEMOTION) {
            e.motion.x = static_cast<Sint32>(std::lround(e.motion.x * k.x));
            e.motion.y = static_cast<Sint32>(std::lround(e.motion.y * k.y));
            e.motion.xrel = static_cast<Sint32>(std::lround(e.motion.xrel * k.x));
            e.motion.yrel = static_cast<Sint32>(std::lround(e.motion.yrel * k.y));
        } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
            e.button.x = static_cast<Sint32>(std::lround(e.button.x * k.x));
            e.button.y = static_cast<Sint32>(std::lround(e.button.y * k.y));
        } else if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                                 e.window.event == SDL_WINDOWEVENT_RESIZED)) {
            // Sizes in drawable pixels too (SDL reports window points).
            e.window.data1 = window_->width();
            e.window.data2 = window_->height();
        }
        input->HandleSdlEvent(e);
    }
}

// Quitting and the F11 press return before OnEvent is raised, so its listeners do not get them.
bool WindowModule::Handle(const SDL_Event& e) {
    if (e.type == SDL_QUIT) {
        OnCloseRequested.Raise();
        engine_->RequestQuit();
        return false;
    }
    if (e.type == SDL_WINDOWEVENT) {
        switch (e.window.event) {
            // SDL sends both for one resize by the user, so listeners may hear the same size
            // twice.
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED: OnResized.Raise(window_->width(), window_->height()); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: OnFocusChanged.Raise(true); break;
            case SDL_WINDOWEVENT_FOCUS_LOST: OnFocusChanged.Raise(false); break;
            default: break;
        }
    } else if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F11) {
        window_->ToggleFullscreen();
        return false;
    }
    bool consumed = false;
    OnEvent.Raise(e, consumed);
    return !consumed;
}
