// The OpenGL ES device's frame and state operations beyond the state objects: invalidation, the
// native plug-in hooks, the frame's load actions and back-buffer invalidation, sampler settings
// of a texture, debug labels, the blend barrier, and what every draw needs first (matrices,
// constant buffers, random-write targets, barriers).
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <algorithm>

#include "Runtime/GfxDevice/opengles/ComputeGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GlErrors.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"

namespace
{
// Texture filters: 0 point, 1 bilinear, 2 trilinear; wrap modes: 0 repeat, anything else clamps.
int32_t SamplerFilter(int32_t filter, bool hasMipMaps)
{
    const int32_t clamped = std::clamp(filter, 0, 2);
    return clamped == 2 && !hasMipMaps ? 1 : clamped;
}
}  // namespace

// --- Invalidation and native plug-ins -----------------------------------------------------------

void GfxDeviceGLES::InvalidateState()
{
    GfxThreadableDevice::InvalidateState();
    if (m_ContextMap == nullptr || m_ContextMap->Current() == nullptr)
        return;
    m_MatricesChanged = true;
    m_MatrixProgram = nullptr;
    // Nothing of what GL holds is assumed any more: units, program, the GL layer's cache.
    ResetBoundState(m_State);
    ForgetAppliedState();
    m_AttributeBinding = GlesAttributeBinding{};
    m_Api.ResetState(m_ContextMap->Current()->defaultVertexArray);
    SetBlendState(m_State.defaultBlend);
    SetDepthState(m_DepthOff);
    SetStencilState(m_State.defaultStencil, 0);
    SetRasterState(m_State.defaultRaster);
    ApplyFrontFace();
    GetCurrentFramebufferCache().ForgetApplied();
    if (m_ScissorEnabled)
        m_Api.Enable(kGlCapScissorTest);
}

void GfxDeviceGLES::BeforePluginEvent()
{
    if (m_ContextMap == nullptr)
        return;
    GetCurrentFramebufferCache().ApplyPending();
    CheckGlErrors(m_Api, "OPENGL NATIVE PLUG-IN ERROR", "Runtime/GfxDevice/opengles/GfxDeviceGLES", 0);
}

void GfxDeviceGLES::AfterPluginEvent()
{
    if (m_ContextMap == nullptr)
        return;
    CheckGlErrors(m_Api, "OPENGL NATIVE PLUG-IN ERROR", "Runtime/GfxDevice/opengles/GfxDeviceGLES", 0);
    InvalidateState();
}

void GfxDeviceGLES::BlendBarrier()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Coherent advanced blending orders its framebuffer reads itself.
    if (caps.hasBlendAdvanced && !caps.gles.hasBlendAdvancedCoherent && m_Api.gl.glBlendBarrierKHR != nullptr)
        m_Api.gl.glBlendBarrierKHR();
}

void GfxDeviceGLES::Flush()
{
    if (m_ContextMap != nullptr)
        m_Api.gl.glFlush();
}

void GfxDeviceGLES::SetInvertProjectionMatrix(bool) {}

bool GfxDeviceGLES::HandleInvalidState()
{
    InvalidateState();
    return true;
}

void GfxDeviceGLES::AcquireThreadOwnership()
{
    if (const GlesPlatformHooks& hooks = GetGlesPlatformHooks(); hooks.acquireMainContext != nullptr)
        hooks.acquireMainContext();
}

void GfxDeviceGLES::ReleaseThreadOwnership()
{
    if (m_ContextMap != nullptr && IsValidState())
        m_Api.gl.glFlush();
}

// --- Frames -------------------------------------------------------------------------------------

void GfxDeviceGLES::BeginFrame()
{
    GfxThreadableDevice::BeginFrame();
    // The frame starts on the back buffer, whose previous contents are not needed.
    if (m_ContextMap != nullptr)
        GetCurrentFramebufferCache().ReapplySetup(0, true);
}

void GfxDeviceGLES::EndFrame()
{
    // Depth and stencil of the back buffer are never read after the frame (the back buffer may be
    // the window's framebuffer or a display's own).
    if (m_ContextMap != nullptr)
    {
        GlFramebufferCache& cache = GetCurrentFramebufferCache();
        const GfxRenderTargetSetup& current = cache.CurrentSetup();
        if (cache.IsCurrentValid() && current.colorCount > 0 && current.color[0] != nullptr &&
            current.color[0]->backBuffer != 0)
            cache.DiscardDepthStencil(false, GetGraphicsCaps().gles.invalidateSeparateStencil);
    }
    GfxThreadableDevice::EndFrame();
}

// --- Blending per target ------------------------------------------------------------------------

