#include "platform/render/TextureCache.h"

#include "platform/Log.h"
#include "platform/render/Image.h"
#include "platform/render/SpriteLibrary.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Frames a scaled copy may go unused before it is dropped (a few seconds at 60 a second).
constexpr unsigned kUnusedFrames = 300;

// The pixel size nearest `pixels * scale` at a step of the scale's logarithm; far-off scales are
// clamped (and fail the callers' size check).
int SteppedSide(int pixels, float scale, int stepsPerOctave) {
    const float steps = std::lround(std::clamp(std::log2(scale), -16.0f, 16.0f) * stepsPerOctave);
    const float stepped = std::exp2(steps / static_cast<float>(stepsPerOctave));
    return static_cast<int>(
        std::clamp(std::lround(pixels * stepped), 1l, long{TextureCache::kMaxScaledSide} + 1));
}

bool AllOpaque(const Image& image) {
    return std::all_of(image.pixels().begin(), image.pixels().end(),
                       [](const Rgba8& p) { return p.a == 255; });
}

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {
    // Entries made now, so the first copies of a level come from spares as well (tiles are always
    // cut in strips: theirs have room for a few).
    auto prefill = [](auto& map, auto& spares, auto key, std::size_t strips) {
        spares.reserve(kSpareNodes);
        for (int i = 0; i < kSpareNodes; ++i) {
            map[key(i)].strips.reserve(strips);
            spares.push_back(map.extract(map.begin()));
        }
    };
    prefill(
        scaled_, spareScaled_, [](int i) { return static_cast<std::uint64_t>(i); }, 0);
    prefill(
        sliced_, spareSliced_, [](int i) { return std::tuple(i, 0, 0, 0); }, 0);
    prefill(
        turned_, spareTurned_, [](int i) { return std::tuple(i, 0, 0, 0, 0); }, 0);
    prefill(
        tiles_, spareTiles_,
        [](int i) {
            return TileKey{0, 0, i, 0, 0};
        },
        16);
    drawnLast_.reserve(64);
    // Cutting a copy into strips needs room for the widest copy and the strips of a large one.
    cut_.column.reserve(kMaxScaledSide);
    cut_.runs.reserve(kMaxScaledSide / 8);
    cut_.above.reserve(kMaxScaledSide / 8);
    cut_.below.reserve(kMaxScaledSide / 8);
    stripLists_.resize(kStripLists);
    for (auto& list : stripLists_) list.reserve(kStripListRoom);
    SDL_RendererInfo info{};
    scalesCopies_ =
        renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

TextureCache::~TextureCache() { Clear(); }

void TextureCache::Clear() {
    for (SDL_Texture* t : textures_)
        if (t) SDL_DestroyTexture(t);
    DropCopies();
    textures_.clear();
    failed_.clear();
    opaque_.clear();
}

void TextureCache::DropCopies() {
    auto drop = [this](auto& copies, auto& spares) {
        while (!copies.empty()) {
            auto node = copies.extract(copies.begin());
            Destroy(node.mapped());
            if (spares.size() < static_cast<std::size_t>(kSpareNodes)) spares.push_back(std::move(node));
        }
    };
    drop(scaled_, spareScaled_);
    drop(sliced_, spareSliced_);
    drop(turned_, spareTurned_);
    drop(tiles_, spareTiles_);
    spread_.scaling.Cancel();
    spread_.retiring = false;
    drawnLast_.clear();
}

void TextureCache::SetScalesCopies(bool on) {
    scalesCopies_ = on;
    if (!on) DropCopies();
}

void TextureCache::DrawInto(SDL_Surface* frame) {
    if (!SpanImage::Drawable(frame) || !SpanImage::MatchesSdl()) frame = nullptr;  // SDL draws then
    if (frame == frameSurface_) return;
    DropCopies();  // made for the other way of drawing
    frameSurface_ = frame;
    if (frameSurface_ && spareImages_.empty()) {
        // Room for the copies a frame makes now and then (a limb at a new angle, a sprite at a new
        // zoom step) before dropped ones hand theirs on.
        spareImages_.reserve(kSpareImages);
        auto reserve = [this](int count, int side) {
            for (int i = 0; i < count; ++i) spareImages_.emplace_back().Reserve(SpanImage::Words(side, side));
        };
        reserve(128, 48);
        reserve(48, 128);  // ground tiles: a view of them and the step standing in
        reserve(4, 256);
    }
}

void TextureCache::TakeSpareImage(SpanImage& into, std::size_t need) {
    // None fits: the buffer of the copy longest unused (a second or more; a sixth of one for a
    // large copy) that fits is taken back.
    const bool fits = std::any_of(spareImages_.begin(), spareImages_.end(), [&](const SpanImage& s) {
        return s.capacity() >= need && Serves(s.capacity(), need);
    });
    if (!fits && into.capacity() < need) ReclaimUnused(need);
    // The smallest spare that fits, else the largest (it grows).
    std::size_t best = spareImages_.size();
    for (std::size_t i = 0; i < spareImages_.size(); ++i) {
        const std::size_t c = spareImages_[i].capacity();
        if (!Serves(c, need)) continue;
        if (best == spareImages_.size()) {
            best = i;
            continue;
        }
        const std::size_t b = spareImages_[best].capacity();
        if (c >= need ? (b < need || c < b) : (b < need && c > b)) best = i;
    }
    if (best == spareImages_.size() || spareImages_[best].capacity() <= into.capacity()) return;
    std::swap(into, spareImages_[best]);
    if (spareImages_[best].capacity() == 0) {
        spareImages_[best] = std::move(spareImages_.back());
        spareImages_.pop_back();
    }
}

void TextureCache::ReclaimUnused(std::size_t need) {
    // A large copy's buffer goes back sooner: a zoom to and fro leaves copies of its sizes behind.
    const unsigned unused = need >= kSpreadPixels ? kReclaimLargeFrames : kReclaimFrames;
    const Scaled* oldest = nullptr;
    auto find = [&](auto& copies) {
        for (auto& [key, copy] : copies)
            if (frame_ - copy.lastUsed >= unused && copy.image.capacity() >= need &&
                Serves(copy.image.capacity(), need) && (!oldest || copy.lastUsed < oldest->lastUsed))
                oldest = &copy;
    };
    find(scaled_);
    find(sliced_);
    find(turned_);
    find(tiles_);
    if (!oldest) return;
    auto drop = [&](auto& copies, auto& spares) {
        for (auto it = copies.begin(); it != copies.end(); ++it)
            if (&it->second == oldest) {
                Destroy(it->second);
                auto node = copies.extract(it);
                if (spares.size() < static_cast<std::size_t>(kSpareNodes)) spares.push_back(std::move(node));
                return true;
            }
        return false;
    };
    if (!drop(scaled_, spareScaled_) && !drop(sliced_, spareSliced_) && !drop(turned_, spareTurned_))
        drop(tiles_, spareTiles_);
}

SDL_Texture* TextureCache::Texture(const Scaled& copy) {
    if (!copy.texture && !copy.image.empty()) {
        copy.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                         copy.image.width(), copy.image.height());
        if (!copy.texture) return nullptr;
        SDL_UpdateTexture(copy.texture, nullptr, copy.image.pixels(), copy.image.width() * 4);
        SDL_SetTextureBlendMode(copy.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(copy.texture, SDL_ScaleModeNearest);
    }
    return copy.texture;
}

SDL_Texture* TextureCache::Make(SDL_Renderer* renderer, const Image& image) {
    return Make(renderer, image, {0, 0, image.width(), image.height()});
}

SDL_Texture* TextureCache::Make(SDL_Renderer* renderer, const Image& image, const SDL_Rect& area) {
    if (image.empty() || area.w <= 0 || area.h <= 0 || area.x < 0 || area.y < 0 ||
        area.x + area.w > image.width() || area.y + area.h > image.height())
        return nullptr;
    SDL_Texture* t =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, area.w, area.h);
    if (!t) return nullptr;
    thread_local std::vector<std::uint32_t> argb;  // kept: making a texture allocates nothing of ours
    argb.resize(static_cast<std::size_t>(area.w) * area.h);
    const Rgba8* from = image.pixels().data() + static_cast<std::size_t>(area.y) * image.width() + area.x;
    SDL_ConvertPixels(area.w, area.h, SDL_PIXELFORMAT_RGBA32, from, image.width() * 4,
                      SDL_PIXELFORMAT_ARGB8888, argb.data(), area.w * 4);
    SDL_UpdateTexture(t, nullptr, argb.data(), area.w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

void TextureCache::CheckGeneration() {
    SpriteLibrary& lib = SpriteLibrary::Instance();
    if (lib.generation() != generation_) {
        Clear();
        generation_ = lib.generation();
    }
}

SDL_Texture* TextureCache::Get(const Sprite& sprite) {
    CheckGeneration();
    const auto id = static_cast<std::size_t>(sprite.id);
    if (id >= textures_.size()) {
        textures_.resize(id + 1, nullptr);
        failed_.resize(id + 1, false);
        opaque_.resize(id + 1, false);
    }
    if (textures_[id] || failed_[id]) return textures_[id];
    const Image& pixels = SpriteLibrary::Instance().Pixels(sprite);
    textures_[id] = Make(renderer_, pixels);
    opaque_[id] = AllOpaque(pixels);
    if (!textures_[id]) {
        failed_[id] = true;
        Log::Errorf("TextureCache: cannot make a texture for sprite '{}' ({}).", sprite.name, SDL_GetError());
    }
    return textures_[id];
}

const TextureCache::Scaled* TextureCache::GetScaled(const Sprite& sprite, float scaleX, float scaleY,
                                                    bool mirrorX, bool mirrorY, int stepsPerOctave,
                                                    SDL_Point exact) {
    if (!scalesCopies_ || sprite.id < 0 || !(scaleX > 0) || !(scaleY > 0) || !std::isfinite(scaleX) ||
        !std::isfinite(scaleY) || stepsPerOctave < 1)
        return nullptr;
    CheckGeneration();
    int w = SteppedSide(sprite.width, scaleX, stepsPerOctave);
    int h = SteppedSide(sprite.height, scaleY, stepsPerOctave);
    auto keyOf = [&](int width, int height) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(sprite.id)) << 32 |
               static_cast<std::uint64_t>(width) << 17 | static_cast<std::uint64_t>(height) << 2 |
               (mirrorX ? 1u : 0u) | (mirrorY ? 2u : 0u);
    };
    if (exact.x > 0 && exact.y > 0 && exact.x <= kMaxScaledSide && exact.y <= kMaxScaledSide &&
        (exact.x != w || exact.y != h)) {
        const std::uint64_t exactKey = keyOf(exact.x, exact.y);
        if (Held(exactKey) || scaled_.count(exactKey)) w = exact.x, h = exact.y;
    }
    const std::uint64_t key = keyOf(w, h), who = keyOf(0, 0);
    const bool large = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) >= kSpreadPixels &&
                       w <= kMaxScaledSide && h <= kMaxScaledSide;
    if (auto it = scaled_.find(key); it != scaled_.end()) {
        it->second.lastUsed = frame_;
        if (!it->second.made()) return nullptr;
        if (large) drawnLast_[who] = key;
        return &it->second;
    }
    if (large) {
        if (const Scaled* standIn = DrawnLast(who)) {
            if (!spread_.scaling.busy()) {
                const Image& pixels = SpriteLibrary::Instance().Pixels(sprite);
                spread_.key = key;
                spread_.who = who;
                spread_.mirrorX = mirrorX;
                spread_.mirrorY = mirrorY;
                spread_.scaling.Begin(pixels, w, h);
            }
            return standIn;
        }
    }
    Scaled& made = Emplace(scaled_, spareScaled_, key);
    made.lastUsed = frame_;
    if (w > kMaxScaledSide || h > kMaxScaledSide) return nullptr;  // remembered as not made
    const Image& pixels = SpriteLibrary::Instance().Pixels(sprite);
    if (pixels.empty()) return nullptr;
    pixels.ScaleInto(scratch_, w, h);
    scratch_.Mirror(mirrorX, mirrorY);
    const Scaled* out = Made(made, scratch_);
    if (out && large) drawnLast_[who] = key;
    return out;
}

