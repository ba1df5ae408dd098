#include "platform/render/RenderModule.h"

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawContext.h"
#include "platform/render/OffscreenTarget.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/TextureCache.h"
#include "platform/render/UiRenderer.h"

#include <algorithm>

RenderModule::RenderModule(Engine& engine) : engine_(&engine) {}

RenderModule::~RenderModule() {
    if (gradient_) SDL_DestroyTexture(gradient_);
    ui_.reset();
    textures_.reset();
    target_.reset();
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

void RenderModule::SetTarget(std::unique_ptr<RenderTarget> target) {
    // Textures belong to the old renderer: drop them first.
    if (gradient_) SDL_DestroyTexture(gradient_);
    gradient_ = nullptr;
    gradientMiddleKey_ = -1;
    ui_.reset();
    textures_.reset();
    target_ = std::move(target);
    if (target_) {
        textures_ = std::make_unique<TextureCache>(target_->renderer());
        ui_ = std::make_unique<UiRenderer>(target_->renderer(), *textures_);
    }
    drawn_ = false;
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
            screenshotFile_.clear();
        }
        return;
    }
    if (!drawEveryFrame_ && !screenshotPending()) return;
    DrawFrame();
    if (screenshotPending()) TakeScreenshot();
    target_->Present();
}

bool RenderModule::DrawFrame() {
    if (!target_) return false;
    SDL_Renderer* r = target_->renderer();
    const int w = target_->width(), h = target_->height();
    stats_ = {};
    batch_.Begin(r);
    batch_.ResetStats();
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);

    cameras_.clear();
    if (RenderRegistry* reg = RenderRegistry::Find(*engine_))
        for (Camera* c : reg->cameras())
            if (c->isActiveAndEnabled()) cameras_.push_back(c);
    std::stable_sort(cameras_.begin(), cameras_.end(),
                     [](Camera* a, Camera* b) { return a->depth < b->depth; });
    for (Camera* c : cameras_) DrawCamera(*c, w, h);
    ui_->Draw(batch_, w, h);
    stats_.cameras = static_cast<int>(cameras_.size());
    stats_.drawCalls = batch_.drawCalls();
    stats_.uiElements = ui_->elementsDrawn();

    for (auto& layer : overlays_) layer(r, w, h);
    drawn_ = true;
    return true;
}

void RenderModule::ClearBackground(const Camera& cam, int w, int h) {
    SDL_Renderer* r = target_->renderer();
    if (!cam.gradientBackground) {
        const SDL_Color c = DrawContext::ToSdl(cam.backgroundColor);
        SDL_SetRenderDrawColor(r, c.r, c.g, c.b, 255);
        SDL_RenderFillRect(r, nullptr);
        return;
    }
    const Color key[3] = {cam.gradientTop, cam.gradientMiddle, cam.backgroundColor};
    if (!gradient_ || !std::equal(key, key + 3, gradientKey_) || gradientMiddleKey_ != cam.gradientMiddleAt) {
        constexpr int kSteps = 256;
        Image img(1, kSteps);
        const float mid = Mathf::Clamp(cam.gradientMiddleAt, 0.01f, 0.99f);
        for (int y = 0; y < kSteps; ++y) {
            const float up = 1.0f - (y + 0.5f) / kSteps;  // 0 at the bottom row
            const Color c = up >= mid ? Mathf::Lerp(key[1], key[0], (up - mid) / (1 - mid))
                                      : Mathf::Lerp(key[2], key[1], up / mid);
            img.Set(0, y, Rgba8::From({c.r, c.g, c.b, 1}));
        }
        if (gradient_) SDL_DestroyTexture(gradient_);
        gradient_ = TextureCache::Make(r, img);
        std::copy(key, key + 3, gradientKey_);
        gradientMiddleKey_ = cam.gradientMiddleAt;
    }
    const SDL_Rect all{0, 0, w, h};
    SDL_RenderCopy(r, gradient_, nullptr, &all);
}

void RenderModule::DrawCamera(Camera& cam, int w, int h) {
    if (cam.clear) ClearBackground(cam, w, h);
    RenderRegistry* reg = RenderRegistry::Find(*engine_);
    if (!reg) return;
    DrawContext ctx(target_->renderer(), batch_, *textures_, cam, w, h);
    items_.clear();
    for (Renderer* rd : reg->renderers()) {
        if (!cam.cullingMask.Contains(rd->gameObject().layer)) continue;
        const Bounds b = rd->bounds();
        if (!b.Overlaps2D(ctx.view())) continue;
        items_.push_back({rd, rd->sortingLayer, rd->sortingOrder, b.center.z, rd->sequence()});
    }
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;  // farther first
        return a.sequence < b.sequence;
    });
    for (const Item& it : items_) it.renderer->Draw(ctx);
    batch_.Flush();
    stats_.renderers += static_cast<int>(items_.size());
}

bool RenderModule::Capture(Image& out) const { return target_ && drawn_ && target_->ReadPixels(out); }

void RenderModule::TakeScreenshot() {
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
