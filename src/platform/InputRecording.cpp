/*
 * Turns live SDL input events into small frame-stamped records, rebuilds equivalent SDL events
 * from them, and stores a whole run as one binary file. Add filters and packs an event into the
 * generic id, code, x and y fields, and ToSdl unpacks them by the same per-type convention. Encode
 * and Decode must list the fields in the same order, so a layout change touches both and calls for
 * a new kFormat. Save and Load put files, error texts and safe replacement around that pair.
 */
#include "platform/InputRecording.h"

#include "platform/ByteStream.h"

#include <SDL.h>
#include <fmt/format.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMagic = "SUNDOWN-RUN\n";
// Bounds that no real recording comes near; past them a file is garbage, not a long run.
constexpr std::uint32_t kMaxCount = 1u << 28;

// A count of things to read, refused when past any real recording's size.
std::uint32_t Count(ByteReader& r) {
    // A refused or failed read gives 0, so the caller's loop does not run and the error surfaces
    // in Decode's final r.ok test. Exactly 1 << 28 still passes.
    const std::uint32_t n = r.U32();
    if (n > kMaxCount) r.ok = false;
    return r.ok ? n : 0;
}

std::uint64_t Fnv1a(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    // The bytes must be unsigned: a signed char of 0x80 or more would be sign-extended and flip
    // the upper bits of h, giving a different sum. The multiplication wraps modulo 2^64 by design.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

}  // namespace

// Returns false when the event is not stored. The frame is taken as given, but Decode later
// refuses an event whose frame has no delta.
bool InputRecording::Add(std::uint32_t frame, const SDL_Event& e) {
    Event r;
    r.frame = frame;
    r.type = e.type;
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat) return false;
            r.id = e.key.keysym.sym;
            r.code = e.key.keysym.scancode;
            break;
        case SDL_MOUSEMOTION:
            // SDL marks mouse events it makes from a finger with this id. The finger's own event
            // is recorded below, so keeping both would replay one touch twice.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            r.x = static_cast<float>(e.motion.x);
            r.y = static_cast<float>(e.motion.y);
            r.code = static_cast<std::int32_t>(e.motion.state);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) return false;
            r.code = e.button.button;
            r.x = static_cast<float>(e.button.x);
            r.y = static_cast<float>(e.button.y);
            break;
        case SDL_MOUSEWHEEL:
            r.x = static_cast<float>(e.wheel.x);
            r.y = static_cast<float>(e.wheel.y);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
            r.id = e.tfinger.fingerId;
            // SDL gives finger positions as fractions of the window, not pixels, so ToSdl must
            // copy them back without the rounding it applies to mouse positions.
            r.x = e.tfinger.x;
            r.y = e.tfinger.y;
            break;
        case SDL_CONTROLLERAXISMOTION:
            r.code = e.caxis.axis;
            // A 16-bit axis value fits a float exactly, so -32768 comes back from ToSdl as -32768.
            r.x = e.caxis.value;
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: r.code = e.cbutton.button; break;
        case SDL_WINDOWEVENT:
            // Only what changes input: the size (positions are measured against it) and focus
            // (losing it releases everything held).
            if (e.window.event != SDL_WINDOWEVENT_SIZE_CHANGED &&
                e.window.event != SDL_WINDOWEVENT_FOCUS_LOST)
                return false;
            r.code = e.window.event;
            r.x = static_cast<float>(e.window.data1);
            r.y = static_cast<float>(e.window.data2);
            break;
        default: return false;
    }
    events.push_back(r);
    return true;
}

// Overrides share the event list to keep their order among the device events. ToSdl has no case
// for kAxisOverride, so replay has to take the value from x itself.
void InputRecording::AddAxisOverride(std::uint32_t frame, float value) {
    Event r;
    r.frame = frame;
    r.type = kAxisOverride;
    r.x = value;
    events.push_back(r);
}

