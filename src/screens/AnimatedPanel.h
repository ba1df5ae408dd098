#pragma once
// Shows and hides one UI panel with a short eased animation of its position, scale and transparency,
// on unscaled time (so it runs while the game is paused). Its operations are meant for buttons. The
// object carrying it stays active; it activates and deactivates the panel's object.
#include "platform/Component.h"
#include "platform/Math.h"

class RectTransform;
class CanvasGroup;

class AnimatedPanel : public Component {
    SUNDOWN_COMPONENT(AnimatedPanel)

public:
    RectTransform* panel = nullptr;
    CanvasGroup* canvasGroup = nullptr;
    float animationDuration = 0.25f;  // unscaled seconds per show or hide
    Vec2 hiddenPosition{0, -300};
    Vec2 visiblePosition{0, 0};
    Vec3 hiddenScale{0.85f, 0.85f, 0.85f};
    Vec3 visibleScale{1, 1, 1};

    void ShowPanel();
    void HidePanel();
    void TogglePanel();
    bool IsVisible() const { return isVisible; }
    bool IsAnimating() const { return currentAnimation.IsRunning(); }

    void Awake() override;
    void Describe(Fields& f) override;

private:
    void HideInstant();
    bool HasParts() const;
    Sequence AnimatePanel(bool show);

    SequenceHandle currentAnimation;
    bool isVisible = false;
    bool reported_ = false;
};
