/*
 * Gathers triangles into one vertex list and one index list and hands them to SDL when the texture
 * or the opacity of the incoming geometry changes. Begin picks the renderer, Add appends and Flush
 * draws and empties the lists, so a last Flush is needed before anything drawn directly or the end
 * of the frame. Textures are held only as pointers until then and must stay alive that long.
 */
#include "platform/render/GeometryBatch.h"

#include <algorithm>

void GeometryBatch::Begin(SDL_Renderer* renderer) {
    if (renderer != renderer_) {
        SDL_RendererInfo info{};
        software_ =
            renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    }
    renderer_ = renderer;
}

void GeometryBatch::Add(SDL_Texture* texture, const SDL_Vertex* v, int nv, const int* idx, int ni) {
    if (nv <= 0 || ni <= 0) return;
    bool opaque = texture == nullptr;
    for (int i = 0; i < nv && opaque; ++i) opaque = v[i].color.a == 255;
    // Flush reads texture_ and opaque_ for the pending triangles, so it has to run before the two
    // are overwritten.
    if ((texture != texture_ || opaque != opaque_) && !indices_.empty()) Flush();
    texture_ = texture;
    opaque_ = opaque;
    // Indices are shifted past the vertices already waiting: with 8 pending, a quad's 0 1 2 0 2 3
    // is stored as 8 9 10 8 10 11.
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

bool GeometryBatch::FlatRectangle(std::size_t i, SDL_FRect& rect) const {
    if (i + 6 > indices_.size()) return false;
    const int* k = &indices_[i];
    // The two triangles AddQuad makes: a b c, a c d.
    if (k[3] != k[0] || k[4] != k[2]) return false;
    const SDL_Vertex &a = vertices_[k[0]], &b = vertices_[k[1]], &c = vertices_[k[2]], &d = vertices_[k[5]];
    auto same = [](const SDL_Color& p, const SDL_Color& q) {
        return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
    };
    if (!same(a.color, b.color) || !same(a.color, c.color) || !same(a.color, d.color)) return false;
    const SDL_FPoint pa = a.position, pb = b.position, pc = c.position, pd = d.position;
    // Corners are compared exactly, so a slightly turned quad stays a pair of triangles. (0,0)
    // (4,0) (4,2) (0,2) passes as `across`; the same corners starting down the left side pass as
    // `down`.
    const bool across = pa.y == pb.y && pb.x == pc.x && pc.y == pd.y && pd.x == pa.x;
    const bool down = pa.x == pb.x && pb.y == pc.y && pc.x == pd.x && pd.y == pa.y;
    if (!across && !down) return false;
    const float x0 = std::min(pa.x, pc.x), x1 = std::max(pa.x, pc.x);
    const float y0 = std::min(pa.y, pc.y), y1 = std::max(pa.y, pc.y);
    rect = {x0, y0, x1 - x0, y1 - y0};
    return rect.w > 0 && rect.h > 0;
}

void GeometryBatch::Send(int first, int count) {
    if (count <= 0) return;
    SDL_RenderGeometry(renderer_, texture_, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data() + first, count);
    ++drawCalls_;
}

void GeometryBatch::Flush() {
    if (renderer_ && !indices_.empty()) {
        // Untextured triangles take the draw blend mode; blending them costs SDL's software renderer
        // a temporary surface the size of each triangle.
        if (opaque_) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        if (opaque_ && software_) {
            int run = 0;  // the first index not yet sent
            SDL_FRect rect;
            for (std::size_t i = 0; i + 3 <= indices_.size();) {
                if (!FlatRectangle(i, rect)) {
                    i += 3;
                    continue;
                }
                // Triangles collected before the rectangle go out first, which keeps the painting
                // order. With 18 indices and a rectangle at 6..11, this sends 0..5, fills the
                // rectangle, and the Send after the loop draws 12..17.
                Send(run, static_cast<int>(i) - run);
                const SDL_Color c = vertices_[indices_[i]].color;
                SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
                SDL_RenderFillRectF(renderer_, &rect);
                ++drawCalls_;
                i += 6;
                run = static_cast<int>(i);
            }
            Send(run, static_cast<int>(indices_.size()) - run);
        } else {
            Send(0, static_cast<int>(indices_.size()));
        }
        if (opaque_) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    // Without a renderer the lists are emptied all the same, so that geometry is dropped.
    vertices_.clear();
    indices_.clear();
}