SDL_Event InputRecording::ToSdl(const Event& r) {
    // Fields that are not recorded stay zero. That leaves the mouse and touch device ids different
    // from SDL's emulation markers, so rebuilt events pass the filters in Add.
    SDL_Event e{};
    e.type = r.type;
    const auto pixel = [](float v) { return static_cast<Sint32>(std::lround(v)); };
    switch (r.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            e.key.state = r.type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.sym = static_cast<SDL_Keycode>(r.id);
            e.key.keysym.scancode = static_cast<SDL_Scancode>(r.code);
            break;
        case SDL_MOUSEMOTION:
            e.motion.x = pixel(r.x);
            e.motion.y = pixel(r.y);
            e.motion.state = static_cast<Uint32>(r.code);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            e.button.button = static_cast<Uint8>(r.code);
            e.button.state = r.type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = pixel(r.x);
            e.button.y = pixel(r.y);
            break;
        case SDL_MOUSEWHEEL:
            e.wheel.x = pixel(r.x);
            e.wheel.y = pixel(r.y);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            e.tfinger.fingerId = r.id;
            e.tfinger.x = r.x;
            e.tfinger.y = r.y;
            // Pressure is not recorded; a finger that is down simply gets full pressure.
            e.tfinger.pressure = r.type == SDL_FINGERUP ? 0.0f : 1.0f;
            break;
        case SDL_CONTROLLERAXISMOTION:
            e.caxis.axis = static_cast<Uint8>(r.code);
            e.caxis.value = static_cast<Sint16>(std::lround(r.x));
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            e.cbutton.button = static_cast<Uint8>(r.code);
            e.cbutton.state = r.type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            break;
        case SDL_WINDOWEVENT:
            e.window.event = static_cast<Uint8>(r.code);
            e.window.data1 = pixel(r.x);
            e.window.data2 = pixel(r.y);
            break;
        default: break;
    }
    return e;
}

// Keeps frames 0 to n - 1 and never lengthens a run. Cutting 250 frames to 100 leaves 100 deltas
// and drops events from frame 100 on, so no event outlives its frame's delta.
void InputRecording::Truncate(std::uint32_t n) {
    if (n >= frames()) return;
    deltas.resize(n);
    std::erase_if(events, [n](const Event& e) { return e.frame >= n; });
}

std::string InputRecording::Encode() const {
    ByteWriter w;
    w.out.append(kMagic);
    w.U32(kFormat);
    w.Str(scene);
    w.Str(contentVersion);
    w.Str(appVersion);
    w.U64(randomState);
    w.F64(clockStart.time);
    w.F64(clockStart.unscaledTime);
    w.F64(clockStart.realtime);
    w.F64(clockStart.accumulator);
    w.F32(clockStart.timeScale);
    w.I64(clockStart.frameCount);
    // Deltas as runs of equal values: a fixed-delta run is one run.
    std::vector<std::pair<std::uint32_t, float>> runs;
    for (float d : deltas) {
        // Comparing bits rather than values keeps 0.0 and -0.0 apart, so the deltas come back
        // exactly. Deltas 0.02, 0.02, 0.02, 0.05 become the runs (3, 0.02) and (1, 0.05).
        if (!runs.empty() &&
            std::bit_cast<std::uint32_t>(runs.back().second) == std::bit_cast<std::uint32_t>(d))
            ++runs.back().first;
        else runs.emplace_back(1, d);
    }
    w.U32(static_cast<std::uint32_t>(runs.size()));
    for (const auto& [count, value] : runs) {
        w.U32(count);
        w.F32(value);
    }
    w.U32(static_cast<std::uint32_t>(events.size()));
    for (const Event& e : events) {
        // These six fields take 4 + 4 + 8 + 4 + 4 + 4 = 28 bytes, the size Decode uses to judge
        // the event count.
        w.U32(e.frame);
        w.U32(e.type);
        w.I64(e.id);
        w.I32(e.code);
        w.F32(e.x);
        w.F32(e.y);
    }
    w.U32(static_cast<std::uint32_t>(sections.size()));
    for (const auto& [name, bytes] : sections) {
        w.Str(name);
        w.Str(bytes);
    }
    // The sum is computed before its own 8 bytes are appended, so it covers everything from the
    // magic to the last section.
    w.U64(Fnv1a(w.out));
    return std::move(w.out);
}

