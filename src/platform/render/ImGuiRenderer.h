#pragma once
// Draws Dear ImGui's frames with an SDL renderer, through SDL_RenderGeometryRaw. Debian's imgui
// package ships the SDL platform backend compiled but not the SDL renderer one, so this is ours.
#include <SDL2/SDL.h>

struct ImDrawData;

class ImGuiRenderer {
public:
    // Makes the font atlas texture of the current ImGui context on `renderer`.
    explicit ImGuiRenderer(SDL_Renderer* renderer);
    ~ImGuiRenderer();
    ImGuiRenderer(const ImGuiRenderer&) = delete;
    ImGuiRenderer& operator=(const ImGuiRenderer&) = delete;

    void Render(ImDrawData* data);

private:
    SDL_Renderer* renderer_;
    SDL_Texture* font_ = nullptr;
};
