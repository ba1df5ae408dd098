#pragma once
// A URL split far enough to check its scheme and to name it in logs and error texts without what it
// may carry in secret: ForLog() is scheme, host (and port) and path only. The query string (an access
// key, say), the fragment and any user name or password before the host never appear in it.
#include <string>
#include <string_view>

struct SafeUrl {
    std::string scheme;  // lower case
    std::string host;    // with the port, without user info
    std::string path;    // "/" when the URL has none
    std::string query;   // after '?', without it
    std::string fragment;

    // False for text that is not "scheme://host..." (the fields are then empty).
    static bool Parse(std::string_view url, SafeUrl& out);

    bool IsHttp() const { return scheme == "http" || scheme == "https"; }
    std::string ForLog() const;
    // `text` with every occurrence of the query, fragment and user info removed (for texts that
    // come from a library and might quote the URL).
    std::string Scrub(std::string text) const;

private:
    std::string userInfo_;
};
