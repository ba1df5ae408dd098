/*
 * Turns JSON text into the network's settings by matching each member of the document against a
 * table that pairs a name with a reader. A reader checks type and range, then either writes into
 * the settings or gives a reason, and ReadMembers puts the source and the member's name in front
 * of that reason. Load fetches the text and passes it to Parse. Parse fills a copy and hands it
 * over only once every member has passed, so a failure leaves the caller's settings as they were.
 * The "card" object takes a second pass with its own table.
 */
#include "platform/ads/AdNetworkSettings.h"

#include "platform/content/ContentProblems.h"
#include "platform/content/JsonSource.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <functional>

namespace {

using Json = nlohmann::json;

// One row of a table. On failure `read` returns false and sets only the reason, without the
// member's name, because ReadMembers adds the name and the place.
struct Member {
    const char* name;
    std::function<bool(const Json&, AdNetworkSettings&, std::string&)> read;
};

Member Number(const char* name, float AdNetworkSettings::*field, float lo, float hi) {
    return {name, [=](const Json& v, AdNetworkSettings& s, std::string& why) {
                // The type test must come first, since get<double> throws on a string or an
                // object.
                if (!v.is_number() || v.get<double>() < lo || v.get<double>() > hi) {
                    why = hi < 1e9f ? fmt::format("must be a number from {} to {}", lo, hi)
                                    : fmt::format("must be a number of at least {}", lo);
                    return false;
                }
                s.*field = v.get<float>();
                return true;
            }};
}

// A text member of the card.
Member CardText(const char* name, std::string AdCreative::*field) {
    return {name, [=](const Json& v, AdNetworkSettings& s, std::string& why) {
                if (!v.is_string()) {
                    why = "must be a string";
                    return false;
                }
                s.card.*field = v.get<std::string>();
                return true;
            }};
}

// "#RRGGBB" or "#RRGGBBAA".
bool ParseColor(const std::string& text, Color& out) {
    // Length and digits are checked before std::stoul, which would throw on text without digits
    // and stop quietly at the first bad character.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    if (text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) return false;
    // At most eight hex digits get this far, so the value fits 32 bits and the cast loses nothing.
    const std::uint32_t v = static_cast<std::uint32_t>(std::stoul(text.substr(1), nullptr, 16));
    // With nine characters the last two digits are the alpha: "#FF800080" gives the colour
    // 0xFF8000 and an alpha of 128 / 255, about 0.5.
    out = text.size() == 7 ? Color::Hex(v) : Color::Hex(v >> 8, (v & 0xFF) / 255.0f);
    return true;
}

const std::vector<Member>& CardMembers() {
    static const std::vector<Member> members = {
        CardText("title", &AdCreative::title),
        CardText("tagline", &AdCreative::tagline),
        CardText("callToAction", &AdCreative::callToAction),
        CardText("poster", &AdCreative::poster),
        CardText("panel", &AdCreative::panel),
        CardText("button", &AdCreative::button),
        CardText("roundButton", &AdCreative::roundButton),
        CardText("closeIcon", &AdCreative::closeIcon),
        {"textColor",
         [](const Json& v, AdNetworkSettings& s, std::string& why) {
             // The order matters here as well: get<std::string> throws unless the value is a
             // string.
             if (!v.is_string() || !ParseColor(v.get<std::string>(), s.card.textColor)) {
                 why = "must be a colour such as \"#FFF3DC\"";
                 return false;
             }
             return true;
         }},
    };
    return members;
}

// Reads the members of `object` by the table; `where` names the object in errors.
bool ReadMembers(const Json& object, const std::vector<Member>& table, const std::string& where,
                 AdNetworkSettings& s, std::string& error) {
    // nlohmann::json keeps an object's keys sorted, so with several bad members the one reported
    // is the first by name, not the first in the file.
    for (const auto& [key, value] : object.items()) {
        const std::string& name = key;  // lambdas cannot capture a structured binding in clang 14
        auto it = std::find_if(table.begin(), table.end(), [&](const Member& m) { return name == m.name; });
        if (it == table.end()) {
            std::string names;
            // The known names are listed in the table's order, which is why adding a row also
            // updates this message.
            for (const Member& m : table) names += (names.empty() ? "" : ", ") + std::string(m.name);
            error = fmt::format("{}: unknown member \"{}\" (known: {})", where, key, names);
            return false;
        }
        std::string why;
        if (!it->read(value, s, why)) {
            error = fmt::format("{}: {} {}", where, key, why);
            return false;
        }
    }
    return true;
}

const std::vector<Member>& Members() {
    static const std::vector<Member> members = {
        Number("initLatencySeconds", &AdNetworkSettings::initLatencySeconds, 0, 1e9f),
        Number("loadLatencySeconds", &AdNetworkSettings::loadLatencySeconds, 0, 1e9f),
        Number("failureRate", &AdNetworkSettings::failureRate, 0, 1),
        Number("fillRate", &AdNetworkSettings::fillRate, 0, 1),
        Number("showFailureRate", &AdNetworkSettings::showFailureRate, 0, 1),
        Number("countdownSeconds", &AdNetworkSettings::countdownSeconds, 0, 1e9f),
        Number("headlessCloseSeconds", &AdNetworkSettings::headlessCloseSeconds, 0, 1e9f),
        {"paidValueMicros",
         [](const Json& v, AdNetworkSettings& s, std::string& why) {
             // is_number_integer holds for signed and unsigned values but not for floats, so 1500
             // passes while 1500.0 is refused.
             if (!v.is_number_integer() || v.get<long long>() < 0) {
                 why = "must be a whole number of at least 0";
                 return false;
             }
             s.paidValueMicros = v.get<long long>();
             return true;
         }},
        {"currencyCode",
         [](const Json& v, AdNetworkSettings& s, std::string& why) {
             const bool ok = v.is_string() && v.get<std::string>().size() == 3;
             if (!ok) {
                 why = "must be a three-letter currency code such as \"USD\"";
                 return false;
             }
             s.currencyCode = v.get<std::string>();
             return true;
         }},
        {"seed",
         [](const Json& v, AdNetworkSettings& s, std::string& why) {
             // The parser stores a non-negative whole number as unsigned, so this one test refuses
             // both -1 and 1.0. The upper bound keeps the conversion to `unsigned` from cutting
             // bits off.
             if (!v.is_number_unsigned() || v.get<unsigned long long>() > 0xffffffffull) {
                 why = "must be a whole number from 0 to 4294967295";
                 return false;
             }
             s.seed = v.get<unsigned>();
             return true;
         }},
        {"card",
         [](const Json& v, AdNetworkSettings&, std::string& why) {
             if (!v.is_object()) {
                 why = "must be an object";
                 return false;
             }
             return true;  // its members are read by the caller (they need the file's name)
         }},
    };
    return members;
}

}  // namespace

