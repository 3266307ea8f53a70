/*
 * Exercises the OpenGL ES device on a real context and judges it by what GL, the log or a table of
 * counted GL calls reports afterwards. Two plain tests check pure mappings and need no context.
 * Tests on the first fixture create the device themselves with MakeDevice, so they can also cover
 * creation that fails and teardown; tests on the second use m_Device straight away. Platform
 * hooks, device hooks, graphics caps and the current API pointer are shared outside any one
 * device, so the order in which a test sets them up matters.
 */
#include <gtest/gtest.h>
#include <GLES3/gl3.h>

#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/EglSurfacelessContext.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlBlitProgram.h"
#include "Runtime/GfxDevice/opengles/Tests/GlTestSupport.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceTest.h"
#include "Runtime/Image/ImageFormat.h"

// Only the ES 3.x renderer looks at the shell's interface number: 2, 3 and 4 pick ES 2.0, 3.0 and
// 3.1, while 0 and 9 both end at ES 3.1 AEP. The other rows pass 3 and still get their renderer's
// own level, or the unspecified one for a renderer that is not GL.
TEST(GlesDeviceLevel, FollowsTheRendererAndTheShellsInterface)
{
    struct Case
    {
        int32_t renderer, shellInterface, level;
    } const cases[] = {
        {kGfxRendererOpenGLES20, 3, kGlLevelES20}, {kGfxRendererOpenGLCore, 3, kGlLevelGL45},
        {kGfxRendererOpenGLES3x, 2, kGlLevelES20}, {kGfxRendererOpenGLES3x, 3, kGlLevelES30},
        {kGfxRendererOpenGLES3x, 4, kGlLevelES31}, {kGfxRendererOpenGLES3x, 0, kGlLevelES31AEP},
        {kGfxRendererOpenGLES3x, 9, kGlLevelES31AEP}, {kGfxRendererMetal, 3, kGlLevelUnspecified},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RequestedGlLevelForRenderer(c.renderer, c.shellInterface), c.level) << c.renderer << " " << c.shellInterface;
}

// Covers both ways to have no context: no hook installed and nothing current, or a hook that
// reports failure. Each has its own message, and both must return null rather than a half-built
// device.
TEST_F(GlesDevice, InitFailsWithoutAContextAndLeavesNothingBehind)
{
    struct Case
    {
        // True installs the hook that returns false; false runs with no hooks at all.
        bool hookFails;
        const char* message;
    } const cases[] = {
        {false, "OpenGL ES device: no rendering context is current"},
        {true, "OpenGL ES device: the main rendering context could not be made current"},
    };
    for (const Case& c : cases)
    {
        // Static storage keeps the table alive while its address is installed, and a lambda
        // without captures is what converts to the plain function pointer.
        static constexpr GlesPlatformHooks kFailing = {[] { return false; }, nullptr};
        SetGlesPlatformHooks(c.hookFails ? &kFailing : nullptr);
        // Runs on every pass, so the second one destroys a context that is already gone.
        m_Context.Destroy();
        LogCapture log;
        EXPECT_EQ(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x), nullptr);
        EXPECT_TRUE(log.Contains(c.message)) << log.Console();
        // A failed creation must not leave the global API pointer or the buffer pool behind for
        // the next attempt to find.
        EXPECT_EQ(gGlApi, nullptr);
        EXPECT_FALSE(BufferPoolExists());
        SetGlesPlatformHooks(nullptr);
    }
}

