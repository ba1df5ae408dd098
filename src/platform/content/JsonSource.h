#pragma once
// Reads content files as JSON. Syntax errors come back as one problem with line and column;
// duplicate keys (which JSON readers silently collapse to the last) and nesting deeper than
// kMaxDepth are problems too, so no content file can make a reader recurse without bound.
#include "platform/content/ContentProblems.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

class JsonSource {
public:
    static constexpr int kMaxDepth = 64;
    static constexpr std::size_t kMaxFileBytes = 16u << 20;

    // Parses `text`; `file` names it in problems. Returns false (with problems added) when the text
    // is not usable JSON.
    static bool Parse(std::string_view text, const std::string& file, nlohmann::json& out,
                      ContentProblems& problems);
    // Reads and parses a file.
    static bool Load(const std::filesystem::path& path, const std::string& file, nlohmann::json& out,
                     ContentProblems& problems);
    static bool ReadText(const std::filesystem::path& path, std::string& out, std::string& error);

    // A JSON value shortened for messages: `"fast"`, `[1,2]`, `{...}`.
    static std::string Describe(const nlohmann::json& value);
};
