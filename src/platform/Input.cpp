/*
 * Turns SDL events into input state that game code polls: keys, mouse buttons, touches and one
 * gamepad state shared by all pads. Once a frame PollInput ages the touches, notes the frame for a
 * recording, feeds a replay's events and then pumps the sources. HandleSdlEvent is the gate for
 * events: it holds back live input during a replay, records, hands player input to a grab and only
 * then changes state. Presses and releases are kept as frame numbers, so they need no clearing
 * between frames.
 */
#include "platform/Input.h"

#include "platform/Application.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Time.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

static_assert(SDL_NUM_SCANCODES == 512, "key slots assume SDL2's 512 scancodes");
// Button events index pad_ with SDL's number and the queries index it with the enum, so the two
// orders have to agree.
static_assert(static_cast<int>(GamepadButton::DpadRight) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT &&
                  static_cast<int>(GamepadButton::Start) == SDL_CONTROLLER_BUTTON_START,
              "GamepadButton follows SDL's button order");
static_assert(SDL_CONTROLLER_AXIS_TRIGGERRIGHT == 5, "six controller axes");

namespace {

// Either phase frees the finger id for a new touch and lets the slot be dropped once its frame is
// over.
bool Ended(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }

// SDL numbers buttons left 1, middle 2, right 3, then the side buttons; the game counts left,
// right, middle.
int ButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_X1: return 3;
        case SDL_BUTTON_X2: return 4;
        // No slot for this button; HandleSdlEvent then takes only the pointer position from the
        // event.
        default: return -1;
    }
}

// What a player does with the devices, as opposed to what happens to the window or the devices.
bool PlayerInput(const SDL_Event& e) {
    // Window and device events stay off this list, so neither a replay nor a grab holds them back.
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: return true;
        default: return false;
    }
}

float StickValue(Sint16 raw) {
    // The raw range reaches down to -32768, which would come out just below -1 without the clamp.
    float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    float magnitude = std::fabs(v);
    if (magnitude < Input::kStickDeadZone) return 0;
    // Rescaled so the value grows from 0 at the edge of the dead zone instead of jumping. Were the
    // dead zone 0.2, a push of 0.6 would give (0.6 - 0.2) / 0.8 = 0.5.
    return std::copysign((magnitude - Input::kStickDeadZone) / (1 - Input::kStickDeadZone), v);
}

// Applies no dead zone: PadStick needs both axes untouched to measure the length of the push.
float Norm(Sint16 raw) { return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f); }

}  // namespace

// The horizontal axis starts on the arrow keys and on A and D, until SetAxisKeys replaces them.
Input::Input(Engine& engine)
    : negativeKeys_{SDLK_LEFT, SDLK_a}, positiveKeys_{SDLK_RIGHT, SDLK_d}, engine_(&engine) {}

