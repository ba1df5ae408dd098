#pragma once
// Every sprite the game can draw, by name. Sprites are procedural by default: a definition gives the
// size, pivot and pixels per unit and a function that paints the pixels. Nothing is painted until
// pixels are first asked for (so headless runs that never draw never paint); from then on a sprite
// is painted when it is looked up, and at that first ask every sprite looked up before it. Renderers
// look up their sprites in the first frame of a scene, so a drawn game paints a scene's sprites as
// it loads, not when one first comes into view. A PNG file named
// <art directory>/<name>.png replaces the painted pixels of the sprite of that name; it keeps that
// sprite's world size, pivot and nine-slice border (scaled), so replacing art never moves anything.
// A PNG without a procedural twin is a sprite of its own: pivot at the centre, 100 pixels a unit.
//
// Game code registers its sprites from its own source files with SUNDOWN_REGISTER_SPRITES(fn), fn
// being void(SpriteLibrary&) that calls Define. Main thread only.
#include "platform/render/Image.h"
#include "platform/render/Painter.h"
#include "platform/render/Sprite.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class SpriteLibrary {
public:
    using Paint = std::function<void(Painter&)>;

    struct Definition {
        std::string name;
        int width = 0, height = 0;  // pixels
        Vec2 pivot{0.5f, 0.5f};
        float pixelsPerUnit = 100;
        SpriteBorder border;
        Paint paint;
    };

    static SpriteLibrary& Instance();

    // Adds (or replaces) a procedural sprite. A non-positive size or pixels-per-unit is an error.
    bool Define(Definition definition);
    // Where PNG replacements are looked for (default: content/art of the source tree). Changing it
    // forgets what was loaded from the old place.
    void SetArtDirectory(std::filesystem::path dir);
    const std::filesystem::path& artDirectory() const { return artDir_; }

    // The sprite of that name, or null (an unknown name is reported once).
    const Sprite* Find(std::string_view name);
    // Like Find, without the report.
    const Sprite* TryFind(std::string_view name);
    // The sprite's pixels, painted or loaded now if they are not yet.
    const Image& Pixels(const Sprite& sprite);
    // Bumped whenever pixels may have changed (art directory changed, a sprite redefined), so
    // texture caches know to rebuild.
    unsigned generation() const { return generation_; }

    std::vector<std::string> Names() const;
    std::size_t size() const { return entries_.size(); }

    // For SUNDOWN_REGISTER_SPRITES.
    bool AddRegistration(void (*fn)(SpriteLibrary&));

private:
    SpriteLibrary();
    struct Entry {
        Sprite sprite;
        Definition definition;  // empty paint for PNG-only sprites
        bool pngChecked = false;
        bool fromPng = false;
        bool painted = false;
        bool found = false;  // looked up: painted once the game draws
        Image pixels;
    };
    Entry* Lookup(std::string_view name);
    void CheckPng(Entry& e);
    void PaintNow(Entry& e);
    bool LoadPng(const std::filesystem::path& file, Image& out);

    std::deque<Entry> entries_;  // stable addresses: sprites are handed out by pointer
    std::map<std::string, std::size_t, std::less<>> byName_;
    std::vector<std::string> reportedMissing_;
    std::filesystem::path artDir_;
    unsigned generation_ = 0;
    bool drawing_ = false;  // pixels have been asked for
};

#define SUNDOWN_SPRITES_CAT2(a, b) a##b
#define SUNDOWN_SPRITES_CAT(a, b) SUNDOWN_SPRITES_CAT2(a, b)
#define SUNDOWN_REGISTER_SPRITES(fn)                                              \
    [[maybe_unused]] static const bool SUNDOWN_SPRITES_CAT(kSprites_, __LINE__) = \
        SpriteLibrary::Instance().AddRegistration(fn)