const TextureCache::Scaled* TextureCache::DrawnLast(std::uint64_t who) {
    const auto last = drawnLast_.find(who);
    if (last == drawnLast_.end()) return nullptr;
    const auto it = scaled_.find(last->second);
    if (it == scaled_.end() || !it->second.made()) return nullptr;
    it->second.lastUsed = frame_;
    return &it->second;
}

void TextureCache::FinishSpread() {
    if (scaled_.count(spread_.key)) return;  // made at once meanwhile
    Image& image = spread_.scaling.result();
    image.Mirror(spread_.mirrorX, spread_.mirrorY);
    // A size larger than any before with no spare buffer to hold it: the stand-in, replaced now,
    // gives its buffer at once rather than a frame later (else a new one is taken meanwhile).
    const std::size_t words = SpanImage::Words(image.width(), image.height());
    const bool spare = std::any_of(spareImages_.begin(), spareImages_.end(),
                                   [&](const SpanImage& s) { return s.capacity() >= words; });
    if (frameSurface_ && !spare)
        if (const auto last = drawnLast_.find(spread_.who); last != drawnLast_.end())
            if (const auto it = scaled_.find(last->second); it != scaled_.end() && it->first != spread_.key) {
                Destroy(it->second);
                auto node = scaled_.extract(it);
                if (spareScaled_.size() < static_cast<std::size_t>(kSpareNodes))
                    spareScaled_.push_back(std::move(node));
            }
    Scaled& entry = Emplace(scaled_, spareScaled_, spread_.key);
    entry.lastUsed = frame_;
    if (!Made(entry, image)) return;
    auto& last = drawnLast_[spread_.who];
    spread_.retired = last;
    spread_.retiring = last != spread_.key;
    last = spread_.key;
}