Input::~Input() {
    // Whoever initialised the controller subsystem may have shut SDL down already.
    if (!controllers_.empty() && SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
}

// --- names ---

int Input::SlotOf(KeyCode key) {
    // SDL uses the character itself as the code of a printable key, and the scancode with a marker
    // bit for the others. So SDLK_a lands in slot 97 and SDLK_LEFT, scancode 80, in slot
    // kAsciiKeys + 80. Key 0 and characters from kAsciiKeys up have no slot and give -1.
    if (key & SDLK_SCANCODE_MASK) {
        int scancode = key & ~SDLK_SCANCODE_MASK;
        return scancode > 0 && scancode < SDL_NUM_SCANCODES ? kAsciiKeys + scancode : -1;
    }
    return key > 0 && key < kAsciiKeys ? key : -1;
}

namespace {

// A table scan in SDL (SDL need not be initialised); 0 for names no tracked key carries.
SDL_Keycode LookUpKey(std::string_view name) {
    char buffer[32];
    // SDL wants a terminated string, so the name is copied, at most 31 bytes of it. A longer name,
    // or one with a NUL inside, is refused rather than cut short, since the shortened name could
    // match another key.
    if (name.empty() || name.size() >= sizeof buffer || name.find('\0') != std::string_view::npos) return 0;
    std::memcpy(buffer, name.data(), name.size());
    buffer[name.size()] = '\0';
    return SDL_GetKeyFromName(buffer);
}

}  // namespace

// The silent test; KeyFromName logs what it does not know. A failed lookup gives 0, for which
// SlotOf returns -1.
bool Input::KeyKnown(std::string_view name) { return SlotOf(LookUpKey(name)) >= 0; }

Input::KeyCode Input::KeyFromName(std::string_view name) {
    const KeyCode key = LookUpKey(name);
    if (SlotOf(key) >= 0) return key;
    Log::Errorf("Input: unknown key name '{}'; use an SDL key name such as Space, Left Shift or X.", name);
    return 0;
}

// SDL's string is only good until its next call, so the caller gets a copy.
std::string Input::KeyName(KeyCode key) { return SlotOf(key) >= 0 ? SDL_GetKeyName(key) : ""; }

const Input& Input::Current() {
    // With no current engine, or one without this module, readers get an Input that nothing feeds,
    // so they never have to test for null.
    static const Input none;
    Engine* engine = Engine::Current();
    const Input* input = engine ? engine->FindModule<Input>() : nullptr;
    return input ? *input : none;
}

bool Input::CheckButton(int button) const {
    // The callers test this before they index buttons_. The report is made once per Input,
    // whichever button was wrong, because such a query tends to come back every frame.
    if (button >= 0 && button < kMouseButtons) return true;
    if (!reportedButton_)
        Log::Errorf("Input: mouse button {} does not exist; use 0 (left), 1 (right), 2 (middle), 3 or 4.",
                    button);
    reportedButton_ = true;
    return false;
}

bool Input::CheckTouch(int index) const {
    // The limit is the current count, not the array's size: slots past it may still hold touches
    // that were dropped.
    if (index >= 0 && index < touchCount_) return true;
    if (!reportedTouch_) Log::Errorf("Input: touch index {} is out of range; read touchCount first.", index);
    reportedTouch_ = true;
    return false;
}

// --- state ---

bool Input::Down(const Edge& e) { return e.downFrame == Time::frameCount(); }
// An edge is true all through its frame and false from the next one on. A key pressed and released
// within one frame reports both edges, though it no longer counts as held.
bool Input::Up(const Edge& e) { return e.upFrame == Time::frameCount(); }

void Input::Press(Edge& e) {
    // A repeated press keeps the first one's frame, so the down edge does not fire again while
    // held.
    if (e.held) return;
    e.held = true;
    e.downFrame = Time::frameCount();
}

void Input::Release(Edge& e) {
    // Without this, ReleaseAll would report an up edge for every idle key.
    if (!e.held) return;
    e.held = false;
    e.upFrame = Time::frameCount();
}

bool Input::KeyHeld(KeyCode key) const {
    // An unknown key name gives key 0, which has no slot, so it simply reads as not held.
    int s = SlotOf(key);
    return s >= 0 && keys_[s].held;
}
bool Input::KeyPressed(KeyCode key) const {
    int s = SlotOf(key);
    return s >= 0 && Down(keys_[s]);
}
bool Input::KeyReleased(KeyCode key) const {
    int s = SlotOf(key);
    return s >= 0 && Up(keys_[s]);
}

bool Input::MouseHeld(int button) const { return CheckButton(button) && buttons_[button].held; }
bool Input::MousePressed(int button) const { return CheckButton(button) && Down(buttons_[button]); }
bool Input::MouseReleased(int button) const { return CheckButton(button) && Up(buttons_[button]); }

// The delta is worked out on reading, from the position Age saved for this frame, so several
// motions add up: a finger at x = 10 that goes to 14 and then 13 in one frame reports 3.
Touch Input::TouchAt(int index) const {
    if (!CheckTouch(index)) return {};
    const TouchSlot& s = touches_[index];
    Touch t = s.touch;
    // A touch that began this frame has not moved yet, even if it slid before the frame saw it.
    t.deltaPosition = t.phase == TouchPhase::Began ? Vec2{} : t.position - s.frameStart;
    return t;
}

bool Input::PadHeld(GamepadButton b) const {
    const int i = static_cast<int>(b);
    return i >= 0 && i < kPadButtons && pad_[i].held;
}
bool Input::PadPressed(GamepadButton b) const {
    const int i = static_cast<int>(b);
    return i >= 0 && i < kPadButtons && Down(pad_[i]);
}
bool Input::PadReleased(GamepadButton b) const {
    const int i = static_cast<int>(b);
    return i >= 0 && i < kPadButtons && Up(pad_[i]);
}

Vec2 Input::PadStick(GamepadStick stick) const {
    if (grab_) return {};
    // SDL numbers a stick's y axis directly after its x axis, hence the x + 1 below.
    const int x = stick == GamepadStick::Left ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_RIGHTX;
    // SDL's y grows downwards.
    const Vec2 v{Norm(padAxes_[x]), -Norm(padAxes_[x + 1])};
    const float length = v.Length();
    // The dead zone applies to the length, so the direction survives and a small tilt beside a
    // full push is not lost. It also keeps the division below away from 0. A corner push of (1, 1)
    // is 1.41 long and comes out as about (0.71, 0.71), length 1.
    if (length <= kStickDeadZone) return {};
    const float scaled = std::min(1.0f, (length - kStickDeadZone) / (1 - kStickDeadZone));
    return v * (scaled / length);
}

float Input::PadTrigger(GamepadTrigger trigger) const {
    if (grab_) return 0;
    const int a =
        trigger == GamepadTrigger::Left ? SDL_CONTROLLER_AXIS_TRIGGERLEFT : SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    const float v = std::max(0.0f, Norm(padAxes_[a]));
    return v <= kTriggerDeadZone ? 0.0f : (v - kTriggerDeadZone) / (1 - kTriggerDeadZone);
}

// Fails only when SDL's controller subsystem cannot start; a mapping file that is missing or
// cannot be read still returns true. No pad is opened here: that happens when SDL's device-added
// events reach OpenController.
bool Input::EnableGamepads(const std::filesystem::path& mappingFile) {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Errorf("Input: game controllers are off: {}.", SDL_GetError());
        return false;
    }
    // With an error code, a path that cannot be examined counts as no file instead of throwing.
    std::error_code ec;
    if (!mappingFile.empty() && std::filesystem::is_regular_file(mappingFile, ec)) {
        const int added = SDL_GameControllerAddMappingsFromFile(mappingFile.string().c_str());
        if (added < 0)
            Log::Warningf("Input: {}: not read as controller mappings: {}.", mappingFile.string(),
                          SDL_GetError());
        else Log::Infof("Input: {} controller mapping(s) from {}.", added, mappingFile.string());
    }
    return true;
}

