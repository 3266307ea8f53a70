// The OpenGL ES device's frame and state operations on Mesa: invalidation and the native plug-in
// hooks, frame load actions and back-buffer invalidation, sampler settings, debug labels, the
// write masks a clear leaves current, sRGB writes.
#include <gtest/gtest.h>
#include <GLES3/gl32.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/Tests/VirtualSlot.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/opengles/Tests/GlTestSupport.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceTest.h"

namespace
{
// The device with a 16x16 renderbuffer back buffer, its GL table counting calls.
class GlesFrameState : public GlesDeviceState
{
protected:
    // Builds on the base fixture's device and zeroes the call log last, so that the counts in a
    // test leave out the calls made while setting up.
    void SetUp() override
    {
        GlesDeviceState::SetUp();
        // A skip in the base SetUp returns from that function alone; without this check the code
        // below would go on without a usable device.
        if (IsSkipped())
            return;
        UseRenderbufferBackBuffer(16, 16);
        GlCallLog::Reset();
    }
    // The device is null when the set-up was skipped, and then there is no back buffer to release.
    void TearDown() override
    {
        if (m_Device != nullptr)
            ReleaseBackBuffer();
        GlesDevice::TearDown();
    }
    // Reads from the texture bound to the target, so callers depend on the device leaving the
    // texture bound after it has set the parameters.
    static GLint TexParameter(GLenum target, GLenum name)
    {
        GLint value = 0;
        glGetTexParameteriv(target, name, &value);
        return value;
    }
};
}  // namespace

// Pins the layout of the virtual table: Init must take the slot directly after
// SetShadersThreadable. Putting a virtual function between them, or reordering them, fails here.
TEST(GlesDeviceSlots, InitFollowsTheThreadableDevicesOperations)
{
    EXPECT_EQ(VirtualSlot(&GfxThreadableDevice::SetShadersThreadable) + 1, VirtualSlot(&GfxDeviceGLES::Init));
}