TextureCache::Scaled* TextureCache::Made(Scaled& entry, const Image& image) {
    ++copiesMade_;
    if (frameSurface_) {
        const std::size_t words = SpanImage::Words(image);
        TakeSpareImage(entry.image, words);
        entry.image.Assign(image, words);
        if (entry.image.empty()) return nullptr;
        entry.width = image.width();
        entry.height = image.height();
        entry.opaque = entry.image.opaque();
        if (image.width() * image.height() >= kStripMinPixels) CutStrips(entry, image);
        return &entry;
    }
    entry.texture = Make(renderer_, image);
    if (!entry.texture) return nullptr;
    SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeNearest);
    entry.width = image.width();
    entry.height = image.height();
    entry.opaque = AllOpaque(image);
    if (image.width() * image.height() >= kStripMinPixels) CutStrips(entry, image);
    return &entry;
}

const TextureCache::Scaled* TextureCache::GetTurned(const Sprite& sprite, float scaleX, float scaleY,
                                                    bool mirrorX, bool mirrorY, bool yDown, float radians) {
    if (!scalesCopies_ || sprite.id < 0 || !(scaleX > 0) || !(scaleY > 0) || !std::isfinite(scaleX) ||
        !std::isfinite(scaleY) || !std::isfinite(radians))
        return nullptr;
    CheckGeneration();
    const int w = SteppedSide(sprite.width, scaleX, kTurnedStepsPerOctave);
    const int h = SteppedSide(sprite.height, scaleY, kTurnedStepsPerOctave);
    if (w > kMaxScaledSide || h > kMaxScaledSide) return nullptr;
    const int turnSteps = TurnSteps(w, h);
    const int step = TurnStep(w, h, radians) * turnSteps / kTurn;
    const int flags = (mirrorX ? 1 : 0) | (mirrorY ? 2 : 0) | (yDown ? 4 : 0);
    const auto key = std::tuple(sprite.id, w, h, flags, step * (kTurn / turnSteps));
    if (auto it = turned_.find(key); it != turned_.end()) {
        it->second.lastUsed = frame_;
        return it->second.made() ? &it->second : nullptr;
    }
    Scaled& made = Emplace(turned_, spareTurned_, key);
    made.lastUsed = frame_;
    const Image& pixels = SpriteLibrary::Instance().Pixels(sprite);
    if (pixels.empty()) return nullptr;
    Image& upright = scratch_;
    pixels.ScaleInto(upright, w, h);
    upright.Mirror(mirrorX, mirrorY);
    const Vec2 pivot{sprite.pivot.x * w, (yDown ? sprite.pivot.y : 1 - sprite.pivot.y) * h};
    const float a = step * 2 * kPi / turnSteps;
    int offsetX = 0, offsetY = 0;
    Image& image = turnScratch_;
    upright.TurnInto(image, a, pivot, offsetX, offsetY);
    if (image.empty()) return nullptr;
    Scaled* out = Made(made, image);
    if (out) {
        out->offsetX = offsetX;
        out->offsetY = offsetY;
        out->scale = 0.5f * (static_cast<float>(w) / sprite.width + static_cast<float>(h) / sprite.height);
    }
    return out;
}

