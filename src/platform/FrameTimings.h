#pragma once
// Where the last frames' real time went, measured by the engine around its phases (the developer
// overlay shows them). Wall-clock figures: nothing in the game may depend on them.
struct FrameTimings {
    float frameMs = 0;   // real time between the starts of the last two frames
    float updateMs = 0;  // this frame, from its start to rendering: input, steps, updates, late updates
    float stepMs = 0;    // this frame's fixed steps (FixedUpdate, physics, contact notifications)
    int steps = 0;
    float renderMs = 0;  // the previous frame's rendering
};
