#pragma once
// The textures of the sprite library's sprites on one SDL renderer, made on first use. Textures
// belong to their renderer: a new target gets a new cache.
//
// On SDL's software renderer the cache also keeps copies of sprites made at the size they show on
// screen: that renderer scales a texture at every copy, slowly and through a temporary surface the
// size of the copy, and mirrors it through a turned copy of its own. A copy already at its size
// (and already mirrored) is a plain blit. Scales are rounded to steps (1/32 of an octave for
// copies), so a zooming camera makes a new copy only every few frames, and the pixel or two between
// a step and the exact size are covered by a nearest-texel copy (which needs no temporary surface). The GPU
// renderers scale for free and get the sprites' own textures.
//
// Given the software frame's own pixels (DrawInto), the copies are kept as span images and drawn
// into them directly (see SpanImage), rather than as textures SDL blits strip by strip.
#include "platform/render/Image.h"
#include "platform/render/SpanImage.h"
#include "platform/render/Sprite.h"

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

class TextureCache {
public:
    explicit TextureCache(SDL_Renderer* renderer);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Null when the texture cannot be made (reported once per sprite).
    SDL_Texture* Get(const Sprite& sprite);
    // Whether every pixel of the sprite's texture is opaque (known once Get has made it), so that
    // an untinted copy needs no blending.
    bool Opaque(const Sprite& sprite) const {
        const auto id = static_cast<std::size_t>(sprite.id);
        return id < opaque_.size() && opaque_[id];
    }

    // Whether this cache makes copies at their on-screen size (a software renderer).
    bool scalesCopies() const { return scalesCopies_; }
    void SetScalesCopies(bool on);
    // The pixels of the frame the renderer draws into, when the caller owns them (a software frame
    // in memory, 32-bit ARGB), or null: copies made from now on are drawn into them directly.
    void DrawInto(SDL_Surface* frame);

    // A part of a large copy: rows of it trimmed of their transparent margins, all opaque or not.
    struct Strip {
        SDL_Texture* texture = nullptr;
        SDL_Rect area{};  // in the copy's pixels
        bool opaque = false;
    };
    struct Scaled {
        // The whole copy as a texture; made only when asked for (Texture) while drawing into the
        // frame directly.
        mutable SDL_Texture* texture = nullptr;
        SpanImage image;  // the copy drawn into the frame directly; empty otherwise
        int width = 0, height = 0;
        bool opaque = false;
        // A large copy is also cut in strips (see DrawCopy); empty for a small one.
        std::vector<Strip> strips;
        // A turned copy: its top-left corner from the sprite's pivot, in pixels, and the scale it
        // was made at (on-screen pixels per sprite pixel, the mean of the two axes).
        int offsetX = 0, offsetY = 0;
        float scale = 1;
        unsigned lastUsed = 0;
        bool made() const { return texture || !image.empty(); }
    };
    // The copy as a texture (for SDL's triangles), made now from its image when it has none; null
    // when it cannot be made.
    SDL_Texture* Texture(const Scaled& copy);
    // The sprite at about `scaleX` by `scaleY` screen pixels per sprite pixel (the scales rounded to
    // `stepsPerOctave` steps of their logarithm), mirrored as asked; made now when that size is new.
    // Null when copies are not made, when it would be larger than kMaxScaledSide on a side, or when
    // it cannot be made.
    // `exact` is the size it is drawn at, when whole pixels: a size that holds (Held: a camera at
    // rest) is made exactly so, and is then a plain blit rather than a stretch.
    // A large copy (a backdrop layer) at a new size is made a part a frame, kSpreadPerFrame pixels'
    // worth, while the copy of the sprite drawn last stands in (drawn stretched), so that a zoom
    // costs no frame tens of milliseconds; without one it is made at once.
    const Scaled* GetScaled(const Sprite& sprite, float scaleX, float scaleY, bool mirrorX, bool mirrorY,
                            int stepsPerOctave = kStepsPerOctave, SDL_Point exact = {});
    // The sprite nine-sliced to about width x height pixels (the sizes and `borderScale` rounded to
    // steps), its border at `borderScale` times its size at 100 pixels a unit, as UiRenderer draws
    // it; null like GetScaled.
    const Scaled* GetSliced(const Sprite& sprite, float width, float height, float borderScale,
                            SDL_Point exact = {});
    // Whether `key` (any number naming a size of something) has been asked for in each of the last
    // kHeldFrames frames (a camera at rest, a panel done moving); notes it as asked now. A size an
    // easing zoom passes through holds for a frame or two, not long enough to be worth making
    // exactly. Forgetful when many keys meet in its table.
    bool Held(std::uint64_t key);
    static constexpr unsigned kHeldFrames = 12;
    // The sprite turned by `radians` on screen (pixel y down: positive turns clockwise), at the
    // scales rounded to kTurnedStepsPerOctave steps (a zoom remakes every angle of every limb, so
    // these steps are coarser; DrawContext covers the difference with a nearest-texel copy), its
    // texture mirrored as asked and its local y running down the screen
    // when `yDown` (a mirrored transform). The angle is rounded to a step small enough that the
    // corners move less than a pixel, so an animated limb reuses its copies every cycle; the
    // copy's offset places it by the pivot. Null like GetScaled.
    const Scaled* GetTurned(const Sprite& sprite, float scaleX, float scaleY, bool mirrorX, bool mirrorY,
                            bool yDown, float radians);
    // The step GetTurned rounds this angle to, in 1/kTurn of a turn: 0 is upright.
    int TurnStep(const Sprite& sprite, float scaleX, float scaleY, float radians) const;
    static constexpr int kTurn = 512;
    // A tile of a picture its owner paints itself (a ground's earth and rim), `width` x `height`
    // pixels: `paint` fills a transparent image of that size the first time the key is asked for,
    // and the tile is then kept like the copies above. The key says whose picture, which version of
    // it, which tile and at what scale. Null when copies are not made or it cannot be made.
    struct TileKey {
        std::uintptr_t owner = 0;
        std::uint64_t version = 0;
        int x = 0, y = 0, step = 0;
        auto operator<=>(const TileKey&) const = default;
    };
    template <typename Paint>
    const Scaled* GetTile(const TileKey& key, int width, int height, Paint&& paint);
    // Whether the tile is made (or was tried and could not be).
    bool HasTile(const TileKey& key) const { return tiles_.count(key) != 0; }
    // Drops the owner's tiles of this version at this step (a step its owner has moved on from),
    // so that their buffers serve the next tiles made.
    void DropTiles(std::uintptr_t owner, std::uint64_t version, int step);
    // Draws a copy over `dst` (whole pixels; a pixel or two off the copy's size is a nearest-texel
    // copy), tinted `color`. A large copy is drawn by its strips: transparent rows and margins are
    // skipped and opaque parts copied unblended (when the tint is opaque), which for a backdrop
    // layer (sky above a silhouette, solid below it) saves most of the blending.
    void DrawCopy(const Scaled& copy, const SDL_Rect& dst, SDL_Color color);
    // Counts frames, goes on with a large copy being made (see GetScaled), and now and then drops
    // scaled copies unused for a few seconds.
    void EndFrame();

