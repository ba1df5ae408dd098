/*
 * Draws the engine's frame to a window or an offscreen target and serves screenshots of it. A
 * change of target goes through ReplaceTarget, which drops what is tied to the old SDL renderer
 * before making it anew. Render runs DrawFrame, then the developer overlay, a waiting screenshot
 * and Present, in that order. DrawFrame takes the active cameras by depth, culling and sorting the
 * renderers for each and drawing them through one shared batch, then the UI and the extra layers
 * on top. SyncScreenSize passes size changes on to input and listeners.
 */
#include "platform/render/RenderModule.h"

#include "platform/DataDir.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawContext.h"
#include "platform/render/OffscreenTarget.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/SpanImage.h"
#include "platform/render/TextureCache.h"
#include "platform/render/UiRenderer.h"
#include "platform/render/Window.h"
#include "platform/render/WindowModule.h"

#include <algorithm>
#include <ctime>

namespace {

// Screenshots from F12: <data dir>/screenshots/sundown-<date>-<time>[-n].png
std::filesystem::path ScreenshotFile() {
    std::filesystem::path dir = DataDir::Path();
    if (dir.empty()) dir = std::filesystem::current_path();
    dir /= "screenshots";
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::filesystem::path file = dir / (std::string("sundown-") + stamp + ".png");
    std::error_code ec;
    // A second shot within the same second gets -2, the next -3. An error from exists reads as
    // "not there", so it ends the loop.
    for (int n = 2; std::filesystem::exists(file, ec); ++n)
        file = dir / (std::string("sundown-") + stamp + "-" + std::to_string(n) + ".png");
    return file;
}

}  // namespace

RenderModule::RenderModule(Engine& engine) : engine_(&engine) {}

// What was made from the target's renderer goes first; an owned target, and the renderer with it,
// is released last.
RenderModule::~RenderModule() {
    if (gradient_) SDL_DestroyTexture(gradient_);
    overlay_.reset();
    ui_.reset();
    textures_.reset();
    windowEvents_.clear();
    ownedTarget_.reset();
}

bool RenderModule::UseOffscreen(int width, int height) {
    std::string error;
    auto t = OffscreenTarget::Create(width, height, error);
    if (!t) {
        Log::Errorf("RenderModule: {}.", error);
        return false;
    }
    SetTarget(std::move(t));
    return true;
}

DevOverlay* RenderModule::overlay() {
    // Made on first use: most runs never show it, and its font atlas is not free.
    if (!overlay_ && target_)
        overlay_ =
            std::make_unique<DevOverlay>(*engine_, window_ ? window_->sdl() : nullptr, target_->renderer());
    return overlay_.get();
}

bool RenderModule::UseWindow(WindowModule& windows) {
    Window* w = windows.window();
    if (!w) {
        Log::Error("RenderModule: no window is open to draw into.");
        return false;
    }
    // ReplaceTarget clears window_ and the event subscriptions, so both are set up only after it
    // returns.
    ReplaceTarget(w, nullptr);
    window_ = w;
    drawEveryFrame_ = true;
    windowEvents_.push_back(windows.OnEvent.Subscribe([this](const SDL_Event& e, bool& consumed) {
        if (!consumed) consumed = DeveloperEvent(e);
    }));
    windowEvents_.push_back(windows.OnResized.Subscribe([this](int, int) { SyncScreenSize(); }));
    // Our textures belong to the window's renderer: they go before it does.
    windowEvents_.push_back(windows.OnClosed.Subscribe([this, w] {
        if (target_ == w) ReplaceTarget(nullptr, nullptr);
    }));
    return true;
}

void RenderModule::SetTarget(std::unique_ptr<RenderTarget> target) {
    // The raw pointer is read in its own statement: inside the call below, the move could empty
    // target before the other argument was evaluated.
    RenderTarget* raw = target.get();
    ReplaceTarget(raw, std::move(target));
}

