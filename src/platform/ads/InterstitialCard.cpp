/*
 * Runs a full-screen ad card over the game, from Present to Close. Present stores the request and
 * callbacks and takes the input grab, PollInput counts the time shown, and grabbed events lead to
 * a click or to Close, which gives the grab back and reports the end. Draw runs as a render
 * overlay. It shares LayoutFor with Press, so what is drawn and what reacts to a press have the
 * same geometry. Timing, grabbed events and drawing do nothing while showing_ is false.
 */
#include "platform/ads/InterstitialCard.h"

#include "platform/Time.h"
#include "platform/render/RenderModule.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/render/TextRenderer.h"
#include "platform/render/TextureCache.h"
#include "platform/render/UiRenderer.h"
#include "platform/render/WindowModule.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Clamps before scaling, since a value outside 0..1 would not fit a byte. A channel of 0.5 becomes
// 127.5 and rounds to 128.
SDL_Color ToSdl(Color c) {
    auto b = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

bool Inside(const SDL_FRect& r, float x, float y) {
    return x >= r.x && x <= r.x + r.w && y >= r.y && y <= r.y + r.h;
}

const Sprite* SpriteNamed(const std::string& name) {
    return name.empty() ? nullptr : SpriteLibrary::Instance().Find(name);
}

}  // namespace

// The overlay is added once and stays, so Draw decides each time whether there is a card. The
// render module has to be in the engine already to be found here; without it the card still runs,
// undrawn.
InterstitialCard::InterstitialCard(Engine& engine) : engine_(&engine) {
    if (RenderModule* render = engine.FindModule<RenderModule>())
        render->AddOverlay([this](SDL_Renderer* r, int w, int h) { Draw(r, w, h); });
}

// Modules go with their engine, the input service with them: there is no grab to hand back, and the
// engine's module list cannot be asked while it is being torn down.
InterstitialCard::~InterstitialCard() = default;

InterstitialCard::Layout InterstitialCard::LayoutFor(int width, int height) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // Parts are sized by a hundredth of the height, but no more than a 130th of the width, so a
    // portrait phone screen gets a card that fits across it; they are placed down the screen by
    // the height.
    const float u = std::min(h / 100.0f, w / 130.0f), v = h / 100.0f;
    Layout l;
    l.unit = u;
    // Whole pixels: nine slices on fractional edges leave seams in the software renderer.
    auto px = [](float x, float y, float rw, float rh) {
        return SDL_FRect{std::round(x), std::round(y), std::round(rw), std::round(rh)};
    };
    l.badge = px(3 * u, 3 * u, 9 * u, 6 * u);
    l.round = px(w - 13 * u, 3 * u, 10 * u, 10 * u);
    const float panelW = std::min(w - 8 * u, 120 * u), panelX = (w - panelW) / 2;
    // Below the corner buttons when it is wide enough to reach under them.
    float panelY = 8 * v;
    // On a 1000 by 1000 screen u is 7.69 and v is 10. The panel would start at 80, but the round
    // button reaches down to 13 units, which is 100, so the panel moves to 15 units, about 115.
    if (panelX + panelW > w - 15 * u) panelY = std::max(panelY, 15 * u);
    l.panel = px(panelX, panelY, panelW, 27 * u);
    // Centres the button in a band 13 v tall that starts at 74 v. On 720 by 1280, u is 5.54 and v
    // is 12.8: the band starts at 947.2, half the spare height adds 47.2, and the top rounds to
    // 994. In landscape u equals v and nothing is added.
    l.button = px((w - 44 * u) / 2, 74 * v + (13 * v - 13 * u) / 2, 44 * u, 13 * u);
    return l;
}

bool InterstitialCard::Present(const Request& request, Callbacks callbacks) {
    // A refused request must leave the running card's request and callbacks alone, so this comes
    // before any change.
    if (showing_) return false;
    request_ = request;
    callbacks_ = std::move(callbacks);
    showing_ = true;
    shown_ = 0;
    const WindowModule* window = engine_->FindModule<WindowModule>();
    // Decided anew for each ad. A window module that has no window counts as headless too.
    headless_ = !window || !window->window();
    if (Input* input = engine_->FindModule<Input>()) input->SetGrab(this);
    // Runs last, when the state and the grab are already in place for whatever the callback does.
    if (callbacks_.opened) callbacks_.opened();
    return true;
}

