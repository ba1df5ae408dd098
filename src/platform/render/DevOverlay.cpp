/*
 * Runs a private ImGui context beside any others in the process: the calls that touch ImGui switch
 * to it and back. HandleEvent feeds it input, and Draw builds one ImGui frame from the engine's
 * timings, scenes and physics worlds and hands it to the renderer. The object picked in the tree
 * is kept as a raw pointer between frames, so the scene window checks it against the loaded scenes
 * before using it. Edits in the panel go straight to the live objects.
 */
#include "platform/render/DevOverlay.h"

#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/physics/PhysicsDebugDraw.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/render/Camera.h"
#include "platform/render/FieldPanel.h"
#include "platform/render/ImGuiRenderer.h"
#include "platform/render/RenderModule.h"

#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>

namespace {
// Makes the overlay's context current for a scope (tests run several engines in one process).
struct UseContext {
    // Null when no context was current. The overlay's destructor also nulls it when it is the very
    // context being destroyed, so that a dead one is not made current again.
    ImGuiContext* previous;
    explicit UseContext(ImGuiContext* c) : previous(ImGui::GetCurrentContext()) {
        ImGui::SetCurrentContext(c);
    }
    ~UseContext() { ImGui::SetCurrentContext(previous); }
};

ImU32 ToImGui(Color c) {
    // Clamped, then rounded to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.5,
    // cut to 255.
    auto ch = [](float v) { return static_cast<int>(Mathf::Clamp01(v) * 255.0f + 0.5f); };
    return IM_COL32(ch(c.r), ch(c.g), ch(c.b), ch(c.a));
}
}  // namespace

DevOverlay::DevOverlay(Engine& engine, SDL_Window* window, SDL_Renderer* renderer)
    : engine_(&engine), window_(window), debug_(std::make_unique<PhysicsDebugDraw>()) {
    engine.MeasureTimings(true);  // the frame-time window shows them
    IMGUI_CHECKVERSION();
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    // CreateContext leaves an already current context in place, so the new one is set by hand
    // before the style and the backends are set up in it.
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing written next to the game
    ImGui::StyleColorsDark();
    ImGui::GetStyle().WindowRounding = 4;
    // Without a window there is no SDL backend, and Draw supplies the display size and frame time
    // itself.
    if (window_) ImGui_ImplSDL2_InitForSDLRenderer(window_);
    renderer_ = std::make_unique<ImGuiRenderer>(renderer);
    ImGui::SetCurrentContext(previous);
}

DevOverlay::~DevOverlay() {
    engine_->MeasureTimings(false);
    UseContext use(context_);
    // The SDL backend shuts down against the current context, so it and the renderer go before
    // DestroyContext.
    renderer_.reset();
    if (window_) ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(context_);
    // DestroyContext clears the current context if it was this one.
    if (use.previous == context_) use.previous = nullptr;
}

void DevOverlay::UseRenderer(SDL_Renderer* renderer) {
    UseContext use(context_);
    // The old renderer is destroyed before the next is made, so the two never overlap. After a
    // null, Draw still builds its windows but has nothing to render them with.
    renderer_.reset();
    if (renderer) renderer_ = std::make_unique<ImGuiRenderer>(renderer);
}

bool DevOverlay::HandleEvent(const SDL_Event& e) {
    if (!visible_) return false;
    UseContext use(context_);
    ImGuiIO& io = ImGui::GetIO();
    if (window_) {
        ImGui_ImplSDL2_ProcessEvent(&e);
    } else {
        // An offscreen frame has no window to ask: pointer events go straight in (tests drive it).
        switch (e.type) {
            case SDL_MOUSEMOTION:
                io.MousePos = ImVec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                io.MousePos = ImVec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                // Button events carry their own position, so a click lands in the right place even
                // with no motion event before it. Only the left button is passed on.
                if (e.button.button == SDL_BUTTON_LEFT) io.MouseDown[0] = e.type == SDL_MOUSEBUTTONDOWN;
                break;
            default: return false;
        }
    }
    // ImGui works out the want flags in NewFrame, so the answer reflects the last frame drawn, not
    // the event just fed in.
    switch (e.type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL: return io.WantCaptureMouse;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT: return io.WantCaptureKeyboard;
        default: return false;
    }
}

