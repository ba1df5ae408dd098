/*
 * Maps sprite names to indices in entries_ and puts off producing pixels until they are needed. A
 * lookup first checks the art directory for a PNG, which may change the sprite's size, and only
 * then hands out a pointer; Pixels paints or reloads whatever is still unpainted. The flags
 * pngChecked and painted record how far an entry has come, and redefining a sprite or changing the
 * directory resets them and bumps generation_. Once drawing_ is set by the first request for
 * pixels, lookups paint as well.
 */
#include "platform/render/SpriteLibrary.h"

#include "platform/Log.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <system_error>

// Built on the first call, so static initialisers in other source files can register sprites
// whatever order they run in.
SpriteLibrary& SpriteLibrary::Instance() {
    static SpriteLibrary library;
    return library;
}

SpriteLibrary::SpriteLibrary() : artDir_(std::filesystem::path(SUNDOWN_SOURCE_DIR) / "content" / "art") {}

// Runs fn at once; the constant true only gives the registration macro a value to initialise its
// static with.
bool SpriteLibrary::AddRegistration(void (*fn)(SpriteLibrary&)) {
    fn(*this);
    return true;
}

bool SpriteLibrary::Define(Definition d) {
    // Written as !(x > 0) so that a NaN pixelsPerUnit is rejected too.
    if (d.name.empty() || d.width <= 0 || d.height <= 0 || !(d.pixelsPerUnit > 0) || !d.paint) {
        Log::Errorf(
            "SpriteLibrary: sprite '{}' needs a name, a positive size and pixels per unit, and a paint "
            "function.",
            d.name);
        return false;
    }
    Entry* e = Lookup(d.name);
    if (!e) {
        // The index is taken before the entry is appended, so it equals the new entry's position
        // and its id.
        byName_.emplace(d.name, entries_.size());
        e = &entries_.emplace_back();
        e->sprite.id = static_cast<int>(entries_.size() - 1);
    }
    // A redefinition overwrites the existing entry in place: its id and address stay, and pointers
    // already handed out see the new values. These copies must come before d is moved from.
    e->sprite.name = d.name;
    e->sprite.width = d.width;
    e->sprite.height = d.height;
    e->sprite.pivot = d.pivot;
    e->sprite.pixelsPerUnit = d.pixelsPerUnit;
    e->sprite.border = d.border;
    e->definition = std::move(d);
    e->pngChecked = e->fromPng = e->painted = false;
    e->pixels = Image();
    ++generation_;
    return true;
}

void SpriteLibrary::SetArtDirectory(std::filesystem::path dir) {
    artDir_ = std::move(dir);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        // Such an entry keeps pngChecked set, because CheckPng would divide by its definition's
        // zero size.
        if (!e.definition.paint) continue;  // PNG-only sprites stay known by name; their pixels reload
        e.sprite.width = e.definition.width;
        e.sprite.height = e.definition.height;
        e.sprite.pixelsPerUnit = e.definition.pixelsPerUnit;
        e.sprite.border = e.definition.border;
        e.pngChecked = e.fromPng = e.painted = false;
        e.pixels = Image();
    }
    for (Entry& e : entries_)
        if (!e.definition.paint) e.painted = false;
    // A name missing from the old directory may be reported again for the new one.
    reportedMissing_.clear();
    ++generation_;
}

SpriteLibrary::Entry* SpriteLibrary::Lookup(std::string_view name) {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &entries_[it->second];
}

const Sprite* SpriteLibrary::TryFind(std::string_view name) {
    if (name.empty()) return nullptr;
    Entry* e = Lookup(name);
    if (!e) {
        // Maybe a PNG-only sprite.
        std::error_code ec;
        const auto file = artDir_ / (std::string(name) + ".png");
        // Separators and ".." are refused so that a name can only refer to a file directly in the
        // art directory. Passing ec makes a file system error count as no file instead of
        // throwing.
        if (name.find_first_of("/\\") != std::string_view::npos ||
            name.find("..") != std::string_view::npos || !std::filesystem::is_regular_file(file, ec))
            return nullptr;
        Image img;
        if (!LoadPng(file, img)) return nullptr;
        byName_.emplace(std::string(name), entries_.size());
        e = &entries_.emplace_back();
        e->sprite.id = static_cast<int>(entries_.size() - 1);
        e->sprite.name = std::string(name);
        e->sprite.width = img.width();
        e->sprite.height = img.height();
        e->pixels = std::move(img);
        e->pngChecked = e->fromPng = e->painted = e->found = true;
        return &e->sprite;
    }
    // Done before the pointer is returned, so the caller reads the PNG's size and border rather
    // than the definition's.
    CheckPng(*e);
    e->found = true;
    if (drawing_) PaintNow(*e);
    return &e->sprite;
}