void InterstitialCard::Close() {
    if (!showing_) return;
    showing_ = false;
    // The grab is released only if it is still this card's, so a grab taken by something else
    // since is kept.
    if (Input* input = engine_->FindModule<Input>(); input && input->grab() == this) input->SetGrab(nullptr);
    // The callbacks are moved out and the state is reset before `closed` runs, so that callback
    // may present the next ad at once without its new callbacks being wiped.
    Callbacks done = std::move(callbacks_);
    callbacks_ = {};
    if (done.closed) done.closed();
}

void InterstitialCard::PollInput() {
    if (!showing_) return;
    shown_ += Time::unscaledDeltaTime();
    // The countdown plays no part here: with the defaults a headless card closes after 2 seconds,
    // before the 3 second countdown is over.
    if (headless_ && shown_ >= request_.headlessCloseSeconds) Close();
}

void InterstitialCard::Press(Vec2 at) {
    int w = Screen::width(), h = Screen::height();
    // The position came from Input, so Input's own screen size is preferred for converting it.
    if (Input* input = engine_->FindModule<Input>()) {
        w = input->screenWidth();
        h = input->screenHeight();
    }
    const Layout l = LayoutFor(w, h);
    // Input counts y from the bottom: on a screen 720 high, a press at 700 is 20 from the top.
    const float x = at.x, y = static_cast<float>(h) - at.y;  // to the layout's top-left origin
    // The close button is small on a phone: a finger's width around it counts.
    const SDL_FRect closeArea{l.round.x - 2 * l.unit, l.round.y - 2 * l.unit, l.round.w + 4 * l.unit,
                              l.round.h + 4 * l.unit};
    // On 1280 by 720 the round button spans x 1186 to 1258 and the area that counts spans about
    // 1172 to 1272. During the countdown a press there falls through to the button test below.
    if (closable() && Inside(closeArea, x, y)) {
        Close();
        return;
    }
    // A click leaves the card up; only Close ends it.
    if (Inside(l.button, x, y) && callbacks_.clicked) callbacks_.clicked();
}

void InterstitialCard::HandleGrabbedEvent(const SDL_Event& e) {
    if (!showing_) return;
    const Input* input = engine_->FindModule<Input>();
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL can send a touch again as a mouse event and a mouse press as a finger event.
            // Skipping the synthetic one in both cases makes a press count once.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && input)
                Press(input->EventPosition(e));
            break;
        case SDL_FINGERDOWN:
            if (e.tfinger.touchId != SDL_MOUSE_TOUCHID && input) Press(input->EventPosition(e));
            break;
        case SDL_KEYDOWN:
            // Key repeats are ignored, so an Escape held down through the countdown does not close
            // the card when it ends; it takes a fresh press.
            if (e.key.keysym.sym == SDLK_ESCAPE && !e.key.repeat && closable()) Close();
            break;
        default: break;
    }
}

