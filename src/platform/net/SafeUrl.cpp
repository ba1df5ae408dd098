/*
 * Splits a URL by plain searches for its separators, then uses the parts to name it in logs and to
 * clean texts that may quote it.
 */
#include "platform/net/SafeUrl.h"

#include <cctype>

bool SafeUrl::Parse(std::string_view url, SafeUrl& out) {
    out = {};
    const std::size_t colon = url.find("://");
    if (colon == std::string_view::npos || colon == 0) return false;
    for (char c : url.substr(0, colon)) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
        out.scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    std::string_view rest = url.substr(colon + 3);
    if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
        out.fragment = rest.substr(hash + 1);
        rest = rest.substr(0, hash);
    }
    if (const std::size_t q = rest.find('?'); q != std::string_view::npos) {
        out.query = rest.substr(q + 1);
        rest = rest.substr(0, q);
    }
    const std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    out.path = slash == std::string_view::npos ? std::string("/") : std::string(rest.substr(slash));
    // The last '@' counts, so "a@b@h" leaves only "h" as host.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        out.userInfo_ = authority.substr(0, at);
        authority = authority.substr(at + 1);
    }
    out.host = authority;
    if (out.host.empty()) {
        out = {};
        return false;
    }
    return true;
}

std::string SafeUrl::ForLog() const {
    if (scheme.empty()) return "(not a URL)";
    return scheme + "://" + host + path;
}

std::string SafeUrl::Scrub(std::string text) const {
    for (const std::string* secret : {&query, &fragment, &userInfo_}) {
        // An empty string is found at every position, so the loop below would never end.
        if (secret->empty()) continue;
        for (std::size_t at; (at = text.find(*secret)) != std::string::npos;) text.erase(at, secret->size());
    }
    return text;
}