// Counts the hook's calls across the device's life: one during creation, one more during deletion.
// The count of 2 at the end therefore proves that teardown asked for the context again instead of
// assuming it was still current.
TEST_F(GlesDevice, TheShellsHookMakesTheContextCurrentForInitAndTeardown)
{
    // The hooks are plain function pointers and cannot capture the fixture, so they reach the
    // context and the counter through statics.
    static EglSurfacelessContext* s_Main = nullptr;
    static int s_Acquired = 0;
    s_Main = &m_Context;
    // Statics outlive the test body, so a repeated run in the same process has to start from zero.
    s_Acquired = 0;
    static constexpr GlesPlatformHooks kHooks = {[] { ++s_Acquired; return s_Main->MakeCurrent(); }, nullptr};
    SetGlesPlatformHooks(&kHooks);
    GfxDeviceGLES& device = MakeDevice();
    ASSERT_NE(m_Device, nullptr);
    EXPECT_EQ(s_Acquired, 1);
    EXPECT_EQ(gGlApi, &device.GetApi());
    EXPECT_EQ(device.GetRendererType(), kGfxRendererOpenGLES3x);
    // A lower bound only, because the level depends on what the driver offers.
    EXPECT_GE(device.GetLevel(), kGlLevelES30);
    static std::vector<int32_t> s_Events;
    s_Events.clear();
    GfxDeviceHooks hooks = GetGfxDeviceHooks();
    const GfxDeviceHooks saved = hooks;
    // Pushes three numbers per event: renderer, event and whether the context is current. A second
    // event would make the vector six long and fail the comparison below, so the check also proves
    // that exactly one event is sent.
    hooks.deviceEvent = [](void*, int32_t renderer, int32_t event) {
        s_Events.push_back(renderer);
        s_Events.push_back(event);
        s_Events.push_back(s_Main->IsCurrent() ? 1 : 0);
    };
    SetGfxDeviceHooks(&hooks);
    // Deleted here rather than at fixture teardown, so that the effects of destruction can be
    // checked; the pointer is then cleared so it does not dangle.
    VEXRA_DELETE(m_Device, MemLabel::GfxDevice);
    m_Device = nullptr;
    SetGfxDeviceHooks(&saved);
    // The shutdown event, with the main context current.
    EXPECT_EQ(s_Events, (std::vector<int32_t>{kGfxRendererOpenGLES3x, 1, 1}));
    EXPECT_EQ(s_Acquired, 2);
    EXPECT_EQ(gGlApi, nullptr);
    EXPECT_FALSE(BufferPoolExists());
}

TEST_F(GlesDevice, ClearsTheBackBufferAndReadsItBack)
{
    GfxDeviceGLES& device = MakeDevice();
    ASSERT_NE(m_Device, nullptr);
    // The back buffer has to exist before the render targets are set, since the setup below takes
    // its surfaces from the device.
    UseRenderbufferBackBuffer(64, 32);
    device.SetRenderTargets(InitRenderTargetSetup(device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface()));
    device.Clear(1 | 2 | 4, ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f), 1.0f, 0);
    const std::vector<uint8_t> pixels = ReadPixels(0, 0, 64, 32);
    EXPECT_EQ(pixels[0], 255);
    // 0.5 times 255 is 127.5, which may be stored as 127 or 128; the tolerance accepts both.
    EXPECT_NEAR(pixels[1], 128, 1);
    EXPECT_EQ(pixels[2], 0);
    // The last byte is the alpha of the far corner pixel, so the clear covered the full 64 by 32
    // area.
    EXPECT_EQ(pixels[pixels.size() - 1], 255);
    ReleaseBackBuffer();
}

