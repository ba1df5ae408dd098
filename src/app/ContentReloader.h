#pragma once
// `sundown --watch`: the content directory looked at a few times a second (modification times and
// sizes of every file under it, no threads), and on a change the whole content read again into a
// new library and checked as --validate checks it. A sound change reloads the active scene from the
// new library, which also runs the authoring steps that content loads run (a sprite colour group's
// auto-find); a broken one is reported, every problem a line as --validate prints them, and the
// running scene stays.
//
// Libraries replaced by a reload are kept until the run ends: objects kept across loads may still
// point into their assets and templates. Where the files never change (a browser's packaged
// content), it simply never reloads.
#include "platform/content/ContentLibrary.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class SceneManager;

class ContentReloader {
public:
    using Printer = std::function<void(const std::string&)>;
    static constexpr double kPollInterval = 0.5;  // seconds between looks at the files

    // Starts from the files as they are now. `print` gets each reported line.
    ContentReloader(std::filesystem::path dir, SceneManager& scenes, Printer print);
    ~ContentReloader();

    // Between frames, with the run's clock: looks at the files when kPollInterval has passed since
    // the last look, and reloads when they changed. True when a reload replaced the scene.
    bool Poll(double now);
    // Reads and checks the content now; on success reloads the active scene. False (reported) when
    // the content has a problem or the scene cannot be loaded.
    bool Reload();

    // What --validate reports for a directory: every problem of its scenes, templates, assets and
    // ads.json, a line each. True when there is none.
    static bool Check(ContentLibrary& library, const std::filesystem::path& dir,
                      std::vector<std::string>& lines);

    int reloads() const { return reloads_; }

private:
    using Snapshot = std::map<std::string, std::pair<std::filesystem::file_time_type, std::uintmax_t>>;
    Snapshot Look() const;

    std::filesystem::path dir_;
    SceneManager& scenes_;
    Printer print_;
    Snapshot files_;
    double lastLook_ = 0;
    int reloads_ = 0;
    std::vector<std::unique_ptr<ContentLibrary>> libraries_;
};