int TextureCache::TurnSteps(int width, int height) {
    // Enough that a corner moves under a pixel a step: a power of two, 16..kTurn/2.
    const float reach =
        0.5f * std::sqrt(static_cast<float>(width) * width + static_cast<float>(height) * height);
    int steps = 16;
    while (steps < kTurn / 2 && steps < 2 * kPi * reach) steps *= 2;
    return steps;
}

int TextureCache::TurnStep(int width, int height, float radians) {
    if (!std::isfinite(radians)) return 0;
    const int steps = TurnSteps(width, height);
    const float turns = radians / (2 * kPi);
    const int step = static_cast<int>(std::lround((turns - std::floor(turns)) * steps)) % steps;
    return step * (kTurn / steps);
}

int TextureCache::TurnStep(const Sprite& sprite, float scaleX, float scaleY, float radians) const {
    if (!(scaleX > 0) || !(scaleY > 0) || !std::isfinite(scaleX) || !std::isfinite(scaleY)) return 0;
    return TurnStep(SteppedSide(sprite.width, scaleX, kTurnedStepsPerOctave),
                    SteppedSide(sprite.height, scaleY, kTurnedStepsPerOctave), radians);
}

void TextureCache::Destroy(Scaled& copy) {
    if (copy.texture) SDL_DestroyTexture(copy.texture);
    for (Strip& s : copy.strips)
        if (s.texture) SDL_DestroyTexture(s.texture);
    // Their buffers serve the next copy made in this entry; a large copy's list goes back with the
    // others of its size.
    std::vector<Strip> strips = std::move(copy.strips);
    strips.clear();
    if (strips.capacity() >= kStripListRoom && stripLists_.size() < static_cast<std::size_t>(kStripLists)) {
        stripLists_.push_back(std::move(strips));
        strips = {};
    }
    if (copy.image.capacity() > 0 && spareImages_.size() < spareImages_.capacity()) {
        copy.image.Clear();
        spareImages_.push_back(std::move(copy.image));
    }
    copy = {};
    copy.strips = std::move(strips);
}