// Unknown dimensions are tried first, while the texture ID has no GL object, so that a stray call
// or a name created too early can be seen. The same ID then gets real settings.
TEST_F(GlesFrameState, SamplerSettingsFollowTheTextureAndIgnoreUnknownDimensions)
{
    GfxDeviceGLES& d = *m_Device;
    const TextureID texture = d.CreateTextureID();
    GfxTextureSettings trilinear;
    trilinear.filterMode = 2;
    trilinear.wrapU = 1;
    for (int32_t dimension : {1, 7})
        d.SetTextureParams(texture, dimension, trilinear);
    // Neither 1 nor 7 is a dimension the device handles: no GL call goes out and the ID stays
    // without a GL name.
    EXPECT_EQ(GlCallLog::Total(), 0);
    EXPECT_EQ(d.GetNativeTexturePointer(texture), nullptr);

    // A texture the device has not seen gets a GL name; trilinear needs mip maps to be more than
    // bilinear.
    struct Case
    {
        bool hasMipMaps;
        GLint minFilter;
    } const cases[] = {{false, GL_LINEAR}, {true, GL_LINEAR_MIPMAP_LINEAR}};
    for (const Case& c : cases)
    {
        trilinear.hasMipMaps = c.hasMipMaps;
        // Both cases use one texture, so the second also shows that a changed mip flag replaces
        // the filter already set.
        d.SetTextureParams(texture, 2, trilinear);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_NE(bound, 0);
        // Without mip maps the trilinear setting falls back to GL_LINEAR, since a mip filter on a
        // texture lacking its levels would make it incomplete.
        EXPECT_EQ(TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), c.minFilter) << c.hasMipMaps;
        EXPECT_EQ(TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(TexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
        EXPECT_EQ(TexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    }
    d.DeleteTexture(texture);
}

// Brings GL into a known state through the device, changes it behind the device's back between the
// two plug-in hooks, then checks that the device reports the plug-in's error and sends its own
// state again.
TEST_F(GlesFrameState, PluginHooksReportGlErrorsAndLeaveNoStateAssumed)
{
    GfxDeviceGLES& d = *m_Device;
    const DeviceBlendState* alpha = d.CreateBlendState(Blending(5, 10));
    d.SetBlendState(alpha);
    d.SetRenderTargets(InitRenderTargetSetup(m_Color, m_Depth));
    d.SetViewport(RectInt{0, 0, 8, 8});
    d.SetScissorRect(RectInt{1, 2, 3, 4});
    // Targets, viewport and scissor are sent to GL when a draw is prepared, so this call makes GL
    // really hold what the plug-in then disturbs.
    d.BeforeDrawCall();
    ASSERT_TRUE(glIsEnabled(GL_BLEND));

    LogCapture log;
    d.BeforePluginEvent();
    // An empty log here means no GL error was pending beforehand, so the message counted later
    // belongs to the plug-in.
    EXPECT_EQ(log.Count(), 0u);
    // The plug-in's own GL: a bad call and state changed behind the device.
    glEnable(0xFFFF);
    // These calls bypass the device, so whatever it remembers of the GL state no longer matches.
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, 1, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    d.AfterPluginEvent();
    // Asserted rather than expected, because the next lines read the first message.
    ASSERT_EQ(log.Count(), 1u) << log.Console();
    // A search from the end limited to position 0 finds the text only at the start of the message,
    // so this is a prefix test.
    EXPECT_EQ(log.Messages()[0].message.rfind("OPENGL NATIVE PLUG-IN ERROR: GL_INVALID_ENUM", 0), 0u);
    EXPECT_EQ(log.Messages()[0].file, "Runtime/GfxDevice/opengles/GfxDeviceGLES");

    // The device forgot what it had applied: the same state object goes out again.
    d.SetBlendState(alpha);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    // The scissor test is on again before a draw is prepared; the scissor box itself is checked
    // after BeforeDrawCall.
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_TRUE(d.IsScissorEnabled());
    // The targets, viewport and scissor go out again before the next draw.
    d.BeforeDrawCall();
    GLint viewport[4] = {}, scissor[4] = {}, framebuffer = 0;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    // The plug-in had left a viewport 1 pixel wide. 8 is the width set through the device before
    // the event.
    EXPECT_EQ(viewport[2], 8);
    EXPECT_EQ(scissor[0], 1);
    EXPECT_EQ(scissor[3], 4);
    // The plug-in bound framebuffer 0. The binding must be back at the object the device's cache
    // considers current.
    EXPECT_EQ(static_cast<uint32_t>(framebuffer), d.GetCurrentFramebufferCache().CurrentFramebuffer().name);
    EXPECT_NE(framebuffer, 0);
}

// Runs one frame with framebuffer invalidation available and one without. Beginning a frame is
// checked through the cache's pending setup, ending it through the number of invalidate calls.
TEST_F(GlesFrameState, FramesStartOnTheBackBufferWithoutItsContentsAndDropItsDepthAtTheEnd)
{
    GfxDeviceGLES& d = *m_Device;
    GraphicsCaps::GLES& caps = GetGraphicsCaps().gles;
    struct Case
    {
        bool invalidation;
        int invalidates;
    } const cases[] = {{true, 1}, {false, 0}};
    for (const Case& c : cases)
    {
        // The test overrides the detected capability, so both paths run on the same driver.
        caps.hasInvalidateFramebuffer = c.invalidation;
        d.BeginFrame();
        EXPECT_TRUE(d.IsInsideFrame());
        const GfxRenderTargetSetup& pending = d.GetCurrentFramebufferCache().PendingSetup();
        ASSERT_EQ(pending.colorCount, 1);
        EXPECT_EQ(pending.color[0]->backBuffer, 1);
        EXPECT_EQ(pending.color[0]->loadAction, 2);
        EXPECT_EQ(pending.depth->loadAction, 2);
        d.Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        // Resetting after the clear leaves out invalidations made while the frame was starting, so
        // the count is that of EndFrame.
        GlCallLog::Reset();
        d.EndFrame();
        EXPECT_FALSE(d.IsInsideFrame());
        EXPECT_EQ(GlCallLog::Of("glInvalidateFramebuffer"), c.invalidates) << c.invalidation;
    }
}

// Covers both sides of the capability: with the flags off, naming makes no GL call, and with them
// on, the labels are read back from GL itself.
TEST_F(GlesFrameState, DebugLabelsNameTheGlObjectsWhereGlHasThem)
{
    GfxDeviceGLES& d = *m_Device;
    GraphicsCaps::GLES& caps = GetGraphicsCaps().gles;
    const TextureID texture = d.CreateTextureID();
    const uint8_t pixel[4] = {1, 2, 3, 4};
    // The upload gives the ID its GL texture; a label needs an existing object to attach to.
    d.UploadTexture2D(texture, pixel, sizeof(pixel), 4, 1, 1, 1, 0);
    // Mesa's library exports only core names, so on an ES context the labels read as absent.
    caps.hasKhrDebug = caps.hasDebugLabel = false;
    GlCallLog::Reset();
    d.SetTextureName(texture, "Ignored");
    EXPECT_EQ(GlCallLog::Total(), 0);
    // With the entry point at hand they name the objects.
    d.GetApi().gl.glObjectLabel = &glObjectLabel;
    // Both flags go on together with the entry point set above, since the device would otherwise
    // take labels as missing.
    caps.hasKhrDebug = caps.hasDebugLabel = true;
    d.SetTextureName(texture, "Albedo");
    GfxBufferDesc desc{};
    desc.size = 16;
    GfxBuffer* buffer = d.CreateBuffer(desc, nullptr, 0);
    d.SetBufferName(buffer, "Quad vertices");
    // The back buffer is never labelled.
    d.SetRenderSurfaceName(m_Color, "Back");

    // The length GL returns leaves out the terminating zero, so the string holds exactly the
    // label, and an object without one gives an empty string.
    const auto label = [](GLenum kind, uint32_t name) {
        char text[64] = {};
        GLsizei length = 0;
        glGetObjectLabel(kind, name, sizeof(text), &length, text);
        return std::string(text, static_cast<size_t>(length));
    };
    // The native pointer is the GL name widened to pointer size, so it is cast back to be used as
    // a name.
    EXPECT_EQ(label(GL_TEXTURE, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(d.GetNativeTexturePointer(texture)))),
              "Albedo");
    EXPECT_EQ(label(GL_BUFFER, GfxDeviceGLES::GetBufferName(buffer)), "Quad vertices");
    EXPECT_EQ(label(GL_RENDERBUFFER, m_ColorRB), "");
    d.DeleteBuffer(buffer);
    d.DeleteTexture(texture);
}

namespace
{
// Programs of one vertex stage that reads built-in matrices, drawing white.
core::string WhiteProgram(const char* vertexStage)
{
    // One source holds both stages, picked by the VERTEX and FRAGMENT defines. The version
    // directive has to come first, and the vertex text must end with a line break because #endif
    // follows it directly.
    return core::string("#version 300 es\n#ifdef VERTEX\n") + vertexStage +
           "#endif\n#ifdef FRAGMENT\nlayout(location = 0) out mediump vec4 SV_Target0;\n"
           "void main() { SV_Target0 = vec4(1.0); }\n#endif\n";
}
// The world and view-projection built-ins.
core::string MatrixProgram()
{
    // World is applied before view-projection. Both uniforms contribute to the position, so the
    // linker keeps them and their locations can be queried.
    return WhiteProgram(R"(in highp vec4 in_POSITION0;
uniform highp mat4 vexra_ObjectToWorld;
uniform highp mat4 vexra_MatrixVP;
void main() { gl_Position = vexra_MatrixVP * (vexra_ObjectToWorld * in_POSITION0); }
)");
}
// The world matrix declared as four column vectors, as translated shaders declare it.
core::string ColumnVectorProgram()
{
    // The shader adds just the fourth vector, the translation column of the matrix, to the
    // position.
    return WhiteProgram(R"(in highp vec4 in_POSITION0;
uniform highp vec4 hlslcc_mtx4x4vexra_ObjectToWorld[4];
void main() { gl_Position = hlslcc_mtx4x4vexra_ObjectToWorld[3] + in_POSITION0; }
)");
}

// Matrices are stored by columns, so elements 12, 13 and 14 hold the x, y and z of the
// translation.
Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}
}  // namespace