TEST_F(GlesDevice, DrawsAnUploadedTextureThroughTheCopyProgram)
{
    GfxDeviceGLES& device = MakeDevice();
    ASSERT_NE(m_Device, nullptr);
    UseRenderbufferBackBuffer(32, 32);
    // A horizontal red ramp with green rising downwards.
    std::vector<uint8_t> texels(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // Rows are tightly packed with four bytes per texel: x 3, y 2 starts at byte (2 * 16 +
            // 3) * 4 = 140 and holds red 48, green 32. The largest value, 15 * 16 = 240, still
            // fits a byte.
            uint8_t* t = &texels[(static_cast<size_t>(y) * 16 + x) * 4];
            t[0] = static_cast<uint8_t>(x * 16);
            t[1] = static_cast<uint8_t>(y * 16);
            t[2] = 64;
            t[3] = 255;
        }
    const TextureID texture = device.CreateTextureID();
    device.UploadTexture2D(texture, texels.data(), texels.size(), kTexFormatRGBA32, 16, 16, 1, 0);
    device.Clear(1, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    GlBlitProgram* copy = device.GetCopyProgram(false);
    ASSERT_NE(copy, nullptr);
    // Point sampling is what allows the exact comparisons below; a linear filter would mix
    // neighbouring texels at twice the size.
    device.SetTextureParams(texture, kGlTexDim2D, GfxTextureSettings{0, 1, 1, 1, 1, 0.0f});   // point, clamp
    DrawBlitRect(*copy, device.GetBoundState(), device, 16, 16, texture, 0, 0, 16, 16, RectInt{0, 0, 32, 32});
    const std::vector<uint8_t> pixels = ReadPixels(0, 0, 32, 32);
    // Each texel covers 2 x 2 pixels.
    for (int y = 0; y < 32; y += 5)
        for (int x = 0; x < 32; x += 3)
        {
            // Steps of 3 and 5 land on both odd and even pixels. Pixel x 9, y 5 falls in texel 4,
            // 2 and must read red 64, green 32. Because green follows y, an image drawn upside
            // down would fail too.
            const uint8_t* p = &pixels[(static_cast<size_t>(y) * 32 + x) * 4];
            EXPECT_EQ(p[0], (x / 2) * 16) << x << "," << y;
            EXPECT_EQ(p[1], (y / 2) * 16) << x << "," << y;
            EXPECT_EQ(p[2], 64);
        }
    device.DeleteTexture(texture);
    // GL never gives out 0 as a texture name, so 0 here means the handle no longer maps to
    // anything.
    EXPECT_EQ(TextureHandleMap::Find(texture), 0u);
    ReleaseBackBuffer();
}

TEST_F(GlesDevice, CreationLogsTheContextVersionAndTheRequestedLevel)
{
    // The capture must be in place before the device is made, because the line is logged during
    // creation.
    LogCapture log;
    MakeDevice();
    // Mesa offers ES 3.2 whatever is asked; without a shell interface the renderer asks for ES 3.1 AEP.
    EXPECT_NE(log.Console().find("OPENGL LOG: Creating OpenGL ES 3.2 graphics device ; Context level  <OpenGL ES 3.1 AEP> ; "
                                 "Context handle 1\n"),
              std::string::npos)
        << log.Console();
}

TEST_F(GlesDevice, StateObjectsAreMadeOncePerDescription)
{
    GfxDeviceGLES& device = MakeDevice();
    ASSERT_NE(m_Device, nullptr);
    // Value initialisation zeroes the fields that are not set, so two descriptions differ only
    // where the test makes them differ.
    GfxDepthState a{};
    a.depthWrite = 1;
    a.depthFunc = 2;
    GfxDepthState b = a;
    b.depthFunc = 3;
    // Compares the returned pointers: equal descriptions must share one object, and a single
    // differing field must give another.
    EXPECT_EQ(device.CreateDepthState(a), device.CreateDepthState(a));
    EXPECT_NE(device.CreateDepthState(a), device.CreateDepthState(b));
    GfxRasterState r{};
    r.cullMode = 1;
    EXPECT_EQ(device.CreateRasterState(r), device.CreateRasterState(r));
}

// The device's render-state objects on Mesa: a state set again, or a new object with the same GL
// values, issues no GL call (counted through the table); the global depth bias adds to a state's
// own, a forced cull mode stands in for the state's until it is lifted, and a state that writes
// no colour channel masks every channel (read back from GL).

TEST_F(GlesDeviceState, SettingAStateAgainOrItsGlEqualIssuesNoCall)
{
    GfxDeviceGLES& d = *m_Device;
    GfxBlendState alpha = Blending(5, 10);   // source alpha, one minus source alpha
    GfxBlendState alphaOtherTarget = alpha;  // differs in a target that is not applied
    alphaOtherTarget.renderTarget[3].writeMask = 1;
    GfxDepthState depth{1, 2};
    GfxStencilState stencil = StencilOffDescription();
    stencil.stencilEnable = 1;
    GfxRasterState raster{1, 0, 0.0f};

    d.SetBlendState(d.CreateBlendState(alpha));
    d.SetDepthState(d.CreateDepthState(depth));
    d.SetStencilState(d.CreateStencilState(stencil), 3);
    d.SetRasterState(d.CreateRasterState(raster));
    // Guards the zero expected below: if the first pass sent nothing, a silent second pass would
    // prove nothing.
    EXPECT_GT(GlCallLog::Total(), 0);

    GlCallLog::Reset();
    d.SetBlendState(d.CreateBlendState(alpha));
    d.SetDepthState(d.CreateDepthState(depth));
    d.SetStencilState(d.CreateStencilState(stencil), 3);
    d.SetRasterState(d.CreateRasterState(raster));
    // The description differs from the one in effect, so comparing descriptions would not be
    // enough to skip it; the GL values have to be compared.
    d.SetBlendState(d.CreateBlendState(alphaOtherTarget));
    EXPECT_EQ(GlCallLog::Total(), 0) << (GlCallLog::Order().empty() ? "" : GlCallLog::Order().front());

    // Only the value that changed is sent: a new comparison keeps the depth mask.
    d.SetDepthState(d.CreateDepthState(GfxDepthState{1, 4}));
    EXPECT_EQ(GlCallLog::Of("glDepthFunc"), 1);
    EXPECT_EQ(GlCallLog::Of("glDepthMask"), 0);
    // A new stencil reference is sent; the same one again is not.
    d.SetStencilState(d.CreateStencilState(stencil), 4);
    d.SetStencilState(d.CreateStencilState(stencil), 4);
    EXPECT_EQ(GlCallLog::Of("glStencilFuncSeparate"), 2);   // front and back, once
}

// The bias in effect is the state's own plus the global one, and a change of the global bias
// reaches GL at once, without the state being set again.
TEST_F(GlesDeviceState, GlobalDepthBiasAddsToTheStatesBias)
{
    GfxDeviceGLES& d = *m_Device;
    const DeviceRasterState* biased = d.CreateRasterState(GfxRasterState{2, 2, 0.0f});
    d.SetRasterState(biased);
    EXPECT_FLOAT_EQ(PolygonOffsetUnits(), 2.0f);
    // 2 + 1.5 is 3.5, which is cut to 3.
    d.SetGlobalDepthBias(1.5f, 0.0f);
    EXPECT_FLOAT_EQ(PolygonOffsetUnits(), 3.0f);   // the sum, as an integer
    // Setting the same state again must not fall back to its own bias of 2 while the global one is
    // in force.
    d.SetRasterState(biased);
    EXPECT_FLOAT_EQ(PolygonOffsetUnits(), 3.0f);
    d.SetGlobalDepthBias(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(PolygonOffsetUnits(), 2.0f);
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    // With both biases at zero the offset is switched off altogether, not left enabled with zero
    // units.
    d.SetRasterState(d.CreateRasterState(GfxRasterState{2, 0, 0.0f}));
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
}

TEST_F(GlesDeviceState, ForcedCullModeStandsInUntilLifted)
{
    GfxDeviceGLES& d = *m_Device;
    d.SetRasterState(d.CreateRasterState(GfxRasterState{2, 0, 0.0f}));
    GLint face = 0;
    // Forcing 0 turns culling off, 1 culls front faces and -1 lifts the override. Each takes
    // effect without another SetRasterState, and lifting it brings back the state's own mode, 2,
    // which culls back faces.
    d.SetForceCullMode(0);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    d.SetForceCullMode(1);
    glGetIntegerv(GL_CULL_FACE_MODE, &face);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(face, GL_FRONT);
    d.SetForceCullMode(-1);
    glGetIntegerv(GL_CULL_FACE_MODE, &face);
    EXPECT_EQ(face, GL_BACK);
}

TEST_F(GlesDeviceState, DepthAlwaysKeepsTheTestOnAndNoWriteMaskMasksEveryChannel)
{
    GfxDeviceGLES& d = *m_Device;
    // Comparison "always" must keep the test on: GL writes no depth with the test off.
    d.SetDepthState(d.CreateDepthState(GfxDepthState{1, 8}));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // With no depth write and comparison 0 the test has nothing to do, so here it is switched off.
    d.SetDepthState(d.CreateDepthState(GfxDepthState{0, 0}));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));

    GfxBlendState none = Blending(5, 10);
    none.renderTarget[0].writeMask = 0;
    d.SetBlendState(d.CreateBlendState(none));
    // Starts as all ones, so a query that wrote nothing could not pass for a closed mask. The OR
    // of the four is zero only if every channel is masked; the AND used further down is one only
    // if every channel is open.
    GLboolean mask[4] = {1, 1, 1, 1};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[0] | mask[1] | mask[2] | mask[3], GL_FALSE);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));   // the write-nothing state does not blend

    // A clear still writes every channel, and its mask stays current until the next state.
    UseRenderbufferBackBuffer(16, 16);
    d.SetRenderTargets(InitRenderTargetSetup(d.GetBackBufferColorSurface(), d.GetBackBufferDepthSurface()));
    // glClear obeys the colour mask, so the device has to open the mask left closed by the state
    // above.
    d.Clear(1, ColorRGBAf{0, 0, 0, 1}, 1.0f, 0);
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[0] & mask[1] & mask[2] & mask[3], GL_TRUE);
    // This is the state that was set last, yet it must be sent again because the clear changed the
    // mask in between. Skipping it as unchanged would leave all channels writable.
    d.SetBlendState(d.CreateBlendState(none));
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[0] | mask[1] | mask[2] | mask[3], GL_FALSE);
    d.SetBlendState(d.CreateBlendState(OpaqueBlendDescription()));
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[0] & mask[1] & mask[2] & mask[3], GL_TRUE);
    ReleaseBackBuffer();
}

