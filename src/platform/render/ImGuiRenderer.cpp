/*
 * Draws ImGui's command lists through SDL geometry calls. The constructor uploads the font atlas
 * and stores the SDL texture pointer as the atlas's texture id; Render casts each command's id
 * back to a texture. An ImGui context must be current at construction, and the SDL renderer must
 * outlive this object, whose destructor destroys the texture.
 */
#include "platform/render/ImGuiRenderer.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

ImGuiRenderer::ImGuiRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    ImGuiIO& io = ImGui::GetIO();
    io.BackendRendererName = "sundown_sdlrenderer";
    // Promises ImGui that Render honours each command's VtxOffset, which lets one list hold more
    // vertices than its index type can reach.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    font_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (font_) {
        SDL_UpdateTexture(font_, nullptr, pixels, w * 4);
        SDL_SetTextureBlendMode(font_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(font_, SDL_ScaleModeLinear);
    }
    io.Fonts->SetTexID(static_cast<ImTextureID>(font_));
}

ImGuiRenderer::~ImGuiRenderer() {
    // The context may already be gone, and GetIO needs one. Clearing the id keeps the atlas from
    // pointing at a destroyed texture.
    if (ImGui::GetCurrentContext()) ImGui::GetIO().Fonts->SetTexID(nullptr);
    if (font_) SDL_DestroyTexture(font_);
}

void ImGuiRenderer::Render(ImDrawData* data) {
    if (!data || data->CmdListsCount == 0) return;
    const ImVec2 scale = data->FramebufferScale;
    float oldX = 1, oldY = 1;
    SDL_RenderGetScale(renderer_, &oldX, &oldY);
    SDL_RenderSetScale(renderer_, scale.x, scale.y);
    const ImVec2 origin = data->DisplayPos;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        const ImDrawVert* vtx = list->VtxBuffer.Data;
        const ImDrawIdx* idx = list->IdxBuffer.Data;
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) {
                // ImDrawCallback_ResetRenderState is a marker value and not a real function, so
                // calling it would crash.
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
                continue;
            }
            // Clip rectangles come in display coordinates; SDL clips in (scaled) logical ones.
            const float x0 = std::max(cmd.ClipRect.x - origin.x, 0.0f),
                        y0 = std::max(cmd.ClipRect.y - origin.y, 0.0f);
            const float x1 = cmd.ClipRect.z - origin.x, y1 = cmd.ClipRect.w - origin.y;
            if (x1 <= x0 || y1 <= y0) continue;
            const SDL_Rect clip{static_cast<int>(x0), static_cast<int>(y0),
                                static_cast<int>(std::ceil(x1 - x0)), static_cast<int>(std::ceil(y1 - y0))};
            SDL_RenderSetClipRect(renderer_, &clip);
            // The command's indices count from VtxOffset, so the vertex pointer moves forward and
            // the vertex count passed below shrinks by the same amount.
            const ImDrawVert* v = vtx + cmd.VtxOffset;
            // ImDrawVert's colour is RGBA in byte order, as SDL_Color.
            SDL_RenderGeometryRaw(
                renderer_, static_cast<SDL_Texture*>(cmd.GetTexID()),
                reinterpret_cast<const float*>(reinterpret_cast<const char*>(v) + offsetof(ImDrawVert, pos)),
                sizeof(ImDrawVert),
                reinterpret_cast<const SDL_Color*>(reinterpret_cast<const char*>(v) +
                                                   offsetof(ImDrawVert, col)),
                sizeof(ImDrawVert),
                reinterpret_cast<const float*>(reinterpret_cast<const char*>(v) + offsetof(ImDrawVert, uv)),
                sizeof(ImDrawVert), list->VtxBuffer.Size - static_cast<int>(cmd.VtxOffset),
                idx + cmd.IdxOffset, static_cast<int>(cmd.ElemCount), sizeof(ImDrawIdx));
        }
    }
    // Clipping is switched off, not put back to an earlier rectangle; the scale does return to
    // what it was on entry.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderSetScale(renderer_, oldX, oldY);
}
