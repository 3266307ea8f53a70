#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Camera/Flares.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"

namespace
{
TEST(FlareList, ReusesFreeEntriesAndKeepsVisibilityPerCamera)
{
    FlareManager flares;
    EXPECT_EQ(0, flares.AddFlare());
    EXPECT_EQ(1, flares.AddFlare());
    std::vector<float>& seen = flares.Visibility(42);
    ASSERT_EQ(2u, seen.size());
    seen[1] = 0.8f;
    flares.RemoveFlare(1);
    EXPECT_FALSE(flares.Flares()[1].inUse);
    EXPECT_EQ(1, flares.AddFlare());                 // the free entry again, seen by nobody yet
    EXPECT_EQ(0.0f, flares.Visibility(42)[1]);
    EXPECT_EQ(2, flares.AddFlare());
    EXPECT_EQ(3u, flares.Visibility(42).size());
    const FlareEntry fresh = flares.Flares()[2];
    EXPECT_EQ(-1, fresh.layer);
    EXPECT_EQ(3.0f, fresh.fadeSpeed);
    FlareEntry changed;
    changed.brightness = 2.0f;
    changed.inUse = false;
    flares.UpdateFlare(2, changed);
    flares.UpdateFlare(17, changed);
    EXPECT_TRUE(flares.Flares()[2].inUse);
    EXPECT_EQ(2.0f, flares.Flares()[2].brightness);
}

TEST(FlareVisibility, TargetsAndFades)
{
    // No physics module: nothing can hide a flare.
    ASSERT_EQ(nullptr, GetRaycastInterface());
    EXPECT_FALSE(FlareOcclusionAvailable());
    struct Case
    {
        const char* what;
        Vector3f viewport;
        bool directional, occluded;
        float expected;
    };
    const Case cases[] = {
        {"in view", Vector3f(0.5f, 0.5f, 10), false, false, 1},
        {"occluded", Vector3f(0.5f, 0.5f, 10), false, true, 0},
        {"beyond the far plane", Vector3f(0.5f, 0.5f, 200), false, false, 0},
        {"directional beyond the far plane", Vector3f(0.5f, 0.5f, 200), true, false, 1},
        {"on the viewport edge", Vector3f(0.0f, 0.5f, 10), false, false, 0},
        {"NaN position", Vector3f(NAN, 0.5f, 10), false, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, FlareVisibilityTarget(c.viewport, c.directional, 100.0f, c.occluded)) << c.what;

    EXPECT_FLOAT_EQ(0.3f, StepFlareVisibility(0.0f, 1.0f, 3.0f, 0.1f));
    EXPECT_FLOAT_EQ(1.0f, StepFlareVisibility(0.9f, 1.0f, 3.0f, 0.1f));
    // Behind a wall a flare fades out at half its fade-in speed.
    EXPECT_FLOAT_EQ(0.85f, StepFlareVisibility(1.0f, 0.0f, 3.0f, 0.1f));
    EXPECT_FLOAT_EQ(0.0f, StepFlareVisibility(0.1f, 0.0f, 3.0f, 1.0f));
}

TEST(FlareImages, LayoutRectanglesAndGammaBrightness)
{
    struct Case
    {
        int32_t layout, image;
        FlareImageRect expected;
    };
    const float h = 0.01f;
    const Case cases[] = {
        {0, 0, {h, h, 1 - h, 0.5f - h}},                      // the upper half
        {1, 0, {0, 0, 1 - h, 0.5f - h}},
        {0, 3, {h, 0.75f + h, 0.5f - h, 1 - h}},            // k = 2: column 0, row 1
        {1, 2, {0, 0.75f, 0.5f - h, 1 - h}},
        {1, 4, {0.75f + h, 0.5f + h, 1 - h, 0.625f - h}},
        {3, 2, {0 + h, 0.5f + h, 0.5f - h, 1 - h}},           // 2 x 2: column 0, row 1 (lower left)
        {4, 4, {1.0f / 3 + h, 1.0f / 3 + h, 2.0f / 3 - h, 2.0f / 3 - h}},
    };
    for (const Case& c : cases)
    {
        const FlareImageRect r = GetFlareImageRect(c.layout, c.image, h, h);
        EXPECT_FLOAT_EQ(c.expected.ua, r.ua) << c.layout << " " << c.image;
        EXPECT_FLOAT_EQ(c.expected.va, r.va) << c.layout << " " << c.image;
        EXPECT_FLOAT_EQ(c.expected.ub, r.ub) << c.layout << " " << c.image;
        EXPECT_FLOAT_EQ(c.expected.vb, r.vb) << c.layout << " " << c.image;
    }
    EXPECT_EQ(0.0f, FlareGammaBrightness(-1.0f));
    EXPECT_EQ(0.0f, FlareGammaBrightness(NAN));
    EXPECT_FLOAT_EQ(12.92f * 0.002f, FlareGammaBrightness(0.002f));
    EXPECT_NEAR(0.7354f, FlareGammaBrightness(0.5f), 1e-4f);
    EXPECT_EQ(1.0f, FlareGammaBrightness(1.0f));
    EXPECT_FLOAT_EQ(std::pow(4.0f, 1.0f / 2.2f), FlareGammaBrightness(4.0f));
}
}  // namespace
