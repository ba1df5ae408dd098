#pragma once
// The textures of the sprite library's sprites on one SDL renderer, made on first use. Textures
// belong to their renderer: a new target gets a new cache.
#include "platform/render/Sprite.h"

#include <SDL2/SDL.h>

#include <vector>

class Image;

class TextureCache {
public:
    explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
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
    void Clear();

    // A texture from an image (caller owns it), in the format targets blend fastest.
    static SDL_Texture* Make(SDL_Renderer* renderer, const Image& image);

private:
    SDL_Renderer* renderer_;
    std::vector<SDL_Texture*> textures_;  // by sprite id
    std::vector<bool> failed_;
    std::vector<bool> opaque_;
    unsigned generation_ = 0;
};