void TextureCache::CutStrips(Scaled& copy, const Image& image) {
    // Bands of kStripRows rows, each cut across into runs of columns that show nothing (skipped),
    // are opaque in every texel, or neither; runs too narrow to be worth a blit of their own join
    // their neighbours. A run continues the strip above it when it has the same columns and kind.
    constexpr int kMinRun = 16;
    const int w = image.width(), h = image.height();
    std::vector<Kind>& column = cut_.column;
    column.assign(static_cast<std::size_t>(w), kClear);
    std::vector<Run>& runs = cut_.runs;
    // Strips ending at this band's top, and at its bottom.
    std::vector<std::size_t>& above = cut_.above;
    std::vector<std::size_t>& below = cut_.below;
    above.clear();
    copy.strips.clear();
    const bool large = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) >= kSpreadPixels;
    if (large && copy.strips.capacity() < kStripListRoom && !stripLists_.empty()) {
        copy.strips.swap(stripLists_.back());
        stripLists_.pop_back();
    }
    for (int y0 = 0; y0 < h; y0 += kStripRows) {
        const int y1 = std::min(h, y0 + kStripRows);
        for (int x = 0; x < w; ++x) {
            bool clear = true, opaque = true;
            for (int y = y0; y < y1; ++y) {
                const std::uint8_t a = image.At(x, y).a;
                clear = clear && a == 0;
                opaque = opaque && a == 255;
            }
            column[static_cast<std::size_t>(x)] = clear ? kClear : opaque ? kOpaque : kMixed;
        }
        runs.clear();
        for (int x = 0; x < w;) {
            int e = x;
            while (e < w && column[static_cast<std::size_t>(e)] == column[static_cast<std::size_t>(x)]) ++e;
            Kind kind = column[static_cast<std::size_t>(x)];
            // A narrow opaque run is blended with its neighbours; a narrow gap between two runs
            // that show is blended over.
            if (e - x < kMinRun && kind != kClear) kind = kMixed;
            if (e - x < kMinRun && kind == kClear && x > 0 && e < w) kind = kMixed;
            if (!runs.empty() && runs.back().kind == kind && runs.back().x1 == x) runs.back().x1 = e;
            else runs.push_back({x, e, kind});
            x = e;
        }
        below.clear();
        for (const Run& r : runs) {
            if (r.kind == kClear) continue;
            const bool opaque = r.kind == kOpaque;
            bool joined = false;
            for (std::size_t i : above) {
                Strip& s = copy.strips[i];
                if (s.opaque == opaque && s.area.x == r.x0 && s.area.x + s.area.w == r.x1) {
                    s.area.h = y1 - s.area.y;
                    below.push_back(i);
                    joined = true;
                    break;
                }
            }
            if (!joined) {
                below.push_back(copy.strips.size());
                copy.strips.push_back({nullptr, {r.x0, y0, r.x1 - r.x0, y1 - y0}, opaque});
            }
        }
        std::swap(above, below);
    }
    if (frameSurface_) return;  // the strips' areas only: the image is drawn part by part
    for (Strip& s : copy.strips) {
        s.texture = Make(renderer_, image, s.area);
        if (!s.texture) {
            for (Strip& made : copy.strips)
                if (made.texture) SDL_DestroyTexture(made.texture);
            copy.strips.clear();  // drawn whole instead
            return;
        }
        SDL_SetTextureScaleMode(s.texture, SDL_ScaleModeNearest);
        SDL_SetTextureBlendMode(s.texture, s.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    }
}