void RenderModule::ReplaceTarget(RenderTarget* target, std::unique_ptr<RenderTarget> owned) {
    // Textures belong to the old renderer: drop them first.
    overlay_.reset();
    DropRendererParts();
    windowEvents_.clear();
    window_ = nullptr;
    // This assignment destroys the previously owned target and its renderer, so it must stay after
    // the drops above.
    ownedTarget_ = std::move(owned);
    target_ = target;
    MakeRendererParts();
    drawn_ = false;
    SyncScreenSize();
}

// The UI renderer goes before the texture cache it was built on. An existing overlay object is
// kept and only loses its renderer, so a refit can hand it the new one; ReplaceTarget destroys it
// beforehand instead.
void RenderModule::DropRendererParts() {
    if (gradient_) SDL_DestroyTexture(gradient_);
    gradient_ = nullptr;
    gradientMiddleKey_ = -1;
    if (overlay_) overlay_->UseRenderer(nullptr);
    ui_.reset();
    textures_.reset();
}

void RenderModule::MakeRendererParts() {
    if (!target_) return;
    textures_ = std::make_unique<TextureCache>(target_->renderer());
    textures_->DrawInto(target_->frame());
    ui_ = std::make_unique<UiRenderer>(target_->renderer(), *textures_);
    if (overlay_) overlay_->UseRenderer(target_->renderer());
}

void RenderModule::RefitTarget() {
    DropRendererParts();
    std::string error;
    // A failed refit is only logged: the parts are rebuilt regardless, because DrawFrame goes on
    // to use the UI renderer and the textures.
    if (!target_->Refit(error)) Log::Errorf("RenderModule: cannot make a frame for the new size: {}.", error);
    MakeRendererParts();
    drawn_ = false;
    SyncScreenSize();
}

void RenderModule::SyncScreenSize() {
    const int w = width(), h = height();
    // Listeners hear only of real changes, so this can be called on each input poll as well as
    // after a resize or a change of target.
    if (w == syncedWidth_ && h == syncedHeight_) return;
    syncedWidth_ = w;
    syncedHeight_ = h;
    // Pointer positions are measured against the screen the cameras draw to.
    if (Input* input = engine_->FindModule<Input>()) input->SetScreenSize(w, h);
    OnScreenResized.Raise(w, h);
}

void RenderModule::PollInput() { SyncScreenSize(); }

bool RenderModule::DeveloperEvent(const SDL_Event& e) {
    // Key repeats are left out, so holding F3 does not flip the overlay on and off and holding F12
    // does not ask for a run of screenshots.
    if (e.type == SDL_KEYDOWN && !e.key.repeat) {
        switch (e.key.keysym.sym) {
            case SDLK_F3:
                if (DevOverlay* o = overlay()) o->SetVisible(!o->visible());
                return true;
            case SDLK_F12: RequestScreenshot(ScreenshotFile()); return true;
            default: break;
        }
    }
    return overlay_ && overlay_->HandleEvent(e);
}

int RenderModule::width() const { return target_ ? target_->width() : Screen::kDefaultWidth; }
int RenderModule::height() const { return target_ ? target_->height() : Screen::kDefaultHeight; }

void RenderModule::RequestScreenshot(std::filesystem::path file) { screenshotFile_ = std::move(file); }

void RenderModule::Render() {
    if (!target_) {
        if (screenshotPending()) {
            Log::Error(
                "RenderModule: a screenshot was asked for but nothing draws (no window and no offscreen "
                "frame).");
            if (onScreenshot) onScreenshot(screenshotFile_, false);
            // Dropping the request keeps the same error from being logged again on the next
            // Render.
            screenshotFile_.clear();
        }
        return;
    }
    // Unless drawing every frame is on, as UseWindow sets it, a frame is made only when a
    // screenshot is waiting.
    if (!drawEveryFrame_ && !screenshotPending()) return;
    DrawFrame();
    if (overlay_) overlay_->Draw(target_->width(), target_->height());
    // Read after the overlay is drawn, so the picture includes it, and before Present, since SDL
    // does not promise the back buffer's contents afterwards.
    if (screenshotPending()) TakeScreenshot();
    target_->Present();
}

