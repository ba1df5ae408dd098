/*
 * Loads JSON text under limits on file size and nesting, and reports parse failures as content
 * problems instead of exceptions. Load gets the bytes from ReadText and hands them to Parse, which
 * checks the nesting depth before the library parses, then rejects the repeated keys its callback
 * collected. When Load or Parse fails, the output value is null, so a caller does not see a
 * half-built document.
 */
#include "platform/content/JsonSource.h"

#include <fmt/format.h>

#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace {

void LineAndColumn(std::string_view text, std::size_t offset, int& line, int& column) {
    line = 1;
    column = 1;
    offset = std::min(offset, text.size());
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

// Finds the first place nesting goes deeper than the limit, outside strings. Returns npos if none.
std::size_t TooDeep(std::string_view text, int limit) {
    // Bracket kinds are not matched, and a stray closer can take the depth below zero; the parser
    // rejects such text afterwards. With a limit of 64, the 65th open bracket is the one returned.
    int depth = 0;
    bool inString = false, escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets behind it stay uncounted.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '{' || c == '[') {
            if (++depth > limit) return i;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return std::string_view::npos;
}

}  // namespace

bool JsonSource::Parse(std::string_view text, const std::string& file, nlohmann::json& out,
                       ContentProblems& problems) {
    out = nullptr;
    if (std::size_t at = TooDeep(text, kMaxDepth); at != std::string_view::npos) {
        ContentProblem p{
            file, {}, {}, fmt::format("malformed JSON: nested deeper than {} levels", kMaxDepth)};
        LineAndColumn(text, at, p.line, p.column);
        problems.Add(std::move(p));
        return false;
    }
    // Keys seen in each open object, to catch duplicates.
    std::vector<std::set<std::string, std::less<>>> open;
    // Holds one entry per repeat: a key written three times in one object is listed twice.
    std::vector<std::string> duplicates;
    auto callback = [&](int /*depth*/, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        using E = nlohmann::json::parse_event_t;
        // Each open object has its own set, so siblings and nested objects may reuse a key; a
        // repeat within one object fails to insert.
        if (event == E::object_start) {
            open.emplace_back();
        } else if (event == E::object_end) {
            if (!open.empty()) open.pop_back();
        } else if (event == E::key && !open.empty() && parsed.is_string()) {
            const auto& key = parsed.get_ref<const std::string&>();
            if (!open.back().insert(key).second) duplicates.push_back(key);
        }
        return true;
    };
    try {
        out = nlohmann::json::parse(text.begin(), text.end(), callback, true, false);
    } catch (const nlohmann::json::parse_error& e) {
        std::string what = e.what();
        // The library's text repeats the position; keep only the reason.
        if (std::size_t col = what.find("column "); col != std::string::npos) {
            if (std::size_t colon = what.find(": ", col); colon != std::string::npos)
                what = what.substr(colon + 2);
        } else if (std::size_t colon = what.find("] "); colon != std::string::npos) {
            what = what.substr(colon + 2);
        }
        ContentProblem p{file, {}, {}, "malformed JSON: " + what};
        // The library counts bytes from 1 and offsets start at 0; a byte of 0 is kept at 0 because
        // subtracting would wrap the unsigned value.
        LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0, p.line, p.column);
        problems.Add(std::move(p));
        out = nullptr;
        return false;
    } catch (const nlohmann::json::exception& e) {
        // A number too large for a double ends up here, without a position; the message quotes
        // the number, which is enough to find it.
        std::string what = e.what();
        if (std::size_t colon = what.find("] "); colon != std::string::npos) what = what.substr(colon + 2);
        ContentProblem p{file, {}, {}, "malformed JSON: " + what};
        // The quoted number is searched for in the text, so the place reported is its first
        // occurrence.
        std::size_t open = what.find('\''), close = what.rfind('\'');
        if (open != std::string::npos && close > open + 1) {
            if (std::size_t at = text.find(what.substr(open + 1, close - open - 1));
                at != std::string_view::npos)
                LineAndColumn(text, at, p.line, p.column);
        }
        problems.Add(std::move(p));
        out = nullptr;
        return false;
    }
    for (const std::string& key : duplicates)
        problems.Add(file, {}, {}, fmt::format("malformed JSON: duplicate key \"{}\"", key));
    if (!duplicates.empty()) {
        out = nullptr;
        return false;
    }
    return true;
}

bool JsonSource::ReadText(const std::filesystem::path& path, std::string& out, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = std::filesystem::exists(path, ec) ? "not a regular file" : "file not found";
        return false;
    }
    auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = "cannot read its size: " + ec.message();
        return false;
    }
    // Checked before reading, so an oversized file is not pulled into memory. A file of exactly
    // the limit passes.
    if (size > kMaxFileBytes) {
        error = fmt::format("larger than {} bytes", kMaxFileBytes);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be opened";
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        error = "read error";
        return false;
    }
    // The output is assigned on success only. An empty file succeeds here and is rejected by
    // Parse.
    out = std::move(buffer).str();
    return true;
}

bool JsonSource::Load(const std::filesystem::path& path, const std::string& file, nlohmann::json& out,
                      ContentProblems& problems) {
    std::string text, error;
    if (!ReadText(path, text, error)) {
        problems.Add(file, {}, {}, error);
        out = nullptr;
        return false;
    }
    return Parse(text, file, out, problems);
}

std::string JsonSource::Describe(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::object: return "an object";
        case nlohmann::json::value_t::array: return fmt::format("a list of {}", value.size());
        case nlohmann::json::value_t::null: return "null";
        default: break;
    }
    // Lists and objects have returned above, so they are not written out. Invalid UTF-8 is
    // replaced because the default handler would throw while a message is being built.
    std::string s = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // 41 bytes or more become 37 plus three dots, 40 in all.
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}