void DevOverlay::Draw(int width, int height) {
    // Recorded even while hidden, so the graph is already filled when the overlay opens.
    // historyAt_ is the next slot to overwrite, which makes it the oldest sample once the ring is
    // full; after slot 239 it wraps to 0.
    history_[static_cast<std::size_t>(historyAt_)] = engine_->timings().frameMs;
    historyAt_ = (historyAt_ + 1) % static_cast<int>(history_.size());
    if (!visible_) return;
    UseContext use(context_);
    ImGuiIO& io = ImGui::GetIO();
    if (window_) {
        ImGui_ImplSDL2_NewFrame();
    } else {
        io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
        io.DisplayFramebufferScale = ImVec2(1, 1);
        const Uint64 now = SDL_GetPerformanceCounter();
        // Ticks over ticks per second: 20,000 ticks at 1,000,000 a second give 0.02 s. The first
        // frame has no earlier tick and takes 1/60.
        io.DeltaTime =
            lastTick_ ? static_cast<float>(now - lastTick_) / SDL_GetPerformanceFrequency() : 1.0f / 60;
        // ImGui needs a positive step, and two draws can fall on the same tick.
        if (io.DeltaTime <= 0) io.DeltaTime = 1.0f / 60;
        lastTick_ = now;
    }
    ImGui::NewFrame();
    if (physics_) DrawPhysics(width, height);
    TimingsWindow();
    SceneWindow();
    // Called even without a renderer, because it also ends the frame that NewFrame began.
    ImGui::Render();
    if (renderer_) renderer_->Render(ImGui::GetDrawData());
}

void DevOverlay::TimingsWindow() {
    const FrameTimings& t = engine_->timings();
    RenderModule::Stats drawn;
    if (const RenderModule* render = engine_->FindModule<RenderModule>()) drawn = render->lastStats();
    // Applies only until the window has a place of its own, so it can be dragged. With no settings
    // file, each run starts from here again.
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(330, 0), ImGuiCond_FirstUseEver);
    ImGui::Begin("Frame");
    // 16.67 ms shows as 60.0 fps; a frame time of zero shows 0 instead of dividing by it.
    ImGui::Text("%.1f fps  frame %.2f ms", t.frameMs > 0 ? 1000.0f / t.frameMs : 0.0f, t.frameMs);
    ImGui::Text("update %.2f ms  steps %d (%.2f ms)", t.updateMs, t.steps, t.stepMs);
    ImGui::Text("render %.2f ms  %d draw calls", t.renderMs, drawn.drawCalls);
    ImGui::Text("%d renderers  %d UI elements", drawn.renderers, drawn.uiElements);
    const FrameClock& clock = engine_->clock();
    ImGui::Text("time %.2f s  scale %.2f  frame %lld", clock.time(), clock.timeScale(),
                static_cast<long long>(clock.frameCount()));
    // Starting at 1 keeps the graph's range from shrinking below 1 ms.
    float peak = 1;
    for (float v : history_) peak = std::max(peak, v);
    // historyAt_ is the plot's starting offset, so the line runs from the oldest sample to the
    // newest.
    ImGui::PlotLines("##frames", history_.data(), static_cast<int>(history_.size()), historyAt_, "frame ms",
                     0, peak, ImVec2(-1, 48));
    ImGui::Checkbox("physics shapes", &physics_);
    ImGui::End();
}

void DevOverlay::SceneWindow() {
    ImGui::SetNextWindowPos(ImVec2(10, 190), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(360, 460), ImGuiCond_FirstUseEver);
    ImGui::Begin("Scene");
    // The selection may have been destroyed since the last frame: keep it only if it still exists.
    // Checked before the tree is drawn, since a click in the tree makes a new selection.
    bool selectedAlive = false;
    for (const auto& scene : engine_->scenes())
        for (const auto& o : scene->objects())
            if (o.get() == selected_) selectedAlive = true;
    if (!selectedAlive) selected_ = nullptr;
    for (const auto& scene : engine_->scenes()) {
        if (scene->objects().empty()) continue;
        // The name alone is the node's id; the count is only in the shown text, so the node stays
        // open when objects come and go.
        if (ImGui::TreeNodeEx(scene->name().c_str(), ImGuiTreeNodeFlags_DefaultOpen, "%s (%zu objects)",
                              scene->name().c_str(), scene->objects().size())) {
            // A member, so its storage is reused from scene to scene and frame to frame.
            roots_.clear();
            scene->RootObjects(roots_);
            for (SceneObject* root : roots_) ObjectNode(*root);
            ImGui::TreePop();
        }
    }
    // Comes after the tree, so an object clicked there shows its panel in the same frame.
    if (selected_) {
        ImGui::Separator();
        Panel(*selected_);
    }
    ImGui::End();
}

