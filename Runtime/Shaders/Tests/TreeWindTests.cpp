/*
 * Checks the wind code from name ids and layout hashes, through the manager's zone sums, to the
 * gusts and phases of a single wind. Times are passed in by hand, so no clock is involved. Gust
 * draws come from a process-wide generator, so the gust test asserts bounds, while the phase test
 * turns gusts off to get exact numbers.
 */
#include <gtest/gtest.h>

#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/TreeWind.h"

TEST(TreeWind, NamesAndTemplateLayoutHashes)
{
    // The table is all zeros until this runs, so ids and hashes can be read only afterwards.
    InitializeTerrainShaderNames();
    const TerrainShaderNames& names = GetTerrainShaderNames();
    EXPECT_EQ(ShaderPropertyName::Find("_ST_WindVector"), names.treeWind[kWindVector]);
    EXPECT_EQ(ShaderPropertyName::Find("_ST_WindFrondRipple"), names.treeWind[kWindFrondRipple]);
    EXPECT_EQ(ShaderPropertyName::Find("_WindEnabled"), names.treeWind[16]);
    EXPECT_EQ(names.detail[0], names.splat[26]) << "both groups name _MainTex";
    EXPECT_EQ(ShaderPropertyName::Find("_TreeBillboardDistances"), names.treeLighting[7]);

    // A sheet laid out like the reduced template has its layout hash, whatever its values.
    ShaderPropertySheet sheet;
    // Same names, value types and order of setting as in the template, with other values.
    sheet.SetFloat(names.treeWind[16], 1.0f);
    sheet.SetVector(names.treeWind[kWindVector], Vector4f(1, 0, 0, 0.5f));
    sheet.SetVector(names.treeWind[kWindGlobal], Vector4f(3, 0, 0, 0));
    sheet.SetVector(names.treeWind[kWindBranchAdherences], Vector4f(0, 0, 0, 0));
    sheet.ComputeHash();
    EXPECT_EQ(names.reducedWindLayoutHash, sheet.GetLayoutHash());
    EXPECT_NE(names.reducedWindLayoutHash, names.fullWindLayoutHash);
}

TEST(TreeWind, WithoutZonesEveryWindCalmsInItsDirection)
{
    WindManager manager;
    LocalWind local, tree;
    local.SetTarget(Vector3f(0, 0, 1), 0.5f, 0.0);
    manager.localWinds.push_back({&local, true, Vector3f(0, 0, 0)});
    manager.treeWinds.push_back({&tree, false, Vector3f(0, 0, 0)});
    // No zones exist yet, so the global sum is zero and the target strength of 0.5 set above must
    // fall to 0.
    manager.Update(1.0);
    EXPECT_EQ(0.0f, Magnitude(manager.GlobalWind()));
    EXPECT_EQ(0.0f, local.TargetStrength());
    EXPECT_EQ(Vector3f(0, 0, 1), local.TargetDirection());
    EXPECT_FALSE(manager.localWinds[0].dirty);
    EXPECT_EQ(1.0, tree.lastUpdate) << "a clean wind only notes the time";

    // The forward vector of length 2 is normalised, so this zone gives 0.8 along z. The sphere of
    // radius 5 reaches the tree, which lies 2 from its centre.
    manager.zones.push_back({Vector3f(0, 0, 0), Vector3f(0, 0, 2), 0, 0.0f, 0.8f});
    manager.zones.push_back({Vector3f(10, 0, 0), Vector3f(), 1, 5.0f, 1.0f});
    manager.localWinds[0].dirty = true;
    manager.treeWinds[0] = {&tree, true, Vector3f(12, 0, 0)};
    manager.Update(2.0);   // the global wind is recomputed from the zones at the next update
    manager.localWinds[0].dirty = true;
    manager.treeWinds[0].dirty = true;
    manager.Update(3.0);
    EXPECT_FLOAT_EQ(0.8f, manager.GlobalWind().z);
    EXPECT_FLOAT_EQ(0.8f, local.TargetStrength());
    EXPECT_NEAR(Magnitude(Vector3f(1, 0, 0.8f)), tree.TargetStrength(), 1e-5f) << "directional plus the sphere";
}

TEST(TreeWind, GustsNeverLiftTheTotalAboveOne)
{
    LocalWind wind;
    wind.parameters.gustFrequency = 100.0f;   // a gust may start at every eligible update
    // Once strength has settled at 0.6, a draw between 0.9 and 2.0 is cut to a gust of 0.4.
    wind.parameters.gustStrengthMin = 0.9f;
    wind.parameters.gustStrengthMax = 2.0f;
    wind.parameters.gustDurationMin = 0.1f;
    wind.parameters.gustDurationMax = 0.2f;
    wind.SetTarget(Vector3f(1, 0, 0), 0.6f, 0.0);
    for (int step = 0; step <= 200; ++step)
    {
        wind.Advance(true, step * 0.05);
        EXPECT_LE(wind.outputs[kWindVector].w, 1.0f);
        EXPECT_GE(wind.gustStrength, 0.0f);
        EXPECT_LE(wind.gustStrength, 1.0f);
    }
    // The ramp from 0 to 0.6 takes 0.6 + 0.5 * 0.4 = 0.8, long over by the loop's last time of 10.
    EXPECT_GT(wind.strength, 0.59f);

    wind.Advance(false, 20.0);
    EXPECT_EQ(Vector4f(1, 0, 0, 0), wind.outputs[kWindVector]);
    EXPECT_EQ(Vector4f(0, 0, 1, 1), wind.outputs[kWindGlobal]);
    EXPECT_EQ(Vector4f(0, 0, 0, 1), wind.outputs[kWindFrondRipple]);
    EXPECT_EQ(1.0f, wind.outputs[kWindLeaf1Ripple].z);
    EXPECT_EQ(0.0f, wind.outputs[kWindBranchAnchor].w);
}

TEST(TreeWind, PhasesAdvanceByTheirCurvesAtTheCurrentStrength)
{
    LocalWind wind;
    wind.gusting = false;
    // Row k is flat at k + 1, so its phase advances at that rate whatever the strength.
    for (int32_t k = 0; k < 10; ++k)
        for (int32_t s = 0; s < 10; ++s)
            wind.parameters.oscillators[k][s] = static_cast<float>(k + 1);
    wind.parameters.leafTwitch[0] = 2.0f;
    wind.Advance(true, 0.0);   // the first advance only starts the clock
    wind.Advance(true, 0.5);
    // After the step of 0.5, phase k stands at 0.5 * (k + 1).
    EXPECT_FLOAT_EQ(0.5f, wind.outputs[kWindGlobal].x);
    EXPECT_FLOAT_EQ(1.0f, wind.outputs[kWindBranch].x);
    EXPECT_FLOAT_EQ(1.5f, wind.outputs[kWindBranch].z);
    EXPECT_FLOAT_EQ(5.0f, wind.outputs[kWindFrondRipple].x);
    EXPECT_FLOAT_EQ(10.0f * 2.0f / 6.0f, wind.outputs[kWindLeaf1Twitch].y);
    EXPECT_EQ(0.0f, wind.outputs[kWindLeaf2Twitch].y) << "no twitch scalar for the second group";
}