bool AdNetworkSettings::Parse(const std::string& text, const std::string& source, AdNetworkSettings& out,
                              std::string& error) {
    Json doc;
    ContentProblems problems;
    // Only the first problem is passed on, as the error is to be one line. The fixed text covers a
    // failure that listed none.
    if (!JsonSource::Parse(text, source, doc, problems)) {
        error = problems.All().empty() ? source + ": not valid JSON" : problems.All().front().ToString();
        return false;
    }
    if (!doc.is_object()) {
        error = source + ": must be a JSON object";
        return false;
    }
    // The copy starts from the caller's values, so a member absent from the text keeps what `out`
    // already held.
    AdNetworkSettings s = out;
    // This pass has to come first: it proves that "card", when present, is an object before the
    // next one walks its members.
    if (!ReadMembers(doc, Members(), source, s, error)) return false;
    if (doc.contains("card") && !ReadMembers(doc["card"], CardMembers(), source + ": card", s, error))
        return false;
    out = std::move(s);
    return true;
}

bool AdNetworkSettings::Load(const std::filesystem::path& contentDir, AdNetworkSettings& out,
                             std::string& error) {
    const std::filesystem::path file = contentDir / kFileName;
    std::error_code ec;
    // The error_code overload reports through `ec` instead of throwing. A missing file counts as
    // success and leaves both `out` and `error` untouched.
    if (!std::filesystem::exists(file, ec)) return true;
    std::string text, why;
    if (!JsonSource::ReadText(file, text, why)) {
        error = file.string() + ": " + why;
        return false;
    }
    return Parse(text, file.string(), out, error);
}
