#pragma once
// Tilts a part of the rider's graphics to follow the slope beneath it: every physics step its up
// direction closes a fraction of the gap to the ground normal under alignCheckPosition. Over
// nothing it keeps its tilt.
#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Transform.h"

struct AnimalAlignmentData;

class AnimalAligner : public Component {
    SUNDOWN_COMPONENT(AnimalAligner)

public:
    Transform* target = nullptr;
    Transform* alignCheckPosition = nullptr;

private:
    LayerMask groundLayer;
    float alignmentCheckDistance = 0;
    float rotationSpeed = 0;
    bool isInitialized = false;
    AxisAim aim_{AxisAim::Axis::Up};

public:
    void Init(const AnimalAlignmentData& data, LayerMask ground);
    void AlignLoop();
    void Deactivate() { isInitialized = false; }

    void Describe(Fields& f) override;
};