const Sprite* SpriteLibrary::Find(std::string_view name) {
    if (const Sprite* s = TryFind(name)) return s;
    if (std::find(reportedMissing_.begin(), reportedMissing_.end(), name) == reportedMissing_.end()) {
        reportedMissing_.emplace_back(name);
        Log::Errorf("SpriteLibrary: no sprite named '{}' (add {}.png to {} or define it in the game's art).",
                    name, name, artDir_.string());
    }
    return nullptr;
}

void SpriteLibrary::CheckPng(Entry& e) {
    if (e.pngChecked) return;
    // Set before the file is tried, so a missing or unreadable PNG is not looked for, or warned
    // about, on every lookup.
    e.pngChecked = true;
    std::error_code ec;
    const auto file = artDir_ / (e.sprite.name + ".png");
    if (!std::filesystem::is_regular_file(file, ec)) return;
    Image img;
    if (!LoadPng(file, img)) return;  // keeps the painted sprite
    // Same world size, pivot and (scaled) border as the painted sprite.
    const Definition& d = e.definition;
    // For example, a 200x100 PNG for a 100x50 definition at 100 pixels per unit gives sx = sy = 2:
    // pixelsPerUnit becomes 200, the world size stays 1 x 0.5, and a border of 10 becomes 20.
    // Fractions of a border pixel are dropped.
    const float sx = static_cast<float>(img.width()) / d.width;
    const float sy = static_cast<float>(img.height()) / d.height;
    e.sprite.width = img.width();
    e.sprite.height = img.height();
    e.sprite.pixelsPerUnit = d.pixelsPerUnit * sx;
    e.sprite.border = {static_cast<int>(d.border.left * sx), static_cast<int>(d.border.right * sx),
                       static_cast<int>(d.border.top * sy), static_cast<int>(d.border.bottom * sy)};
    if (std::abs(sx - sy) > 0.02f * sx)
        Log::Warningf(
            "SpriteLibrary: {} has another aspect ratio than the sprite it replaces ({}x{}); it is "
            "stretched to fit.",
            file.string(), d.width, d.height);
    e.pixels = std::move(img);
    // Marking it painted keeps PaintNow from running the paint function over the loaded pixels.
    e.fromPng = e.painted = true;
}

bool SpriteLibrary::LoadPng(const std::filesystem::path& file, Image& out) {
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) {
        Log::Warningf("SpriteLibrary: cannot read {} ({}); using the built-in art.", file.string(),
                      IMG_GetError());
        return false;
    }
    // RGBA32 means the byte order R, G, B, A on either endianness, which lets the rows below be
    // read as Rgba8.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        Log::Warningf("SpriteLibrary: cannot convert {} ({}); using the built-in art.", file.string(),
                      SDL_GetError());
        return false;
    }
    out = Image(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are found through pitch, since a surface may pad them beyond w * 4 bytes.
        const auto* row = static_cast<const Rgba8*>(
            static_cast<const void*>(static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch));
        std::copy(row, row + rgba->w, out.pixels().begin() + static_cast<std::ptrdiff_t>(y) * rgba->w);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

const Image& SpriteLibrary::Pixels(const Sprite& sprite) {
    if (!drawing_) {
        // The game draws from now on: paint what it has looked up so far (the sprites of the
        // scene it shows), so none is painted later in the middle of play.
        drawing_ = true;
        for (Entry& e : entries_)
            if (e.found) PaintNow(e);
    }
    // The id is used directly as an index, so the sprite must come from this library; a default
    // Sprite has id -1.
    Entry& e = entries_[static_cast<std::size_t>(sprite.id)];
    PaintNow(e);
    return e.pixels;
}

void SpriteLibrary::PaintNow(Entry& e) {
    // Comes before the painted test because a PNG found here sets that flag and makes painting
    // unnecessary.
    CheckPng(e);
    if (e.painted) return;
    if (!e.definition.paint) {
        // A PNG-only sprite whose file is read again (the art directory changed).
        Image img;
        // If the reload fails, an image of the sprite's known size takes its place, and painted is
        // still set below, so the file is not retried on each call.
        e.pixels = LoadPng(artDir_ / (e.sprite.name + ".png"), img) ? std::move(img)
                                                                    : Image(e.sprite.width, e.sprite.height);
    } else {
        const Definition& d = e.definition;
        Painter painter(d.width, d.height, d.pivot, d.pixelsPerUnit);
        d.paint(painter);
        e.pixels = painter.Finish();
    }
    e.painted = true;
}

// Sorted by name, as the map is; a PNG without a definition is listed only after it has been
// looked up.
std::vector<std::string> SpriteLibrary::Names() const {
    std::vector<std::string> out;
    out.reserve(byName_.size());
    for (auto& [name, i] : byName_) out.push_back(name);
    return out;
}
