/*
 * Writes events through an AnalyticsLog into a temporary directory and reads the files back, one
 * JSON object per line. The tests cover the fields and order of the lines, the move to a new file
 * as one fills up, and a directory that cannot be written to. Where files are read back, the log's
 * scope ends first, so that it is destroyed before the reading starts.
 */
#include "TempDir.h"
#include "platform/Log.h"
#include "platform/analytics/AnalyticsLog.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class AnalyticsFiles : public ::testing::Test {
protected:
    TempDir temp{"sundown-analytics"};
    const fs::path dir = temp.path / "analytics";

    // A line cut short or malformed makes parse throw, which fails the test.
    static std::vector<nlohmann::json> Lines(const fs::path& file) {
        std::vector<nlohmann::json> out;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
};

TEST_F(AnalyticsFiles, OneJsonObjectALineInOrder) {
    {
        AnalyticsLog log(dir);
        log.GameStarted(1);
        // 0.1f is not quite 0.1; the file has to hold the short 0.1 rather than 0.10000000149,
        // since the table compares with the double 0.1.
        log.GameFinished(true, 0.1f, 1);
        log.GameStarted(2);
        log.GameFinished(false, 250.0f, 2);
    }
    const auto lines = Lines(dir / AnalyticsLog::kFileName);
    ASSERT_EQ(lines.size(), 4u);
    const nlohmann::json expected[] = {
        {{"event", "game_started"}, {"level", 1}},
        {{"event", "game_finished"}, {"level_complete", true}, {"score", 0.1}, {"level", 1}},
        {{"event", "game_started"}, {"level", 2}},
        {{"event", "game_finished"}, {"level_complete", false}, {"score", 250.0}, {"level", 2}},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        nlohmann::json fields = lines[i];
        EXPECT_EQ(fields["launch"], AnalyticsLog::LaunchId());
        EXPECT_EQ(fields["time"].get<std::string>().size(), 24u)
            << fields["time"];  // 2026-05-01T18:04:05.120Z
        // The table can't hold these two, so they are checked apart and taken out; what is left
        // must match whole, with no extra field.
        fields.erase("launch");
        fields.erase("time");
        EXPECT_EQ(fields, expected[i]) << "line " << i;
    }
    // A second log on the same directory (the next launch) appends.
    AnalyticsLog(dir).GameStarted(3);
    EXPECT_EQ(Lines(dir / AnalyticsLog::kFileName).size(), 5u);
}

TEST_F(AnalyticsFiles, ANewFileBesideItPastOneMebibyteAndNothingLost) {
    int events = 0;
    {
        AnalyticsLog log(dir);
        while (!fs::exists(dir / "analytics.2.jsonl")) log.GameStarted(++events);
        log.GameStarted(++events);
    }
    std::vector<int> levels;
    // Oldest first: the numbered files in the order they were made, then the current one.
    for (const char* name : {"analytics.1.jsonl", "analytics.2.jsonl", AnalyticsLog::kFileName}) {
        EXPECT_LE(fs::file_size(dir / name), AnalyticsLog::kRotateBytes) << name;
        for (const auto& line : Lines(dir / name)) levels.push_back(line["level"].get<int>());
    }
    ASSERT_EQ(levels.size(), static_cast<std::size_t>(events));
    // The level is the event's number, so a lost, repeated or swapped line shows up at its index.
    for (int i = 0; i < events; ++i) ASSERT_EQ(levels[i], i + 1);
}

TEST_F(AnalyticsFiles, AnUnwritableDirectoryWarnsOnceAndTheGameGoesOn) {
    // A file where the directory should be: nothing can be created under it, not even by root.
    fs::create_directories(dir);
    std::ofstream(dir / "blocker") << "x";
    LogCapture capture;
    AnalyticsLog log(dir / "blocker" / "data");
    log.GameStarted(1);
    log.GameFinished(true, 1, 1);
    log.GameStarted(2);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);
    ASSERT_FALSE(capture.Lines().empty());
    EXPECT_NE(capture.Lines()[0].message.find("Analytics: cannot write"), std::string::npos);
}

}  // namespace
