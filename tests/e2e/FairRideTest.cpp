// What riding Level1 costs a newcomer, through the binary: landing beside the heavy crate grazes it
// and costs a little, never a quarter of full health.
#include "SundownRun.h"

#include <fmt/format.h>

#include <cctype>
#include <ostream>

namespace {

using json = nlohmann::json;

// The text in what serves twice: as the printed form of the parameter and, with its punctuation
// replaced, as the test's name.
struct Graze {
    const char* what;
    const char* script;  // ridden left from the start towards the heavy crate at x -6
};
// GoogleTest finds this by argument-dependent lookup and prints the words instead of the struct's
// raw bytes.
void PrintTo(const Graze& g, std::ostream* os) { *os << g.what; }

// Left is never released, so the scripts differ only in when Space is pressed and whether Shift is
// held.
const Graze kGrazes[] = {
    {"walking jump landing on its near side", "0.2 key down Left\n1.6 key down Space\n1.7 key up Space\n"},
    {"walking jump over it", "0.2 key down Left\n1.8 key down Space\n1.9 key up Space\n"},
    {"walking jump that bumps it first", "0.2 key down Left\n2.2 key down Space\n2.3 key up Space\n"},
    {"running jump", "0.2 key down Left\n0.2 key down Left Shift\n0.9 key down Space\n1.0 key up Space\n"},
};

class FairRide : public SundownRun, public ::testing::WithParamInterface<Graze> {};

TEST_P(FairRide, AGrazeBesideTheHeavyCrateCostsLessThanAQuarter) {
    Write("input.txt", GetParam().script);
    const Result r =
        Run(fmt::format("--headless --scene Level1 --seconds 4.5 --input {} --data-dir {} --dump {}",
                        Path("input.txt"), Path("data"), Path("dump.json")));
    ASSERT_EQ(r.status, 0) << r.err;
    const json dump = json::parse(ReadFile(dir / "dump.json"));
    // Stays -1 if the dump has no Rider with AnimalHealth, which then fails the lower bound below.
    int health = -1;
    bool impact = false;
    for (const json& o : dump["objects"])
        if (o["name"] == "Rider")
            for (const json& c : o["components"])
                if (c["type"] == "AnimalHealth") health = c["fields"]["currentHealth"];
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    for (const json& line : dump["log"]["lines"])
        impact = impact || line["message"].get<std::string>().rfind("Impact speed", 0) == 0;
    EXPECT_TRUE(impact) << "the ride never touched the crate";
    EXPECT_LT(health, 100) << "an impact faster than the threshold hurts";
    // Strict bound: losing 24 passes, losing exactly 25 fails.
    EXPECT_GT(health, 75);
}

// Test names must be unique and free of spaces: "running jump" becomes running_jump.
INSTANTIATE_TEST_SUITE_P(Grazes, FairRide, ::testing::ValuesIn(kGrazes), [](const auto& info) {
    std::string name = info.param.what;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

}  // namespace