bool GfxDeviceGLES::ApplySeparateTargetBlend(const BlendStateGLES& blend)
{
    const GlEntryPoints& gl = m_Api.gl;
    if ((blend.source.flags & 2) == 0 || !GetGraphicsCaps().hasSeparateMRTBlend || gl.glColorMaski == nullptr ||
        gl.glBlendFuncSeparatei == nullptr || gl.glBlendEquationSeparatei == nullptr)
        return false;
    // After a state that set every target at once, nothing is known target by target.
    if (!m_AppliedSeparateValid)
        for (bool& valid : m_AppliedTargetValid)
            valid = false;
    const bool wasEnabled = m_AppliedBlendEnabled;
    if (blend.gl.blendEnabled)
        m_Api.Enable(kGlCapBlend);
    else
        m_Api.Disable(kGlCapBlend);
    const int32_t targets = std::clamp(GetActiveRenderTargetCount(), 1, 8);
    for (int32_t i = 0; i < targets; ++i)
    {
        const bool known = m_AppliedTargetValid[i];
        const bool justEnabled = !known || !wasEnabled;
        const uint8_t mask = blend.source.renderTarget[i].writeMask;
        if (!known || m_AppliedTargetMask[i] != mask)
            gl.glColorMaski(static_cast<GLuint>(i), (mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
        m_AppliedTargetMask[i] = mask;
        if (!blend.gl.blendEnabled)
        {
            // The factors and equation stay as they were; only the mask is known now.
            m_AppliedTargetValid[i] = known;
            continue;
        }
        const GlBlendTargetRecord& target = blend.gl.target[i];
        const GlBlendTargetRecord& applied = m_AppliedTargetBlend[i];
        if (justEnabled || applied.srcColor != target.srcColor || applied.dstColor != target.dstColor ||
            applied.srcAlpha != target.srcAlpha || applied.dstAlpha != target.dstAlpha)
            gl.glBlendFuncSeparatei(static_cast<GLuint>(i), target.srcColor, target.dstColor, target.srcAlpha,
                                    target.dstAlpha);
        if (justEnabled || applied.colorOp != target.colorOp || applied.alphaOp != target.alphaOp)
        {
            // An equation the device cannot do leaves the target's previous one.
            const GraphicsCaps& caps = GetGraphicsCaps();
            if (target.opClass == kGlBlendOpAdvanced)
            {
                if (caps.hasBlendAdvanced && gl.glBlendEquationi != nullptr)
                    gl.glBlendEquationi(static_cast<GLuint>(i), target.colorOp);
            }
            else if (target.opClass != kGlBlendOpMinMax || caps.hasBlendMinMax)
                gl.glBlendEquationSeparatei(static_cast<GLuint>(i), target.colorOp, target.alphaOp);
        }
        m_AppliedTargetBlend[i] = target;
        m_AppliedTargetValid[i] = true;
    }
    m_AppliedSeparateValid = true;
    m_AppliedBlendEnabled = blend.gl.blendEnabled;
    // A state that sets every target at once sends its mask, factors and equation again.
    m_AppliedBlendValid = false;
    m_AppliedColorMask = 0xFF;
    if ((blend.source.flags & 1) != 0)
        m_Api.Enable(kGlCapAlphaToCoverage);
    else
        m_Api.Disable(kGlCapAlphaToCoverage);
    return true;
}

// --- Matrices and the draw's preparation --------------------------------------------------------

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
    GfxThreadableDevice::SetWorldMatrix(matrix);
    m_MatricesChanged = true;
}

void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& matrix)
{
    GfxThreadableDevice::SetViewMatrix(matrix);
    m_MatricesChanged = true;
}

void GfxDeviceGLES::UploadBuiltinMatrix(int32_t slot, const Matrix4x4f& matrix)
{
    const GlesBuiltinMatrixEntry& entry = m_DrawState.matrices[slot];
    if (!entry.used)
        return;
    // A matrix in a constant buffer is written at its offset; the buffer goes out with the others.
    if (entry.constantBuffer >= 0)
        m_UniformBuffers.SetConstantData(entry.constantBuffer, static_cast<uint32_t>(entry.record->index),
                                         matrix.m_Data, sizeof(matrix.m_Data));
    else if ((entry.record->flag & kGlslMatrixAsVectors) != 0)
        m_Api.gl.glUniform4fv(entry.record->index, 4, matrix.m_Data);   // declared as four column vectors
    else
        m_Api.gl.glUniformMatrix4fv(entry.record->index, 1, GL_FALSE, matrix.m_Data);
}

void GfxDeviceGLES::UploadBuiltinMatrices()
{
    const GlslGpuProgramGLES* program = m_DrawState.program;
    if (program == nullptr || program->GetProgram() == 0)
        return;
    // A program that did not get the current matrices gets all of them.
    const bool newProgram = program != m_MatrixProgram;
    m_MatrixProgram = program;
    const uint32_t changes = GetTransformChanges();
    if (!newProgram && !m_MatricesChanged && changes == 0)
        return;
    m_Api.UseProgram(program->GetProgram());
    const Matrix4x4f* matrices = m_BuiltinParamValues.matrices;
    if (newProgram || m_MatricesChanged)
    {
        UploadBuiltinMatrix(kShaderInstanceMatObjectToWorld, m_WorldMatrix);
        if (m_DrawState.matrices[kShaderInstanceMatWorldToObject].used)
        {
            Matrix4x4f inverse;
            Matrix4x4f::Invert(m_WorldMatrix, inverse);
            UploadBuiltinMatrix(kShaderInstanceMatWorldToObject, inverse);
        }
    }
    if (newProgram || changes != 0)
    {
        if (newProgram || (changes & kGfxChangedView) != 0)
        {
            UploadBuiltinMatrix(kShaderInstanceMatV, matrices[kShaderMatView]);
            UploadBuiltinMatrix(kShaderInstanceMatInvV, matrices[kShaderMatInvView]);
        }
        if (newProgram || (changes & kGfxChangedProjection) != 0)
            UploadBuiltinMatrix(kShaderInstanceMatP, matrices[kShaderMatProj]);
        UpdateViewProjectionMatrix();
        UploadBuiltinMatrix(kShaderInstanceMatVP, matrices[kShaderMatViewProj]);
        ClearTransformChanges();
    }
    m_MatricesChanged = false;
}