// Draws are prepared without being issued: BeforeDrawCall sends the built-ins, and the log counts
// how many matrices went out after each kind of change.
TEST_F(GlesFrameState, BuiltinMatricesReachTheBoundProgramBeforeADrawOnlyWhenTheyChanged)
{
    GfxDeviceGLES& d = *m_Device;
    GlslGpuProgramGLES program(d.GetApi(), MatrixProgram(), "Test/Matrices");
    ASSERT_TRUE(program.IsSupported());
    // The first entry holds the program, which contains both stages; the remaining entries are
    // null.
    GpuProgram* programs[kGfxShaderStageCount] = {&program};
    const GpuProgramParameters* parameters[kGfxShaderStageCount] = {&program.GetParameters()};
    d.SetShadersThreadable(programs, parameters, nullptr);
    const GLint world = glGetUniformLocation(program.GetProgram(), "vexra_ObjectToWorld");
    const GLint viewProjection = glGetUniformLocation(program.GetProgram(), "vexra_MatrixVP");
    // Reads the value from the GL program object, so the check does not depend on what the device
    // believes it has sent.
    const auto uniform = [&](GLint location) {
        Matrix4x4f m;
        glGetUniformfv(program.GetProgram(), location, m.m_Data);
        return m;
    };

    // The view comes first because setting it resets the world matrix; in the other order the
    // translation 1, 2, 3 would be lost.
    d.SetViewMatrix(Translation(0, 0, -5));
    d.SetProjectionMatrix(Matrix4x4f::identity);
    d.SetWorldMatrix(Translation(1, 2, 3));
    d.BeforeDrawCall();
    EXPECT_EQ(uniform(world)[13], 2.0f);
    // The expected value comes from the device's own built-ins, so the test does not assume how
    // the projection is converted for GL.
    EXPECT_EQ(uniform(viewProjection)[14], d.GetBuiltinParamValues().matrices[kShaderMatViewProj][14]);

    // The steps run in order on one device, so each starts from what the step before has sent.
    // Uploads is the number of matrices the next draw preparation sends: one for the world or the
    // projection, two when the view changes both, and two after an invalidation, although no value
    // changed.
    struct Step
    {
        const char* change;
        std::function<void()> apply;
        int uploads;
    } const steps[] = {
        {"nothing", [] {}, 0},
        {"world", [&] { d.SetWorldMatrix(Translation(4, 5, 6)); }, 1},
        {"projection", [&] { d.SetProjectionMatrix(Translation(0, 0, 0.5f)); }, 1},
        {"view (which resets the world)", [&] { d.SetViewMatrix(Translation(0, 0, -2)); }, 2},
        {"invalidation", [&] { d.InvalidateState(); }, 2},
    };
    for (const Step& step : steps)
    {
        step.apply();
        // Counting starts after the change, so just the uploads of the draw preparation are
        // counted.
        GlCallLog::Reset();
        d.BeforeDrawCall();
        EXPECT_EQ(GlCallLog::Of("glUniformMatrix4fv"), step.uploads) << step.change;
    }
    EXPECT_EQ(uniform(world)[12], 0.0f);   // the view reset the world
    const Matrix4x4f& expected = d.GetBuiltinParamValues().matrices[kShaderMatViewProj];
    EXPECT_EQ(uniform(viewProjection)[14], expected[14]);
    // The program is a local object, so it is unbound before it goes out of scope.
    d.SetShadersThreadable(nullptr, nullptr, nullptr);
}