void DevOverlay::ObjectNode(SceneObject& o) {
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (o.transform().childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
    if (&o == selected_) flags |= ImGuiTreeNodeFlags_Selected;
    if (!o.activeInHierarchy())
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    // The object's address is the id, which keeps siblings of the same name apart.
    const bool open = ImGui::TreeNodeEx(&o, flags, "%s", o.name.c_str());
    if (!o.activeInHierarchy()) ImGui::PopStyleColor();
    // A click on the arrow only folds or unfolds the node and leaves the selection alone.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) selected_ = &o;
    // TreePop must match a node that reported open, which leaves do too; closed branches are not
    // walked.
    if (open) {
        for (Transform* child : o.transform().children()) ObjectNode(child->gameObject());
        ImGui::TreePop();
    }
}

void DevOverlay::Panel(SceneObject& o) {
    ImGui::Text("%s", o.Path().c_str());
    // The widgets edit local copies, and a setter is called only when its widget reports a change.
    bool active = o.activeSelf();
    if (ImGui::Checkbox("active", &active)) o.SetActive(active);
    ImGui::SameLine();
    ImGui::Text("tag %s  layer %d", o.tag().c_str(), o.layer());
    Transform& t = o.transform();
    Vec3 p = t.localPosition(), s = t.localScale();
    float r = t.localRotation();
    // The widget takes the address of x as an array of three floats, so x, y and z must lie side
    // by side in Vec3.
    if (ImGui::DragFloat3("position", &p.x, 0.01f)) t.SetLocalPosition(p);
    if (ImGui::DragFloat("rotation", &r, 0.5f)) t.SetLocalRotation(r);
    if (ImGui::DragFloat3("scale", &s.x, 0.01f)) t.SetLocalScale(s);
    int index = 0;
    for (const auto& c : o.components()) {
        // Two components of the same type share a title and an "enabled" label; the index keeps
        // their widget ids apart.
        ImGui::PushID(index++);
        const std::string title(c->TypeName());
        if (ImGui::CollapsingHeader(title.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
            bool on = c->enabled();
            if (ImGui::Checkbox("enabled", &on)) c->SetEnabled(on);
            FieldPanel::Show(*c);
        }
        ImGui::PopID();
    }
}

void DevOverlay::DrawPhysics(int width, int height) {
    const Camera* cam = Camera::main();
    if (!cam) return;
    // Emptied once per frame, then filled by each scene's world in turn, so the shapes of all
    // scenes are drawn together.
    debug_->Clear();
    for (const auto& scene : engine_->scenes())
        if (PhysicsWorld2D* world = scene->FindService<PhysicsWorld2D>()) world->DebugDraw(*debug_);
    // The background list lies under the ImGui windows, so shapes never cover them.
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    auto at = [&](Vec2 w) {
        const Vec3 s = cam->WorldToScreenPoint({w.x, w.y, 0}, width, height);
        // Screen points count y upwards and ImGui downwards: at height 720, y 100 becomes 620.
        return ImVec2(s.x, static_cast<float>(height) - s.y);
    };
    // Positions go through the camera, but a radius is a bare length and needs this factor to
    // become pixels. The point markers below stay 3 pixels at any zoom.
    const float ppu = cam->PixelsPerUnit(height);
    for (const auto& l : debug_->lines) dl->AddLine(at(l.a), at(l.b), ToImGui(l.color), 1.5f);
    for (const auto& c : debug_->circles)
        dl->AddCircle(at(c.center), c.radius * ppu, ToImGui(c.color), 0, 1.5f);
    for (const auto& p : debug_->points) dl->AddCircleFilled(at(p.position), 3, ToImGui(p.color));
}