bool RenderModule::DrawFrame() {
    if (!target_) return false;
    // This has to come before the renderer and size are read, as a refit may change both.
    if (target_->NeedsRefit()) RefitTarget();
    SDL_Renderer* r = target_->renderer();
    const int w = target_->width(), h = target_->height();
    stats_ = {};
    batch_.Begin(r);
    batch_.ResetStats();
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);

    cameras_.clear();
    if (RenderRegistry* reg = RenderRegistry::Find(*engine_))
        for (Camera* c : reg->cameras())
            if (c->isActiveAndEnabled()) cameras_.push_back(c);
    // In rising depth, registration order among equals; an insertion sort, since std::stable_sort
    // takes a heap buffer every frame and there are only a few cameras.
    for (std::size_t i = 1; i < cameras_.size(); ++i)
        for (std::size_t j = i; j > 0 && cameras_[j]->depth < cameras_[j - 1]->depth; --j)
            std::swap(cameras_[j], cameras_[j - 1]);
    // The first camera's background covers the whole frame: clearing before it would be wasted.
    if (cameras_.empty() || !cameras_.front()->clear) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
    }
    for (Camera* c : cameras_) DrawCamera(*c, w, h);
    ui_->Draw(batch_, w, h);
    stats_.cameras = static_cast<int>(cameras_.size());
    stats_.drawCalls = batch_.drawCalls();
    stats_.uiElements = ui_->elementsDrawn();

    for (auto& layer : overlays_) layer(r, w, h);
    textures_->EndFrame();
    drawn_ = true;
    return true;
}

void RenderModule::ClearBackground(const Camera& cam, int w, int h) {
    SDL_Renderer* r = target_->renderer();
    if (!cam.gradientBackground) {
        const SDL_Color c = DrawContext::ToSdl(cam.backgroundColor);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);  // opaque: nothing to blend with
        SDL_SetRenderDrawColor(r, c.r, c.g, c.b, 255);
        SDL_RenderFillRect(r, nullptr);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        return;
    }
    const Color key[3] = {cam.gradientTop, cam.gradientMiddle, cam.backgroundColor};
    SDL_Surface* frame = target_->frame();
    // From here on a null frame means the gradient goes through a texture; otherwise its rows are
    // written straight into the surface's pixels.
    if (!SpanImage::Drawable(frame) || !SpanImage::MatchesSdl()) frame = nullptr;
    // The gradient is worked out again only when the form this path needs is missing, or a colour,
    // the middle or the size has changed. Two cameras with different gradients therefore redo it
    // in turn, as only one is remembered.
    if ((frame ? gradientRows_.empty() : !gradient_) || !std::equal(key, key + 3, gradientKey_) ||
        gradientMiddleKey_ != cam.gradientMiddleAt || gradientWidth_ != w || gradientHeight_ != h) {
        // Keeping the middle off 0 and 1 keeps both divisions below from dividing by zero.
        const float mid = Mathf::Clamp(cam.gradientMiddleAt, 0.01f, 0.99f);
        gradientRows_.resize(static_cast<std::size_t>(h));
        for (int y = 0; y < h; ++y) {
            // With h = 100 and mid = 0.5, row 24 gives up = 0.755, which is 0.51 of the way from
            // the middle colour to the top one.
            const float up = 1.0f - (y + 0.5f) / static_cast<float>(h);  // 0 at the bottom row
            const Color c = up >= mid ? Mathf::Lerp(key[1], key[0], (up - mid) / (1 - mid))
                                      : Mathf::Lerp(key[2], key[1], up / mid);
            const Rgba8 p = Rgba8::From({c.r, c.g, c.b, 1});
            // Packed as opaque ARGB8888, so the direct path can copy the value into the frame as
            // it is, while the texture path unpacks it again.
            gradientRows_[static_cast<std::size_t>(y)] =
                0xFF000000u | std::uint32_t{p.r} << 16 | std::uint32_t{p.g} << 8 | p.b;
        }
        if (gradient_) SDL_DestroyTexture(gradient_);
        gradient_ = nullptr;
        if (!frame) {
            Image img(w, h);
            for (int y = 0; y < h; ++y) {
                const std::uint32_t c = gradientRows_[static_cast<std::size_t>(y)];
                std::fill_n(img.pixels().begin() + static_cast<std::ptrdiff_t>(y) * w, w,
                            Rgba8{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                  static_cast<std::uint8_t>(c), 255});
            }
            gradient_ = TextureCache::Make(r, img);
            if (gradient_) SDL_SetTextureBlendMode(gradient_, SDL_BLENDMODE_NONE);
        }
        std::copy(key, key + 3, gradientKey_);
        gradientMiddleKey_ = cam.gradientMiddleAt;
        gradientWidth_ = w;
        gradientHeight_ = h;
    }
    if (!frame) {
        SDL_RenderCopy(r, gradient_, nullptr, nullptr);
        return;
    }
    // Each row one colour: filled, rather than copied from a frame-sized texture.
    SDL_RenderFlush(r);
    // The flush has to come before the writes below: commands still queued in SDL would otherwise
    // run later and paint over the rows.
    SDL_Rect view{};
    SDL_RenderGetViewport(r, &view);
    const int x0 = std::max(view.x, 0), x1 = std::min(view.x + view.w, frame->w);
    const int y0 = std::max(view.y, 0), y1 = std::min({view.y + view.h, frame->h, h});
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(frame->pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * frame->pitch);
        // Gradient rows count from the top of the viewport: with view.y = 10, frame row 10 takes
        // gradient row 0.
        std::fill(row + x0, row + x1, gradientRows_[static_cast<std::size_t>(y - view.y)]);
    }
}

