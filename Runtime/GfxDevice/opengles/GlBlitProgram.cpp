/*
 * Draws a texture over the viewport, or part of it into a rectangle, with a small shader program
 * whose GLSL text is put together for the device level. BuildBlitProgram compiles that text and
 * stores the program, its buffers and fixed render states in a GlBlitProgram. DrawBlit applies all
 * of these and draws, and DrawBlitRect wraps it with the rectangle's viewport and texture
 * coordinates. A build has to succeed before the first draw.
 */
#include "Runtime/GfxDevice/opengles/GlBlitProgram.h"
#include <cstdio>
#include <cstring>
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/opengles/GlApi.h"
#include "Runtime/GfxDevice/opengles/GlBoundState.h"

namespace
{
// One triangle that covers the viewport: x, y, u, v.
const float kBlitVertices[12] = {-1.0f, 3.0f, 0.0f, 2.0f, -1.0f, -1.0f, 0.0f, 0.0f, 3.0f, -1.0f, 2.0f, 0.0f};
// Two corners reach 3, beyond the clip range, so the viewport cuts the triangle to a full
// rectangle. At x = 1, u is 2 * (1 + 1) / 4 = 1, so the visible part spans exactly 0 to 1.
const uint16_t kBlitIndices[3] = {0, 1, 2};

// The version text comes first because GLSL allows nothing but blanks and comments before it. One
// attribute carries the position in xy and the texture coordinate in zw.
const char kVertexFormat[] =
    "%s\n%s\nprecision highp float;\nATTRIBUTE_IN vec4 vertex;\nuniform vec4 uvOffsetAndScale;\nVARYING_OUT vec2 "
    "texCoord;\nvoid main()\n{\n    gl_Position = vec4(vertex.xy, 0.0, 1.0);\n    texCoord = vertex.zw * "
    "uvOffsetAndScale.zw + uvOffsetAndScale.xy;\n}\n";
const char kFragmentFormat[] =
    "%s\n%s\nprecision mediump float;\nVARYING_IN vec2 texCoord;\n#ifdef DECLARE_FRAG_COLOR\n    "
    "DECLARE_FRAG_COLOR;\n#endif\nuniform sampler2D tex;\n%svoid main()\n{\n    vec4 c = SAMPLE_TEXTURE_2D(tex, "
    "texCoord);\n    FRAG_COLOR = %s;\n}\n";
// The step picks per channel: 0.001 takes the linear part and gives 0.01292, while 1.0 takes the
// power curve and gives 1.055 - 0.055 = 1.
const char kLinearToSRGB[] =
    "vec3 LinearToSRGB(vec3 c)\n{\n    return mix(c * 12.92, pow(c, vec3(0.41666)) * 1.055 - vec3(0.055), "
    "step(vec3(0.003130), c));\n}\n";

std::string Format(const char* format, const char* a, const char* b, const char* c, const char* d)
{
    // The first pass only measures. The second may write size + 1 bytes because the string keeps
    // room for the terminator. Arguments beyond the format's placeholders are ignored, so the
    // vertex text can pass empty ones.
    const int length = snprintf(nullptr, 0, format, a, b, c, d);
    std::string text(static_cast<size_t>(length), '\0');
    snprintf(text.data(), text.size() + 1, format, a, b, c, d);
    return text;
}
}  // namespace

std::string BlitProgramSource(int32_t level, int32_t stage, int32_t variant, bool linearToSRGB)
{
    const char* version = IsGlLevelDesktop(level) ? "#version 150" : (level == kGlLevelES20 ? "" : "#version 300 es");
    const char* defines = level == kGlLevelES20
                              ? "#define ATTRIBUTE_IN attribute\n#define VARYING_IN varying\n#define VARYING_OUT "
                                "varying\n#define FRAG_COLOR gl_FragColor\n#define SAMPLE_TEXTURE_2D texture2D\n"
                              : "#define ATTRIBUTE_IN in\n#define VARYING_IN in\n#define VARYING_OUT out\n#define "
                                "DECLARE_FRAG_COLOR out vec4 fragColor\n#define FRAG_COLOR fragColor\n#define "
                                "SAMPLE_TEXTURE_2D texture\n";
    // The vertex text doesn't depend on the variant or the colour conversion.
    if (stage == 0)
        return Format(kVertexFormat, version, defines, "", "");
    static const char* const kOutput[2][2] = {{"vec4(c.rgb, 1.0)", "c"},
                                              {"vec4(LinearToSRGB(c.rgb), 1.0)", "vec4(LinearToSRGB(c.rgb), c.a)"}};
    return Format(kFragmentFormat, version, defines, linearToSRGB ? kLinearToSRGB : "",
                  kOutput[linearToSRGB ? 1 : 0][variant == 1 ? 1 : 0]);
}

