/*
 * Checks the state and helpers that the graphics device base class shares between back ends, using
 * SpyGfxDevice as the concrete device. Most tests set a value through the public interface and
 * read it back from the matrices, built-in shader parameters or surface records derived from it.
 * Where it matters whether a call reached the back end, the test turns recording on and counts
 * calls by name, so recording must start before the call of interest. Capabilities and hooks are
 * global: the fixture restores the capabilities, and the one test that installs hooks clears them
 * itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"

namespace
{
// A perspective projection with clip depth from -1 to 1; left/right and bottom/top off centre.
Matrix4x4f Frustum(float left, float right, float bottom, float top, float nearPlane, float farPlane)
{
    // Elements are stored column by column, so m[8] and m[9] hold the off-centre shift and m[11] =
    // -1 makes w the distance in front of the viewer.
    Matrix4x4f m;
    std::memset(m.m_Data, 0, sizeof(m.m_Data));
    m[0] = 2.0f * nearPlane / (right - left);
    m[5] = 2.0f * nearPlane / (top - bottom);
    m[8] = (right + left) / (right - left);
    m[9] = (top + bottom) / (top - bottom);
    // With near 1 and far 100 this is -101/99 and m[14] is -200/99. At distance 1 depth is (101 -
    // 200) / 99 = -1 with w = 1, and at distance 100 it is 100 with w = 100, so 1.
    m[10] = -(farPlane + nearPlane) / (farPlane - nearPlane);
    m[11] = -1.0f;
    m[14] = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
    return m;
}

// Clip-space depth / w of a view-space point on the axis at distance d.
float DepthAt(const Matrix4x4f& m, float d)
{
    // The viewer looks down negative z, so a point in front has a negative coordinate. On the axis
    // x and y are zero and their terms drop out.
    const float z = -d;
    return (m[10] * z + m[14]) / (m[11] * z + m[15]);
}

void ExpectMatrixNear(const Matrix4x4f& expected, const Matrix4x4f& actual)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], actual[i], 1e-5f) << "element " << i;
}

// Projection results depend on the global capability record, which tests change, so it is saved
// and restored around each test.
class GfxDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Caps = GetGraphicsCaps(); }
    void TearDown() override { GetGraphicsCaps() = m_Caps; }
    GraphicsCaps m_Caps;
};
}  // namespace

TEST_F(GfxDeviceTest, BuiltinNamesResolveWithAliasesAndArrays)
{
    struct Case
    {
        const char* name;
        char group;   // v vector, m matrix, i instance matrix, t texture
        int32_t index;
        int32_t arraySize;
    };
    // A plain array name gives the first index and the full size, and a name ending in a number
    // gives one element of size 1: vexra_LightPosition is 8, so element 3 is 11. An alias resolves
    // to the same slot, as glstate_light2_position does with 8 + 2 = 10. Sizes are compared for
    // vectors and matrices only.
    const Case cases[] = {
        {"vexra_LightPosition", 'v', 8, 8},     {"vexra_LightPosition3", 'v', 11, 1},
        {"glstate_light2_position", 'v', 10, 1}, {"_ShadowOffsets", 'v', 47, 4},
        {"vexra_StereoScaleOffset", 'v', 112, 1}, {"_World2Shadow", 'm', 6, 4},
        {"vexra_WorldToShadow", 'm', 6, 4},     {"_World2Shadow3", 'm', 9, 1},
        {"_LightMatrix0", 'm', 15, 1},          {"_Object2World", 'i', 0, 0},
        {"vexra_MatrixVP", 'i', 5, 0},          {"greyscaleRamp", 't', 6, 0},
        {"vexra_ProbeVolumeSH", 't', 22, 0},
    };
    for (const Case& c : cases)
    {
        int32_t index = -1;
        bool found = false;
        switch (c.group)
        {
            case 'v': found = GetBuiltinVectorParamIndex(c.name, index); break;
            case 'm': found = GetBuiltinMatrixParamIndex(c.name, index); break;
            case 'i': found = GetBuiltinInstanceMatrixParamIndex(c.name, index); break;
            default: found = GetBuiltinTextureParamIndex(c.name, index); break;
        }
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(c.index, index) << c.name;
        if (c.group == 'v')
        {
            EXPECT_EQ(c.arraySize, GetBuiltinVectorParamArraySize(index)) << c.name;
        }
        if (c.group == 'm')
        {
            EXPECT_EQ(c.arraySize, GetBuiltinMatrixParamArraySize(index)) << c.name;
        }
    }
    int32_t index = -1;
    // Entry 113 is stored with a space after the prefix, as the name query below shows, so the
    // spelling with an underscore finds nothing.
    EXPECT_FALSE(GetBuiltinVectorParamIndex("vexra_LightIndicesOffsetAndCount", index));
    // The array has 8 elements, numbered 0 to 7. Accepting 8 would give index 16, which lies
    // outside it.
    EXPECT_FALSE(GetBuiltinVectorParamIndex("vexra_LightPosition8", index));
    // An index without a name, negative ones included, answers a fixed text instead of null, so
    // callers can print it directly.
    EXPECT_STREQ("<noninit>", GetBuiltinMatrixParamName(19));
    EXPECT_STREQ("<noninit>", GetBuiltinVectorParamName(-1));
    EXPECT_STREQ("vexra LightIndicesOffsetAndCount", GetBuiltinVectorParamName(113));
    EXPECT_STREQ("vexra_ProbeVolumeSH", GetBuiltinTextureParamName(22));
}

TEST_F(GfxDeviceTest, BuiltinValuesStartWithLightPositionsAndStereoScale)
{
    const BuiltinShaderParamValues values;
    // Checks the first and last light position, 8 and 15, and the entry just behind them, so an
    // initialisation loop that is one too short or too long fails.
    EXPECT_EQ(1.0f, values.vectors[8].x);
    EXPECT_EQ(1.0f, values.vectors[15].x);
    EXPECT_EQ(0.0f, values.vectors[16].x);
    EXPECT_EQ(1.0f, values.vectors[112].y);
    EXPECT_EQ(0.0f, values.vectors[112].z);
    EXPECT_EQ(-1, values.textures[22].values[3]);
    EXPECT_EQ(1, values.textures[0].values[1]);
}

TEST_F(GfxDeviceTest, InvertingAfterSettingMatchesSettingWhileInvertedForAnOffCentreProjection)
{
    GetGraphicsCaps().usesMinusOneToOneClipDepth = false;
    // Off centre on purpose: m[8] is 0.4 and m[9] is 0.5 here, while a centred frustum leaves both
    // at zero and would hide a sign treated differently by the two orders.
    const Matrix4x4f projection = Frustum(-0.3f, 0.7f, -0.2f, 0.6f, 0.5f, 50.0f);

    SpyGfxDevice invertedLater;
    invertedLater.SetProjectionMatrix(projection);
    invertedLater.SetInvertProjectionMatrix(true);

    SpyGfxDevice invertedFirst;
    invertedFirst.SetInvertProjectionMatrix(true);
    invertedFirst.SetProjectionMatrix(projection);

    ExpectMatrixNear(invertedFirst.GetDeviceProjectionMatrix(), invertedLater.GetDeviceProjectionMatrix());
    // The shader parameter follows the switch: -1 while inverted and 1 otherwise.
    EXPECT_EQ(-1.0f, invertedLater.GetBuiltinParamValues().vectors[38].x);
    ExpectMatrixNear(projection, invertedLater.GetProjectionMatrix());   // the matrix as set is kept

    // Inverting twice flips once; turning it off restores the matrix.
    const Matrix4x4f flipped = invertedLater.GetDeviceProjectionMatrix();
    invertedLater.SetInvertProjectionMatrix(true);
    ExpectMatrixNear(flipped, invertedLater.GetDeviceProjectionMatrix());
    invertedLater.SetInvertProjectionMatrix(false);
    SpyGfxDevice plain;
    plain.SetProjectionMatrix(projection);
    ExpectMatrixNear(plain.GetDeviceProjectionMatrix(), invertedLater.GetDeviceProjectionMatrix());
    EXPECT_EQ(1.0f, invertedLater.GetBuiltinParamValues().vectors[38].x);
}

TEST_F(GfxDeviceTest, DeviceProjectionMapsDepthForwardOrReversed)
{
    const Matrix4x4f projection = Frustum(-1.0f, 1.0f, -1.0f, 1.0f, 1.0f, 100.0f);
    struct Case
    {
        bool minusOneToOne;
        bool reversed;
        float nearDepth;
        float farDepth;
    };
    // The frustum itself gives -1 at the near plane and 1 at the far plane. For a range from 0 to
    // 1 that becomes (-1 + 1) / 2 = 0 and (1 + 1) / 2 = 1, and a reversed buffer swaps the two
    // ends.
    const Case cases[] = {
        {false, false, 0.0f, 1.0f},
        {false, true, 1.0f, 0.0f},
        {true, false, -1.0f, 1.0f},   // kept as given
    };
    for (const Case& c : cases)
    {
        // The capabilities are set before the projection is, because the device matrix is derived
        // for the clip range and depth direction they describe.
        GetGraphicsCaps().usesMinusOneToOneClipDepth = c.minusOneToOne;
        GetGraphicsCaps().usesReversedZBuffer = c.reversed;
        SpyGfxDevice device;
        device.SetProjectionMatrix(projection);
        EXPECT_NEAR(c.nearDepth, DepthAt(device.GetDeviceProjectionMatrix(), 1.0f), 1e-5f) << c.reversed;
        EXPECT_NEAR(c.farDepth, DepthAt(device.GetDeviceProjectionMatrix(), 100.0f), 1e-5f) << c.reversed;
        EXPECT_TRUE((device.GetTransformChanges() & kGfxChangedProjection) != 0);
    }
}

TEST_F(GfxDeviceTest, ViewMatrixResetsWorldAndFeedsTheDerivedMatrices)
{
    SpyGfxDevice device;
    Matrix4x4f world = Matrix4x4f::identity;
    world[12] = 5.0f;
    device.SetWorldMatrix(world);
    Matrix4x4f view = Matrix4x4f::identity;
    view[13] = -2.0f;
    // Setting the view puts the world matrix back to identity, so the world set above is lost.
    // Callers must set the view first and the world after it.
    device.SetViewMatrix(view);
    ExpectMatrixNear(view, device.GetWorldViewMatrix());   // view x identity
    ExpectMatrixNear(Matrix4x4f::identity, device.GetWorldMatrix());
    // The inverse of a move by -2 is a move by 2, and it must already be in the built-in
    // parameters without a further call.
    EXPECT_NEAR(2.0f, device.GetBuiltinParamValues().matrices[kShaderMatInvView][13], 1e-6f);
    device.SetWorldMatrix(world);
    EXPECT_NEAR(5.0f, device.GetWorldViewMatrix()[12], 1e-6f);
    EXPECT_NEAR(-2.0f, device.GetWorldViewMatrix()[13], 1e-6f);

    // Only bit 2 of the type counts: 4 has it and turns the backface on, while 2 does not and
    // turns it off again.
    device.SetWorldMatrixAndType(world, 4);   // odd negative scale
    EXPECT_TRUE(device.GetBackface());
    device.SetWorldMatrixAndType(world, 2);
    EXPECT_FALSE(device.GetBackface());
}

TEST_F(GfxDeviceTest, SaveAndRestoreStateCopiesTransformsAndBuiltins)
{
    SpyGfxDevice source;
    Matrix4x4f view = Matrix4x4f::identity;
    view[14] = -3.0f;
    source.SetViewMatrix(view);
    source.SetGlobalDepthBias(1.5f, 2.5f);
    source.SetStereoScaleOffset(0.5f, 1.0f, 0.25f, 0.0f);
    SpyGfxDevice copy;
    // The values read back below come from three separate places, the transforms, the depth bias
    // and the built-in parameters, so a copy that leaves one out is noticed.
    copy.CopyStateFrom(source);
    ExpectMatrixNear(view, copy.GetViewMatrix());
    float bias = 0.0f, slope = 0.0f;
    copy.GetGlobalDepthBias(bias, slope);
    EXPECT_EQ(1.5f, bias);
    EXPECT_EQ(2.5f, slope);
    EXPECT_EQ(0.25f, copy.GetBuiltinParamValues().vectors[kShaderVecStereoScaleOffset].z);
}

TEST_F(GfxDeviceTest, TextureIdsStartAfterTenAndNeverRepeat)
{
    SpyGfxDevice device;
    const TextureID first = device.CreateTextureID();
    EXPECT_GE(first, 11u);
    const TextureID second = device.CreateTextureID();
    EXPECT_GT(second, first);
    // The two calls may be evaluated in either order, so the test can ask for different ids but
    // not for increasing ones.
    EXPECT_NE(device.CreateComputeBufferID(), device.CreateComputeBufferID());
}

TEST_F(GfxDeviceTest, DefaultVertexBuffersGrowToPowersOfTwo)
{
    SpyGfxDevice device;
    GfxBuffer* normals = device.GetDefaultVertexBuffer(2, 0);
    ASSERT_NE(nullptr, normals);
    // A request for 0 vertices still yields room for one, 28 bytes or seven floats. That is why
    // the later request for 1 gets the same buffer back.
    EXPECT_EQ(28u, normals->desc.size);
    float values[7];
    std::memcpy(values, device.GetBufferData(normals), sizeof(values));
    EXPECT_EQ(-1.0f, values[2]);
    EXPECT_EQ(1.0f, values[3]);
    EXPECT_EQ(-1.0f, values[6]);
    EXPECT_EQ(normals, device.GetDefaultVertexBuffer(2, 1));
    // 5 vertices round up to 8, so the new buffer has 8 x 28 = 224 bytes. The old one is deleted,
    // and normals must not be used from here on.
    GfxBuffer* larger = device.GetDefaultVertexBuffer(2, 5);
    EXPECT_EQ(8u * 28u, larger->desc.size);
    EXPECT_EQ(1, device.GetLiveBufferCount());   // the smaller one was deleted

    GfxBuffer* colors = device.GetDefaultVertexBuffer(1, 3);
    uint32_t words[2];
    // Reads the vertex at index 3, the last of the four that a request for 3 is rounded up to, so
    // the spare room must be filled as well.
    std::memcpy(words, device.GetBufferData(colors) + 3 * 8, sizeof(words));
    EXPECT_EQ(0x00FF0000u, words[0]);
    EXPECT_EQ(0x000000FFu, words[1]);
    EXPECT_EQ(4u * 8u, colors->desc.size);
}

TEST_F(GfxDeviceTest, RenderTargetsRefuseSurfacesOfTheWrongKind)
{
    SpyGfxDevice device;
    RenderSurfaceHandle color = device.CreateRenderColorSurface(20, 64, 32, 1, 1, 2, 0, 0, 0);
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(21, 64, 32, 1, 1, 2, 0, 0, 0);
    device.SetRecording(true);
    {
        LogCapture capture;
        GfxRenderTargetSetup setup;
        setup.colorCount = 1;
        // The setup is reused and corrected one member at a time, so each refusal has a single
        // cause.
        setup.color[0] = depth;
        device.SetRenderTargets(setup);
        EXPECT_TRUE(capture.Contains("SetRenderTargets: Cannot set a depth surface as a color render target"));
        setup.color[0] = color;
        setup.depth = color;
        device.SetRenderTargets(setup);
        EXPECT_TRUE(capture.Contains("SetRenderTargets: Cannot set a color surface as a depth render target"));
        // Both refusals must come before the back end is called, leaving the current targets
        // alone.
        EXPECT_EQ(0u, device.CountCalls("SetRenderTargetsImpl"));
        setup.depth = depth;
        setup.mipLevel = 2;
        setup.cubemapFace = 3;
        device.SetRenderTargets(setup);
        EXPECT_EQ(1u, device.CountCalls("SetRenderTargetsImpl"));
        EXPECT_EQ(2, device.GetRenderTargetValues()[0]);
        EXPECT_EQ(64, device.GetCurrentTargetWidth());
        EXPECT_EQ(32, device.GetCurrentTargetHeight());
    }
    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depth);
    // Destroying takes the handle by reference and clears it, so the caller isn't left with a
    // dangling pointer.
    EXPECT_EQ(nullptr, color);
    EXPECT_EQ(nullptr, depth);
}

TEST_F(GfxDeviceTest, SurfaceCreationFailureIsMarkedAndBackBuffersAreNotDestroyed)
{
    SpyGfxDevice device;
    // A failed creation still returns a record, marked by a flag, and not null. Callers must
    // therefore test the flag, and must destroy the record like any other.
    device.FailSurfaceCreation(true);
    RenderSurfaceHandle failed = device.CreateRenderColorSurface(30, 8, 8, 1, 1, 2, 0, 0, 0);
    ASSERT_NE(nullptr, failed);
    EXPECT_NE(0u, failed->flags & kSurfaceCreationFailed);
    EXPECT_EQ(1, failed->samples);
    device.DestroyRenderSurface(failed);

    // The shell's records are the device's own kind (their back-end data is copied too).
    RenderSurfaceBase* shellColor = device.AllocRenderSurface(true);
    shellColor->width = 320;
    device.SetBackBufferColorDepthSurface(shellColor, nullptr);
    // Freed before anything is read back, so the width of 320 below has to come from the device's
    // own copy.
    device.DeallocRenderSurface(shellColor);
    RenderSurfaceHandle backBuffer = device.GetBackBufferColorSurface();
    ASSERT_NE(nullptr, backBuffer);
    EXPECT_EQ(320, backBuffer->width);
    EXPECT_TRUE(device.IsRenderingToBackBuffer());
    device.SetRecording(true);
    // A copy is passed because destroying an ordinary surface clears the handle. For the back
    // buffer the call must do nothing, so the copy keeps its value.
    RenderSurfaceHandle handle = backBuffer;
    device.DestroyRenderSurface(handle);
    EXPECT_EQ(backBuffer, handle);
    EXPECT_EQ(0u, device.CountCalls("DestroyRenderSurfacePlatform"));
}

TEST_F(GfxDeviceTest, StateObjectsAreSharedForEqualDescriptions)
{
    SpyGfxDevice device;
    GfxBlendState blend{};
    blend.renderTarget[0].writeMask = 15;
    GfxBlendState other = blend;
    // The descriptions differ in one member of a render target other than the first, so a
    // comparison that stops at target 0 would wrongly share them.
    other.renderTarget[3].srcBlend = 1;
    EXPECT_EQ(device.CreateBlendState(blend), device.CreateBlendState(blend));
    EXPECT_NE(device.CreateBlendState(blend), device.CreateBlendState(other));
    GfxRasterState raster{};
    raster.cullMode = 2;
    EXPECT_EQ(device.CreateRasterState(raster), device.CreateRasterState(raster));
    // Six create calls leave three objects: two blend states and one raster state.
    EXPECT_EQ(3u, device.GetStateObjectCount());
}

TEST_F(GfxDeviceTest, StatisticsSaveRestoreAndScreenEstimate)
{
    GfxDeviceStats fresh;
    EXPECT_EQ(49152, fresh.screenMemory);
    fresh.SetScreenParams(1024, 768, -1, -1, -1);
    EXPECT_EQ(1024 * 768 * 12, fresh.screenMemory);
    // Passing 8 and 0 where the call above had -1 still gives 12 per pixel, 1200 for this size.
    fresh.SetScreenParams(10, 10, 8, -1, 0);
    EXPECT_EQ(10 * 10 * 12, fresh.screenMemory);

    SpyGfxDevice device;
    device.AddSetPassCallStat();
    // One pass is counted at the save and three before the restore; going back to 1 shows that the
    // restore replaces the counters and doesn't add to them.
    device.SaveStats();
    device.AddSetPassCallStat();
    device.AddSetPassCallStat();
    device.RestoreStats();
    EXPECT_EQ(1u, device.GetFrameStats().frame.setPassCalls);

    device.BeginFrameStats();
    EXPECT_TRUE(device.GetFrameStats().running);
    device.EndFrameStats();
    const float once = device.GetFrameStats().frameTime;
    device.BeginFrameStats();
    device.EndFrameStats();
    // Frame time adds up over several begin and end pairs. Equal is allowed because the clock may
    // not advance during so short a frame.
    EXPECT_GE(device.GetFrameStats().frameTime, once);
    device.ResetFrameStats();
    EXPECT_EQ(0u, device.GetFrameStats().frame.setPassCalls);
}

TEST_F(GfxDeviceTest, SmallDefaultsAndMessages)
{
    SpyGfxDevice device;
    device.DestroyGpuProgram(nullptr);
    EXPECT_EQ(128, device.GetMaxComputeBufferInputs());
    EXPECT_EQ(2, device.GetDefaultHDRRenderTextureFormat());
    EXPECT_TRUE(device.ShouldSkipJobSync());
    EXPECT_EQ(0u, device.InsertCPUFence());
    {
        LogCapture capture;
        device.ReloadShadersAndTextures(2);
        EXPECT_TRUE(capture.Contains("Cannot reload shaders on this platform"));
    }
    device.SetStereoEyeIndex(1);
    EXPECT_EQ(1.0f, device.GetBuiltinParamValues().vectors[kShaderVecStereoEyeIndex].x);
    device.SetStereoEyeIndex(0);
    EXPECT_EQ(0.0f, device.GetBuiltinParamValues().vectors[kShaderVecStereoEyeIndex].x);

    struct FlipCase
    {
        RectInt rect;
        int32_t height;
        RectInt flipped;
    };
    // The new y is height - y - rectangle height: 100 - 0 - 20 = 80. In the second case it is 100
    // - 90 - 20 = -10, so y is raised to 0 and the height shrinks from 20 to 10.
    const FlipCase flips[] = {
        {{0, 0, 10, 20}, 100, {0, 80, 10, 20}},
        {{5, 90, 10, 20}, 100, {5, 0, 10, 10}},   // clipped at the top edge
    };
    for (const FlipCase& c : flips)
        EXPECT_EQ(c.flipped, GfxDevice::FlipRectY(c.rect, c.height));

    int32_t called = 0;
    device.SetRecording(true);
    // The callback has run by the time the call returns, so a pointer to a local variable will do
    // as its data. The hooks on both sides let the device forget state that the callback may have
    // changed.
    device.InsertCustomMarkerCallback([](void* data) { ++*static_cast<int32_t*>(data); }, &called);
    EXPECT_EQ(1, called);
    EXPECT_EQ(1u, device.CountCalls("BeforePluginEvent"));
    EXPECT_EQ(1u, device.CountCalls("AfterPluginEvent"));
}

TEST_F(GfxDeviceTest, SurfaceAliasesCopyTheRecordUnderANewTextureId)
{
    SpyGfxDevice device;
    RenderSurfaceHandle color = device.CreateRenderColorSurface(40, 16, 8, 1, 4, 2, 3, 0, 0);
    device.SetRecording(true);
    // The alias is a separate record: it takes over size and sample count but has its own texture
    // id, and the original keeps 40.
    RenderSurfaceBase* alias = device.CreateRenderSurfaceAlias(41, color);
    EXPECT_EQ(41u, alias->textureID);
    EXPECT_EQ(40u, color->textureID);
    EXPECT_EQ(16, alias->width);
    EXPECT_EQ(4, alias->samples);
    EXPECT_EQ(1u, device.CountCalls("AliasRenderSurfacePlatform"));
    // The alias is given back as a bare record, while the surface itself is destroyed once,
    // through the original.
    device.DeallocRenderSurface(alias);
    device.DestroyRenderSurface(color);
}

TEST_F(GfxDeviceTest, CustomMarkersGoToThePluginEventHook)
{
    // Static, so that the lambda can write to it without a capture.
    static int32_t s_Event = -1;
    GfxDeviceHooks hooks;
    hooks.pluginEvent = [](int32_t event) { s_Event = event; };
    SetGfxDeviceHooks(&hooks);
    SpyGfxDevice device;
    device.InsertCustomMarker(7);
    EXPECT_EQ(7, s_Event);
    SetGfxDeviceHooks(nullptr);
    device.InsertCustomMarker(9);   // no dispatcher: nothing
    EXPECT_EQ(7, s_Event);
}