// --- Buffers ------------------------------------------------------------------------------------

namespace
{
// Reads a buffer back through the copy-read target, which leaves the vertex and index bindings
// alone. The size must not exceed the buffer's. If mapping fails the result stays all zeros, so a
// comparison with other data fails instead of crashing.
std::vector<uint8_t> ReadGlBuffer(uint32_t name, size_t size)
{
    std::vector<uint8_t> bytes(size);
    glBindBuffer(GL_COPY_READ_BUFFER, name);
    const void* mapped = glMapBufferRange(GL_COPY_READ_BUFFER, 0, static_cast<GLsizeiptr>(size), GL_MAP_READ_BIT);
    if (mapped != nullptr)
        memcpy(bytes.data(), mapped, size);
    glUnmapBuffer(GL_COPY_READ_BUFFER);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return bytes;
}

GfxBufferDesc BufferDesc(uint32_t size, int32_t target, int32_t mode)
{
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = target;
    desc.mode = mode;
    return desc;
}
}  // namespace

// The same mode can give different usages: GPU-written means static copy for vertices but dynamic
// for indices. An unlisted mode, 7, falls to dynamic for a vertex buffer, and an unlisted target,
// 5, gives static vertex even with the dynamic mode.
TEST(GlesBufferUsage, FollowsTargetAndMode)
{
    struct Case
    {
        int32_t target, mode, usage;
    };
    const Case cases[] = {
        {kGfxBufferTargetVertex, kGfxBufferModeImmutable, kGlBufferUsageStaticVertex},
        {kGfxBufferTargetVertex, kGfxBufferModeGpuWritten, kGlBufferUsageStaticCopy},
        {kGfxBufferTargetVertex, 7, kGlBufferUsageDynamicVertex},
        {kGfxBufferTargetIndex, kGfxBufferModeImmutable, kGlBufferUsageStaticIndex},
        {kGfxBufferTargetIndex, kGfxBufferModeStream, kGlBufferUsageStreamIndex},
        {kGfxBufferTargetIndex, kGfxBufferModeGpuWritten, kGlBufferUsageDynamicIndex},
        {5, kGfxBufferModeDynamic, kGlBufferUsageStaticVertex},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlBufferUsageOf(BufferDesc(16, c.target, c.mode)), c.usage) << c.target << " " << c.mode;
}