bool Input::AxisKnown(std::string_view axis) { return axis == "Horizontal"; }

float Input::AxisRaw(std::string_view axis) const {
    if (!AxisKnown(axis)) {
        // Each unknown name is logged once, however often it is asked for.
        if (std::find(reportedAxes_.begin(), reportedAxes_.end(), axis) == reportedAxes_.end()) {
            reportedAxes_.emplace_back(axis);
            Log::Errorf("Input: unknown axis '{}'; the only axis is Horizontal.", axis);
        }
        return 0;
    }
    // ReleaseAll leaves the override alone, so without this test it would go on steering during a
    // grab.
    if (grab_) return 0;
    const auto anyHeld = [this](const AxisKeys& keys) { return KeyHeld(keys[0]) || KeyHeld(keys[1]); };
    const bool left = anyHeld(negativeKeys_) || PadHeld(GamepadButton::DpadLeft);
    const bool right = anyHeld(positiveKeys_) || PadHeld(GamepadButton::DpadRight);
    // Both directions held cancel out to 0. Then the strongest source wins rather than the sum,
    // and on a tie the earlier one stays: keys, stick, override. With no key held, a stick at 0.5
    // and an override of -0.8 give -0.8.
    float value = static_cast<float>(right) - static_cast<float>(left);
    if (std::fabs(stick_) > std::fabs(value)) value = stick_;
    if (std::fabs(override_) > std::fabs(value)) value = override_;
    return value;
}

