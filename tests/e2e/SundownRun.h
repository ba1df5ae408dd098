#pragma once
// Runs the built `sundown` binary in a temporary directory and reads what it leaves there.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class SundownRun : public ::testing::Test {
protected:
    struct Result {
        int status = -1;
        std::string out, err;
    };

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "sundown-e2e-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    static std::string ReadFile(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    void Write(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    // A run that has not ended after this much wall time is stopped and fails its test: a headless
    // run ends by its --seconds or --frames, so one that goes on is stuck, and it must not outlive
    // the test or hold the suite up to the runner's time-out. Far above what any run needs, sanitised
    // builds on a slow machine included.
    static constexpr int kRunLimitSeconds = 120;

    // Arguments go through the shell, so they are kept free of quotes and spaces.
    Result Run(const std::string& args) const {
        Result r;
        const std::filesystem::path out = dir / "stdout.txt", err = dir / "stderr.txt";
        // timeout(1) asks the run to stop, and kills it 5 s later if it does not.
        const std::string cmd = "timeout -k 5 " + std::to_string(kRunLimitSeconds) + " " +
                                std::string(SUNDOWN_BINARY_DIR "/sundown ") + args + " > " + out.string() +
                                " 2> " + err.string() + " < /dev/null";
        const int raw = std::system(cmd.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = ReadFile(out);
        r.err = ReadFile(err);
        if (r.status == 124 || r.status == 137)
            ADD_FAILURE() << "sundown " << args << " did not end within " << kRunLimitSeconds
                          << " s of wall time and was stopped; its log ends:\n"
                          << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
        return r;
    }
    // Input-script lines pressing and releasing at the centre of a screen rectangle as the dump gives
    // it (a RectTransform's fields); both count from the screen's bottom-left corner.
    static std::string PressCentre(const nlohmann::json& rect, double at) {
        const float x = rect["screenMin"][0].get<float>() + rect["screenSize"][0].get<float>() / 2;
        const float y = rect["screenMin"][1].get<float>() + rect["screenSize"][1].get<float>() / 2;
        return fmt::format("{:.3f} pointer down {} {}\n{:.3f} pointer up {} {}\n", at, x, y, at + 0.1, x, y);
    }

    std::filesystem::path dir;
};
