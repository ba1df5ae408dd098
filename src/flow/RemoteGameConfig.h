#pragma once
// The remote ads document, as the result panel fetches it: a JSON object whose members switch the
// interstitials on or off and retune their policy. A member the document leaves out keeps the
// record's default (false or 0); other members are ignored.
//
// Also where the document's address can be overridden for a deployment: the harness's
// --ads-config-url option, else the SUNDOWN_ADS_CONFIG_URL environment variable, else the URL
// authored on the panel.
#include <optional>
#include <string>

struct RemoteGameConfig {
    bool success = false;
    bool ads_enabled = false;
    int win_interval = 0;
    int loss_interval = 0;
    bool auto_show_interstitial = false;
    bool show_before_scene_change = false;

    // False, with the reason in `error`, when the text is not a JSON object or a known member has
    // the wrong type; `out` is then left as it was.
    static bool Parse(const std::string& text, RemoteGameConfig& out, std::string& error);
    // Whether the raw text holds the member name in double quotes (anywhere, even inside a string).
    static bool JsonHasField(const std::string& json, const std::string& fieldName);

    // The deployment's URL: the option's value when set, else the environment's when non-empty,
    // else `authored`.
    static std::string EffectiveUrl(const std::string& authored);
    static void SetUrlOverride(std::optional<std::string> url);
};
