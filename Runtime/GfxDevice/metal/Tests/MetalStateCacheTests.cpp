/*
 * Checks that the device creates one state object per distinct description and translates
 * descriptions correctly into Metal's terms. The command log gets a line when an object is really
 * created, so a repeated request that adds no line was answered from the cache. The fixture
 * supplies two programs and a vertex layout, from which Key builds complete pipeline keys that
 * vary only in blend state and sample count. Expected texts spell out the translated values, such
 * as the reversed depth comparison and the shifted vertex buffer indices.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceFixture.h"

namespace
{

// Keeps the programs and the layout alive for the whole test, since the pipeline keys hold only
// pointers to them.
class StateCacheTest : public MetalDeviceTest
{
protected:
    void SetUp() override
    {
        // The base comes first because the programs need its device. The log is cleared last, so
        // that tests see only what they create themselves.
        MetalDeviceTest::SetUp();
        vertex = CreateTestProgram(kShaderGpuProgramMetalVS);
        fragment = CreateTestProgram(kShaderGpuProgramMetalFS);
        fragment->SetName("Test/Unlit");
        // The arguments are stream, offset, format and component count. Channel 0 is three floats
        // at offset 0, and channel 2 is four normalized bytes at offset 12, right behind them.
        layout.channels[0] = PackMetalVertexChannel(0, 0, 0, 3);
        layout.channels[2] = PackMetalVertexChannel(0, 12, 2, 4);
        log->clear();
    }
    void TearDown() override
    {
        // The programs are destroyed through the device, so this has to happen before the base
        // tears it down.
        device->DestroyGpuProgram(vertex);
        device->DestroyGpuProgram(fragment);
        MetalDeviceTest::TearDown();
    }
    RenderPipelineKey Key(const DeviceBlendState* blend, int32_t samples) const
    {
        RenderPipelineKey key = MakeRenderPipelineKey();
        key.vertexProgram = vertex;
        key.fragmentProgram = fragment;
        key.vertexDeclaration = &layout;
        key.blendState = blend;
        // One bit per channel: 5 is bits 0 and 2, the two channels that the layout fills.
        key.channelMask = 5;
        // Twelve bytes of position and four of colour data make a vertex of 16 bytes.
        key.strides[0] = 16;
        key.colorFormats[0] = mtl::MTLPixelFormatBGRA8Unorm;
        key.depthFormat = mtl::MTLPixelFormatDepth32Float;
        key.stencilFormat = mtl::MTLPixelFormatStencil8;
        key.sampleCount = samples;
        // Stream n is bound at buffer n + 1, which is why the logs show stream 0 as b1 and
        // layout1.
        key.firstVertexBufferIndex = 1;
        return key;
    }
    static GfxBlendState Blend(uint8_t mask, uint8_t src, uint8_t dst, uint32_t flags)
    {
        GfxBlendState blend{};
        // Every target gets the same entry, with the same factors for colour and alpha.
        for (GfxBlendTarget& target : blend.renderTarget)
            target = GfxBlendTarget{mask, src, dst, src, dst, 0, 0, 0};
        blend.flags = flags;
        return blend;
    }

    GpuProgramMetal* vertex = nullptr;
    GpuProgramMetal* fragment = nullptr;
    MetalVertexLayout layout{};
};

// Equal pointers show that a description is looked up by its contents, not by the address of the
// caller's struct. The unequal pairs differ in a single field, so each of those fields must be
// part of the lookup.
TEST_F(StateCacheTest, EqualDescriptionsGiveOneStateObject)
{
    EXPECT_EQ(device->CreateBlendState(Blend(15, 5, 10, 0)), device->CreateBlendState(Blend(15, 5, 10, 0)));
    EXPECT_NE(device->CreateBlendState(Blend(15, 5, 10, 0)), device->CreateBlendState(Blend(7, 5, 10, 0)));
    EXPECT_EQ(device->CreateDepthState(GfxDepthState{1, 4}), device->CreateDepthState(GfxDepthState{1, 4}));
    EXPECT_NE(device->CreateDepthState(GfxDepthState{1, 4}), device->CreateDepthState(GfxDepthState{0, 4}));
    GfxStencilState stencil{};
    stencil.stencilEnable = 1;
    stencil.readMask = stencil.writeMask = 0xFF;
    stencil.front = GfxStencilFace{3, 2, 0, 0};
    EXPECT_EQ(device->CreateStencilState(stencil), device->CreateStencilState(stencil));
    EXPECT_EQ(device->CreateRasterState(GfxRasterState{2, 1, 0.5f}), device->CreateRasterState(GfxRasterState{2, 1, 0.5f}));
    // One depth-stencil state per key, whatever asks for it.
    for (int32_t i = 0; i < 3; ++i)
    {
        DepthStencilKey key = MakeDepthStencilKey();
        key.depth = device->CreateDepthState(GfxDepthState{1, 2});
        key.depthWritable = 1;
        device->CreateDepthStencilState(key);
    }
    // Three equal requests leave one line. The requested comparison 2 is Less and appears as
    // Greater, because the depth range is reversed.
    EXPECT_EQ("newDepthStencilState DepthState_#0 depth=Greater write=1 front=none back=none\n", log->text());
    // Samplers: one per key, labelled by filter and wrap; anisotropy clamped to 16.
    log->clear();
    mtl::MTLSamplerState* trilinear = device->GetSamplerState(MetalSamplerKey{2, 1, 32, 1});
    EXPECT_EQ(trilinear, device->GetSamplerState(MetalSamplerKey{2, 1, 32, 1}));
    // An anisotropy of 0 is logged as 1, so the clamp has a lower end as well.
    device->GetSamplerState(MetalSamplerKey{0, 0, 0, 0});
    EXPECT_EQ("newSamplerState Sampler_flt2_wrap1 min=1 mag=1 mip=2 aniso=16 address=0,0,0\n"
              "newSamplerState Sampler_flt0_wrap0 min=0 mag=0 mip=1 aniso=1 address=2,2,2\n",
              log->text());
}

TEST_F(StateCacheTest, DepthCompareIsReversedAndStencilFacesFollowTheKey)
{
    struct Case
    {
        uint8_t depthCompare;
        uint8_t frontCompare, backCompare;
        bool flip, swapCaps;
        const char* expected;
    };
    // Reversal turns 2 into Greater and 4 into GreaterEqual, while Equal and Always stay as they
    // are. Stencil comparisons are not reversed: 2 remains Less there. A face with comparison 0 is
    // left out as none.
    const Case cases[] = {
        {2, 0, 0, false, false, "depth=Greater write=1 front=none back=none"},
        {8, 0, 0, false, false, "depth=Always write=1 front=none back=none"},
        {4, 0, 0, false, false, "depth=GreaterEqual write=1 front=none back=none"},
        {3, 2, 0, false, false, "depth=Equal write=1 front=Less/0/0/2/255/15 back=none"},
        {3, 2, 6, true, false, "depth=Equal write=1 front=Less/0/0/2/255/15 back=NotEqual/0/0/2/255/15"},
        {3, 2, 6, true, true, "depth=Equal write=1 front=NotEqual/0/0/2/255/15 back=Less/0/0/2/255/15"},
    };
    // Numbers the states in order of creation. Each case must therefore create exactly one new
    // state, or the later labels no longer match.
    int32_t number = 0;
    for (const Case& c : cases)
    {
        GetGraphicsCaps().metal.swapStencilFaces = c.swapCaps;
        GfxStencilState stencil{};
        stencil.stencilEnable = 1;
        stencil.readMask = 0xFF;
        stencil.writeMask = 15;
        stencil.front = GfxStencilFace{c.frontCompare, 2, 0, 0};
        stencil.back = GfxStencilFace{c.backCompare, 2, 0, 0};
        DepthStencilKey key = MakeDepthStencilKey();
        key.depth = device->CreateDepthState(GfxDepthState{1, c.depthCompare});
        key.stencil = device->CreateStencilState(stencil);
        // The last two cases share their depth and stencil states, so only this byte separates
        // their keys: 1 in the fifth, 2 in the sixth. With equal bytes the sixth would be found in
        // the cache and log nothing.
        key.flipFaces = c.flip ? 1 : 0;
        key.depthWritable = 1;
        key.stencilAllowed = 1;
        // The flip byte takes part in the key: a flipped key is a state of its own.
        key.flipFaces = static_cast<uint8_t>(c.swapCaps ? 2 : key.flipFaces);
        log->clear();
        device->CreateDepthStencilState(key);
        EXPECT_EQ("newDepthStencilState DepthState_#" + std::to_string(number++) + " " + c.expected + "\n", log->text());
    }
}

TEST_F(StateCacheTest, APipelineKeyIsCompiledOnce)
{
    // Source factor 1 and destination factor 0 replace the target, so with the full mask of 15 no
    // blending is set up. Flag 1 asks for alpha to coverage, which appears only with several
    // samples.
    const DeviceBlendState* opaque = device->CreateBlendState(Blend(15, 1, 0, 1));
    const DeviceBlendState* masked = device->CreateBlendState(Blend(7, 1, 0, 1));
    mtl::MTLRenderPipelineState* first = device->CreateRenderPipelineState(Key(opaque, 1));
    EXPECT_EQ(first, device->CreateRenderPipelineState(Key(opaque, 1)));
    // Four samples: another pipeline, alpha to coverage from the blend flags; a replace entry with
    // write mask 7 still blends (the mask applies only with blending on).
    mtl::MTLRenderPipelineState* multisampled = device->CreateRenderPipelineState(Key(opaque, 4));
    EXPECT_NE(first, multisampled);
    device->CreateRenderPipelineState(Key(masked, 1));
    device->CreateRenderPipelineState(Key(masked, 1));
    // Five requests for three different keys give three lines, in the order in which the keys were
    // first used.
    EXPECT_EQ("newRenderPipelineState Test/Unlit vertex=vertMain fragment=fragMain samples=1 a2c=0 depth=Depth32Float "
              "stencil=Stencil8 color0=BGRA8Unorm attr0=Float3@0/b1 attr1=UChar4Normalized@12/b1 layout1=16/1/1\n"
              "newRenderPipelineState Test/Unlit vertex=vertMain fragment=fragMain samples=4 a2c=1 depth=Depth32Float "
              "stencil=Stencil8 color0=BGRA8Unorm attr0=Float3@0/b1 attr1=UChar4Normalized@12/b1 layout1=16/1/1\n"
              "newRenderPipelineState Test/Unlit vertex=vertMain fragment=fragMain samples=1 a2c=0 depth=Depth32Float "
              "stencil=Stencil8 color0=BGRA8Unorm/blend(1,0,1,0,0,0,mask7) attr0=Float3@0/b1 attr1=UChar4Normalized@12/b1 "
              "layout1=16/1/1\n",
              log->text());
    // A channel the declaration lacks reads the device's default four floats at stream 4.
    log->clear();
    // The channel mask still asks for channel 2, but this declaration holds only channel 0. The
    // missing channel has to come from the default stream.
    RenderPipelineKey key = Key(opaque, 1);
    MetalVertexLayout positionsOnly{};
    positionsOnly.channels[0] = layout.channels[0];
    key.vertexDeclaration = &positionsOnly;
    device->CreateRenderPipelineState(key);
    // Stream 4 lands at buffer 4 + 1 = 5. Its stride of 16 is four floats, and the step rate of 0
    // gives every vertex the same default value.
    EXPECT_NE(std::string::npos, log->text().find("attr1=Float4@0/b5 layout1=16/1/1 layout5=16/0/0")) << log->text();
}
}  // namespace
