#pragma once
// Base of every component. The engine calls the hooks a component overrides (and only those):
//   Awake      once, when its object is first active in the hierarchy (enabled or not)
//   OnEnable   each time it becomes enabled with its object active
//   Start      once, before its first FixedUpdate or Update, at the start of a frame's step phase
//   FixedUpdate, Update, LateUpdate   every physics step / frame while enabled and started
//   OnDisable  each time it stops being enabled-and-active (also before destruction)
//   OnDestroy  once, at the end of the frame it was destroyed in (if it ever woke)
// and the 2D contact hooks. Override hooks in the public section of the derived class.
#include "platform/Sequence.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

class SceneObject;
class Transform;
class Collider2D;
struct Collision2D;
class Fields;

enum Hook : std::uint32_t {
    kHookUpdate = 1u << 0,
    kHookFixedUpdate = 1u << 1,
    kHookLateUpdate = 1u << 2,
    kHookTriggerEnter2D = 1u << 3,
    kHookTriggerExit2D = 1u << 4,
    kHookCollisionEnter2D = 1u << 5,
    kHookCollisionStay2D = 1u << 6,
    kHookCollisionExit2D = 1u << 7,
};

class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& gameObject() const { return *object_; }
    Transform& transform() const { return *transform_; }  // its object's
    // The registered type name (content files and the dump use it).
    virtual std::string_view TypeName() const = 0;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

    // Runs `s` at once up to its first wait. On an inactive object it does nothing and logs an error.
    SequenceHandle StartSequence(Sequence s);
    void StopSequence(SequenceHandle& h);  // clears the handle too
    void StopAllSequences();

    bool HasHook(Hook h) const { return (hooks_ & h) != 0; }

    // Expires when the component is destroyed: lets a holder of a plain pointer (an authored call,
    // say) tell that it is gone.
    std::weak_ptr<const void> Lifetime() const {
        if (!lifetime_) lifetime_ = std::make_shared<const char>('\0');
        return lifetime_;
    }

    // The component's fields, state and operations, declared once (see Fields.h).
    virtual void Describe(Fields& /*f*/) {}

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D& /*other*/) {}
    virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
    virtual void OnCollisionStay2D(const Collision2D& /*collision*/) {}
    virtual void OnCollisionExit2D(const Collision2D& /*collision*/) {}

    // Which hooks T overrides, found at compile time from where each hook is declared.
    template <typename T>
    static constexpr std::uint32_t HookMaskOf() {
        std::uint32_t m = 0;
        if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kHookUpdate;
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kHookFixedUpdate;
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kHookLateUpdate;
        using Trigger = void (Component::*)(Collider2D&);
        using Contact = void (Component::*)(const Collision2D&);
        if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter2D), Trigger>) m |= kHookTriggerEnter2D;
        if constexpr (!std::is_same_v<decltype(&T::OnTriggerExit2D), Trigger>) m |= kHookTriggerExit2D;
        if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter2D), Contact>) m |= kHookCollisionEnter2D;
        if constexpr (!std::is_same_v<decltype(&T::OnCollisionStay2D), Contact>) m |= kHookCollisionStay2D;
        if constexpr (!std::is_same_v<decltype(&T::OnCollisionExit2D), Contact>) m |= kHookCollisionExit2D;
        return m;
    }

private:
    friend class SceneObject;
    friend class Scene;
    friend class Engine;
    friend class Scheduler;

    SceneObject* object_ = nullptr;
    Transform* transform_ = nullptr;  // object_'s, at hand: components read it all the time
    std::uint32_t hooks_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool pendingStart_ = false;
    bool destroyPending_ = false;
    int listIndex_[3] = {-1, -1, -1};  // place in the engine's Update/FixedUpdate/LateUpdate lists
    std::vector<std::uint32_t> sequences_;  // root sequences this component runs
    mutable std::shared_ptr<const char> lifetime_;  // made on first request
};

// Gives a component class its type name. Use inside the class: SUNDOWN_COMPONENT(AnimalMotor)
#define SUNDOWN_COMPONENT(Type)                                      \
public:                                                              \
    static constexpr std::string_view StaticTypeName() { return #Type; } \
    std::string_view TypeName() const override { return StaticTypeName(); }