bool Input::SetAxisOverride(std::string_view axis, float value) {
    if (!AxisKnown(axis)) return false;
    // NaN would pass through the clamp, so it is turned into 0 first. The recording below gets the
    // value as applied, not as asked for.
    override_ = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
    if (recording_ && RecordFrame() < kMaxRecordedFrames)
        recording_->AddAxisOverride(RecordFrame(), override_);
    return true;
}

bool Input::SetAxisKeys(std::string_view axis, AxisKeys negative, AxisKeys positive) {
    if (!AxisKnown(axis)) return false;
    // Either key of a pair is enough to steer; an entry of 0 is never held and leaves that place
    // unused.
    negativeKeys_ = negative;
    positiveKeys_ = positive;
    return true;
}

Input::KeyCode Input::FirstKeyPressed() const {
    // Slot 0 would be key 0, which SlotOf never gives out. When several keys went down this frame,
    // the lowest slot wins, so characters come before scancode keys.
    for (int slot = 1; slot < kKeySlots; ++slot) {
        if (!Down(keys_[slot])) continue;
        // Undoes SlotOf: slot kAsciiKeys + 80 becomes SDLK_LEFT again.
        return slot < kAsciiKeys ? slot : static_cast<KeyCode>((slot - kAsciiKeys) | SDLK_SCANCODE_MASK);
    }
    return 0;
}

