/*
 * Checks the layer name table and the matrix of layer pairs that collide, both reached through
 * static calls. Bad input is refused or skipped with an error, and resetting the physics settings
 * drops names added by content.
 */
#include "PhysicsFixture.h"
#include "platform/Log.h"

namespace {

using Layers2D = PhysicsFixture;

TEST_F(Layers2D, DefaultNamesAndLookups) {
    const std::pair<int, const char*> named[] = {
        {0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"}};
    for (auto [layer, name] : named) {
        EXPECT_EQ(Layers::Name(layer), name);
        EXPECT_EQ(Layers::NameToLayer(name), layer);
    }
    // An unused slot and an index past the last layer both give an empty name.
    EXPECT_EQ(Layers::Name(3), "");
    EXPECT_EQ(Layers::Name(32), "");
    EXPECT_EQ(Layers::NameToLayer("Ground"), -1);
    EXPECT_EQ(Layers::kDefaultRaycastLayers.value, ~(1u << 2));
}

TEST_F(Layers2D, ContentNamesLayersAndBuildsMasks) {
    EXPECT_TRUE(Layers::SetName(8, "Ground"));
    EXPECT_TRUE(Layers::SetName(9, "Rider"));
    EXPECT_EQ(Layers::GetMask({"Ground", "Rider"}).value, (1u << 8) | (1u << 9));
    LogCapture log;
    EXPECT_FALSE(Layers::SetName(10, "Ground"));  // taken
    EXPECT_FALSE(Layers::SetName(40, "Far"));
    // The unknown name is skipped with an error, while the known one still sets its bit.
    EXPECT_EQ(Layers::GetMask({"Ground", "Nope"}).value, 1u << 8);
    EXPECT_EQ(log.Count(LogLevel::Error), 3u);
    Physics2D::ResetSettings();
    EXPECT_EQ(Layers::NameToLayer("Ground"), -1);
}

TEST_F(Layers2D, TheMatrixIsSymmetricAndMasksSetWholeRows) {
    EXPECT_TRUE(Layers::Collide(3, 31));
    Layers::SetCollide(3, 31, false);
    EXPECT_FALSE(Layers::Collide(31, 3));
    EXPECT_FALSE(Layers::CollisionMask(31).Contains(3));
    // Replaces row 8 and its mirrored column, so 8 now meets only itself.
    Layers::SetCollisionMask(8, LayerMask::Of(8));
    for (int other = 0; other < Layers::kCount; ++other) {
        EXPECT_EQ(Layers::Collide(8, other), other == 8) << other;
        EXPECT_EQ(Layers::Collide(other, 8), other == 8) << other;
    }
    EXPECT_FALSE(Layers::Collide(-1, 0));
    const std::uint32_t before = Layers::MatrixVersion();
    Layers::SetCollide(0, 1, true);
    // Only a difference is required, not an increase.
    EXPECT_NE(Layers::MatrixVersion(), before);
}

}  // namespace
