// Applying a pass on the OpenGL ES device on Mesa's software renderer: a normal pass whose variant
// reads 20 vector properties, applied with a 20-property material sheet (the variant found in the
// pass's cache, the values written and uploaded, the cached blend, depth, raster and stencil
// objects set), against the GL calls that application issues (program bind, the 20 uniform
// uploads, blend, depth and cull state) replayed directly in the same run. Two materials alternate
// so every upload carries new values on both sides. Before timing, one application and a draw
// must give the pixel the material's values make. The goal: ApplyPass within 1.5x of the raw calls.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Benchmarks/GlDeviceBenchmarkMain.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/opengles/GlTranslation.h"
#include "Runtime/VertexData/VertexChannelLayout.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
// This one count sizes the generated shader, the id and location arrays and both upload loops, so
// changing it keeps the two sides uploading the same amount.
constexpr int kProperties = 20;
// Nothing in this file assigns the device. The runner that main hands it to has to set it before
// it calls Prepare, which uses it without a null check.
GfxDeviceGLES* s_Device = nullptr;

// Builds one text for both stages and both sides of the comparison. The uniforms stand outside the
// #ifdef blocks, and the fragment stage adds them up, so each one feeds the output and the linker
// has to keep it active. The version line must stay first and end in a newline, because
// CompileStage cuts the text there.
std::string Source()
{
    std::string text = "#version 300 es\n";
    for (int i = 0; i < kProperties; ++i)
        text += "uniform mediump vec4 _P" + std::to_string(i) + ";\n";
    text += "#ifdef VERTEX\nin highp vec4 in_POSITION0;\nvoid main() { gl_Position = in_POSITION0; }\n#endif\n"
            "#ifdef FRAGMENT\nlayout(location = 0) out mediump vec4 outColor;\nvoid main()\n{\n"
            "    outColor = vec4(0.0)";
    for (int i = 0; i < kProperties; ++i)
        text += " + _P" + std::to_string(i);
    text += ";\n}\n#endif\n";
    return text;
}

// Prepare fills this, the two benchmarks read it and Release takes it down. The ids and the
// locations share one index: entry i of both belongs to the property _P followed by i.
struct Fixture
{
    Lumaform::Pass* pass = nullptr;
    ShaderPropertySheet* materials[2] = {};
    GfxBuffer* triangle = nullptr;
    VertexDeclaration* declaration = nullptr;
    int32_t ids[kProperties] = {};
    // The raw side.
    GLuint program = 0, vertexArray = 0, buffer = 0;
    GLint locations[kProperties] = {};
    uint32_t colorRenderbuffer = 0;
    RenderSurfaceGLES* color = nullptr;
    RenderSurfaceGLES* depth = nullptr;
};
Fixture s_Fixture;

const float kTriangle[9] = {-1.0f, -1.0f, 0.0f, -0.9f, -1.0f, 0.0f, -1.0f, -0.9f, 0.0f};
constexpr int32_t kSize = 32;

// The materials differ by 7/256 in each property, so alternating them changes each uploaded value.
// Material 0 sums to 190/256, which fits a colour channel; material 1 sums to 330/256 and would be
// clamped to 1, so the pixel check uses material 0.
float ValueOf(int material, int property)
{
    return static_cast<float>(material * 7 + property) / 256.0f;
}

// GLSL ES wants #version on the first line, so the define cannot simply go in front of the source.
// The source's own version line is cut off and the text is passed as version, define, rest. A
// stage that does not compile makes the link fail, and Prepare tests the link status.
GLuint CompileStage(const GlEntryPoints& gl, GLenum kind, const char* define, const std::string& source)
{
    const GLuint shader = gl.glCreateShader(kind);
    const std::string body = source.substr(source.find('\n') + 1);
    const char* texts[3] = {"#version 300 es\n", define, body.c_str()};
    gl.glShaderSource(shader, 3, texts, nullptr);
    gl.glCompileShader(shader);
    return shader;
}

