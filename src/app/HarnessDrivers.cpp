#include "app/HarnessDrivers.h"

#include "platform/Engine.h"
#include "platform/PlatformDrivers.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/render/RenderModule.h"
#include "platform/render/Screen.h"
#include "platform/render/WindowModule.h"

HarnessDrivers HarnessDrivers::Select(const HarnessOptions& o, const Engine& engine) {
    HarnessDrivers d;
    d.loop = PlatformDrivers::MakeFrameLoop();
    d.width = o.size ? o.size->first : Screen::kDefaultWidth;
    d.height = o.size ? o.size->second : Screen::kDefaultHeight;
    if (o.headless) {
        // A size asks for a frame of that shape even without a screenshot: the cameras see its aspect.
        d.video = o.screenshot.empty() && !o.size ? Video::None : Video::Offscreen;
        d.time = std::make_unique<FixedFrameTime>(o.dt);
        d.frames = o.FrameLimit();
    } else {
        d.video = Video::Window;
        d.time = std::make_unique<RealFrameTime>(engine.clock());
        d.frames = o.frames;
        d.seconds = o.seconds;
        d.audio = AudioOutput::Device;
    }
    if (!o.audioWav.empty()) {
        d.audio = AudioOutput::WaveFile;
        d.audioWav = o.audioWav;
    }
    return d;
}

bool HarnessDrivers::StartAudio(Engine& engine, std::string& error) {
    AudioModule& audioModule = engine.Module<AudioModule>();
    if (!audioModule.Open(audio, audioWav, error)) return false;
    // A recorded run waits for its music so that the file is the same on every run; a played one
    // starts at once and the tune comes in when it is ready.
    if (audio == AudioOutput::WaveFile) ClipLibrary::Instance().FinishPending();
    return true;
}

bool HarnessDrivers::StartVideo(Engine& engine, std::string& error) {
    switch (video) {
        case Video::Window: {
            WindowModule& window = engine.Module<WindowModule>();
            WindowSettings settings;
            settings.width = width;
            settings.height = height;
            if (!window.Open(settings) || !engine.Module<RenderModule>().UseWindow(window)) {
                error =
                    "cannot open the game window (see the log line above); use --headless without a display";
                return false;
            }
            loop->SetDisplayPaced(window.window()->vsync());
            return true;
        }
        case Video::Offscreen:
            if (!engine.Module<RenderModule>().UseOffscreen(width, height)) {
                error = "cannot make the offscreen frame to draw into (--screenshot, --size)";
                return false;
            }
            return true;
        case Video::None: return true;
    }
    return true;
}
