#pragma once
// The JSON state of a run (`sundown --dump FILE`), made from each component's field declaration:
//   scene {name, buildIndex}, frame, time, unscaledTime, timeScale,
//   objects [{scene, path, name, tag, layer, active, position, rotation, scale,
//             components [{type, enabled, fields {...}}]}],
//   assets {name: {type, fields {...}}}, prefs {key: value}, log {errors, warnings, lines}
// Objects are listed scene by scene (kept-across-loads objects first), each tree depth first.
// The layout is documented in docs/harness.md.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

class ContentLibrary;
class Engine;
class Preferences;

class StateDump {
public:
    static nlohmann::ordered_json Build(const Engine& engine, const ContentLibrary* library,
                                        const Preferences* prefs);
    // Writes through a temporary file and a rename, so a reader never sees half a dump.
    static bool Write(const nlohmann::ordered_json& dump, const std::filesystem::path& file,
                      std::string& error);
};
