/*
 * Checks how command-line words become a HarnessOptions value and how a frame budget follows from
 * it. A local helper puts a program name in front of each argument list and calls the real parser,
 * so the cases read like what is typed after the program's name. One test sets many options at
 * once and reads the fields back; a table feeds bad command lines and looks for a piece of the
 * error text. The last test skips the parser and sets fields directly, to check how a time limit
 * is turned into frames.
 */
#include "app/HarnessOptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Takes the list by value because it inserts the program name at the front; the caller's table
// stays as it was.
bool Parse(std::vector<const char*> args, HarnessOptions& o, std::string& error) {
    args.insert(args.begin(), "sundown");
    return HarnessOptions::Parse(static_cast<int>(args.size()), args.data(), o, error);
}

TEST(HarnessOptions, ReadsEveryOption) {
    HarnessOptions o;
    std::string error;
    // Both spellings are covered: --seconds=2.5 carries its value after the equals sign, the
    // others take the next argument.
    ASSERT_TRUE(Parse({"--headless",      "--scene", "Level1",       "--seconds=2.5",
                       "--frames",        "90",      "--dt",         "0.02",
                       "--seed",          "42",      "--input",      "in.txt",
                       "--content",       "c",       "--data-dir",   "d",
                       "--dump",          "o.json",  "--screenshot", "s.png",
                       "--screenshot-at", "1",       "--log-file",   "l.txt",
                       "--log-level",     "warning", "--size",       "600x800"},
                      o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scene, "Level1");
    EXPECT_EQ(o.seconds, 2.5);
    EXPECT_EQ(o.frames, 90);
    EXPECT_EQ(o.dt, 0.02);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.input, "in.txt");
    EXPECT_EQ(o.content, "c");
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_EQ(o.dump, "o.json");
    EXPECT_EQ(o.screenshot, "s.png");
    EXPECT_EQ(o.screenshotAt, 1.0);
    EXPECT_EQ(o.logFile, "l.txt");
    EXPECT_EQ(o.logLevel, LogLevel::Warning);
    EXPECT_EQ(o.size, (std::pair{600, 800}));
    EXPECT_EQ(o.FrameLimit(), 90);  // 2.5 s at 0.02 would be 125: the smaller wins
}

TEST(HarnessOptions, BadOptionsSayWhatIsWrong) {
    struct Case {
        std::vector<const char*> args;
        const char* message;
    };
    // Some rows are wrong only in combination. 1e9 s at 0.0001 s a frame is 1e13 frames, over the
    // 1e10 limit; 30 frames at the default 1/60 s end at 0.5 s, so a screenshot at 0.6 s would
    // never be taken.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--seconds"}, "--seconds needs a value"},
        {{"--seconds", "-1"}, "--seconds needs a number of seconds, 0 or more, not '-1'"},
        {{"--seconds", "inf"}, "not 'inf'"},
        {{"--frames", "1.5"}, "--frames needs a whole number"},
        {{"--dt", "0"}, "--dt needs a frame delta from 0.0001 to 1/3 s"},
        {{"--dt", "0.5"}, "to 1/3 s"},
        {{"--dt", "1e-12"}, "--dt needs a frame delta from 0.0001"},
        {{"--dt", "1e-40"}, "--dt needs a frame delta from 0.0001"},  // below the smallest normal float
        {{"--dt", "0.0001", "--seconds", "1e9"}, "more than 10000000000 frames"},
        {{"--frames", "99999999999"}, "--frames needs a whole number from 0 to 10000000000"},
        {{"--headless", "--seconds", "1", "--screenshot", "s.png", "--screenshot-at", "1.5"},
         "--screenshot-at 1.5 is after the run's end at 1 s"},
        {{"--headless", "--frames", "30", "--screenshot", "s.png", "--screenshot-at", "0.6"},
         "after the run's end at 0.5 s"},
        {{"--seed", "-3"}, "--seed needs a whole number"},
        {{"--log-level", "loud"}, "--log-level needs info, warning or error"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--dump="}, "--dump needs a non-empty value"},
        {{"--screenshot-at", "1"}, "--screenshot-at needs --screenshot FILE"},
        {{"--size", "600"}, "--size needs WIDTHxHEIGHT in pixels, 16 to 8192 each, not '600'"},
        {{"--size", "0x800"}, "not '0x800'"},
        {{"--size", "600x-8"}, "not '600x-8'"},
        {{"--size", "99999x800"}, "not '99999x800'"},
    };
    for (const Case& c : cases) {
        HarnessOptions o;
        std::string error;
        EXPECT_FALSE(Parse(c.args, o, error)) << c.args[0];
        // The expected text may sit anywhere in the error, so a row can give just the part that
        // matters.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(HarnessOptions, FrameLimitCountsTheFramesThatReachTheTime) {
    HarnessOptions o;
    // With neither seconds nor frames set there is no limit, which differs from the limit of 0
    // that zero seconds gives below.
    EXPECT_EQ(o.FrameLimit(), std::nullopt);
    o.seconds = 1;
    EXPECT_EQ(o.FrameLimit(), 60);
    o.dt = 0.3;
    EXPECT_EQ(o.FrameLimit(), 4);  // 3 frames reach 0.9 s only
    o.seconds = 0;
    EXPECT_EQ(o.FrameLimit(), 0);
}

}  // namespace