bool Prepare()
{
    if (!FastPropertyNamesInitialized())
        InitializeFastPropertyNames();
    InitializeShaderTags();
    ShaderKeywords::Initialize();
    InstallGfxDeviceGLESFactory();   // GLSL programs for the variants
    const std::string source = Source();
    // The pass as the builder makes it: literal depth and cull state, one variant per stage (the
    // GLSL text in the vertex stage, the fragment stage's carried by it).
    Lumaform::Pass* pass = VEXRA_NEW(Lumaform::Pass, MemLabel::Shader)(Lumaform::kPassNormal);
    // These literals and the state calls in BM_RawGlPeer describe the same depth, cull and blend
    // state. Change them together, or the two sides no longer do the same work.
    pass->m_State.m_ZTest = Lumaform::ShaderValue{8.0f, -1};
    pass->m_State.m_ZWrite = Lumaform::ShaderValue{0.0f, -1};
    pass->m_State.m_Culling = Lumaform::ShaderValue{0.0f, -1};
    pass->m_State.m_Blend[0].srcBlend = pass->m_State.m_Blend[0].srcBlendAlpha = Lumaform::ShaderValue{1.0f, -1};
    pass->m_State.m_Blend[0].colorMask = Lumaform::ShaderValue{15.0f, -1};
    const std::vector<uint8_t> code(source.begin(), source.end());
    for (int32_t stage : {Lumaform::kStageVertex, Lumaform::kStageFragment})
    {
        Lumaform::Program* program = VEXRA_NEW(Lumaform::Program, MemLabel::Shader)(1, stage);
        Lumaform::SubProgram* variant = VEXRA_NEW(Lumaform::SubProgram, MemLabel::Shader)(
            "Bench/ApplyPass", 4, stage == Lumaform::kStageVertex ? code : std::vector<uint8_t>(), ShaderKeywordSet(),
            stage, &pass->m_ReadProperties);
        variant->SetChannelMask(1);
        variant->CreateGpuProgram();
        program->AddSubProgram(variant);
        pass->m_State.SetProgram(stage, program);
        // Drops the local reference. The pass state still holds the program: the failure message
        // further down gets it back through GetProgram.
        program->Release();
    }
    pass->m_State.AddDeviceStates(0, nullptr, nullptr);
    // Stored before the first early return, so that Release can find the pass even when Prepare
    // gives up.
    s_Fixture.pass = pass;
    if (!pass->IsSupported("Bench/ApplyPass"))
        return false;
    for (int i = 0; i < kProperties; ++i)
        s_Fixture.ids[i] = ShaderPropertyName::Find(("_P" + std::to_string(i)).c_str());
    for (int m = 0; m < 2; ++m)
    {
        s_Fixture.materials[m] = VEXRA_NEW(ShaderPropertySheet, MemLabel::Shader)(MemLabel::Shader);
        // The value goes into x alone, so the shader's sum lands in the red channel, the one the
        // check below compares.
        for (int i = 0; i < kProperties; ++i)
            s_Fixture.materials[m]->SetVector(s_Fixture.ids[i], Vector4f(ValueOf(m, i), 0.0f, 0.0f, 0.0f));
    }
    GfxBufferDesc desc;
    desc.size = sizeof(kTriangle);
    desc.target = kGfxBufferTargetVertex;
    s_Fixture.triangle = s_Device->CreateBuffer(desc, kTriangle, 0);
    VertexChannelLayout layout{};
    layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    s_Fixture.declaration = s_Device->GetVertexDeclaration(layout);

    // A 32 x 32 back buffer both sides draw into.
    GfxDeviceGLES& d = *s_Device;
    s_Fixture.colorRenderbuffer = d.GetApi().CreateRenderbuffer(1, GlTranslation::RowOfGlFormat(GL_RGBA8), kSize, kSize);
    s_Fixture.color =
        d.CreateRenderSurfaceGLES(nullptr, true, 0, s_Fixture.colorRenderbuffer, GL_RGBA8, kSize, kSize, 1, true);
    s_Fixture.depth = d.CreatePlaceholderSurfaceGLES(false, kSize, kSize, true);
    // The surfaces have to be installed first, since the next line asks the device for its back
    // buffer surfaces to use as targets.
    d.SetBackBufferSurfaces(s_Fixture.color, s_Fixture.depth);
    d.SetRenderTargets(InitRenderTargetSetup(d.GetBackBufferColorSurface(), d.GetBackBufferDepthSurface()));
    d.SetViewport(RectInt{0, 0, kSize, kSize});
    // The pass must really draw: its first pixel is the sum of material 0's values.
    {
        PassApplyContext context;
        // A vertex is three floats, 12 bytes, matching the single position channel declared above.
        const VertexStreamSource stream{s_Fixture.triangle, 12};
        DrawBuffersRange range;
        range.vertexCount = 3;
        // Clearing to black makes a missing draw visible: red would stay 0, far below the expected
        // value.
        d.Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        Lumaform::ApplyPass(*s_Fixture.pass, 0, s_Fixture.materials[0], context, nullptr, 0, nullptr, nullptr);
        d.DrawBuffers(nullptr, &stream, 1, &range, 1, s_Fixture.declaration);
        uint8_t pixel[4] = {};
        d.CaptureScreenshot(0, 0, 1, 1, pixel);
        float sum = 0.0f;
        for (int i = 0; i < kProperties; ++i)
            sum += ValueOf(0, i);
        // For material 0 this is 190 / 256 * 255 + 0.5 = 189.76, cut to 189, so red from 187 to
        // 191 passes. The margin leaves room for mediump sums and 8-bit rounding.
        const int expected = static_cast<int>(sum * 255.0f + 0.5f);
        if (pixel[0] + 2 < expected || pixel[0] > expected + 2)
        {
            const GpuProgram* gpu =
                s_Fixture.pass->m_State.GetProgram(Lumaform::kStageVertex)->GetSubProgram(0)->GetGpuProgram();
            fprintf(stderr, "ApplyPassBenchmark: the applied pass drew %d, not %d (program %s)\n", pixel[0], expected,
                    gpu == nullptr ? "missing" : gpu->IsSupported() ? "supported" : "unsupported");
            return false;
        }
    }
    const GlEntryPoints& gl = s_Device->GetApi().gl;
    const GLuint vs = CompileStage(gl, GL_VERTEX_SHADER, "#define VERTEX 1\n", source);
    const GLuint fs = CompileStage(gl, GL_FRAGMENT_SHADER, "#define FRAGMENT 1\n", source);
    s_Fixture.program = gl.glCreateProgram();
    gl.glAttachShader(s_Fixture.program, vs);
    gl.glAttachShader(s_Fixture.program, fs);
    // Attribute bindings take effect at link time, so this has to come before glLinkProgram. Slot
    // 0 is the one BM_RawGlPeer enables.
    gl.glBindAttribLocation(s_Fixture.program, 0, "in_POSITION0");
    gl.glLinkProgram(s_Fixture.program);
    // The shaders are still attached, so GL merely marks them here and frees them along with the
    // program.
    gl.glDeleteShader(vs);
    gl.glDeleteShader(fs);
    GLint linked = 0;
    gl.glGetProgramiv(s_Fixture.program, GL_LINK_STATUS, &linked);
    if (linked == 0)
        return false;
    // Locations exist only after a successful link. Looking them up here keeps the string building
    // out of the timed loop.
    for (int i = 0; i < kProperties; ++i)
        s_Fixture.locations[i] = gl.glGetUniformLocation(s_Fixture.program, ("_P" + std::to_string(i)).c_str());
    gl.glGenVertexArrays(1, &s_Fixture.vertexArray);
    gl.glGenBuffers(1, &s_Fixture.buffer);
    return true;
}

