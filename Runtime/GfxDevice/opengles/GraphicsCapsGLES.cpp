#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

#include <algorithm>
#include <cstring>
#include "Runtime/GfxDevice/opengles/GlEntryPoints.h"

namespace
{
int32_t QueryInt(const GlEntryPoints& gl, GLenum pname)
{
    GLint value = 0;
    if (gl.glGetIntegerv != nullptr)
        gl.glGetIntegerv(pname, &value);
    return value;
}

// The level the context itself offers.
int32_t ContextLevel(const GlEntryPoints& gl)
{
    const char* version = GetGlString(gl, 2);
    const bool es = version != nullptr && strncmp(version, "OpenGL ES", 9) == 0;
    const int32_t major = QueryInt(gl, GL_MAJOR_VERSION);
    const int32_t minor = QueryInt(gl, GL_MINOR_VERSION);
    if (es || version == nullptr)
    {
        if (major < 3)
            return kGlLevelES20;
        if (major == 3 && minor == 0)
            return kGlLevelES30;
        if (major == 3 && minor == 1)
            return kGlLevelES31;
        return kGlLevelES31AEP;
    }
    const int32_t v = major * 10 + minor;
    static const int32_t kDesktop[][2] = {{45, kGlLevelGL45}, {44, kGlLevelGL44}, {43, kGlLevelGL43}, {42, kGlLevelGL42},
                                          {41, kGlLevelGL41}, {40, kGlLevelGL40}, {33, kGlLevelGL33}, {32, kGlLevelGL32}};
    for (const auto& row : kDesktop)
        if (v >= row[0])
            return row[1];
    return kGlLevelUnspecified;
}
}  // namespace