void RenderModule::DrawCamera(Camera& cam, int w, int h) {
    if (cam.clear) ClearBackground(cam, w, h);
    RenderRegistry* reg = RenderRegistry::Find(*engine_);
    if (!reg) return;
    DrawContext ctx(target_->renderer(), batch_, *textures_, cam, w, h);
    items_.clear();
    for (Renderer* rd : reg->renderers()) {
        if (!cam.cullingMask.Contains(rd->gameObject().layer())) continue;
        // The bounds serve twice: against the camera's view for culling, and through their
        // centre's z for the sort.
        const Bounds b = rd->bounds();
        if (!b.Overlaps2D(ctx.view())) continue;
        items_.push_back({rd, rd->sortingLayer, rd->sortingOrder, b.center.z, rd->sequence()});
    }
    // Layer outranks order, and order outranks depth: layer 0 with order 5 is drawn before layer 1
    // with order 0. The sequence number settles ties, because std::sort is not stable and equal
    // items could otherwise swap places between frames.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;  // farther first
        return a.sequence < b.sequence;
    });
    for (const Item& it : items_) it.renderer->Draw(ctx);
    // The batch must be emptied here, because the next camera's ClearBackground bypasses it and
    // would otherwise land beneath this camera's sprites instead of over them.
    batch_.Flush();
    // Summed over the cameras, so a renderer drawn by two of them counts twice.
    stats_.renderers += static_cast<int>(items_.size());
}

// False until a frame has been drawn on the current target, since a new target or a refit resets
// drawn_.
bool RenderModule::Capture(Image& out) const { return target_ && drawn_ && target_->ReadPixels(out); }

void RenderModule::TakeScreenshot() {
    // The request is taken out before the callback runs, so onScreenshot may ask for another,
    // which waits for the next Render. The explicit clear is needed because a moved-from path is
    // not guaranteed to be empty.
    const std::filesystem::path file = std::move(screenshotFile_);
    screenshotFile_.clear();
    Image img;
    std::string error;
    bool ok = target_->ReadPixels(img);
    if (!ok) error = std::string("cannot read the frame: ") + SDL_GetError();
    if (ok) ok = img.SavePng(file, error);
    if (ok) Log::Infof("Screenshot saved to {}", file.string());
    else Log::Errorf("Screenshot {} failed: {}.", file.string(), error);
    if (onScreenshot) onScreenshot(file, ok);
}
