#pragma once
// Input service: keyboard, mouse, touches and the raw "Horizontal" axis, as an engine module.
//
// Feeding it. Every device reaches the service through HandleSdlEvent: in a window, whoever pumps
// SDL's queue forwards the events; in headless runs the input script synthesises the same events.
// Sources added with AddSource are pumped by PollInput, which the engine runs first in every frame,
// right after BeginFrame has aged the previous frame's touches. Add this module before any module
// that reads input in its own PollInput (the UI event system).
//
// Frames. An event belongs to the frame that runs next (or is running): "down this frame" and
// "up this frame" hold for exactly that frame, whether the event came from a source during PollInput
// or was handed over between two frames. A key pressed and released within one frame reads as down
// and up that frame and not held. Touches follow Began -> Moved / Stationary -> Ended or Canceled ->
// gone; a touch that begins and ends within one frame still shows Began for that frame and Ended
// for the next, so game code never misses either. Losing window focus releases every key and button
// and cancels every touch, so nothing stays stuck down.
//
// Keys are named as SDL names them ("Space", "Left Shift", "Right", "X"; case does not matter) and
// are tracked by key code, so letters follow the keyboard layout. Callers turn a name into a code
// once (KeyFromName, at Awake or as a constant) and read by code every frame. Mouse buttons: 0 left,
// 1 right, 2 middle, 3 and 4 the side buttons. SDL's touch-to-mouse and mouse-to-touch emulation is
// ignored, so a finger is reported once, as a touch (the same as in headless runs).
//
// Positions are screen pixels with the origin at the bottom-left, measured against the screen size
// (1280x720 until a window reports its own size).
//
// The raw axis "Horizontal" combines three sources and reads the one of largest magnitude (on a tie:
// keys, then stick, then override):
//   keys      Left arrow / A / a game controller's d-pad left -1, Right arrow / D / d-pad right +1
//             (the keys can be changed: SetAxisKeys); both directions held give 0
//   stick     a game controller's left stick x, with a dead zone, rescaled to reach -1..1
//   override  an explicit analogue value (the input script's `axis Horizontal V`); it holds until
//             set back to 0
// So a pressed direction key always wins over an analogue value, and releasing it brings the
// analogue value back.
//
// Game controllers (SDL's game controller API, so any pad in SDL's mapping database reads the same)
// are opened as they are plugged in and closed as they go; their buttons have edges like keys, their
// sticks read with a dead zone and y up, their triggers 0..1. Several pads read as one. Nothing
// reaches the service until EnableGamepads has started SDL's controller subsystem (the window does
// it); `gamepadInUse` says whether the pad, rather than keys, mouse or touch, was used last.
//
// Focus: losing it is an edge of its own (FocusLost, in the frame the event arrives), beside the release
// of everything held.
//
// Game code reads the current engine's service: `Input::Current().KeyPressed(jumpKey)`. Without an
// engine or without this module Current() is a service that nothing feeds, so every query reads
// neutral. Mistakes read neutral too and are logged: an unknown key name once per KeyFromName call
// (so once, when resolved once), an unknown axis once per name, a bad mouse button or touch index
// once. Key code 0 ("no key", what an unknown name resolves to) reads as never held, silently.
// Main thread only; no heap allocation per frame.
//
// Set-up: `Input& input = engine.Module<Input>();` before the modules that read input, then
// `input.AddSource(std::move(source))` for each feeder (the harness's input script in headless runs).
//
// Recording and replay. Each scene load starts a new recording (InputRecording): every event the
// service takes, with its frame counted from the scene's first frame, and every frame's delta, so
// the scene's run can be played again exactly. Replay feeds a recording's events back at their
// frames; until its last frame the devices' key, pointer, touch and controller events are ignored,
// so nothing live mixes into it, and afterwards the devices take over again.
#include "platform/Engine.h"
#include "platform/InputRecording.h"
#include "platform/Math.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

union SDL_Event;
struct _SDL_GameController;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// A game controller's buttons and axes, in SDL's order and with its meaning (A is the bottom face
// button, whatever the pad prints on it).
enum class GamepadButton {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};
enum class GamepadStick { Left, Right };
enum class GamepadTrigger { Left, Right };

struct Touch {
    std::int64_t fingerId = 0;
    Vec2 position;       // pixels, origin bottom-left
    Vec2 deltaPosition;  // movement since the previous frame
    TouchPhase phase = TouchPhase::Canceled;
};

