/*
 * Turns strings into textures and keeps them for reuse. Get looks for a matching entry and
 * otherwise renders one with a face from Font, which holds a small set of open fonts. Entries and
 * fonts are stamped with frame_, which advances only in EndFrame, so expiry depends on that being
 * called once a frame. The cache owns the textures: a Block is a borrowed handle that a later
 * EndFrame may destroy.
 */
#include "platform/render/TextRenderer.h"

#include "platform/Log.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <functional>

namespace {
constexpr std::int64_t kKeepFrames = 300;  // about five seconds at 60 frames a second
constexpr std::size_t kMaxFonts = 12;
constexpr int kMaxPixelSize = 512;
}  // namespace

const char* TextRenderer::RegularFontPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }
const char* TextRenderer::BoldFontPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"; }

TextRenderer::TextRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_)
        Log::Errorf("TextRenderer: SDL_ttf does not start ({}); text is not drawn.", TTF_GetError());
}

TextRenderer::~TextRenderer() {
    // Textures belong to the renderer, so it must still exist here. Fonts are closed before
    // TTF_Quit, which is called only to balance a successful TTF_Init.
    for (auto& [key, e] : entries_) SDL_DestroyTexture(e.block.texture);
    for (FontSlot& f : fonts_) TTF_CloseFont(f.font);
    if (ttfReady_) TTF_Quit();
}

TTF_Font* TextRenderer::Font(int size, bool bold) {
    for (FontSlot& f : fonts_)
        if (f.size == size && f.bold == bold) {
            f.lastUsed = frame_;
            return f.font;
        }
    const char* path = bold ? BoldFontPath() : RegularFontPath();
    TTF_Font* font = TTF_OpenFont(path, size);
    if (!font) {
        // A failed open is not cached, so later requests try again; the flag, shared by both
        // faces, keeps the log to one message.
        if (!reportedFont_)
            Log::Errorf("TextRenderer: cannot open {} ({}); install fonts-dejavu-core.", path,
                        TTF_GetError());
        reportedFont_ = true;
        return nullptr;
    }
    // Evicting after the open means a failed open costs no cached face. Blocks already rendered
    // are textures and outlive their font.
    if (fonts_.size() >= kMaxFonts) {
        // Window resizes make new sizes; the least recently used face goes.
        auto oldest =
            std::min_element(fonts_.begin(), fonts_.end(),
                             [](const FontSlot& a, const FontSlot& b) { return a.lastUsed < b.lastUsed; });
        TTF_CloseFont(oldest->font);
        fonts_.erase(oldest);
    }
    fonts_.push_back({size, bold, font, frame_});
    return font;
}

bool TextRenderer::Get(std::string_view text, int size, bool bold, TextAlign align, Block& out,
                       SDL_Color color) {
    if (!ttfReady_ || text.empty() || size <= 0) return false;
    // Clamped before the key is built, so sizes 600 and 512 share one entry.
    size = std::min(size, kMaxPixelSize);
    const std::uint32_t rgb = static_cast<std::uint32_t>(color.r) << 16 | color.g << 8 | color.b;
    const std::uint64_t key = std::hash<std::string_view>{}(text) ^ (static_cast<std::uint64_t>(size) << 1) ^
                              (bold ? 0x9E3779B97F4A7C15ull : 0) ^ (static_cast<std::uint64_t>(align) << 20) ^
                              (static_cast<std::uint64_t>(rgb) << 24);
    auto [lo, hi] = entries_.equal_range(key);
    for (auto it = lo; it != hi; ++it) {
        Entry& e = it->second;
        // Different requests can hash to one key, so every field is compared before an entry is
        // reused.
        if (e.size == size && e.bold == bold && e.align == align && e.rgb == rgb && e.text == text) {
            e.lastUsed = frame_;
            out = e.block;
            return out.texture != nullptr;
        }
    }
    TTF_Font* font = Font(size, bold);
    if (!font) return false;
    // Alignment is state of the shared font, so it is set before each render.
    TTF_SetFontWrappedAlign(font, align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                  : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                              : TTF_WRAPPED_ALIGN_CENTER);
    // A string_view need not end in a null character, which SDL_ttf requires.
    const std::string copy(text);
    // Wrap length 0: lines break only at the text's own line breaks.
    SDL_Surface* s =
        TTF_RenderUTF8_Blended_Wrapped(font, copy.c_str(), SDL_Color{color.r, color.g, color.b, 255}, 0);
    Block block;
    if (s) {
        block.texture = SDL_CreateTextureFromSurface(renderer_, s);
        block.width = s->w;
        block.height = s->h;
        SDL_FreeSurface(s);
        if (block.texture) {
            SDL_SetTextureBlendMode(block.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(block.texture, SDL_ScaleModeLinear);
        }
    }
    // A failed render is stored too, with a null texture, so repeating the request returns false
    // without rendering again.
    entries_.emplace(key, Entry{copy, size, bold, align, rgb, block, frame_});
    out = block;
    return block.texture != nullptr;
}

void TextRenderer::EndFrame() {
    ++frame_;
    // Sweeping every 60th frame, an entry last used in frame 10 survives frame 300 (290 unused)
    // and goes at 360 (350).
    if (frame_ % 60 != 0) return;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            SDL_DestroyTexture(it->second.block.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}