// Sends three kinds of change to two colour targets: a state with separate blends, a second one
// that differs in one factor, and a state with one blend for both. The call counts show what was
// skipped and the GL queries show what arrived.
TEST_F(GlesFrameState, SeparateTargetStatesBlendEachActiveTargetAndSendOnlyWhatChanged)
{
    GfxDeviceGLES& d = *m_Device;
    const GlEntryPoints& gl = d.GetApi().gl;
    // The device is told below that it can blend targets separately, which needs these entry
    // points to be present.
    if (gl.glBlendFuncSeparatei == nullptr || gl.glColorMaski == nullptr || gl.glBlendEquationSeparatei == nullptr)
        GTEST_SKIP() << "no indexed blending entry points";
    GetGraphicsCaps().hasSeparateMRTBlend = true;
    // Two colour targets.
    GlApi& api = d.GetApi();
    uint32_t names[2] = {};
    RenderSurfaceGLES* targets[2] = {};
    GfxRenderTargetSetup setup = InitRenderTargetSetup(nullptr, m_Depth);
    for (int i = 0; i < 2; ++i)
    {
        // The renderbuffers are made by the test, wrapped as surfaces by the device, and deleted
        // by the test at the end.
        names[i] = api.CreateRenderbuffer(1, GlTranslation::RowOfGlFormat(GL_RGBA8), 16, 16);
        targets[i] = d.CreateRenderSurfaceGLES(nullptr, true, 0, names[i], GL_RGBA8, 16, 16, 1, false);
        setup.color[i] = targets[i];
    }
    setup.colorCount = 2;
    d.SetRenderTargets(setup);

    GfxBlendState separate = Blending(5, 10);   // target 0: alpha blending
    // With flags 2 the state is expected to go out through the indexed calls, one for each target.
    separate.flags = 2;
    separate.renderTarget[1].srcBlend = separate.renderTarget[1].srcBlendAlpha = 1;   // target 1: additive
    separate.renderTarget[1].dstBlend = separate.renderTarget[1].dstBlendAlpha = 1;
    separate.renderTarget[1].writeMask = 8 | 1;                                      // red and alpha
    const DeviceBlendState* first = d.CreateBlendState(separate);
    GlCallLog::Reset();
    d.SetBlendState(first);
    // Two calls match the two colour targets bound, not the length of the state's target array.
    EXPECT_EQ(GlCallLog::Of("glBlendFuncSeparatei"), 2);
    EXPECT_EQ(GlCallLog::Of("glColorMaski"), 2);
    EXPECT_EQ(GlCallLog::Of("glBlendFuncSeparate"), 0);
    // Reads the blend value GL holds for one target.
    const auto indexed = [](GLenum name, GLuint index) {
        GLint value = 0;
        glGetIntegeri_v(name, index, &value);
        return value;
    };
    EXPECT_EQ(indexed(GL_BLEND_SRC_RGB, 0), GL_SRC_ALPHA);
    EXPECT_EQ(indexed(GL_BLEND_DST_RGB, 0), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(indexed(GL_BLEND_SRC_RGB, 1), GL_ONE);
    EXPECT_EQ(indexed(GL_BLEND_DST_RGB, 1), GL_ONE);
    GLboolean mask[4] = {};
    glGetBooleani_v(GL_COLOR_WRITEMASK, 1, mask);
    EXPECT_EQ(mask[0], GL_TRUE);
    EXPECT_EQ(mask[1], GL_FALSE);
    EXPECT_EQ(mask[3], GL_TRUE);

    // Only the target that differs is sent.
    GfxBlendState second = separate;
    // One colour factor of target 1 changes, from 1 to 0. Target 0 and both write masks stay as
    // they were, so a single indexed blend call is enough.
    second.renderTarget[1].dstBlend = 0;
    GlCallLog::Reset();
    d.SetBlendState(d.CreateBlendState(second));
    EXPECT_EQ(GlCallLog::Of("glBlendFuncSeparatei"), 1);
    EXPECT_EQ(GlCallLog::Of("glColorMaski"), 0);
    EXPECT_EQ(indexed(GL_BLEND_DST_RGB, 1), GL_ZERO);

    // A state of one blend for every target sets them all again.
    GlCallLog::Reset();
    d.SetBlendState(d.CreateBlendState(Blending(5, 10)));
    // One call without an index covers both targets, so target 1 loses its additive blend as well.
    EXPECT_EQ(GlCallLog::Of("glBlendFuncSeparate"), 1);
    EXPECT_EQ(indexed(GL_BLEND_DST_RGB, 1), GL_ONE_MINUS_SRC_ALPHA);
    GlCallLog::Reset();
    d.SetBlendState(first);
    // Both targets are sent, although target 0 blends the same way in the two states: the call
    // without an index has replaced what was known of the separate ones.
    EXPECT_EQ(GlCallLog::Of("glBlendFuncSeparatei"), 2);

    // The back buffer is bound first, so the surfaces are no longer the render targets when they
    // are destroyed.
    d.SetRenderTargets(InitRenderTargetSetup(m_Color, m_Depth));
    for (int i = 0; i < 2; ++i)
    {
        d.DestroyRenderSurfacePlatform(targets[i]);
        d.DeleteTexture(targets[i]->textureID);
        d.DeallocRenderSurface(targets[i]);
        // The renderbuffer goes last, after the surface that refers to it.
        api.DeleteRenderbuffer(names[i]);
    }
}

// Asks for an inverted projection and sets the same matrix again; the request must have no effect
// on this device.
TEST_F(GlesFrameState, RenderTextureFlipsLeaveTheProjectionAsSent)
{
    GfxDeviceGLES& d = *m_Device;
    // The y offset of 0.5 is there to show a flip, because turning the projection over would
    // change its sign.
    const Matrix4x4f projection = Translation(0.25f, 0.5f, 0.0f);
    d.SetProjectionMatrix(projection);
    // Kept by value, so setting the projection again cannot change the matrix it is compared with.
    const Matrix4x4f sent = d.GetDeviceProjectionMatrix();
    d.SetInvertProjectionMatrix(true);
    d.SetProjectionMatrix(projection);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(d.GetDeviceProjectionMatrix()[i], sent[i]) << i;
    EXPECT_FALSE(d.GetInvertProjectionMatrix());
}

// Uses the base fixture, because the hooks must be installed before the device is made: the event
// arrives while MakeDevice runs.
TEST_F(GlesDevice, NativePluginsHearOfTheDeviceOnceItWorks)
{
    // Static so that the lambda below can reach it without a capture, as a lambda needs to be
    // captureless to convert to a plain function pointer. It is cleared because a static outlives
    // one run of the test.
    static std::vector<int32_t> s_Events;
    s_Events.clear();
    // The hooks are global, so the previous set is kept and put back at the end.
    const GfxDeviceHooks saved = GetGfxDeviceHooks();
    GfxDeviceHooks hooks = saved;
    hooks.deviceEvent = [](void*, int32_t renderer, int32_t event) {
        s_Events.push_back(renderer);
        s_Events.push_back(event);
    };
    SetGfxDeviceHooks(&hooks);
    ASSERT_NE(&MakeDevice(), nullptr);
    // Renderer and event are pushed as a pair, so this list means exactly one event, with the
    // value 0.
    EXPECT_EQ(s_Events, (std::vector<int32_t>{kGfxRendererOpenGLES3x, 0}));
    SetGfxDeviceHooks(&saved);
}

// Reads the state straight from GL before a test has set anything. Several values differ from GL's
// own defaults, which have depth writes on, culling off and counter-clockwise front faces, so the
// device must have sent them.
TEST_F(GlesFrameState, AFreshDeviceStartsOpaqueWithoutDepthAndCullsBackFaces)
{
    // Starts at the value the check rejects, so a query that wrote nothing cannot pass.
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    GLint cull = 0, face = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &cull);
    glGetIntegerv(GL_FRONT_FACE, &face);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(depthMask, GL_FALSE);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(cull, GL_BACK);
    EXPECT_EQ(face, GL_CW);
}

