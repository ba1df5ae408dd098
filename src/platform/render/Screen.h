#pragma once
// The size in pixels of the screen the cameras draw to: the window's drawable area, an offscreen
// target, or the headless virtual screen of 1280x720 when nothing draws.
struct Screen {
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;
    static int width();
    static int height();
};
