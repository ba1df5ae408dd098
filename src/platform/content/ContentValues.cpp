/*
 * Turns one JSON value at a time into a bool, number, string, vector or colour. Each reader checks
 * the JSON kind first, then the range, and assigns its result only when the whole value has
 * passed, so a failed read leaves the caller's variable as it was. Arrays go through Numbers,
 * which reads each element with Float, and failures end in Fail, which words the error.
 */
#include "platform/content/ContentValues.h"

#include "platform/content/JsonSource.h"

#include <cmath>
#include <limits>

using nlohmann::json;

namespace {

// Returns false in every case, so a reader can report and leave in one statement.
bool Fail(std::string& error, const char* expected, const json& got) {
    error = std::string("expected ") + expected + ", got " + JsonSource::Describe(got);
    return false;
}

// The caller's buffer must hold maxCount floats. Entries beyond the array's length are not
// touched, so callers preset them with defaults. A bad element is reported as the whole array not
// fitting, which is why the inner reason is dropped.
bool Numbers(const json& v, std::size_t minCount, std::size_t maxCount, float* out, const char* expected,
             std::string& error) {
    if (!v.is_array() || v.size() < minCount || v.size() > maxCount) return Fail(error, expected, v);
    for (std::size_t i = 0; i < v.size(); ++i) {
        std::string why;
        if (!ContentValues::Float(v[i], out[i], why)) return Fail(error, expected, v);
    }
    return true;
}

// Gives 0 to 15, or -1 for a character that is not a hex digit.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool ContentValues::Bool(const json& v, bool& out, std::string& error) {
    if (!v.is_boolean()) return Fail(error, "true or false", v);
    out = v.get<bool>();
    return true;
}

bool ContentValues::Int(const json& v, int& out, std::string& error) {
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // is_number_integer is also true for unsigned values, hence the second test. The parser stores
    // 3 as unsigned and -3 as signed, so both branches are needed.
    if (v.is_number_integer() && !v.is_number_unsigned()) {
        auto n = v.get<std::int64_t>();
        if (n < lo || n > hi) return Fail(error, "a whole number in int range", v);
        out = static_cast<int>(n);
        return true;
    }
    if (v.is_number_unsigned()) {
        auto n = v.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(hi)) return Fail(error, "a whole number in int range", v);
        out = static_cast<int>(n);
        return true;
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        // The range is tested before the cast, because converting a double outside int range is
        // undefined. 3.0 passes, 3.5 fails on floor, and 1e10 is whole but fails on range.
        if (!std::isfinite(d) || d != std::floor(d) || d < lo || d > hi)
            return Fail(error, "a whole number", v);
        out = static_cast<int>(d);
        return true;
    }
    return Fail(error, "a whole number", v);
}

bool ContentValues::Float(const json& v, float& out, std::string& error) {
    if (!v.is_number()) return Fail(error, "a number", v);
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        return Fail(error, "a number in float range", v);
    out = static_cast<float>(d);
    return true;
}

bool ContentValues::String(const json& v, std::string& out, std::string& error) {
    if (!v.is_string()) return Fail(error, "a string", v);
    out = v.get<std::string>();
    return true;
}

bool ContentValues::Vector2(const json& v, Vec2& out, std::string& error) {
    float n[2];
    if (!Numbers(v, 2, 2, n, "[x, y]", error)) return false;
    out = {n[0], n[1]};
    return true;
}

bool ContentValues::Vector3(const json& v, Vec3& out, std::string& error) {
    // z is preset, so [4, 5] reads as (4, 5, 0).
    float n[3] = {0, 0, 0};
    if (!Numbers(v, 2, 3, n, "[x, y] or [x, y, z]", error)) return false;
    out = {n[0], n[1], n[2]};
    return true;
}

bool ContentValues::Scale(const json& v, Vec3& out, std::string& error) {
    if (v.is_number()) {
        float s = 0;
        if (!Float(v, s, error)) return false;
        out = {s, s, s};
        return true;
    }
    float n[3] = {1, 1, 1};
    if (!Numbers(v, 2, 3, n, "a number, [x, y] or [x, y, z]", error)) return false;
    out = {n[0], n[1], n[2]};
    return true;
}

bool ContentValues::Colour(const json& v, Color& out, std::string& error) {
    constexpr const char* kExpected =
        "a colour: [r, g, b], [r, g, b, a] with channels 0..1, or \"#RRGGBB[AA]\"";
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return Fail(error, kExpected, v);
        float c[4] = {0, 0, 0, 1};
        // Each step reads the two digits after the '#'. "#FF8000" gives 255, 128 and 0, so about
        // 1, 0.502 and 0, while alpha keeps its preset 1. With 9 characters a fourth step fills
        // alpha.
        for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
            int hi = HexDigit(s[i + 1]), lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
            if (hi < 0 || lo < 0) return Fail(error, kExpected, v);
            c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    // Alpha starts at 1, so three channels mean opaque and the preset also passes the range check
    // below.
    float c[4] = {0, 0, 0, 1};
    if (!Numbers(v, 3, 4, c, kExpected, error)) return false;
    for (float x : c)
        if (x < 0 || x > 1) return Fail(error, kExpected, v);
    out = {c[0], c[1], c[2], c[3]};
    return true;
}
