#pragma once
// Text as textures, through SDL2_ttf with the DejaVu Sans faces (regular and bold). Each distinct
// (text, pixel size, face, colour) is rendered once, and drawn as it is or with a tint (a software
// renderer tints every pixel of a copy at several times the cost of blending it); entries not drawn
// for a few seconds' worth of frames are dropped. Line breaks start new lines. Without the font
// files text is reported once and drawn as nothing.
#include <SDL2/SDL.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

typedef struct _TTF_Font TTF_Font;

enum class TextAlign { Left, Center, Right };

class TextRenderer {
public:
    struct Block {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;  // pixels
    };

    explicit TextRenderer(SDL_Renderer* renderer);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // The text rendered at `pixelSize` (the font's em height); false for empty text or on failure.
    // In `color` (its alpha is ignored).
    bool Get(std::string_view text, int pixelSize, bool bold, TextAlign align, Block& out,
             SDL_Color color = {255, 255, 255, 255});
    // Marks the end of a drawn frame: old entries go.
    void EndFrame();

    static const char* RegularFontPath();
    static const char* BoldFontPath();

private:
    struct Entry {
        std::string text;
        int size;
        bool bold;
        TextAlign align;
        std::uint32_t rgb;
        Block block;
        std::int64_t lastUsed;
    };
    TTF_Font* Font(int pixelSize, bool bold);

    SDL_Renderer* renderer_;
    bool ttfReady_ = false;
    bool reportedFont_ = false;
    struct FontSlot {
        int size;
        bool bold;
        TTF_Font* font;
        std::int64_t lastUsed;
    };
    std::vector<FontSlot> fonts_;
    std::unordered_multimap<std::uint64_t, Entry> entries_;
    std::int64_t frame_ = 0;
};
