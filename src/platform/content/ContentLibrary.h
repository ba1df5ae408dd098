#pragma once
// The game's content, read from one directory:
//   build.json            build order, layers, tags, collision matrix
//   scenes/<Name>.json    scene files (read at each load)
//   templates/<Name>.json object templates (read once, checked, kept)
//   assets/<Name>.json    data assets {"type": "AnimalData", "fields": {...}} (read once, shared)
//   animation/<Name>.json animation clips and state machines, data assets of the same form
// Data assets and templates live as long as the library, which the program keeps for the whole
// process: a scene change never reloads them, so run-time state kept in an asset survives it.
#include "platform/DataAsset.h"
#include "platform/content/BuildSettings.h"
#include "platform/content/ContentProblems.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/content/ObjectTree.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

class Engine;

class ContentLibrary {
public:
    ContentLibrary();
    ~ContentLibrary();
    ContentLibrary(const ContentLibrary&) = delete;
    ContentLibrary& operator=(const ContentLibrary&) = delete;

    // Reads build.json, every data asset and every template, checking each. Returns false when
    // anything had a problem (see problems()); what could be read is kept.
    bool Open(const std::filesystem::path& dir);
    const std::filesystem::path& directory() const { return dir_; }
    const ContentProblems& problems() const { return problems_; }

    const BuildSettings& settings() const { return settings_; }
    DataAsset* FindAsset(std::string_view name) const;
    const ObjectTemplate* FindTemplate(std::string_view name) const;
    const std::map<std::string, std::unique_ptr<DataAsset>, std::less<>>& assets() const { return assets_; }
    const std::map<std::string, std::unique_ptr<ObjectTemplate>, std::less<>>& templates() const {
        return templates_;
    }

    // How problems name a file of this library ("<dir>/scenes/Level1.json").
    std::string FileLabel(const std::string& relative) const;
    // Whether scenes/<name>.json exists (for scenes outside the build order).
    bool HasSceneFile(std::string_view name) const;

    // Reads scenes/<name>.json: structure only, no fields checked.
    bool ReadSceneTree(std::string_view name, ObjectTree& out, ContentProblems& problems) const;
    // A scene document already parsed (tests and the fuzzer feed text they hold).
    bool ParseSceneTree(const nlohmann::json& doc, const std::string& file, ObjectTree& out,
                        ContentProblems& problems) const;
    // Reads and checks a scene completely: structure and every field of every component.
    bool CheckScene(std::string_view name, ObjectTree& out, ContentProblems& problems);

    // A digest of every file a run of the scene reads (build.json, the data assets, animations and
    // templates, and the scene itself), as 16 hex digits: equal digests, equal content. Art,
    // sounds and music are left out, since they change how a run looks and sounds, not how it goes.
    std::string ContentVersion(std::string_view scene) const;

    // Every scene of the build order, on top of the problems Open found: what --validate reports.
    bool ValidateAll(ContentProblems& problems);

private:
    const ObjectTree* LookupTemplate(std::string_view name, std::string& why) const;
    void LoadAssets(const std::string& folder, std::map<std::string, nlohmann::json>& fields);
    void LoadTemplates();
    const ObjectTree* LoadTemplate(const std::string& name, std::string& why);

    std::filesystem::path dir_;
    BuildSettings settings_;
    ContentProblems problems_;
    std::map<std::string, std::unique_ptr<DataAsset>, std::less<>> assets_;
    std::map<std::string, std::string, std::less<>> assetFiles_;  // name -> "assets/RiderData.json"
    std::map<std::string, std::unique_ptr<ObjectTemplate>, std::less<>> templates_;
    // While templates are read: what exists, what is being read (to catch one containing itself)
    // and what turned out broken.
    std::set<std::string, std::less<>> templateFiles_;
    std::vector<std::string> reading_;
    std::set<std::string, std::less<>> brokenTemplates_;
};