// Fills `out` only on success; on failure it stays as it was and `error` says why.
bool InputRecording::Decode(std::string_view bytes, InputRecording& out, std::string& error) {
    if (!bytes.starts_with(kMagic)) {
        error = "not a Sundown recording";
        return false;
    }
    ByteReader r(bytes.substr(kMagic.size()));
    const std::uint32_t format = r.U32();
    // Tested before the checksum, so a file in another format is reported as such and not as
    // damaged.
    if (r.ok && format != kFormat) {
        error = fmt::format("recording format {} (this game reads format {})", format, kFormat);
        return false;
    }
    // The 12 bytes are the format number and the checksum. Without this test the subtraction of 8
    // below could reach into the header or wrap around.
    if (bytes.size() < kMagic.size() + 12) {
        error = "truncated recording";
        return false;
    }
    const std::string_view body = bytes.substr(0, bytes.size() - 8);
    ByteReader sum(bytes.substr(bytes.size() - 8));
    if (sum.U64() != Fnv1a(body)) {
        error = "damaged recording (checksum mismatch; truncated or changed)";
        return false;
    }
    InputRecording rec;
    rec.scene = r.Str();
    rec.contentVersion = r.Str();
    rec.appVersion = r.Str();
    rec.randomState = r.U64();
    rec.clockStart.time = r.F64();
    rec.clockStart.unscaledTime = r.F64();
    rec.clockStart.realtime = r.F64();
    rec.clockStart.accumulator = r.F64();
    rec.clockStart.timeScale = r.F32();
    rec.clockStart.frameCount = r.I64();
    const std::uint32_t runs = Count(r);
    for (std::uint32_t i = 0; i < runs && r.ok; ++i) {
        const std::uint32_t count = r.U32();
        const float value = r.F32();
        // Checked before the insert, because a run of 8 bytes can ask for millions of frames. NaN
        // needs the isfinite test, since it is not less than 0.
        if (count > kMaxCount || rec.deltas.size() + count > kMaxCount || !std::isfinite(value) ||
            value < 0) {
            r.ok = false;
            break;
        }
        rec.deltas.insert(rec.deltas.end(), count, value);
    }
    const std::uint32_t events = Count(r);
    if (r.ok && events > r.left() / 28) r.ok = false;  // each event is 28 bytes
    rec.events.reserve(events);
    for (std::uint32_t i = 0; i < events && r.ok; ++i) {
        Event e;
        e.frame = r.U32();
        e.type = r.U32();
        e.id = r.I64();
        e.code = r.I32();
        e.x = r.F32();
        e.y = r.F32();
        if (e.frame >= rec.frames()) r.ok = false;
        rec.events.push_back(e);
    }
    const std::uint32_t sections = Count(r);
    for (std::uint32_t i = 0; i < sections && r.ok; ++i) {
        // The name needs its own statement: an assignment evaluates its right side first, so
        // reading both in one line would swap name and bytes.
        std::string name = r.Str();
        rec.sections[std::move(name)] = r.Str();
    }
    // The reader also spans the checksum, so exactly its 8 bytes must remain; surplus data is
    // refused as well.
    if (!r.ok || r.left() != 8) {
        error = "damaged recording (its parts do not add up)";
        return false;
    }
    out = std::move(rec);
    return true;
}

bool InputRecording::Save(const fs::path& file, std::string& error) const {
    const std::string bytes = Encode();
    // The suffix is added to the full name, so the temporary file sits in the same directory and
    // the rename stays within one file system. Until then an existing recording is untouched.
    const fs::path temp = fs::path(file).concat(".tmp");
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        error = fmt::format("{}: cannot write ({})", temp.string(), std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fsync only covers what the kernel already has, so stdio's buffer goes out first. `ok` stands
    // last in these lines so that each call, fclose above all, runs even after a failure.
    ok = std::fflush(f) == 0 && ok;
    // On the disk before the rename makes it the file: a power cut must not leave an empty best run.
    ok = ::fsync(::fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok) fs::rename(temp, file, ec);
    if (!ok || ec) {
        error = fmt::format("{}: cannot write ({})", file.string(), ec ? ec.message() : std::strerror(errno));
        // Comes after the message is built, because remove overwrites ec.
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

bool InputRecording::Load(const fs::path& file, InputRecording& out, std::string& error) {
    std::error_code ec;
    // Opening a directory as a stream can succeed on Linux, which would end in a misleading "not a
    // recording" error. A missing path gives false here and fails at the open below.
    if (fs::is_directory(file, ec)) {
        error = fmt::format("{}: is a directory, not a recording", file.string());
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = fmt::format("{}: cannot open the recording", file.string());
        return false;
    }
    std::ostringstream bytes;
    // An empty file leaves the string empty, and Decode then rejects it for lacking the magic.
    bytes << in.rdbuf();
    std::string why;
    if (!Decode(bytes.str(), out, why)) {
        error = fmt::format("{}: {}", file.string(), why);
        return false;
    }
    return true;
}