void Release()
{
    const GlEntryPoints& gl = s_Device->GetApi().gl;
    gl.glDeleteVertexArrays(1, &s_Fixture.vertexArray);
    gl.glDeleteBuffers(1, &s_Fixture.buffer);
    gl.glDeleteProgram(s_Fixture.program);
    s_Device->DeleteBuffer(s_Fixture.triangle);
    // Both surfaces lose their platform side before their memory is given back, and the
    // renderbuffer under the colour surface is deleted after them.
    s_Device->DestroyRenderSurfacePlatform(s_Fixture.color);
    s_Device->DestroyRenderSurfacePlatform(s_Fixture.depth);
    s_Device->DeallocRenderSurface(s_Fixture.color);
    s_Device->DeallocRenderSurface(s_Fixture.depth);
    s_Device->GetApi().DeleteRenderbuffer(s_Fixture.colorRenderbuffer);
    for (ShaderPropertySheet* sheet : s_Fixture.materials)
        VEXRA_DELETE(sheet, MemLabel::Shader);
    if (s_Fixture.pass != nullptr)
        s_Fixture.pass->Release();
}

// Times the application alone, without a draw. The lowest bit of the frame count picks the
// material, giving 0, 1, 0, 1.
void BM_ApplyPassCached(benchmark::State& state)
{
    PassApplyContext context;
    int frame = 0;
    for (auto _ : state)
    {
        Lumaform::ApplyPass(*s_Fixture.pass, 0, s_Fixture.materials[frame & 1], context, nullptr, 0, nullptr, nullptr);
        ++frame;
    }
    // The timer has stopped once the loop ends, so this wait is not in the figure; it drains
    // queued work before the next benchmark starts.
    s_Device->GetApi().gl.glFinish();
}
BENCHMARK(BM_ApplyPassCached);

void BM_RawGlPeer(benchmark::State& state)
{
    const GlEntryPoints& gl = s_Device->GetApi().gl;
    // The vertex setup is done once, ahead of the timing, because the loop measures state and
    // uniform calls and draws nothing.
    gl.glBindVertexArray(s_Fixture.vertexArray);
    gl.glBindBuffer(GL_ARRAY_BUFFER, s_Fixture.buffer);
    gl.glBufferData(GL_ARRAY_BUFFER, sizeof(kTriangle), kTriangle, GL_STATIC_DRAW);
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    int frame = 0;
    for (auto _ : state)
    {
        const int m = frame & 1;
        // glUniform4fv writes to the program in use, so the bind has to come before the uploads.
        gl.glUseProgram(s_Fixture.program);
        for (int i = 0; i < kProperties; ++i)
        {
            const float value[4] = {ValueOf(m, i), 0.0f, 0.0f, 0.0f};
            gl.glUniform4fv(s_Fixture.locations[i], 1, value);
        }
        gl.glDisable(GL_BLEND);
        gl.glDepthFunc(GL_ALWAYS);
        gl.glDepthMask(GL_FALSE);
        gl.glDisable(GL_CULL_FACE);
        ++frame;
    }
    gl.glFinish();
    gl.glBindVertexArray(0);
    // The raw calls changed GL state without the device knowing. Dropping its record of that state
    // keeps later device calls from skipping changes they need.
    s_Device->InvalidateState();
}
BENCHMARK(BM_RawGlPeer);
}  // namespace

int main(int argc, char** argv)
{
    GlDeviceBenchmarkSteps steps;
    steps.prepare = &Prepare;
    steps.release = &Release;
    return RunGlDeviceBenchmarks("ApplyPassBenchmark", argc, argv, s_Device, steps);
}
