#pragma once
// How the simulated ad network behaves, from content/ads.json (docs/content.md). Every member is
// optional in the file; an absent one keeps the default below. An unknown member, a wrong type or a
// value out of range is an error naming the file and the member.
#include "platform/ads/AdPresenter.h"

#include <filesystem>
#include <string>

struct AdNetworkSettings {
    float initLatencySeconds = 0.3f;    // until Initialize's completion
    float loadLatencySeconds = 1.0f;    // until a load's completion
    float failureRate = 0.05f;          // share of loads that fail with a network error, 0..1
    float fillRate = 0.9f;              // share of the other loads that bring an ad (else "No fill."), 0..1
    float showFailureRate = 0.0f;       // share of shows that fail to open, 0..1
    float countdownSeconds = 3.0f;      // the card's countdown before its close button appears
    float headlessCloseSeconds = 2.0f;  // without a window the card closes itself after this long
    long long paidValueMicros = 1500;   // what an impression earns
    std::string currencyCode = "USD";
    unsigned seed = 1;  // of the network's own random numbers: the same seed, the same outcomes
    AdCreative card;    // what its one house ad shows ("card" in the file)

    static constexpr const char* kFileName = "ads.json";

    // Reads <contentDir>/ads.json; a missing file leaves the defaults. False with `error` set (one
    // line, naming the file and member) when the file is unusable; `out` is then unchanged.
    static bool Load(const std::filesystem::path& contentDir, AdNetworkSettings& out, std::string& error);
    // The same from JSON text; `source` names it in errors.
    static bool Parse(const std::string& text, const std::string& source, AdNetworkSettings& out,
                      std::string& error);
};