class Input : public EngineModule {
public:
    using KeyCode = std::int32_t;  // an SDL key code; 0 is "no key"

    // Something that hands input to the service once per frame (the SDL event pump, the script).
    class Source {
    public:
        virtual ~Source() = default;
        virtual void Pump(Input& input) = 0;
    };

    static constexpr int kDefaultScreenWidth = 1280;
    static constexpr int kDefaultScreenHeight = 720;
    static constexpr int kMaxTouches = 10;  // further simultaneous fingers are ignored
    static constexpr int kMouseButtons = 5;
    static constexpr float kStickDeadZone = 0.19f;
    static constexpr float kTriggerDeadZone = 0.1f;

    explicit Input(Engine& engine);
    ~Input() override;

    // The current engine's service, or (without one) a service that reads neutral. Never null.
    static const Input& Current();

    // The key code for an SDL key name; 0 (and an error naming the key) when the name is no key the
    // service tracks. Resolve once, not every frame: the lookup scans SDL's name table.
    static KeyCode KeyFromName(std::string_view name);
    static bool KeyKnown(std::string_view name);  // the same test, without the error (for parsers)
    static std::string KeyName(KeyCode key);

    // --- the service itself ---
    void PollInput() override;  // BeginFrame, then every source's Pump
    void FrameEnd() override;   // ends a replay after its last frame
    // Retires touches that ended last frame and ages the rest. Key and button edges need no reset:
    // they are stamped with the frame they belong to.
    void BeginFrame();
    void HandleSdlEvent(const SDL_Event& event);

    // Pumped every frame in the order added; the service owns it (`source` must not be null).
    template <typename T>
    T& AddSource(std::unique_ptr<T> source) {
        T& ref = *source;
        sources_.push_back(std::move(source));
        return ref;
    }

    // --- queries ---
    bool KeyHeld(KeyCode key) const;
    bool KeyPressed(KeyCode key) const;   // down this frame
    bool KeyReleased(KeyCode key) const;  // up this frame

    Vec2 mousePosition() const { return mouse_; }
    bool MouseHeld(int button) const;
    bool MousePressed(int button) const;   // down this frame
    bool MouseReleased(int button) const;  // up this frame

    int touchCount() const { return touchCount_; }
    Touch TouchAt(int index) const;  // 0 <= index < touchCount()

    // Game controllers: buttons down this frame / up this frame / held, over every open pad.
    bool PadHeld(GamepadButton button) const;
    bool PadPressed(GamepadButton button) const;
    bool PadReleased(GamepadButton button) const;
    // A stick with a round dead zone, rescaled to reach length 1; x right, y up.
    Vec2 PadStick(GamepadStick stick) const;
    float PadTrigger(GamepadTrigger trigger) const;  // 0..1, with a dead zone
    int gamepadCount() const { return static_cast<int>(controllers_.size()); }
    bool gamepadInUse() const { return padInUse_ && !controllers_.empty(); }
    // Starts SDL's controller subsystem (whose events then arrive with the window's) and adds the
    // mappings of `mappingFile` (SDL's gamecontrollerdb.txt format) when it exists. False, logged,
    // when SDL cannot.
    static bool EnableGamepads(const std::filesystem::path& mappingFile = {});

    // The window lost focus: true in the frame its event arrives.
    bool FocusLost() const { return Down(unfocused_); }

    // 0 (and an error, once per name) for an axis other than "Horizontal" (see AxisKnown).
    float AxisRaw(std::string_view axis) const;
    static bool AxisKnown(std::string_view axis);
    // Returns false (and changes nothing) for an unknown axis; the value is clamped to -1..1.
    bool SetAxisOverride(std::string_view axis, float value);
    // The keys that push an axis to -1 and to +1, two each (0 for none). False for an unknown axis.
    using AxisKeys = std::array<KeyCode, 2>;
    bool SetAxisKeys(std::string_view axis, AxisKeys negative, AxisKeys positive);
    // A key that went down this frame (the lowest code when several did), or 0: for "press a key".
    KeyCode FirstKeyPressed() const;