void InterstitialCard::Draw(SDL_Renderer* r, int w, int h) {
    if (!showing_) return;
    RenderModule* render = engine_->FindModule<RenderModule>();
    if (!render || !render->ui()) return;
    TextureCache& textures = render->ui()->textures();
    TextRenderer& text = render->ui()->text();
    const AdCreative& c = request_.creative;
    const Layout l = LayoutFor(w, h);
    const float u = l.unit, scale = h / 720.0f;
    const SDL_Color white{255, 255, 255, 255};

    batch_.Begin(r);
    // A flat stand-in for a missing sprite.
    auto flat = [&](const SDL_FRect& q, SDL_Color col) {
        batch_.AddQuad(nullptr, {{q.x, q.y}, col, {0, 0}}, {{q.x + q.w, q.y}, col, {1, 0}},
                       {{q.x + q.w, q.y + q.h}, col, {1, 1}}, {{q.x, q.y + q.h}, col, {0, 1}});
    };
    auto sprite = [&](const std::string& name, const SDL_FRect& q, SDL_Color tint, SDL_Color fallback) {
        const Sprite* s = SpriteNamed(name);
        SDL_Texture* tex = s ? textures.Get(*s) : nullptr;
        if (tex) UiRenderer::DrawSprite(batch_, tex, *s, q, scale, tint);
        else flat(q, fallback);
    };

    // The poster covers the whole screen, cut to the screen's shape around its centre.
    flat({0, 0, static_cast<float>(w), static_cast<float>(h)}, {24, 16, 36, 255});
    if (const Sprite* s = SpriteNamed(c.poster); s && s->width > 0 && s->height > 0) {
        if (SDL_Texture* tex = textures.Get(*s)) {
            // Compares aspect ratios and trims the longer side. A 1920 by 1080 poster (1.78) on a
            // 720 by 1280 screen (0.56) keeps its full height and shows u from about 0.34 to 0.66.
            // The size test above keeps the division from meeting a zero height.
            const float sa = static_cast<float>(s->width) / s->height, wa = static_cast<float>(w) / h;
            float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
            if (sa > wa) u0 = 0.5f - wa / sa / 2, u1 = 1 - u0;
            else v0 = 0.5f - sa / wa / 2, v1 = 1 - v0;
            const float fw = static_cast<float>(w), fh = static_cast<float>(h);
            batch_.AddQuad(tex, {{0, 0}, white, {u0, v0}}, {{fw, 0}, white, {u1, v0}},
                           {{fw, fh}, white, {u1, v1}}, {{0, fh}, white, {u0, v1}});
        }
    }
    const SDL_Color panelFallback{40, 28, 20, 235}, buttonFallback{192, 57, 43, 255};
    sprite(c.panel, l.panel, white, panelFallback);
    sprite(c.button, l.button, white, buttonFallback);
    sprite(c.panel, l.badge, white, panelFallback);
    sprite(c.roundButton, l.round, white, panelFallback);
    // Read once, so a frame shows either the close icon or the countdown number.
    const bool closable = this->closable();
    if (closable) {
        const float inset = l.round.w * 0.22f;
        const SDL_FRect icon{l.round.x + inset, l.round.y + inset, l.round.w - 2 * inset,
                             l.round.h - 2 * inset};
        if (const Sprite* s = SpriteNamed(c.closeIcon)) {
            if (SDL_Texture* tex = textures.Get(*s))
                UiRenderer::DrawSprite(batch_, tex, *s, icon, scale, ToSdl(c.textColor));
        }
    }
    // The labels go straight to the renderer, so the batched quads must be out first or they would
    // cover the text.
    batch_.Flush();

    // Texts last, over their panels.
    // A line wider than `maxWidth` is set again in a smaller size that fits.
    auto label = [&](const std::string& s, float px, bool bold, float cx, float cy, float maxWidth,
                     Color color, bool shadow) {
        TextRenderer::Block b;
        if (s.empty() || !text.Get(s, static_cast<int>(std::lround(px)), bold, TextAlign::Center, b)) return;
        if (b.width > maxWidth && maxWidth > 0) {
            // Rounded down so the text does not grow past the limit again: 79 px at a width of
            // 1000 with 820 allowed becomes 64 px.
            px = std::floor(px * maxWidth / static_cast<float>(b.width));
            if (px < 1 || !text.Get(s, static_cast<int>(px), bold, TextAlign::Center, b)) return;
        }
        const SDL_FRect at{cx - b.width / 2.0f, cy - b.height / 2.0f, static_cast<float>(b.width),
                           static_cast<float>(b.height)};
        if (shadow) {
            SDL_SetTextureColorMod(b.texture, 0, 0, 0);
            SDL_SetTextureAlphaMod(b.texture, 110);
            const SDL_FRect off{at.x + px * 0.05f, at.y + px * 0.06f, at.w, at.h};
            SDL_RenderCopyF(r, b.texture, nullptr, &off);
        }
        const SDL_Color col = ToSdl(color);
        // The shadow and the text use the same texture, and SDL keeps the modulation on it, so
        // colour and alpha are set again before the second copy.
        SDL_SetTextureColorMod(b.texture, col.r, col.g, col.b);
        SDL_SetTextureAlphaMod(b.texture, col.a);
        SDL_RenderCopyF(r, b.texture, nullptr, &at);
    };
    const float cx = w / 2.0f;
    const float inPanel = l.panel.w - 6 * u, onButton = l.button.w - 4 * u;
    label(c.title, 11 * u, true, cx, l.panel.y + 10.5f * u, inPanel, c.textColor, true);
    label(c.tagline, 3.9f * u, false, cx, l.panel.y + 20.5f * u, inPanel, c.textColor, false);
    label(c.callToAction, 5.5f * u, true, cx, l.button.y + l.button.h / 2, onButton, c.textColor, true);
    label("Ad", 3.4f * u, true, l.badge.x + l.badge.w / 2, l.badge.y + l.badge.h / 2, l.badge.w, c.textColor,
          false);
    if (!closable) {
        // Rounds up to show whole seconds still to wait: of 3 seconds, 0.2 gone shows 3 and 2.1
        // gone shows 1. The lower limit keeps a 0 from appearing before the card can be closed.
        const int left = static_cast<int>(std::ceil(request_.countdownSeconds - shown_));
        label(std::to_string(std::max(left, 1)), 5 * u, true, l.round.x + l.round.w / 2,
              l.round.y + l.round.h / 2, l.round.w, c.textColor, false);
    }
}
