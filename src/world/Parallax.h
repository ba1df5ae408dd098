#pragma once
// A background layer that sits at a fixed fraction of the main camera's x (0: fixed in the world,
// 1: fixed on screen), placed after all frame updates from where the camera ended up. A repeating
// layer moves its anchor by one length once the camera has travelled a length past it, so copies of
// its sprite laid side by side never run out. A following layer simply keeps the camera's x. Only x
// ever changes.
#include "platform/Component.h"
#include "platform/Math.h"

#include <memory>

class Parallax : public Component {
    SUNDOWN_COMPONENT(Parallax)
public:
    float ParallaxEffect = 0;
    float padding = 10;
    bool isReapting = false;
    bool isReverse = false;
    bool isFollow = false;
    float manualLength = -1;

    float StartPos() const { return startPos; }
    float Length() const { return length; }

    void Start() override;
    void LateUpdate() override;
    void Describe(Fields& f) override;

private:
    void MoveTo(Vec3 world);

    float startPos = 0;
    float length = 0;
    Transform* Cam = nullptr;
    Vec3 parallaxPosition{};
    std::weak_ptr<const void> camLifetime_;  // the camera's object may go before the layer
};