void GfxDeviceGLES::BeforeDrawCall() { PrepareDraw(kGlBarriersDraw); }

void GfxDeviceGLES::PrepareDraw(uint32_t requiredBarriers)
{
    GetCurrentFramebufferCache().ApplyPending();
    UploadBuiltinMatrices();
    // The constant buffers changed since the program was applied (the matrices just written, or
    // UpdateConstantBuffer) go out.
    m_UniformBuffers.UpdateAndBind();
    // Random-write targets are bound as images and storage buffers.
    if (GetGraphicsCaps().hasRandomWriteTarget && m_Compute != nullptr && m_Compute->HasActiveRandomWriteTarget())
        m_Compute->BindRandomWriteTargets();
    // Last, what the command reads that shaders wrote is ordered (for an indirect draw also its
    // arguments).
    m_Barriers.Apply(m_Api, requiredBarriers);
}

// --- Sampler settings ---------------------------------------------------------------------------

void GfxDeviceGLES::SetTextureParams(TextureID texture, int32_t dimension, const GfxTextureSettings& settings)
{
    if (dimension < kGlTexDim2D || dimension > kGlTexDimCubeArray || texture == 0)
        return;
    // A texture the device has not seen gets its record and a GL name now; its storage comes with
    // its upload.
    TextureRecordGLES* record = FindOrCreateTexture(texture, GL_TEXTURE_2D);
    if (record->name == 0)
    {
        m_Api.gl.glGenTextures(1, &record->name);
        record->ownsName = true;
    }
    m_Api.SetActiveTextureUnit(0);
    m_Api.BindTexture(record->name, record->target);
    m_Api.SetTextureParameters(record->target, SamplerFilter(settings.filterMode, settings.hasMipMaps),
                               settings.wrapU != 0 ? 1 : 0, settings.anisotropy, settings.hasMipMaps,
                               settings.compareMode, settings.mipBias, settings.sRGBDecode == 0);
    // The unit's record no longer says what is bound on unit 0.
    m_State.units[0] = GlTextureUnitRecord{};
}

// --- Debug labels -------------------------------------------------------------------------------

void GfxDeviceGLES::LabelObject(uint32_t khrKind, uint32_t extKind, uint32_t name, const char* label)
{
    const GraphicsCaps::GLES& caps = GetGraphicsCaps().gles;
    if (!caps.hasDebugLabel || name == 0 || label == nullptr)
        return;
    if (caps.hasKhrDebug)
        m_Api.gl.glObjectLabel(khrKind, name, -1, label);
    else
        m_Api.gl.glLabelObjectEXT(extKind, name, 0, label);
}

void GfxDeviceGLES::SetTextureName(TextureID texture, const char* name)
{
    if (const TextureRecordGLES* record = FindTexture(texture))
        LabelObject(GL_TEXTURE, GL_TEXTURE, record->name, name);
}

void GfxDeviceGLES::SetRenderSurfaceName(RenderSurfaceHandle surface, const char* name)
{
    if (surface == nullptr || surface->backBuffer != 0)
        return;
    const TextureRecordGLES* record = FindTexture(surface->textureID);
    if (record != nullptr && record->name != 0)
        LabelObject(GL_TEXTURE, GL_TEXTURE, record->name, name);
    else if (const uint32_t renderbuffer = static_cast<RenderSurfaceGLES*>(surface)->renderbuffer)
        LabelObject(GL_RENDERBUFFER, GL_RENDERBUFFER, renderbuffer, name);
}

void GfxDeviceGLES::SetBufferName(GfxBuffer* buffer, const char* name)
{
    LabelObject(GL_BUFFER, 0x9151 /* GL_BUFFER_OBJECT_EXT */, GetBufferName(buffer), name);
}

void GfxDeviceGLES::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (program != nullptr)
        LabelObject(GL_PROGRAM, 0x8B40 /* GL_PROGRAM_OBJECT_EXT */, static_cast<const GlslGpuProgramGLES*>(program)->GetProgram(), name);
}

void* GfxDeviceGLES::GetNativeTexturePointer(TextureID texture)
{
    const TextureRecordGLES* record = FindTexture(texture);
    return record != nullptr ? reinterpret_cast<void*>(static_cast<uintptr_t>(record->name)) : nullptr;
}
