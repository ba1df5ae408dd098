#pragma once
// Test helpers for UI: an engine with the input service and the UI event system, pointers fed in
// the input script's own words (so they take the real path: input service -> event system), a few
// element builders and a probe that journals the pointer notifications it receives.
#include "EngineFixture.h"
#include "Recorder.h"
#include "app/InputScript.h"
#include "platform/Input.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/UiImage.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

// Journals "<object>.<notification>" for every pointer notification.
class PointerProbe : public Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
    SUNDOWN_COMPONENT(PointerProbe)
public:
    static inline Journal* sink = nullptr;
    PointerEventData last;  // the data of the latest notification

    void OnPointerEnter(const PointerEventData& d) override { Add("Enter", d); }
    void OnPointerExit(const PointerEventData& d) override { Add("Exit", d); }
    void OnPointerDown(const PointerEventData& d) override { Add("Down", d); }
    void OnPointerUp(const PointerEventData& d) override { Add("Up", d); }
    void OnPointerClick(const PointerEventData& d) override { Add("Click", d); }
    void OnBeginDrag(const PointerEventData& d) override { Add("BeginDrag", d); }
    void OnDrag(const PointerEventData& d) override {
        Add(fmt::format("Drag({},{})", d.delta.x, d.delta.y), d);
    }
    void OnEndDrag(const PointerEventData& d) override { Add("EndDrag", d); }

private:
    void Add(const std::string& what, const PointerEventData& d) {
        last = d;
        if (sink) sink->Add(gameObject().name + "." + what);
    }
};

// The UI side of a test world: the input service and the event system on an engine, and a canvas.
struct UiScene {
    Engine& engine;
    Scene& scene;
    Journal& journal;
    Input& input;
    EventSystem& events;
    SceneObject* canvasObject;
    Canvas* canvas;
    float frameDelta = 1.0f / 60.0f;

    UiScene(Engine& e, Scene& s, Journal& j)
        : engine(e),
          scene(s),
          journal(j),
          input(e.Module<Input>()),
          events(e.Module<EventSystem>()),
          canvasObject(s.CreateObject("Canvas")),
          canvas(canvasObject->AddComponent<Canvas>()) {
        PointerProbe::sink = &journal;
    }
    ~UiScene() { PointerProbe::sink = nullptr; }
    UiScene(const UiScene&) = delete;
    UiScene& operator=(const UiScene&) = delete;

    // Applies input-script lines ("pointer down 100 200", "touch move 0 150 200") before the next
    // frame.
    void Send(std::string_view lines) {
        std::string text;
        for (std::size_t start = 0; start < lines.size();) {
            std::size_t end = lines.find('\n', start);
            if (end == std::string_view::npos) end = lines.size();
            if (end > start) text += "0 " + std::string(lines.substr(start, end - start)) + "\n";
            start = end + 1;
        }
        std::string error;
        auto script = InputScript::Parse(text, "test", error);
        ASSERT_TRUE(script) << error;
        script->ApplyUntil(input, 0);
    }
    void Frame() { engine.Frame(frameDelta); }
    void SendFrame(std::string_view lines) {
        Send(lines);
        Frame();
    }
    void Wait(int frames) {
        for (int i = 0; i < frames; ++i) Frame();
    }
    // The screen the cameras and the UI lay out against (an offscreen frame of that size); the
    // input service flips pointer heights against the same size.
    void SetScreen(int width, int height) {
        ASSERT_TRUE(engine.Module<RenderModule>().UseOffscreen(width, height));
        input.SetScreenSize(width, height);
    }

    // An element with a UiImage: anchors and pivot at the centre unless told, `position` the
    // anchored position and `size` its size, in canvas units.
    SceneObject* Element(std::string name, Vec2 position, Vec2 size, SceneObject* parent = nullptr) {
        SceneObject* o = scene.CreateObject(std::move(name), &(parent ? parent : canvasObject)->transform());
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchoredPosition = position;
        rt->sizeDelta = size;
        o->AddComponent<UiImage>();
        return o;
    }
    // A full-screen element.
    SceneObject* Stretched(std::string name, SceneObject* parent = nullptr) {
        SceneObject* o = Element(std::move(name), {}, {}, parent);
        auto* rt = o->GetComponent<RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        return o;
    }
};

struct UiFixture : EngineFixture, UiScene {
    using EngineFixture::engine;
    using EngineFixture::journal;
    using EngineFixture::scene;
    UiFixture() : UiScene(EngineFixture::engine, EngineFixture::scene, EngineFixture::journal) {}
};
