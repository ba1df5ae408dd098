/*
 * Turns the fetched JSON text into a typed record and picks the address it is fetched from. Parse
 * checks the document's shape, then reads the members one by one through helpers that tell an
 * absent member, which is fine, from one of the wrong type, which fails the whole document. The
 * address override lives in one process-wide slot that SetUrlOverride writes and EffectiveUrl
 * reads at each call.
 */
#include "flow/RemoteGameConfig.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

std::optional<std::string>& UrlOverride() {
    static std::optional<std::string> url;
    return url;
}

bool ReadBool(const nlohmann::json& doc, const char* name, bool& out, std::string& error) {
    const auto it = doc.find(name);
    // Absence counts as success and leaves `out` untouched, so the caller's default stands.
    if (it == doc.end()) return true;
    if (!it->is_boolean()) {
        error = std::string("member \"") + name + "\" is not true or false";
        return false;
    }
    out = it->get<bool>();
    return true;
}

// Whole numbers only (3 and 3.0 alike), within the int range.
bool ReadInt(const nlohmann::json& doc, const char* name, int& out, std::string& error) {
    const auto it = doc.find(name);
    if (it == doc.end()) return true;
    if (it->is_number()) {
        const double v = it->get<double>();
        // The range is tested before the cast, since converting an out-of-range double to int is
        // undefined. 2.5 fails the floor test and 3000000000 fails the upper bound.
        if (std::floor(v) == v && v >= std::numeric_limits<int>::min() &&
            v <= std::numeric_limits<int>::max()) {
            out = static_cast<int>(v);
            return true;
        }
    }
    error = std::string("member \"") + name + "\" is not a whole number";
    return false;
}

}  // namespace

bool RemoteGameConfig::Parse(const std::string& text, RemoteGameConfig& out, std::string& error) {
    // The false argument turns parse exceptions off; bad text comes back as a discarded value
    // instead.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = text.empty() ? "empty document" : "not valid JSON";
        return false;
    }
    if (!doc.is_object()) {
        error = "the document is not a JSON object";
        return false;
    }
    // Filled apart from `out`, so a failure halfway cannot leave the caller with a mix of old and
    // new members.
    RemoteGameConfig c;
    if (!ReadBool(doc, "success", c.success, error) || !ReadBool(doc, "ads_enabled", c.ads_enabled, error) ||
        !ReadInt(doc, "win_interval", c.win_interval, error) ||
        !ReadInt(doc, "loss_interval", c.loss_interval, error) ||
        !ReadBool(doc, "auto_show_interstitial", c.auto_show_interstitial, error) ||
        !ReadBool(doc, "show_before_scene_change", c.show_before_scene_change, error))
        return false;
    out = c;
    return true;
}

bool RemoteGameConfig::JsonHasField(const std::string& json, const std::string& fieldName) {
    if (json.empty() || fieldName.empty()) return false;
    return json.find('"' + fieldName + '"') != std::string::npos;
}

std::string RemoteGameConfig::EffectiveUrl(const std::string& authored) {
    if (UrlOverride()) return *UrlOverride();
    if (const char* env = std::getenv("SUNDOWN_ADS_CONFIG_URL"); env && *env) return env;
    return authored;
}

void RemoteGameConfig::SetUrlOverride(std::optional<std::string> url) { UrlOverride() = std::move(url); }