bool BuildBlitProgram(GlBlitProgram& blit, GlApi& api, GfxDevice& device, int32_t variant, bool linearToSRGB)
{
    // An existing program is kept even if variant or linearToSRGB differ now, so each combination
    // needs its own GlBlitProgram.
    if (blit.program != 0)
        return true;
    const int32_t level = GetGraphicsCaps().gles.level;
    const std::string vertexSource = BlitProgramSource(level, 0, variant, linearToSRGB);
    const std::string fragmentSource = BlitProgramSource(level, 4, variant, linearToSRGB);
    uint32_t vertex = api.CompileShader(0, vertexSource.data(), vertexSource.size());
    uint32_t fragment = api.CompileShader(4, fragmentSource.data(), fragmentSource.size());
    blit.program = api.CreateProgram(vertex, 0, 0, 0, fragment);
    // Attribute locations take effect at link time, so this must come before LinkProgram; DrawBlit
    // feeds the vertices to location 0.
    api.gl.glBindAttribLocation(blit.program, 0, "vertex");
    api.LinkProgram(blit.program);
    api.DeleteShader(vertex);
    api.DeleteShader(fragment);
    blit.textureLocation = api.gl.glGetUniformLocation(blit.program, "tex");
    blit.uvOffsetAndScaleLocation = api.gl.glGetUniformLocation(blit.program, "uvOffsetAndScale");
    // Nothing else has been created yet, and with program still 0 a later call tries the build
    // again.
    if (blit.program == 0)
        return false;

    blit.vertexBuffer = api.GenAndFillBuffer(kGlBufferArray, sizeof(kBlitVertices), kBlitVertices, GL_STATIC_DRAW);
    blit.indexBuffer = api.GenAndFillBuffer(kGlBufferElement, sizeof(kBlitIndices), kBlitIndices, GL_STATIC_DRAW);

    GfxDepthState depth{};
    blit.depth = device.CreateDepthState(depth);
    blit.stencil = device.CreateStencilState(StencilOffDescription());
    blit.blend = device.CreateBlendState(OpaqueBlendDescription());
    GfxRasterState raster{};
    blit.raster = device.CreateRasterState(raster);
    return true;
}

// Leaves its program and its blend, depth, stencil and raster states set, so the caller sets its
// own again before drawing something else.
void DrawBlit(GlBlitProgram& blit, GlBoundState& state, GfxDevice& device, TextureID texture,
              const float uvOffsetAndScale[4])
{
    GlApi& api = *state.api;
    ApplyProgram(state, blit.program, false, 0, 0);
    api.SetVertexAttribute(0, blit.vertexBuffer, 0, 4, 0, 0, nullptr);
    api.BindElementBuffer(blit.indexBuffer);
    // For an id without a record unit 0 keeps its texture and the draw still goes ahead.
    const auto* record = reinterpret_cast<const TextureRecordGLES*>(TextureHandleMap::Find(texture));
    if (record != nullptr)
        SetTextureOnUnit(state, record->name, record->target, 0, kGlSamplerKindNone);
    api.gl.glUniform1i(blit.textureLocation, 0);
    api.gl.glUniform4fv(blit.uvOffsetAndScaleLocation, 1, uvOffsetAndScale);
    device.SetBlendState(blit.blend);
    device.SetDepthState(blit.depth);
    device.SetStencilState(blit.stencil, 0);
    device.SetRasterState(blit.raster);
    api.DrawElements(kPrimitiveTriangles, 0, 3, 0, 1);
    api.BindElementBuffer(0);
}

void DrawBlitRect(GlBlitProgram& blit, GlBoundState& state, GfxDevice& device, int32_t sourceWidth,
                  int32_t sourceHeight, TextureID texture, int32_t sourceX, int32_t sourceY, int32_t sourceW,
                  int32_t sourceH, const RectInt& destination)
{
    const float w = static_cast<float>(sourceWidth);
    const float h = static_cast<float>(sourceHeight);
    // Offset and scale are fractions of the texture: x 128 and width 256 of 512 give 0.25 and 0.5.
    // The source size must not be 0.
    const float uv[4] = {static_cast<float>(sourceX) / w, static_cast<float>(sourceY) / h,
                         static_cast<float>(sourceW) / w, static_cast<float>(sourceH) / h};
    // Read before anything changes; the scissor would otherwise clip the destination, and it is
    // set again only if it was on.
    const bool scissor = device.IsScissorEnabled();
    const RectInt scissorRect = device.GetScissorRect();
    const RectInt viewport = device.GetViewport();
    device.SetViewport(destination);
    device.DisableScissor();
    DrawBlit(blit, state, device, texture, uv);
    device.SetViewport(viewport);
    if (scissor)
        device.SetScissorRect(scissorRect);
}

void DestroyBlitProgram(GlBlitProgram& blit, GlApi& api)
{
    api.DeleteProgram(blit.program);
    api.DeleteGlBuffer(blit.vertexBuffer);
    api.DeleteGlBuffer(blit.indexBuffer);
    // Resetting program to 0 lets BuildBlitProgram build again.
    blit = GlBlitProgram{};
}

GfxBlendState OpaqueBlendDescription()
{
    GfxBlendState blend{};
    for (GfxBlendTarget& target : blend.renderTarget)
    {
        // 15 sets the bits of all four channels. With factors one and zero the result is source *
        // 1 + target * 0, the source itself.
        target.writeMask = 15;
        target.srcBlend = 1;        // one
        target.dstBlend = 0;        // zero
        target.srcBlendAlpha = 1;
        target.dstBlendAlpha = 0;
    }
    return blend;
}

GfxStencilState StencilOffDescription()
{
    GfxStencilState stencil{};
    stencil.readMask = 255;
    stencil.writeMask = 255;
    stencil.front.comp = stencil.back.comp = 8;   // always, keep
    return stencil;
}