    // Copies made since the cache was (a measure of churn).
    std::uint64_t copiesMade() const { return copiesMade_; }
    std::size_t scaledCount() const {
        return scaled_.size() + sliced_.size() + turned_.size() + tiles_.size();
    }

    void Clear();

    // A texture from an image (caller owns it), in the format targets blend fastest.
    static SDL_Texture* Make(SDL_Renderer* renderer, const Image& image);
    // Of a part of the image (null when the part is empty or not inside it).
    static SDL_Texture* Make(SDL_Renderer* renderer, const Image& image, const SDL_Rect& area);

    static constexpr std::size_t kSpreadPixels = 256 * 256;
    static constexpr std::size_t kSpreadPerFrame = 64 * 1024;
    static constexpr int kStepsPerOctave = 32;
    static constexpr int kTurnedStepsPerOctave = 8;
    static constexpr int kMaxScaledSide = 4096;
    // Copies of at least this many pixels are cut in strips of rows of this height.
    static constexpr int kStripMinPixels = 128 * 128;
    static constexpr int kStripRows = 8;
    // Lists of strips with room for a large copy's (a backdrop layer has a couple of hundred), kept
    // apart from the entries so that a new large copy takes one rather than growing a small one.
    static constexpr int kStripLists = 16;
    static constexpr std::size_t kStripListRoom = 512;

private:
    void CheckGeneration();

