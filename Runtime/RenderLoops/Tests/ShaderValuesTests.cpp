/*
 * Checks how shader values are packed, stored and sent to draws, and when two draw states differ
 * enough for a pass to be applied again. Probe data takes the longest path: the chosen probes
 * become a node record, the record becomes pending values of a batch, and those reach the device's
 * builtin table when the batch applies or flushes them. The fixture tests draw on the queue, pass
 * context and device of the base fixture and share one global, the colour-space query, which is
 * cleared after a test. The draw-merge test works on plain structs alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Camera/ReflectionProbeSelection.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/RenderLoops/DrawMergeTest.h"
#include "Runtime/RenderLoops/NodeBatchContext.h"
#include "Runtime/RenderLoops/RenderLoopShaderValues.h"
#include "Runtime/RenderLoops/Tests/RenderLoopsTestSupport.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"

namespace
{
int32_t LinearSpace()
{
    return kLinearColorSpace;
}

// Reads the entry at a position in the sheet, counted in the order the entries were added, not by
// property id. The value is copied out of the sheet's raw data, so no pointer into the sheet
// outlives a later write.
Vector4f StoredVector(const ShaderPropertySheet& sheet, int32_t index)
{
    Vector4f value;
    std::memcpy(&value, sheet.GetValueData(sheet.GetValueOffset(index)), sizeof(value));
    return value;
}

class ShaderValuesTest : public RenderLoopsTest
{
protected:
    void TearDown() override
    {
        // The query is process-wide. Left in place, the linear space set by one test would convert
        // colours in the next, which may expect gamma values unchanged.
        SetActiveColorSpaceQuery(nullptr);
        RenderLoopsTest::TearDown();
    }
};

TEST_F(ShaderValuesTest, GammaColoursFollowTheActiveColourSpace)
{
    const int32_t id = ShaderPropertyName::Find("_TintColor");
    const Vector4f colour(0.5f, 1.0f, 2.0f, 0.3f);
    DynamicPropertySheet sheet;
    SetDynamicVector(sheet, id, colour, kDynamicVectorGammaColor);
    EXPECT_EQ(colour, StoredVector(sheet, 0));   // gamma space: unchanged

    SetActiveColorSpaceQuery(&LinearSpace);
    SetDynamicVector(sheet, id, colour, kDynamicVectorGammaColor);
    const Vector4f linear = StoredVector(sheet, 0);
    // Two curves are at work. Up to 1 the sRGB curve applies: ((0.5 + 0.055) / 1.055)^2.4 =
    // 0.2140. Above 1 it is a plain power: 2^2.2 = 4.5948, where the sRGB formula would give about
    // 4.95. The fourth component, 0.3, is not converted.
    EXPECT_NEAR(0.2140, linear.x, 5e-5);
    EXPECT_EQ(1.0f, linear.y);
    EXPECT_NEAR(4.5948, linear.z, 5e-5);
    EXPECT_EQ(0.3f, linear.w);
    // A later plain write to the flagged entry is converted as well; a plain entry never is.
    SetDynamicVector(sheet, id, Vector4f(0.01f, 0, 0, 0), 0);
    // 0.01 lies below the sRGB threshold of 0.04045, so the straight part of the curve applies, a
    // division by 12.92.
    EXPECT_FLOAT_EQ(0.01f / 12.92f, StoredVector(sheet, 0).x);
    const int32_t plain = ShaderPropertyName::Find("_PlainVector");
    SetDynamicVector(sheet, plain, colour, 0);
    EXPECT_EQ(colour, StoredVector(sheet, 1));
}

TEST_F(ShaderValuesTest, SettingTwiceUpdatesTheEntryUnlessAppending)
{
    const int32_t id = ShaderPropertyName::Find("_TwiceVector");
    DynamicPropertySheet sheet;
    SetDynamicVector(sheet, id, Vector4f(1, 1, 1, 1), 0);
    SetDynamicVector(sheet, id, Vector4f(2, 2, 2, 2), 0);
    ASSERT_EQ(1, sheet.GetPropertyCount());
    EXPECT_EQ(Vector4f(2, 2, 2, 2), StoredVector(sheet, 0));
    // With the append flag a second entry is added although the id is already there, so an id does
    // not identify a single entry in a sheet.
    SetDynamicVector(sheet, id, Vector4f(3, 3, 3, 3), kDynamicVectorAppend);
    ASSERT_EQ(2, sheet.GetPropertyCount());
    EXPECT_EQ(Vector4f(3, 3, 3, 3), StoredVector(sheet, 1));
}

TEST_F(ShaderValuesTest, SphericalHarmonicsPackIntoSevenVectors)
{
    // Each coefficient equals its own index, so an expected number names its source. The channels
    // follow one another, nine each: red 0 to 8, green 9 to 17, blue 18 to 26.
    float c[27];
    for (int32_t i = 0; i < 27; ++i)
        c[i] = static_cast<float>(i);
    Vector4f packed[7];
    PackSphericalHarmonics(c, packed);
    EXPECT_EQ(Vector4f(3, 1, 2, 0 - 6), packed[0]);      // red
    EXPECT_EQ(Vector4f(12, 10, 11, 9 - 15), packed[1]);  // green
    EXPECT_EQ(Vector4f(21, 19, 20, 18 - 24), packed[2]); // blue
    // The third component is tripled: 3 * c[6] = 18 here, and 3 * c[24] = 72 for blue below. The
    // same c[6] is subtracted from c[0] in the first red vector.
    EXPECT_EQ(Vector4f(4, 5, 18, 7), packed[3]);
    EXPECT_EQ(Vector4f(22, 23, 72, 25), packed[5]);
    // The last coefficient of each channel shares this vector, and its w is a constant 1. That is
    // why the reset below leaves (0, 0, 0, 1) in this slot and not zeros.
    EXPECT_EQ(Vector4f(8, 17, 26, 1), packed[6]);

    float record[27];
    for (float& value : record)
        value = 5.0f;
    BuiltinShaderParamValues& builtins = m_Device->GetBuiltinParamValues();
    builtins.vectors[FindBuiltinVectorSlot("vexra_SHC")] = Vector4f(7, 7, 7, 7);
    ResetAmbientValues(record, builtins);
    EXPECT_EQ(0.0f, record[26]);
    EXPECT_EQ(Vector4f(0, 0, 0, 1), builtins.vectors[FindBuiltinVectorSlot("vexra_SHC")]);
    EXPECT_EQ(Vector4f(0, 0, 0, 0), builtins.vectors[FindBuiltinVectorSlot("vexra_SHAr")]);
}

TEST_F(ShaderValuesTest, ChosenProbesFillTheNodeRecord)
{
    RendererReflectionProbes chosen;
    chosen.slots[0].boxCentre = Vector3f(1, 2, 3);
    chosen.slots[0].boxExtents = Vector3f(1, 1, 1);
    chosen.slots[0].textureID = 40;
    chosen.slots[0].decode = Vector4f(2, 1, 0, 0);
    chosen.slots[0].position = Vector3f(5, 6, 7);
    chosen.slots[0].boxProjection = 1.0f;
    chosen.slots[1].boxExtents = Vector3f(INFINITY, INFINITY, INFINITY);
    chosen.slots[1].textureID = 41;
    chosen.blend = 0.25f;
    NodeReflectionProbeData record;
    // A non-zero fill makes a byte that the function leaves unwritten show up in the comparison.
    std::memset(&record, 0xAB, sizeof(record));
    FillNodeReflectionProbeData(chosen, record);
    NodeReflectionProbeData expected{};
    // The position and the box-projection value share one vector, (5, 6, 7) and 1.
    expected.probes[0] = {{1, 2, 3}, {1, 1, 1}, 40, {2, 1, 0, 0}, {5, 6, 7, 1}};
    expected.probes[1] = {{0, 0, 0}, {INFINITY, INFINITY, INFINITY}, 41, {0, 0, 0, 0}, {0, 0, 0, 0}};
    expected.blend = 0.25f;
    // Bytewise equal: the tracker compares records so, padding included.
    EXPECT_EQ(std::memcmp(&record, &expected, sizeof(record)), 0);
}

TEST_F(ShaderValuesTest, ProbeValuesFlushTheRunAndWriteTheirRows)
{
    AddNode();
    AddNode();
    NodeBatchContext batch(m_PassContext, *m_Queue, true, false, false, *m_Device);
    batch.SetAppliedPass(AppliedPassInfo{0});
    batch.AddNode({0, 0});
    NodeReflectionProbeData record{};
    record.probes[0] = {{1, 2, 3}, {1, 1, 1}, 40, {2, 1, 0, 0}, {5, 6, 7, 1}};
    record.probes[1] = {{0, 0, 0}, {2, 2, 2}, 41, {1, 1, 0, 0}, {0, 0, 0, 0}};
    record.blend = 0.25f;
    // The pending run has to be drawn before the new values are stored, or node 0 would draw with
    // the probes of node 1.
    SetProbeValuesForDraw(batch, record);
    EXPECT_FALSE(batch.HasPendingRun());   // the node before drew with its own values
    EXPECT_EQ((std::vector<std::string>{"one 0"}), TakeDraws());
    batch.AddNode({1, 0});
    batch.Flush();
    const BuiltinShaderParamValues& builtins = m_Device->GetBuiltinParamValues();
    // The box is sent as corners: centre (1, 2, 3) plus extents 1 gives (2, 3, 4), minus extents
    // gives (0, 1, 2). The w of the first probe's minimum carries the blend, 0.25, while the
    // second probe's holds 1.
    EXPECT_EQ(Vector4f(2, 3, 4, 1), builtins.vectors[FindBuiltinVectorSlot("vexra_SpecCube0_BoxMax")]);
    EXPECT_EQ(Vector4f(0, 1, 2, 0.25f), builtins.vectors[FindBuiltinVectorSlot("vexra_SpecCube0_BoxMin")]);
    EXPECT_EQ(Vector4f(-2, -2, -2, 1), builtins.vectors[FindBuiltinVectorSlot("vexra_SpecCube1_BoxMin")]);
    EXPECT_EQ(Vector4f(2, 1, 0, 0), builtins.vectors[FindBuiltinVectorSlot("vexra_SpecCube0_HDR")]);
    EXPECT_EQ(Vector4f(5, 6, 7, 1), builtins.vectors[FindBuiltinVectorSlot("vexra_SpecCube0_ProbePosition")]);
    EXPECT_EQ(41u, builtins.textures[FindBuiltinTextureSlot("vexra_SpecCube1")].textureID);

    // The tracker sends a record once: the same record again neither flushes nor writes.
    ReflectionProbeTracker tracker;
    tracker.Apply(batch, record);
    // Empties the pending values left by the first Apply, so the zero count below shows that the
    // second one added nothing.
    batch.ApplyPendingValues();
    batch.AddNode({1, 0});
    tracker.Apply(batch, record);
    EXPECT_TRUE(batch.HasPendingRun());
    EXPECT_EQ(0, batch.GetPendingValues().GetPropertyCount());
    record.blend = 0.5f;
    tracker.Apply(batch, record);
    EXPECT_FALSE(batch.HasPendingRun());
    TakeDraws();

    // The device form clears the record and sends its zeros.
    BuiltinShaderParamValues& table = m_Device->GetBuiltinParamValues();
    // Writes straight to the table without a batch, and changes the caller's record as well.
    SetProbeValuesOnDevice(record, table);
    EXPECT_EQ(0, record.probes[0].texture);
    EXPECT_EQ(0u, table.textures[FindBuiltinTextureSlot("vexra_SpecCube0")].textureID);
    EXPECT_EQ(Vector4f(0, 0, 0, 1), table.vectors[FindBuiltinVectorSlot("vexra_SpecCube0_BoxMax")]);
}

TEST_F(ShaderValuesTest, RenderLoopPropertiesResolveInOrderWithRepeatedNamesSharingAnID)
{
    // Fills the id table, so it comes before the lookups by enum value.
    InitializeRenderLoopShaderValues();
    EXPECT_EQ(ShaderPropertyName::Find("_LightPos"), GetRenderLoopPropertyID(kRLPDeferredLightPos));
    EXPECT_EQ(GetRenderLoopPropertyID(kRLPDeferredLightPos), GetRenderLoopPropertyID(kRLPLegacyLightPos));
    EXPECT_EQ(GetRenderLoopPropertyID(kRLPDeferredShadowMapTexture), GetRenderLoopPropertyID(kRLPLegacyShadowMapTexture));
    // The enum value indexes the name table, so a name added to or dropped from one side alone
    // would shift the entries after it.
    EXPECT_STREQ("_CameraMotionVectorsTexture", kRenderLoopPropertyNames[kRLPCameraMotionVectorsTexture]);
    EXPECT_EQ(ShaderPropertyName::Find("_LastCameraNormalsTexture"), GetLegacyDeferredCameraTextureIDs()[3]);
}

TEST(DrawMergeTest, StateComparisonsTellWhenAPassMustBeApplied)
{
    int material = 0, otherMaterial = 0, pass = 0;
    RenderNode node;
    ResetRenderNode(node);
    RenderNode mirrored = node;
    mirrored.transformType = 4;
    // The addresses of locals serve only as distinct identities for materials, passes and lights.
    const void* lightPointers[2] = {&material, &pass};
    const float fades[2] = {0.5f, 1.0f};
    // Near 0.5 a float step is about 6e-8, so this value really differs in its bits. The
    // comparison must therefore use a tolerance, one that still tells 1e-5 apart.
    const float nearFades[2] = {0.5f + 1e-7f, 1.0f};
    const float farFades[2] = {0.5f + 1e-5f, 1.0f};
    DrawStateLights lights{nullptr, 1.0f, 1, 1, {1.0f, 1.0f}, lightPointers, fades};
    DrawStateLights nearLights = lights, farLights = lights, otherOrder = lights;
    nearLights.fades = nearFades;
    farLights.fades = farFades;
    const void* swapped[2] = {&pass, &material};
    otherOrder.lights = swapped;
    const DrawState base{&material, &pass, MakeDrawStateWord(0, node), MakeLightmapWord(node), &lights, 0};
    struct Case
    {
        const char* what;
        DrawState next;
        // True means the pass must be applied again. Material, pass, state word and lightmap count
        // in all three comparisons; the light block counts only in the forward one, the stencil
        // bit only in the deferred one.
        bool different, forward, deferred;
    };
    const Case cases[] = {
        {"the same", base, false, false, false},
        {"another material", {&otherMaterial, &pass, base.stateWord, base.lightmapIndices, &lights, 0}, true, true, true},
        {"mirrored", {&material, &pass, MakeDrawStateWord(0, mirrored), base.lightmapIndices, &lights, 0}, true, true, true},
        {"another lightmap", {&material, &pass, base.stateWord, 3, &lights, 0}, true, true, true},
        {"fades 1e-7 apart", {&material, &pass, base.stateWord, base.lightmapIndices, &nearLights, 0}, false, false, false},
        {"fades 1e-5 apart", {&material, &pass, base.stateWord, base.lightmapIndices, &farLights, 0}, false, true, false},
        {"lights in another order", {&material, &pass, base.stateWord, base.lightmapIndices, &otherOrder, 0}, false, true, false},
        {"no light block", {&material, &pass, base.stateWord, base.lightmapIndices, nullptr, 0}, false, true, false},
        {"a light-layer stencil bit", {&material, &pass, base.stateWord, base.lightmapIndices, &lights, 0x20}, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.different, CompareDrawState(base, c.next));
        EXPECT_EQ(c.forward, CompareDrawStateForward(base, c.next));
        EXPECT_EQ(c.deferred, CompareDrawStateDeferred(base, c.next));
    }
    // The state word: sub-shader, negative scale, LOD fade mode, shadow range.
    RenderNode fading = mirrored;
    // The negative fade appears as 3 in the fade field, the mirrored transform sets the scale bit,
    // and the third argument sets the shadow-range bit. The sub-shader index, 5, sits unshifted in
    // the low bits.
    fading.lodFade = -0.5f;
    EXPECT_EQ(5u | kDrawStateNegativeScale | 3u << kDrawStateLODFadeShift | kDrawStateShadowRange,
              MakeDrawStateWord(5, fading, true));
}
}  // namespace
