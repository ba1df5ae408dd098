#pragma once
// Who calls the frames, as a driver chosen once per run. Natively a loop that blocks until the run
// ends; a browser build hands the frames to the page's animation frames instead (through
// emscripten_set_main_loop), returning to the browser between them. So a run is handed over as two
// calls that suit either: `frame` runs one frame and says whether to go on, `finish` ends the run
// and gives its exit status. What they use must outlive Run on a loop that does not block.
#include <functional>

class FrameLoop {
public:
    virtual ~FrameLoop() = default;
    virtual int Run(std::function<bool()> frame, std::function<int()> finish) = 0;
    // False when nothing paces the frames (a window without vsync would spin as fast as it can draw).
    virtual void SetDisplayPaced(bool /*paced*/) {}
};

class BlockingFrameLoop : public FrameLoop {
public:
    int Run(std::function<bool()> frame, std::function<int()> finish) override;
    // Unpaced, it rests a little between frames.
    void SetDisplayPaced(bool paced) override { rest_ = !paced; }

private:
    bool rest_ = false;
};