// Runs the same write down both paths, choosing between them with the map-range capability before
// the buffer is created.
TEST_F(GlesDeviceState, WritesToTheEndReachTheGlBufferMappedOrThroughTheCpuCopy)
{
    GfxDeviceGLES& d = *m_Device;
    std::vector<uint8_t> initial(256, 0xA5);
    for (bool mapping : {true, false})
    {
        SCOPED_TRACE(mapping ? "mapped" : "CPU copy");
        GetGraphicsCaps().gles.hasMapBufferRange = mapping;
        // A dynamic buffer maps; a static one maps nowhere but writes through its copy unmapped.
        const int32_t mode = mapping ? kGfxBufferModeDynamic : kGfxBufferModeImmutable;
        GfxBuffer* buffer = d.CreateBuffer(BufferDesc(256, kGfxBufferTargetVertex, mode), initial.data(), 0);
        // A length of 0 means everything from the offset to the end: 256 - 64 = 192 bytes.
        auto* bytes = static_cast<uint8_t*>(d.BeginBufferWrite(buffer, 64, 0));
        ASSERT_NE(bytes, nullptr);
        for (int i = 0; i < 192; ++i)
            bytes[i] = static_cast<uint8_t>(i);
        d.EndBufferWrite(buffer, 1000);   // more than asked: only the 192 bytes count
        const std::vector<uint8_t> read = ReadGlBuffer(GfxDeviceGLES::GetBufferName(buffer), 256);
        for (int i = 0; i < 192; ++i)
            ASSERT_EQ(read[64 + i], static_cast<uint8_t>(i)) << i;
        // Checked only on the copy path, where the bytes ahead of the offset must keep their
        // initial value.
        if (!mapping)
        {
            EXPECT_EQ(read[0], 0xA5);   // untouched before the write
        }
        d.DeleteBuffer(buffer);
    }
}