bool TextureCache::ClipStretched(SDL_Rect& from, SDL_Rect& to, int frameW, int frameH) {
    if (to.w <= 0 || to.h <= 0 || from.w <= 0 || from.h <= 0) return false;
    if (frameW <= 0 || frameH <= 0 ||
        (to.x >= 0 && to.y >= 0 && to.x + to.w <= frameW && to.y + to.h <= frameH))
        return true;
    const int x0 = std::max(to.x, 0), y0 = std::max(to.y, 0);
    const int x1 = std::min(to.x + to.w, frameW), y1 = std::min(to.y + to.h, frameH);
    if (x1 <= x0 || y1 <= y0) return false;
    // The texels under the part that shows, to the nearest texel edge.
    const double sx = static_cast<double>(from.w) / to.w, sy = static_cast<double>(from.h) / to.h;
    auto texel = [](double at, int size) { return std::clamp(static_cast<int>(std::lround(at)), 0, size); };
    const int u0 = texel((x0 - to.x) * sx, from.w), u1 = texel((x1 - to.x) * sx, from.w);
    const int v0 = texel((y0 - to.y) * sy, from.h), v1 = texel((y1 - to.y) * sy, from.h);
    if (u1 <= u0 || v1 <= v0) return false;
    from = {from.x + u0, from.y + v0, u1 - u0, v1 - v0};
    to = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

void TextureCache::DrawCopy(const Scaled& copy, const SDL_Rect& dst, SDL_Color color) {
    if (dst.w <= 0 || dst.h <= 0 || !copy.made()) return;
    int frameW = 0, frameH = 0;
    SDL_GetRendererOutputSize(renderer_, &frameW, &frameH);
    const bool intoFrame = frameSurface_ && !copy.image.empty();
    if (!intoFrame && !copy.texture) return;
    SDL_Rect view{}, clip{};
    if (intoFrame) {
        // Into the frame's pixels, after whatever SDL still has queued for them; placed and clipped
        // as SDL would: in the viewport, inside the clip rectangle.
        SDL_RenderFlush(renderer_);
        SDL_RenderGetViewport(renderer_, &view);
        clip = view;
        if (SDL_RenderIsClipEnabled(renderer_)) {
            SDL_Rect c{};
            SDL_RenderGetClipRect(renderer_, &c);
            c.x += view.x;
            c.y += view.y;
            if (!SDL_IntersectRect(&c, &view, &clip)) return;
        }
    }
    // Modes are set for each blit and left so: a texture whose blend mode changed since its last
    // blit costs the software renderer a new blit mapping (allocated); tints change nothing there.
    auto blit = [&](SDL_Texture* t, bool opaque, SDL_Rect from, SDL_Rect to) {
        // SDL's software renderer stretches a copy that crosses the frame's edge through a
        // temporary surface the size of the whole copy: clipped here first, it stretches what shows.
        if ((from.w != to.w || from.h != to.h) && !ClipStretched(from, to, frameW, frameH)) return;
        if (intoFrame) {
            if (copy.image.Draw(*frameSurface_, clip, from, {to.x + view.x, to.y + view.y, to.w, to.h},
                                color))
                return;
            t = Texture(copy);  // a stretched copy cut by a clip: SDL's own samples
            if (!t) return;
        }
        SDL_SetTextureBlendMode(t, color.a == 255 && opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(t, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(t, color.a);
        SDL_RenderCopy(renderer_, t, &from, &to);
    };
    // A copy at its size is drawn whole into the frame (strips would give the same pixels).
    if (copy.strips.empty() || (intoFrame && dst.w == copy.width && dst.h == copy.height)) {
        blit(copy.texture, copy.opaque, {0, 0, copy.width, copy.height}, dst);
        return;
    }
    // Strip edges land on whole pixels the same way for neighbours, so strips meet without seams; a
    // stretched copy drawn into the frame is stretched strip by strip too, so that it samples the
    // texels SDL's blits of the strips do.
    const double sx = static_cast<double>(dst.w) / copy.width, sy = static_cast<double>(dst.h) / copy.height;
    for (const Strip& s : copy.strips) {
        const int x0 = dst.x + static_cast<int>(std::lround(s.area.x * sx));
        const int x1 = dst.x + static_cast<int>(std::lround((s.area.x + s.area.w) * sx));
        const int y0 = dst.y + static_cast<int>(std::lround(s.area.y * sy));
        const int y1 = dst.y + static_cast<int>(std::lround((s.area.y + s.area.h) * sy));
        if (x1 <= x0 || y1 <= y0) continue;
        if (intoFrame) blit(nullptr, s.opaque, s.area, {x0, y0, x1 - x0, y1 - y0});
        else blit(s.texture, s.opaque, {0, 0, s.area.w, s.area.h}, {x0, y0, x1 - x0, y1 - y0});
    }
}

const TextureCache::Scaled* TextureCache::GetSliced(const Sprite& sprite, float width, float height,
                                                    float borderScale, SDL_Point exact) {
    if (!scalesCopies_ || sprite.id < 0 || sprite.width <= 0 || sprite.height <= 0 || !(width >= 1) ||
        !(height >= 1) || !(borderScale > 0) || !std::isfinite(width) || !std::isfinite(height) ||
        !std::isfinite(borderScale))
        return nullptr;
    CheckGeneration();
    int w = SteppedSide(sprite.width, width / sprite.width, kStepsPerOctave);
    int h = SteppedSide(sprite.height, height / sprite.height, kStepsPerOctave);
    const int k =
        static_cast<int>(std::lround(std::clamp(std::log2(borderScale), -16.0f, 16.0f) * kStepsPerOctave));
    if (exact.x > 0 && exact.y > 0 && exact.x <= kMaxScaledSide && exact.y <= kMaxScaledSide &&
        (exact.x != w || exact.y != h)) {
        // Told apart from GetScaled's sizes by the top bit.
        const std::uint64_t asked =
            1ull << 63 | static_cast<std::uint64_t>(static_cast<std::uint32_t>(sprite.id)) << 32 |
            static_cast<std::uint64_t>(exact.x) << 17 | static_cast<std::uint64_t>(exact.y) << 2;
        if (Held(asked ^ static_cast<std::uint64_t>(static_cast<std::uint32_t>(k)) * 0x9E3779B97F4A7C15ull) ||
            sliced_.count(std::tuple(sprite.id, exact.x, exact.y, k)))
            w = exact.x, h = exact.y;
    }
    const auto key = std::tuple(sprite.id, w, h, k);
    if (auto it = sliced_.find(key); it != sliced_.end()) {
        it->second.lastUsed = frame_;
        return it->second.made() ? &it->second : nullptr;
    }
    Scaled& made = Emplace(sliced_, spareSliced_, key);
    made.lastUsed = frame_;
    if (w > kMaxScaledSide || h > kMaxScaledSide) return nullptr;
    const Image& pixels = SpriteLibrary::Instance().Pixels(sprite);
    if (pixels.empty()) return nullptr;
    // Corners keep their size (in canvas units at 100 pixels a unit), edges stretch one way, the
    // middle both; borders shrink together when the size is too small for them.
    const SpriteBorder& b = sprite.border;
    const float unit = std::exp2(k / static_cast<float>(kStepsPerOctave)) * 100.0f / sprite.pixelsPerUnit;
    float l = b.left * unit, r = b.right * unit, t = b.top * unit, d = b.bottom * unit;
    const float fit = std::min({1.0f, (l + r) > w ? w / (l + r) : 1.0f, (t + d) > h ? h / (t + d) : 1.0f});
    const int to[2][4] = {
        {0, static_cast<int>(std::lround(l * fit)), w - static_cast<int>(std::lround(r * fit)), w},
        {0, static_cast<int>(std::lround(t * fit)), h - static_cast<int>(std::lround(d * fit)), h}};
    const int from[2][4] = {{0, b.left, sprite.width - b.right, sprite.width},
                            {0, b.top, sprite.height - b.bottom, sprite.height}};
    // The pixels may come from a PNG of another size than the sprite's.
    const float px = pixels.width() / static_cast<float>(sprite.width);
    const float py = pixels.height() / static_cast<float>(sprite.height);
    Image& image = scratch_;
    image.Reset(w, h);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const int dw = to[0][i + 1] - to[0][i], dh = to[1][j + 1] - to[1][j];
            const int sx = static_cast<int>(std::lround(from[0][i] * px));
            const int sy = static_cast<int>(std::lround(from[1][j] * py));
            const int sw = static_cast<int>(std::lround(from[0][i + 1] * px)) - sx;
            const int sh = static_cast<int>(std::lround(from[1][j + 1] * py)) - sy;
            if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) continue;
            pixels.CropInto(pieceScratch_, sx, sy, sw, sh);
            pieceScratch_.ScaleInto(turnScratch_, dw, dh);
            image.Paste(turnScratch_, to[0][i], to[1][j]);
        }
    return Made(made, image);
}

void TextureCache::DropTiles(std::uintptr_t owner, std::uint64_t version, int step) {
    auto it = tiles_.lower_bound(TileKey{owner, version, std::numeric_limits<int>::min(), 0, 0});
    while (it != tiles_.end() && it->first.owner == owner && it->first.version == version) {
        if (it->first.step != step) {
            ++it;
            continue;
        }
        Destroy(it->second);
        auto node = tiles_.extract(it++);
        if (spareTiles_.size() < static_cast<std::size_t>(kSpareNodes))
            spareTiles_.push_back(std::move(node));
    }
}

bool TextureCache::Held(std::uint64_t key) {
    Asked& a = asked_[(key * 0x9E3779B97F4A7C15ull) >> 53];
    if (!a.used || a.key != key || frame_ - a.last > 1) {
        a = {key, frame_, frame_, true};
        return false;
    }
    a.last = frame_;
    return frame_ - a.first >= kHeldFrames;
}

void TextureCache::EndFrame() {
    if (spread_.retiring) {
        spread_.retiring = false;
        const auto it = scaled_.find(spread_.retired);
        if (it != scaled_.end() && it->second.lastUsed != frame_) {
            Destroy(it->second);
            auto node = scaled_.extract(it);
            if (spareScaled_.size() < static_cast<std::size_t>(kSpareNodes))
                spareScaled_.push_back(std::move(node));
        } else if (it != scaled_.end()) {
            spread_.retiring = true;  // still drawn (by something else at that size): not yet
        }
    }
    if (spread_.scaling.busy() && spread_.scaling.Advance(kSpreadPerFrame)) FinishSpread();
    ++frame_;
    if (frame_ % 60 != 0) return;
    auto sweep = [this](auto& copies, auto& spares) {
        for (auto it = copies.begin(); it != copies.end();) {
            if (frame_ - it->second.lastUsed > kUnusedFrames) {
                Destroy(it->second);
                auto node = copies.extract(it++);
                if (spares.size() < static_cast<std::size_t>(kSpareNodes)) spares.push_back(std::move(node));
            } else {
                ++it;
            }
        }
    };
    sweep(scaled_, spareScaled_);
    sweep(sliced_, spareSliced_);
    sweep(turned_, spareTurned_);
    sweep(tiles_, spareTiles_);
}