void Input::SetScreenSize(int width, int height) {
    // The last good size is kept, since finger positions are multiplied by it and would all
    // collapse onto an edge at 0.
    if (width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
}

// --- frames and events ---

void Input::PollInput() {
    // Ageing comes first, so events fed afterwards change touches that already belong to this
    // frame.
    BeginFrame();
    RecordFrameStart();
    FeedReplay();
    for (auto& source : sources_) source->Pump(*this);
}

// --- recording and replay ---

void Input::StartRecording(std::string scene, std::string contentVersion) {
    recording_ = std::make_unique<InputRecording>();
    // Stays -1 until the first RecordFrameStart.
    recordStart_ = -1;
    InputRecording& r = *recording_;
    r.scene = std::move(scene);
    r.contentVersion = std::move(contentVersion);
    r.appVersion = std::string(Application::version());
    // Taken now, before the scene's objects wake (they may draw random numbers).
    r.randomState = Random::State();
    // Room for 65536 frames, about 18 minutes at 60 a second, before the vector has to grow.
    r.deltas.reserve(1u << 16);
    // What the first frame starts from: the screen the positions are measured against, and what is
    // held already.
    SDL_Event size{};
    size.type = SDL_WINDOWEVENT;
    size.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    size.window.data1 = width_;
    size.window.data2 = height_;
    r.Add(0, size);
    // Held keys go in as presses of frame 0, because their real key-down events came before the
    // recording.
    for (int slot = 0; slot < kKeySlots; ++slot) {
        if (!keys_[static_cast<std::size_t>(slot)].held) continue;
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym =
            slot < kAsciiKeys ? slot : static_cast<SDL_Keycode>((slot - kAsciiKeys) | SDLK_SCANCODE_MASK);
        key.key.keysym.scancode = SDL_GetScancodeFromKey(key.key.keysym.sym);
        r.Add(0, key);
    }
    if (override_ != 0) r.AddAxisOverride(0, override_);
}

std::uint32_t Input::RecordFrame() const {
    if (recordStart_ < 0) return 0;  // handed over before the first frame: it belongs to it
    // The limit is applied before the narrowing cast, and it is also the value at which the
    // callers stop adding events.
    return static_cast<std::uint32_t>(
        std::min<std::int64_t>(Time::frameCount() - recordStart_, kMaxRecordedFrames));
}

void Input::RecordFrameStart() {
    if (!recording_ || !engine_) return;
    const FrameClock& clock = engine_->clock();
    if (recordStart_ < 0) {
        recordStart_ = clock.frameCount();
        // The clock from before this frame's delta was added. Saving its present state would count
        // the first recorded delta twice.
        recording_->clockStart = clock.frameStartState();
    }
    if (recording_->deltas.size() < kMaxRecordedFrames) recording_->deltas.push_back(clock.realDelta());
}

// Only arms the replay; its frame 0 is the frame in which FeedReplay first runs. A null recording
// ends a replay.
void Input::Replay(std::shared_ptr<const InputRecording> recording) {
    replay_ = std::move(recording);
    replayStart_ = -1;
    replayNext_ = 0;
}

void Input::FeedReplay() {
    if (!replay_) return;
    if (replayStart_ < 0) replayStart_ = Time::frameCount();
    const std::int64_t frame = Time::frameCount() - replayStart_;
    // Lets these events past the test in HandleSdlEvent that drops player input during a replay.
    feedingReplay_ = true;
    const std::vector<InputRecording::Event>& events = replay_->events;
    // Relies on the events being in frame order: a later frame's event ahead of an earlier one
    // would hold it back. The index only moves forward, so each event is fed once.
    while (replayNext_ < events.size() && events[replayNext_].frame <= frame) {
        const InputRecording::Event& e = events[replayNext_++];
        if (e.type == InputRecording::kAxisOverride) SetAxisOverride("Horizontal", e.x);
        else HandleSdlEvent(InputRecording::ToSdl(e));
    }
    feedingReplay_ = false;
}

// If frames() is 3 and the replay began in frame 10, then at the end of frame 12 the sum is 12 -
// 10 + 1 = 3 and it goes. One that has not begun is kept.
void Input::FrameEnd() {
    // Played out: what the devices hand over from here on is the next frame's.
    if (replay_ && replayStart_ >= 0 && Time::frameCount() - replayStart_ + 1 >= replay_->frames())
        replay_.reset();
}

// Brings a touch into the current frame, once per frame: saves the position its delta counts from,
// then shows an end that was held back or lets a live touch rest as Stationary. TouchMove and
// TouchEnd call it as well, for events that arrive before BeginFrame has run.
void Input::Age(TouchSlot& s) {
    const std::int64_t now = Time::frameCount();
    if (s.frame >= now) return;
    s.frame = now;
    s.frameStart = s.touch.position;
    if (s.endPending) {
        s.touch.phase = s.pending;
        s.endPending = false;
    } else if (!Ended(s.touch.phase)) {
        s.touch.phase = TouchPhase::Stationary;
    }
}

// Closes the gaps in place and keeps the order. Indices can shift here, so a touch is followed
// across frames by its fingerId.
void Input::DropEndedTouches() {
    int kept = 0;
    for (int i = 0; i < touchCount_; ++i) {
        const TouchSlot& s = touches_[i];
        if (s.frame < Time::frameCount() && Ended(s.touch.phase)) continue;  // its Ended frame is over
        touches_[kept++] = s;
    }
    touchCount_ = kept;
}

void Input::BeginFrame() {
    // Has to come before Age, which stamps ended touches with the current frame too; after that
    // they would never look over and would stay in the array.
    DropEndedTouches();
    for (int i = 0; i < touchCount_; ++i) Age(touches_[i]);
}

Input::TouchSlot* Input::LiveTouch(std::int64_t fingerId) {
    for (int i = 0; i < touchCount_; ++i) {
        TouchSlot& s = touches_[i];
        // A finger may come down again while its last touch is still showing its end, so the same
        // id can sit in two slots. Ended and ending ones are passed over.
        if (s.touch.fingerId == fingerId && !Ended(s.touch.phase) && !s.endPending) return &s;
    }
    return nullptr;
}

void Input::TouchDown(std::int64_t fingerId, Vec2 at) {
    // A second down for a finger that is already down counts as a move, so it does not take
    // another slot.
    if (LiveTouch(fingerId)) {
        TouchMove(fingerId, at);
        return;
    }
    if (touchCount_ == kMaxTouches) DropEndedTouches();  // between frames, last frame's ends still sit here
    // A finger that finds no room is ignored altogether: its later moves and its end find no live
    // touch.
    if (touchCount_ == kMaxTouches) return;
    TouchSlot& s = touches_[touchCount_++];
    s = TouchSlot{};
    s.touch = Touch{fingerId, at, {}, TouchPhase::Began};
    s.frameStart = at;
    s.frame = Time::frameCount();
}

void Input::TouchMove(std::int64_t fingerId, Vec2 at) {
    TouchSlot* s = LiveTouch(fingerId);
    if (!s) return;
    Age(*s);
    if (s->touch.position == at) return;
    s->touch.position = at;
    // Began outlasts moves in the same frame, so the game cannot miss the start of a touch.
    if (s->touch.phase != TouchPhase::Began) s->touch.phase = TouchPhase::Moved;
}

// A tap that starts and ends in frame 5 shows Began in 5 and Ended in 6, and is dropped in 7.
void Input::TouchEnd(std::int64_t fingerId, Vec2 at, TouchPhase how) {
    TouchSlot* s = LiveTouch(fingerId);
    if (!s) return;
    Age(*s);
    s->touch.position = at;
    if (s->touch.phase == TouchPhase::Began) {
        // Keep Began visible for this frame; the end shows next frame.
        s->endPending = true;
        s->pending = how;
    } else {
        s->touch.phase = how;
    }
}

// Lets go of everything through the usual paths, so the game sees up edges and canceled touches
// this frame. A stick still pushed reads 0 until its next axis event.
void Input::ReleaseAll() {
    for (Edge& e : keys_) Release(e);
    for (Edge& e : buttons_) Release(e);
    for (Edge& e : pad_) Release(e);
    padAxes_ = {};
    stick_ = 0;
    for (int i = 0; i < touchCount_; ++i)
        TouchEnd(touches_[i].touch.fingerId, touches_[i].touch.position, TouchPhase::Canceled);
}

// SDL counts y down from the top, the game up from the bottom: in a window 720 high, 100 becomes
// 620.
Vec2 Input::FromSdl(float x, float y) const { return {x, static_cast<float>(height_) - y}; }

// Takes SDL's device index, which is what an added event carries; a removed event carries the
// instance id that CloseController looks for. Joysticks without a controller mapping are passed
// over.
void Input::OpenController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex)) controllers_.push_back(c);
}