TEST_F(GlesDeviceState, WritesOutsideTheBufferAndMappedStaticWritesAreRefused)
{
    GfxDeviceGLES& d = *m_Device;
    GfxBuffer* buffer = d.CreateBuffer(BufferDesc(256, kGfxBufferTargetIndex, kGfxBufferModeDynamic), nullptr, 0);
    // The first starts past the end; the second starts inside, but 200 + 100 = 300 runs over the
    // 256 bytes.
    EXPECT_EQ(d.BeginBufferWrite(buffer, 300, 0), nullptr);
    EXPECT_EQ(d.BeginBufferWrite(buffer, 200, 100), nullptr);
    EXPECT_EQ(d.BeginBufferWrite(buffer, 256, 0), nullptr);   // nothing left to write
    d.EndBufferWrite(buffer, 16);                              // no write begun: nothing happens
    d.DeleteBuffer(buffer);

    GetGraphicsCaps().gles.hasMapBufferRange = true;
    GfxBuffer* fixed = d.CreateBuffer(BufferDesc(64, kGfxBufferTargetVertex, kGfxBufferModeImmutable), nullptr, 0);
    EXPECT_EQ(d.BeginBufferWrite(fixed, 0, 0), nullptr);   // static buffers are updated whole
    std::vector<uint8_t> data(64, 7);
    d.UpdateBuffer(fixed, data.data(), 0);
    EXPECT_EQ(ReadGlBuffer(GfxDeviceGLES::GetBufferName(fixed), 64), data);
    // The native pointer is the GL buffer name cast to a pointer, not an address, so it must not
    // be dereferenced.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(d.GetNativeVertexBufferPointer(fixed)), GfxDeviceGLES::GetBufferName(fixed));
    EXPECT_EQ(d.GetNativeIndexBufferPointer(nullptr), nullptr);
    d.DeleteBuffer(fixed);
}

TEST_F(GlesDeviceState, TexturesBindOnEveryUnitAProgramMayUse)
{
    GfxDeviceGLES& d = *m_Device;
    std::vector<uint8_t> texels(4 * 4 * 4, 200);
    const TextureID texture = d.CreateTextureID();
    d.UploadTexture2D(texture, texels.data(), texels.size(), kTexFormatRGBA32, 4, 4, 1, 0);
    // Asks GL directly, and as a side effect leaves the queried unit active without the device
    // knowing.
    const auto boundOn = [](int32_t unit) {
        GLint name = -1;
        glActiveTexture(GL_TEXTURE0 + unit);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        return name;
    };
    // Units 20 and 31 are in range; 32 and -1 lie just outside either end and must not disturb the
    // valid entries in the same call.
    const GfxTextureParam high[] = {{20, -1, texture}, {31, -1, texture}, {32, -1, texture}, {-1, -1, texture}};
    d.SetTextures(1, 4, high);   // units past the last are ignored
    EXPECT_NE(boundOn(20), 0);
    EXPECT_EQ(boundOn(20), boundOn(31));
    // A texture the device does not know leaves its unit empty.
    const GfxTextureParam unknown[] = {{20, -1, d.CreateTextureID()}};
    // The probes above moved the active unit with raw GL calls, so the device's remembered state
    // is dropped before it binds again.
    d.InvalidateState();
    d.SetTextures(1, 1, unknown);
    EXPECT_EQ(boundOn(20), 0);
    d.DeleteTexture(texture);
}

// Equal flags give clockwise, different flags counter-clockwise.
TEST_F(GlesDeviceState, FrontFaceIsClockwiseWhenBothFlipsAgree)
{
    GfxDeviceGLES& d = *m_Device;
    struct Case
    {
        bool user, backface;
        GLint face;
    };
    // Each row changes one flag from the row before, so the expected face alternates and a setter
    // that failed to reach GL would show up as a stale value.
    const Case cases[] = {{true, false, GL_CCW}, {true, true, GL_CW}, {false, true, GL_CCW}, {false, false, GL_CW}};
    for (const Case& c : cases)
    {
        d.SetUserBackfaceMode(c.user);
        d.SetBackfaceMode(c.backface);
        GLint face = 0;
        glGetIntegerv(GL_FRONT_FACE, &face);
        EXPECT_EQ(face, c.face) << c.user << c.backface;
    }
    // The last row left the back-face flag false, so setting false again must be recognised as no
    // change.
    GlCallLog::Reset();
    d.SetBackfaceMode(false);   // unchanged: no call
    EXPECT_EQ(GlCallLog::Of("glFrontFace"), 0);
}