// The main-thread entry point must log its message and return, even when asked to unbind with null
// arguments.
TEST_F(GlesFrameState, MainThreadShadersAreRefusedAndLeaveTheBoundProgram)
{
    GfxDeviceGLES& d = *m_Device;
    GlslGpuProgramGLES program(d.GetApi(), MatrixProgram(), "Test/Matrices");
    ASSERT_TRUE(program.IsSupported());
    GpuProgram* programs[kGfxShaderStageCount] = {&program};
    d.SetShadersThreadable(programs, nullptr, nullptr);
    LogCapture log;
    d.SetShadersMainThread(nullptr, nullptr, nullptr);
    EXPECT_TRUE(log.Contains("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"));
    // The null programs were not applied: the one bound through the threadable call is still
    // there.
    EXPECT_EQ(d.GetBoundProgram(), &program);
    d.SetShadersThreadable(nullptr, nullptr, nullptr);
}

// A shader write is imitated by stamping the texture's record with the barriers' current write
// time. The first draw preparation that samples the texture afterwards must issue a barrier, and
// later ones must not repeat it.
TEST_F(GlesFrameState, ATextureAShaderWroteIsFencedOnceBeforeTheDrawsThatSampleIt)
{
    GfxDeviceGLES& d = *m_Device;
    if (d.GetApi().gl.glMemoryBarrier == nullptr)
        GTEST_SKIP() << "no glMemoryBarrier";
    const TextureID texture = d.CreateTextureID();
    const uint8_t pixel[4] = {};
    d.UploadTexture2D(texture, pixel, sizeof(pixel), 4, 1, 1, 1, 0);
    // The handle map yields the device's own record of the texture, so the write time set below is
    // the one the device compares.
    auto* record = reinterpret_cast<TextureRecordGLES*>(TextureHandleMap::Find(texture));
    ASSERT_NE(record, nullptr);
    GfxTextureParam binding{};
    binding.textureID = texture;
    struct Step
    {
        bool written;   // a shader wrote the texture before the draw
        // The sequence 1, 0, 0, 1 shows that one barrier settles a write for the draws that
        // follow, and that a later write calls for a new one.
        int barriers;
    } const steps[] = {{true, 1}, {false, 0}, {false, 0}, {true, 1}};
    for (const Step& step : steps)
    {
        // A dispatch writes it: the write time is taken as its resources are bound, then the
        // dispatch's own barriers go out.
        if (step.written)
        {
            record->writeTime = d.GetBarriers().WriteTime();
            d.GetBarriers().Apply(d.GetApi(), kGlBarriersDispatch);
        }
        // The dispatch's barriers are already out, so the count covers just those caused by
        // binding and drawing.
        GlCallLog::Reset();
        d.SetTextures(kShaderFragment, 1, &binding);
        d.BeforeDrawCall();
        EXPECT_EQ(GlCallLog::Of("glMemoryBarrier"), step.barriers) << step.written;
    }
    d.DeleteTexture(texture);
}