    SDL_Renderer* renderer_;
    SDL_Surface* frameSurface_ = nullptr;
    bool scalesCopies_ = false;
    std::vector<SDL_Texture*> textures_;  // by sprite id
    std::vector<bool> failed_;
    std::vector<bool> opaque_;
    Scaled* Made(Scaled& entry, const Image& image);
    void DropCopies();
    void Destroy(Scaled& copy);
    // The buffers of dropped copies' images, for new ones (and some made up front), so that copies
    // made in a steady frame allocate nothing of ours.
    std::vector<SpanImage> spareImages_;
    static constexpr int kSpareImages = 384;
    void TakeSpareImage(SpanImage& into, std::size_t words);
    // Whether a buffer of `capacity` words serves a copy of `words`: the buffers of large copies
    // are left to large copies, so that a backdrop layer made at a new size takes the one its last
    // size gave back rather than finding it gone to a limb.
    static bool Serves(std::size_t capacity, std::size_t words) {
        return words >= kSpreadPixels || capacity < kSpreadPixels;
    }
    // Drops the copy unused longest, if for kReclaimFrames or more (kReclaimLargeFrames for a large
    // copy's buffer), whose buffer holds `words`.
    void ReclaimUnused(std::size_t words);
    static constexpr unsigned kReclaimFrames = 60, kReclaimLargeFrames = 10;
    static int TurnSteps(int width, int height);
    static int TurnStep(int width, int height, float radians);
    void CutStrips(Scaled& copy, const Image& image);
    // Clips a stretched copy of `from` onto `to` to the frame, keeping the texels under what shows;
    // false when nothing shows.
    static bool ClipStretched(SDL_Rect& from, SDL_Rect& to, int frameW, int frameH);

    std::unordered_map<std::uint64_t, Scaled> scaled_;              // by sprite, size and mirroring
    std::map<std::tuple<int, int, int, int>, Scaled> sliced_;       // by sprite, size and border scale
    std::map<std::tuple<int, int, int, int, int>, Scaled> turned_;  // by sprite, size, mirroring, angle
    std::map<TileKey, Scaled> tiles_;
    // A copy made in a steady frame allocates nothing of ours: images keep their buffers from copy
    // to copy, and the entries of dropped copies (map nodes, strip lists) are kept for new ones.
    static constexpr int kSpareNodes = 512;
    std::vector<decltype(scaled_)::node_type> spareScaled_;
    std::vector<decltype(sliced_)::node_type> spareSliced_;
    std::vector<decltype(turned_)::node_type> spareTurned_;
    std::vector<decltype(tiles_)::node_type> spareTiles_;
    Image scratch_, turnScratch_, pieceScratch_, tileScratch_;
    enum Kind : std::uint8_t { kClear, kOpaque, kMixed };
    struct Run {
        int x0, x1;
        Kind kind;
    };
    struct CutScratch {
        std::vector<Kind> column;
        std::vector<Run> runs;
        std::vector<std::size_t> above, below;
    } cut_;
    // The entry for a new key, from a spare node when there is one.
    template <typename Map, typename Key>
    static Scaled& Emplace(Map& map, std::vector<typename Map::node_type>& spares, const Key& key) {
        if (spares.empty()) return map[key];
        typename Map::node_type node = std::move(spares.back());
        spares.pop_back();
        node.key() = key;
        return map.insert(std::move(node)).position->second;
    }
    struct Asked {
        std::uint64_t key = 0;
        unsigned first = 0, last = 0;  // frames of this run of asks, one every frame
        bool used = false;
    };
    std::array<Asked, 2048> asked_{};
    unsigned frame_ = 0;
    unsigned generation_ = 0;
    std::uint64_t copiesMade_ = 0;
    // The large copy being made a part a frame, and for each sprite and mirroring the key of its
    // large copy drawn last (the stand-in).
    struct Spread {
        ImageScaling scaling;
        std::uint64_t key = 0, who = 0;
        bool mirrorX = false, mirrorY = false;
        // The stand-in the finished copy replaced: dropped once a frame has gone by without it,
        // so its buffers serve the next large copy.
        std::uint64_t retired = 0;
        bool retiring = false;
    } spread_;
    std::vector<std::vector<Strip>> stripLists_;
    std::unordered_map<std::uint64_t, std::uint64_t> drawnLast_;
    const Scaled* DrawnLast(std::uint64_t who);
    void FinishSpread();
};

template <typename Paint>
const TextureCache::Scaled* TextureCache::GetTile(const TileKey& key, int width, int height, Paint&& paint) {
    if (!scalesCopies_ || width <= 0 || height <= 0 || width > kMaxScaledSide || height > kMaxScaledSide)
        return nullptr;
    if (auto it = tiles_.find(key); it != tiles_.end()) {
        it->second.lastUsed = frame_;
        return it->second.made() ? &it->second : nullptr;
    }
    Scaled& made = Emplace(tiles_, spareTiles_, key);
    made.lastUsed = frame_;
    tileScratch_.Reset(width, height);
    paint(tileScratch_);
    return Made(made, tileScratch_);
}
