#include "platform/render/GeometryBatch.h"

void GeometryBatch::Add(SDL_Texture* texture, const SDL_Vertex* v, int nv, const int* idx, int ni) {
    if (nv <= 0 || ni <= 0) return;
    bool opaque = texture == nullptr;
    for (int i = 0; i < nv && opaque; ++i) opaque = v[i].color.a == 255;
    if ((texture != texture_ || opaque != opaque_) && !indices_.empty()) Flush();
    texture_ = texture;
    opaque_ = opaque;
    const int base = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), v, v + nv);
    for (int i = 0; i < ni; ++i) indices_.push_back(base + idx[i]);
}

void GeometryBatch::AddQuad(SDL_Texture* texture, const SDL_Vertex& a, const SDL_Vertex& b,
                            const SDL_Vertex& c, const SDL_Vertex& d) {
    const SDL_Vertex v[4] = {a, b, c, d};
    static constexpr int kIdx[6] = {0, 1, 2, 0, 2, 3};
    Add(texture, v, 4, kIdx, 6);
}

void GeometryBatch::Flush() {
    if (renderer_ && !indices_.empty()) {
        SDL_RenderGeometry(renderer_, texture_, vertices_.data(), static_cast<int>(vertices_.size()),
                           indices_.data(), static_cast<int>(indices_.size()));
        ++drawCalls_;
    }
    vertices_.clear();
    indices_.clear();
}