// The shader declares the world matrix as an array of four vec4, so the device has to choose the
// vector upload by the declared type.
TEST_F(GlesFrameState, AWorldMatrixDeclaredAsColumnVectorsGoesOutAsVectors)
{
    GfxDeviceGLES& d = *m_Device;
    GlslGpuProgramGLES program(d.GetApi(), ColumnVectorProgram(), "Test/ColumnVectors");
    ASSERT_TRUE(program.IsSupported());
    GpuProgram* programs[kGfxShaderStageCount] = {&program};
    const GpuProgramParameters* parameters[kGfxShaderStageCount] = {&program.GetParameters()};
    d.SetShadersThreadable(programs, parameters, nullptr);
    d.SetWorldMatrix(Translation(7, 8, 9));
    GlCallLog::Reset();
    d.BeforeDrawCall();
    EXPECT_EQ(GlCallLog::Of("glUniformMatrix4fv"), 0);
    // Sending a matrix call to a vec4 uniform raises GL_INVALID_OPERATION, so a clean error flag
    // backs up the zero count above.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    float column[4] = {};
    // Element 3 is the translation column: 7, 8, 9 must appear in its first three components.
    glGetUniformfv(program.GetProgram(), glGetUniformLocation(program.GetProgram(), "hlslcc_mtx4x4vexra_ObjectToWorld[3]"),
                   column);
    EXPECT_EQ(column[0], 7.0f);
    EXPECT_EQ(column[2], 9.0f);
    d.SetShadersThreadable(nullptr, nullptr, nullptr);
}

