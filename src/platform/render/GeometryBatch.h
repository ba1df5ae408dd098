#pragma once
// Collects triangles that share a texture and sends them to SDL in one SDL_RenderGeometry call.
// A change of texture (or Flush) sends what was collected. Untextured, fully opaque triangles go
// in batches of their own drawn without blending, which the software renderer fills much faster.
// The buffers keep their capacity, so a steady frame allocates nothing.
//
// On SDL's software renderer an opaque batch's flat-coloured, axis-aligned rectangles are filled
// here, in their place among the triangles: SDL 2.26 spots such rectangles in a geometry call
// itself, and after the first one draws the rest of that call's triangles blended (each through a
// temporary surface).
#include <SDL2/SDL.h>

#include <vector>

class GeometryBatch {
public:
    void Begin(SDL_Renderer* renderer);
    // Triangles by index into `vertices` (indices relative to the given vertices).
    void Add(SDL_Texture* texture, const SDL_Vertex* vertices, int vertexCount, const int* indices,
             int indexCount);
    // a, b, c, d going round the quad.
    void AddQuad(SDL_Texture* texture, const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c,
                 const SDL_Vertex& d);
    void Flush();
    int drawCalls() const { return drawCalls_; }
    void ResetStats() { drawCalls_ = 0; }

private:
    void Send(int firstIndex, int indexCount);
    // The flat-coloured axis-aligned rectangle that the triangles at indices_[i..i+5] make, if so.
    bool FlatRectangle(std::size_t i, SDL_FRect& rect) const;

    SDL_Renderer* renderer_ = nullptr;
    bool software_ = false;
    SDL_Texture* texture_ = nullptr;
    bool opaque_ = false;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    int drawCalls_ = 0;
};