void Input::CloseController(std::int32_t instanceId) {
    for (std::size_t i = 0; i < controllers_.size(); ++i) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controllers_[i])) != instanceId) continue;
        SDL_GameControllerClose(controllers_[i]);
        controllers_.erase(controllers_.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    // A pad unplugged mid-push must not keep steering, nor its buttons stay down.
    for (Edge& e : pad_) Release(e);
    padAxes_ = {};
    stick_ = 0;
}

void Input::PadAxisEvent(int axis, std::int16_t raw) {
    if (axis < 0 || axis >= kPadAxes) return;
    padAxes_[axis] = raw;
    // The left stick's x is kept twice: here with its own dead zone for AxisRaw, and raw in
    // padAxes_ for PadStick.
    if (axis == SDL_CONTROLLER_AXIS_LEFTX) stick_ = StickValue(raw);
    const bool trigger = axis >= SDL_CONTROLLER_AXIS_TRIGGERLEFT;
    // A resting stick can send small values, which must not mark the pad as in use after a key or
    // click has cleared that.
    if (std::fabs(Norm(raw)) > (trigger ? kTriggerDeadZone : kStickDeadZone)) padInUse_ = true;
}

void Input::SetGrab(Grab* grab) {
    // From here on key-ups go to the grab, so anything still held would stay held until after it
    // ends.
    if (grab && !grab_) ReleaseAll();
    // A plain pointer that each player event is sent through, so the grab has to be cleared before
    // its object goes away.
    grab_ = grab;
}

