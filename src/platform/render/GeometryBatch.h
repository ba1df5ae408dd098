#pragma once
// Collects triangles that share a texture and sends them to SDL in one SDL_RenderGeometry call.
// A change of texture (or Flush) sends what was collected. Untextured, fully opaque triangles go
// in batches of their own drawn without blending, which the software renderer fills much faster.
// The buffers keep their capacity, so a steady frame allocates nothing.
#include <SDL2/SDL.h>

#include <vector>

class GeometryBatch {
public:
    void Begin(SDL_Renderer* renderer) { renderer_ = renderer; }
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
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool opaque_ = false;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    int drawCalls_ = 0;
};
