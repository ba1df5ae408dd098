#pragma once
// Reading plain values out of content JSON: numbers, vectors, colours. Each reader returns false and
// says what it expected when the value does not fit; it never throws.
#include "platform/Math.h"

#include <nlohmann/json.hpp>

#include <string>

class ContentValues {
public:
    static bool Bool(const nlohmann::json& v, bool& out, std::string& error);
    // A whole number in int range (3 and 3.0 both do).
    static bool Int(const nlohmann::json& v, int& out, std::string& error);
    // Any finite number that fits a float.
    static bool Float(const nlohmann::json& v, float& out, std::string& error);
    static bool String(const nlohmann::json& v, std::string& out, std::string& error);
    static bool Vector2(const nlohmann::json& v, Vec2& out, std::string& error);  // [x, y]
    static bool Vector3(const nlohmann::json& v, Vec3& out, std::string& error);  // [x, y] or [x, y, z]
    // A scale: one number for all axes, [x, y] (z stays 1) or [x, y, z].
    static bool Scale(const nlohmann::json& v, Vec3& out, std::string& error);
    // [r, g, b] or [r, g, b, a] with channels 0..1, or "#RRGGBB" / "#RRGGBBAA".
    static bool Colour(const nlohmann::json& v, Color& out, std::string& error);
};