Vec2 Input::EventPosition(const SDL_Event& e) const {
    switch (e.type) {
        case SDL_MOUSEMOTION: return FromSdl(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return FromSdl(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            // Finger coordinates are normalised to the window, from its top-left corner.
            return {static_cast<float>(static_cast<double>(e.tfinger.x) * width_),
                    static_cast<float>((1.0 - static_cast<double>(e.tfinger.y)) * height_)};
        default: return {};
    }
}

void Input::HandleSdlEvent(const SDL_Event& e) {
    // Comes before recording, so live input that a replay shuts out is not recorded either.
    if (replay_ && !feedingReplay_ && PlayerInput(e)) return;  // a replay is playing
    // Comes before the grab, so grabbed input is recorded too and a replay sends it down the same
    // path.
    if (recording_ && RecordFrame() < kMaxRecordedFrames) recording_->Add(RecordFrame(), e);
    if (grab_ && PlayerInput(e)) {
        grab_->HandleGrabbedEvent(e);
        return;
    }
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A key still down after ReleaseAll goes on sending repeats, and Press would take one
            // for a new press.
            if (e.key.repeat) return;
            int slot = SlotOf(e.key.keysym.sym);
            if (slot < 0) return;
            if (e.type == SDL_KEYDOWN) {
                Press(keys_[slot]);
                padInUse_ = false;
            } else {
                Release(keys_[slot]);
            }
            return;
        }
        case SDL_MOUSEMOTION:
            // SDL also makes mouse events out of touches. The finger events already cover those,
            // so taking both would count a tap twice.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            mouse_ = FromSdl(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return;
            // Taken from the click as well, so a press is read at its own place even when no
            // motion came before it.
            mouse_ = FromSdl(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            int b = ButtonIndex(e.button.button);
            if (b < 0) return;
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                Press(buttons_[b]);
                padInUse_ = false;
            } else {
                Release(buttons_[b]);
            }
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // The reverse case: touches SDL makes out of the mouse.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
            const Vec2 at = EventPosition(e);
            std::int64_t id = e.tfinger.fingerId;
            if (e.type == SDL_FINGERDOWN) {
                TouchDown(id, at);
                padInUse_ = false;
            } else if (e.type == SDL_FINGERMOTION) TouchMove(id, at);
            else TouchEnd(id, at, TouchPhase::Ended);
            return;
        }
        case SDL_CONTROLLERAXISMOTION: PadAxisEvent(e.caxis.axis, e.caxis.value); return;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (e.cbutton.button >= kPadButtons) return;
            if (e.type == SDL_CONTROLLERBUTTONDOWN) {
                Press(pad_[e.cbutton.button]);
                padInUse_ = true;
            } else {
                Release(pad_[e.cbutton.button]);
            }
            return;
        case SDL_CONTROLLERDEVICEADDED: OpenController(e.cdevice.which); return;
        case SDL_CONTROLLERDEVICEREMOVED: CloseController(e.cdevice.which); return;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SetScreenSize(e.window.data1, e.window.data2);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Keys let go while another window has the focus send no key-up here, so they
                // would seem stuck.
                ReleaseAll();
                Press(unfocused_);
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Release(unfocused_);
            return;
        default: return;
    }
}