void InitGraphicsCapsGLES(const GlEntryPoints& gl, GraphicsCaps& caps, int32_t* level)
{
    const int32_t offered = ContextLevel(gl);
    // Lower the requested level to the context's, within the same family (ES or desktop).
    if (*level == kGlLevelUnspecified || (IsGlLevelES(*level) == IsGlLevelES(offered) && offered < *level))
        *level = offered;
    const int32_t lv = *level;
    GraphicsCaps::GLES& g = caps.gles;
    g = GraphicsCaps::GLES{};
    g.level = lv;
    const bool es3 = lv >= kGlLevelES30;   // ES 3.0 and up, or desktop
    const bool es31 = lv >= kGlLevelES31;
    const bool es32 = lv >= kGlLevelES31AEP;
    auto has = [&](const char* name) { return HasExtension(gl, lv, name); };

    g.maxTextureUnits = std::min(QueryInt(gl, GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), static_cast<int32_t>(32));
    g.maxVertexAttribs = std::min(QueryInt(gl, GL_MAX_VERTEX_ATTRIBS), static_cast<int32_t>(15));
    g.hasClearDepthf = gl.glClearDepthf != nullptr;
    g.hasSeparateReadDrawFramebuffers = es3;
    g.has3DTextures = es3 || has("GL_OES_texture_3D");
    g.has2DArrayTextures = es3;
    g.hasTextureStorage = es3 && gl.glTexStorage2D != nullptr && gl.glTexStorage3D != nullptr;
    g.hasTextureBaseLevel = es3;
    g.hasMaxMipLevel = es3;
    g.hasSRGB = es3;
    g.swizzleSupport = es3 ? 2 : (has("GL_EXT_texture_format_BGRA8888") ? 1 : 0);
    g.hasPackedDepthStencil = es3 || has("GL_OES_packed_depth_stencil");
    g.hasDepth24 = es3 || has("GL_OES_depth24");
    g.hasShadowCompare = es3;
    g.hasSamplerObjects = es3 && gl.glGenSamplers != nullptr;
    g.hasVertexArrayObjects = gl.glBindVertexArray != nullptr && (es3 || has("GL_OES_vertex_array_object"));
    g.hasInstancing = es3;
    g.hasUniformBuffers = es3;
    g.hasTransformFeedback = es3;
    g.hasCopyBuffer = es3 && gl.glCopyBufferSubData != nullptr;
    g.hasMapBufferRange = es3 && gl.glMapBufferRange != nullptr;
    g.hasSyncObjects = es3 && gl.glFenceSync != nullptr && gl.glClientWaitSync != nullptr;
    g.uploadBindingKind = g.hasCopyBuffer ? 2 : 1;
    g.bindBuffersToNaturalTarget = true;
    if (es3)
    {
        g.maxUniformBufferBindings = std::min(QueryInt(gl, GL_MAX_UNIFORM_BUFFER_BINDINGS), static_cast<int32_t>(64));
        g.maxTransformFeedbackBuffers =
            std::min(QueryInt(gl, GL_MAX_TRANSFORM_FEEDBACK_SEPARATE_ATTRIBS), static_cast<int32_t>(4));
    }
    g.hasComputeShaders = es31 && gl.glDispatchCompute != nullptr;
    g.hasDrawIndirect = es31 && gl.glDrawArraysIndirect != nullptr;
    if (g.hasComputeShaders)
    {
        g.maxShaderStorageBindings = std::min(QueryInt(gl, GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS), static_cast<int32_t>(24));
        g.maxAtomicCounterBindings = std::min(QueryInt(gl, GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS), static_cast<int32_t>(8));
    }
    g.hasCubeArrayTextures = es32 || has("GL_EXT_texture_cube_map_array");
    g.hasTextureBuffer = (es32 || has("GL_EXT_texture_buffer")) && gl.glTexBufferEXT != nullptr;
    g.hasBaseVertex = es32 && gl.glDrawElementsBaseVertex != nullptr && gl.glDrawElementsInstancedBaseVertex != nullptr;
    g.hasCopyImage = (es32 || has("GL_EXT_copy_image") || has("GL_OES_copy_image")) && gl.glCopyImageSubData != nullptr;
    g.hasAnisoFilter = has("GL_EXT_texture_filter_anisotropic");
    if (g.hasAnisoFilter)
    {
        // The table has no glGetFloatv; the integer query rounds the limit.
        g.maxAnisotropy = static_cast<float>(QueryInt(gl, GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT));
    }
    g.hasSRGBDecode = has("GL_EXT_texture_sRGB_decode");
    g.hasClipDistance = has("GL_EXT_clip_cull_distance");
    g.hasSeamlessCubemap = IsGlLevelDesktop(lv);
    g.hasKhrDebug = has("GL_KHR_debug") && gl.glDebugMessageInsert != nullptr && gl.glObjectLabel != nullptr &&
                    gl.glGetObjectLabel != nullptr;
    g.hasDebugLabel = g.hasKhrDebug || (has("GL_EXT_debug_label") && gl.glLabelObjectEXT != nullptr &&
                                        gl.glGetObjectLabelEXT != nullptr);
    g.hasPolygonMode = gl.glPolygonMode != nullptr && IsGlLevelDesktop(lv);
    g.hasDirectStateAccess = has("GL_ARB_direct_state_access") && gl.glGetTextureParameteriv != nullptr;

    g.hasMultisample = es3 && gl.glRenderbufferStorageMultisample != nullptr;
    g.hasBlitFramebuffer = gl.glBlitFramebuffer != nullptr;
    g.hasScaledResolveBlit = has("GL_EXT_framebuffer_multisample_blit_scaled");
    g.hasMultisampleAutoResolve = gl.glFramebufferTexture2DMultisampleEXT != nullptr;
    g.hasFboRenderMipmap = es3 || has("GL_OES_fbo_render_mipmap");
    g.hasMultiview = gl.glFramebufferTextureMultiviewOVR != nullptr;
    g.hasMultiviewMultisample = gl.glFramebufferTextureMultisampleMultiviewOVR != nullptr;
    g.hasInvalidateFramebuffer = gl.glInvalidateFramebuffer != nullptr;
    g.hasDrawBuffers = es3 && gl.glDrawBuffers != nullptr;
    g.needsDrawBufferNone = g.hasDrawBuffers;
    g.hasTessellation = es32 && gl.glPatchParameteri != nullptr;
    if (es3)
        g.maxColorAttachments = std::clamp(QueryInt(gl, GL_MAX_COLOR_ATTACHMENTS), static_cast<int32_t>(1), static_cast<int32_t>(8));
}
