#pragma once
// Keeps a UI element off others a player must see at the same time. The element sits where it was
// authored unless its rectangle meets one of `others` (on any canvas) grown by `margin` canvas
// units; then it moves `away` just far enough to clear them all. Worked out when it is enabled and
// whenever the screen changes size, so a frame wide enough for the authored layout shows it as
// authored, and a narrower one (a 4:3 window, a portrait phone) stacks it under the others instead.
// The authored position is the one the element has when it wakes.
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Fields.h"
#include "platform/Math.h"

#include <vector>

class RectTransform;

enum class ClearDirection { Down, Up, Left, Right };
template <>
struct EnumNames<ClearDirection> {
    static constexpr std::string_view names[] = {"Down", "Up", "Left", "Right"};
};

class KeepClear : public Component {
    SUNDOWN_COMPONENT(KeepClear)
public:
    std::vector<RectTransform*> others;
    ClearDirection away = ClearDirection::Down;
    float margin = 8;  // canvas units left between the element and each of the others

    // Places the element again for the screen as it is now.
    void Apply();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Describe(Fields& f) override;

private:
    RectTransform* rect_ = nullptr;
    Vec2 authoredPosition_;
    bool applying_ = false;
    Subscription resized_;
};