// Each case starts with colour, depth and stencil writes masked off. A clear has to open the masks
// of the parts it clears, and those masks must stay in GL afterwards, with the device aware of the
// change.
TEST_F(GlesFrameState, AClearWritesWhatItClearsAndItsWriteMasksStayCurrent)
{
    GfxDeviceGLES& d = *m_Device;
    d.SetRenderTargets(InitRenderTargetSetup(d.GetBackBufferColorSurface(), d.GetBackBufferDepthSurface()));
    GfxBlendState noColour = OpaqueBlendDescription();
    for (GfxBlendTarget& target : noColour.renderTarget)
        target.writeMask = 0;
    GfxStencilState noStencil = StencilOffDescription();
    noStencil.stencilEnable = 1;
    // Stencil is enabled with write mask 0, so the stencil mask alone blocks writes.
    noStencil.writeMask = 0;
    const auto maskEverything = [&] {
        d.SetBlendState(d.CreateBlendState(noColour));
        d.SetDepthState(d.CreateDepthState(GfxDepthState{0, 4}));
        // The reference 3 differs from the value 7 the clear writes, so a clear that overwrote the
        // reference would show.
        d.SetStencilState(d.CreateStencilState(noStencil), 3);
    };
    // Colour, depth and stencil writes as GL has them.
    const auto written = [] {
        // The four colour masks are folded into one flag that is true when all channels are
        // written. For stencil, the low eight bits decide, since the query returns the full
        // integer mask.
        GLboolean colour[4] = {}, depth = GL_FALSE;
        GLint stencil = 0;
        glGetBooleanv(GL_COLOR_WRITEMASK, colour);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depth);
        glGetIntegerv(GL_STENCIL_WRITEMASK, &stencil);
        return std::vector<bool>{(colour[0] & colour[1] & colour[2] & colour[3]) != 0, depth != 0,
                                 (stencil & 0xFF) == 0xFF};
    };
    struct Case
    {
        const char* part;
        uint32_t flags;
        // Expected masks after the clear, in the order colour, depth, stencil. The flags are bits:
        // 1 clears colour, 2 depth and 4 stencil.
        std::vector<bool> writes;
    } const cases[] = {
        {"colour", 1, {true, false, false}},
        {"depth", 2, {false, true, false}},
        {"stencil", 4, {false, false, true}},
        {"all", 1 | 2 | 4, {true, true, true}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.part);
        maskEverything();
        // Confirms the starting point; without it a mask already open would look like the work of
        // the clear.
        ASSERT_EQ(written(), (std::vector<bool>{false, false, false}));
        d.Clear(c.flags, ColorRGBAf(0, 0, 0, 1), 1.0f, 7);
        EXPECT_EQ(written(), c.writes);
        GLint reference = 0;
        glGetIntegerv(GL_STENCIL_REF, &reference);
        EXPECT_EQ(reference, 3);
        // The masking states are no longer current: setting them again masks once more.
        maskEverything();
        // If the device still took the masking states for current, it would skip sending them and
        // the masks opened by the clear would remain.
        EXPECT_EQ(written(), (std::vector<bool>{false, false, false}));
    }
    d.InvalidateState();
}

// Switching sRGB writes on and off must neither be remembered nor reach GL, even with both
// capabilities claimed.
TEST_F(GlesFrameState, SRGBWritesFollowTheSurfacesFormatsAndAreNeverSwitched)
{
    GfxDeviceGLES& d = *m_Device;
    // Even where GL could switch sRGB conversion of the framebuffer, the device leaves it alone.
    GetGraphicsCaps().hasSRGBReadWrite = true;
    GetGraphicsCaps().gles.hasFramebufferSRGBControl = true;
    for (const bool enable : {true, false, true})
    {
        d.SetSRGBWrite(enable);
        EXPECT_FALSE(d.GetSRGBWrite()) << enable;
    }
    // The log was zeroed at the end of SetUp, so the sum covers the whole test: no enable or
    // disable of any kind went out.
    EXPECT_EQ(GlCallLog::Of("glEnable") + GlCallLog::Of("glDisable"), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
