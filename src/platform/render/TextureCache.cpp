#include "platform/render/TextureCache.h"

#include "platform/Log.h"
#include "platform/render/Image.h"
#include "platform/render/SpriteLibrary.h"

#include <algorithm>

TextureCache::~TextureCache() { Clear(); }

void TextureCache::Clear() {
    for (SDL_Texture* t : textures_)
        if (t) SDL_DestroyTexture(t);
    textures_.clear();
    failed_.clear();
    opaque_.clear();
}

SDL_Texture* TextureCache::Make(SDL_Renderer* renderer, const Image& image) {
    if (image.empty()) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                       image.width(), image.height());
    if (!t) return nullptr;
    std::vector<std::uint32_t> argb(image.pixels().size());
    SDL_ConvertPixels(image.width(), image.height(), SDL_PIXELFORMAT_RGBA32, image.pixels().data(),
                      image.width() * 4, SDL_PIXELFORMAT_ARGB8888, argb.data(), image.width() * 4);
    SDL_UpdateTexture(t, nullptr, argb.data(), image.width() * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

SDL_Texture* TextureCache::Get(const Sprite& sprite) {
    SpriteLibrary& lib = SpriteLibrary::Instance();
    if (lib.generation() != generation_) {
        Clear();
        generation_ = lib.generation();
    }
    const auto id = static_cast<std::size_t>(sprite.id);
    if (id >= textures_.size()) {
        textures_.resize(id + 1, nullptr);
        failed_.resize(id + 1, false);
        opaque_.resize(id + 1, false);
    }
    if (textures_[id] || failed_[id]) return textures_[id];
    const Image& pixels = lib.Pixels(sprite);
    textures_[id] = Make(renderer_, pixels);
    opaque_[id] = std::all_of(pixels.pixels().begin(), pixels.pixels().end(),
                              [](const Rgba8& p) { return p.a == 255; });
    if (!textures_[id]) {
        failed_[id] = true;
        Log::Errorf("TextureCache: cannot make a texture for sprite '{}' ({}).", sprite.name, SDL_GetError());
    }
    return textures_[id];
}