    // Something that takes every input event for itself for a while (a full-screen ad over the
    // game). While one is set, key, mouse, touch and controller events go to it alone, so the game
    // and the UI read nothing pressed and the axis reads 0; setting it releases whatever is held,
    // as losing focus does. Window and device events still reach the service. Not owned.
    class Grab {
    public:
        virtual ~Grab() = default;
        virtual void HandleGrabbedEvent(const SDL_Event& event) = 0;
    };
    void SetGrab(Grab* grab);
    Grab* grab() const { return grab_; }
    // Where a mouse button, mouse motion or finger event happened, in the service's pixels (origin
    // bottom-left).
    Vec2 EventPosition(const SDL_Event& event) const;

    void SetScreenSize(int width, int height);
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }

    // --- recording and replay ---
    // Drops the recording so far and starts a new one; its first frame is the next to run. Keys
    // held now are recorded as pressed on it. Recording stops by itself past kMaxRecordedFrames.
    void StartRecording(std::string scene, std::string contentVersion);
    // The recording in progress (null before the first scene load).
    const InputRecording* recording() const { return recording_.get(); }
    // Plays `recording` back from the next frame on.
    void Replay(std::shared_ptr<const InputRecording> recording);
    bool replaying() const { return replay_ != nullptr; }
    static constexpr std::uint32_t kMaxRecordedFrames = 1u << 22;  // about 19 hours at 60 fps

private:
    static constexpr int kAsciiKeys = 128;
    static constexpr int kKeySlots = kAsciiKeys + 512;  // ASCII key codes, then SDL scancode keys

    struct Edge {
        bool held = false;
        std::int64_t downFrame = -1, upFrame = -1;
    };
    struct TouchSlot {
        Touch touch;
        Vec2 frameStart;          // position when the current frame began, for deltaPosition
        std::int64_t frame = -1;  // frame of the last phase change
        bool endPending = false;
        TouchPhase pending = TouchPhase::Ended;
    };

    static int SlotOf(KeyCode key);
    static bool Down(const Edge& e);
    static bool Up(const Edge& e);
    static void Press(Edge& e);
    static void Release(Edge& e);
    Vec2 FromSdl(float x, float y) const;  // SDL window coordinates to bottom-left pixels
    void DropEndedTouches();
    TouchSlot* LiveTouch(std::int64_t fingerId);
    void TouchDown(std::int64_t fingerId, Vec2 at);
    void TouchMove(std::int64_t fingerId, Vec2 at);
    void TouchEnd(std::int64_t fingerId, Vec2 at, TouchPhase how);
    void Age(TouchSlot& s);  // first change of a frame: Began/Moved become Stationary, ends show
    void ReleaseAll();
    void PadAxisEvent(int axis, std::int16_t raw);
    std::uint32_t RecordFrame() const;
    void RecordFrameStart();
    void FeedReplay();
    void OpenController(int deviceIndex);
    void CloseController(std::int32_t instanceId);
    Input() = default;  // the neutral service behind Current()
    // The queries' complaints, each logged once.
    bool CheckButton(int button) const;
    bool CheckTouch(int index) const;

    std::array<Edge, kKeySlots> keys_{};
    std::array<Edge, kMouseButtons> buttons_{};
    std::array<TouchSlot, kMaxTouches> touches_{};
    int touchCount_ = 0;
    Vec2 mouse_;
    float stick_ = 0, override_ = 0;
    AxisKeys negativeKeys_{}, positiveKeys_{};  // set in the constructor
    static constexpr int kPadButtons = static_cast<int>(GamepadButton::Count);
    static constexpr int kPadAxes = 6;  // left x, y, right x, y, left trigger, right trigger
    std::array<Edge, kPadButtons> pad_{};
    std::array<std::int16_t, kPadAxes> padAxes_{};
    bool padInUse_ = false;
    Edge unfocused_;
    int width_ = kDefaultScreenWidth, height_ = kDefaultScreenHeight;
    std::vector<_SDL_GameController*> controllers_;
    std::vector<std::unique_ptr<Source>> sources_;
    Grab* grab_ = nullptr;
    Engine* engine_ = nullptr;
    std::unique_ptr<InputRecording> recording_;
    std::int64_t recordStart_ = -1;  // frame count of the recording's first frame, once it ran
    std::shared_ptr<const InputRecording> replay_;
    std::int64_t replayStart_ = -1;
    std::size_t replayNext_ = 0;
    bool feedingReplay_ = false;
    mutable std::vector<std::string> reportedAxes_;
    mutable bool reportedButton_ = false, reportedTouch_ = false;
};
