// Level1's follow camera and backdrop through the binary: where the rider sits on screen while
// riding, the zoom at run speed, the depth of the layers, and screenshots in several window shapes
// that must show no gap under or beside the backdrop.
#include "e2e/ReadPng.h"
#include "e2e/SundownRun.h"
#include "platform/Math.h"

#include <string>

namespace {

using json = nlohmann::json;

// Riding right at run speed from the start.
const std::string kRide = "0.0 key down Right\n0.0 key down Left Shift\n";
// The same with a jump on flat ground at 1 s; its top is about 0.4 s later.
const std::string kJump = kRide + "1.0 key down Space\n1.1 key up Space\n";

struct View {
    Vec2 rider, camera;
    float size = 0;  // orthographic
    float mesasX = 0, hillsX = 0;
    float mesasY = 0, hillsY = 0;
};

class FollowCameraRide : public SundownRun {
protected:
    View Ride(const std::string& script, double seconds, const std::string& extra = "") {
        Write("input.txt", script);
        const std::string dump = Path("dump.json");
        const Result r =
            Run("--headless --scene Level1 --seconds " + std::to_string(seconds) + " --input " +
                Path("input.txt") + " --data-dir " + Path("data") + " --dump " + dump + " " + extra);
        EXPECT_EQ(r.status, 0) << r.err;
        View v;
        const json d = json::parse(ReadFile(dump));
        for (const json& o : d["objects"]) {
            const auto xy = [&] {
                return Vec2{o["position"][0].get<float>(), o["position"][1].get<float>()};
            };
            if (o["path"] == "Rider") v.rider = xy();
            if (o["path"] == "FarMesas") v.mesasX = xy().x, v.mesasY = xy().y;
            if (o["path"] == "NearHills") v.hillsX = xy().x, v.hillsY = xy().y;
            if (o["path"] != "Main Camera") continue;
            v.camera = xy();
            for (const json& c : o["components"])
                if (c["type"] == "Camera") v.size = c["fields"]["orthographicSize"];
        }
        return v;
    }
    // Where the rider sits across the screen, 0 at the left edge and 1 at the right.
    static float ScreenFraction(const View& v, float aspect) {
        return 0.5f + (v.rider.x - v.camera.x) / (2 * v.size * aspect);
    }
};

TEST_F(FollowCameraRide, RiderStaysInTheMiddleWithTheCameraAhead) {
    for (double t : {0.5, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0}) {
        const View v = Ride(kRide, t);
        const float f = ScreenFraction(v, 1280.0f / 720);
        EXPECT_GT(f, 0.2f) << "at " << t << " s";
        EXPECT_LT(f, 0.8f) << "at " << t << " s";
        EXPECT_GT(v.camera.x, v.rider.x) << "at " << t << " s";
    }
}

TEST_F(FollowCameraRide, TheLensWidensAtRunSpeed) {
    // Standing still the lens settles at its smallest; riding at run speed it grows.
    const View standing = Ride("", 4), walking = Ride("0.0 key down Right\n", 4), running = Ride(kRide, 3);
    EXPECT_NEAR(standing.size, 6, 0.05f);
    EXPECT_NEAR(walking.size, 6, 0.05f);  // 2.5 u/s asks for less than the smallest size
    EXPECT_GT(running.size, 6.3f);
}

TEST_F(FollowCameraRide, TheFarLayerMovesLessOnScreenThanTheNearOne) {
    const View a = Ride(kRide, 1), b = Ride(kRide, 4);
    ASSERT_GT(b.camera.x - a.camera.x, 10);
    const float far = (b.mesasX - b.camera.x) - (a.mesasX - a.camera.x);
    const float near = (b.hillsX - b.camera.x) - (a.hillsX - a.camera.x);
    EXPECT_LT(far, 0);  // both drift back across the screen as the camera goes forward...
    EXPECT_LT(near, 0);
    EXPECT_LT(std::abs(far), std::abs(near) * 0.6f);  // ...the far one much less
}

struct Shot {
    const char* name;
    int width, height;
    const std::string* script;
    double at;
};

// The camera's background (the sky gradient's lower half) must not show below the backdrop's lowest
// ridge line anywhere: under the hills, beside the last copy of a layer, or down a gap.
TEST_F(FollowCameraRide, ScreenshotsShowTheBackdropFilledEdgeToEdge) {
    const Shot shots[] = {
        {"ride10", 1280, 720, &kRide, 10},   {"jumpTop", 1280, 720, &kJump, 1.4},
        {"tallRide", 600, 800, &kRide, 10},  {"tallJump", 600, 800, &kJump, 1.4},
        {"wideRide", 1280, 400, &kRide, 10}, {"wideJump", 1280, 400, &kJump, 1.4},
    };
    const Color bottom = Color::Hex(0xE8A15A), middle = Color::Hex(0x8E3B6F);
    for (const Shot& s : shots) {
        const std::string file = Path(std::string(s.name) + ".png");
        const View v = Ride(
            *s.script, s.at,
            "--screenshot " + file + " --size " + std::to_string(s.width) + "x" + std::to_string(s.height));
        const Image img = ReadPng(file);
        ASSERT_EQ(img.width(), s.width) << s.name;
        ASSERT_EQ(img.height(), s.height) << s.name;
        // The whole rider on screen: its body spans about 1.3 units either side and 2.8 up.
        const float aspect = static_cast<float>(s.width) / s.height;
        EXPECT_GT(v.rider.x - 1.3f, v.camera.x - v.size * aspect) << s.name;
        EXPECT_LT(v.rider.x + 1.3f, v.camera.x + v.size * aspect) << s.name;
        EXPECT_GT(v.rider.y, v.camera.y - v.size) << s.name;
        EXPECT_LT(v.rider.y + 2.8f, v.camera.y + v.size) << s.name;
        // The mesas' ridge never dips below 0.4 units over their anchor: below that line the sky
        // may not show.
        const float ridgeFloor = v.mesasY + 0.4f;
        int checked = 0, gaps = 0;
        for (int y = 0; y < s.height; y += 3) {
            const float up = 1.0f - (y + 0.5f) / s.height;  // 0 at the bottom row
            const float worldY = v.camera.y + (up * 2 - 1) * v.size;
            if (worldY > ridgeFloor || up > 0.5f) continue;
            const Color sky = Mathf::Lerp(bottom, middle, up / 0.55f);
            // A strip is at least two neighbouring samples wide (6 pixels); a lone sample is a hairline
            // seam between two terrain pieces, not a missing backdrop.
            bool previous = false;
            for (int x = 0; x < s.width; x += 3) {
                const Rgba8 p = img.At(x, y);
                const bool isSky = std::abs(p.r - sky.r * 255) < 8 && std::abs(p.g - sky.g * 255) < 8 &&
                                   std::abs(p.b - sky.b * 255) < 8;
                ++checked;
                if (isSky && previous) ++gaps;
                previous = isSky;
            }
        }
        EXPECT_GT(checked, 1000) << s.name;
        EXPECT_EQ(gaps, 0) << s.name << ": the sky shows through at " << gaps << " of " << checked
                           << " points";
    }
}

}  // namespace
