/*
 * Forwards GL operations to the entry-point table and remembers what was last set, so that a
 * repeated request can return before reaching the driver. Init fills the table, the capability
 * record and the translation tables; ResetState then forces GL and the records to agree and
 * switches caching on, and only after that do the comparisons skip work. Buffer bindings of every
 * kind share one slot array, which deletion has to clean as well as binding. Vertex attribute
 * changes also advance an epoch that callers can compare. Draws and clears pass through an
 * optional filter before they are issued.
 */
#include "Runtime/GfxDevice/opengles/GlApi.h"

#include <EGL/egl.h>
#include <algorithm>
#include <bit>
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

// Not null, so a zeroed handle and "no context" stay distinguishable. Where pointers are 32 bits
// wide the inner cast keeps the low half, 0xDEADDEAD.
GlPlatformContext const kGlDeadContext = reinterpret_cast<GlPlatformContext>(static_cast<uintptr_t>(0xDEADDEADDEADDEADull));
GlApi* gGlApi = nullptr;

namespace
{
// Points at a flag owned by the code that registered it and is not a copy, so the flag must
// outlive its registration or be replaced with null first.
bool* s_BoundStateDirty = nullptr;

// Called by each path here that changes the element buffer binding through the cache: binding,
// unbinding after an upload, and deletion. A new path that changes that binding has to call it
// too, or the holder of the flag keeps a stale record.
void MarkBoundStateDirty()
{
    if (s_BoundStateDirty != nullptr)
        *s_BoundStateDirty = true;
}

// The glBindBuffer wrapper for drivers that lose the array binding when an element buffer is bound.
PFNGLBINDBUFFERPROC s_RealBindBuffer = nullptr;
// Holds the last name that went to GL_ARRAY_BUFFER through the wrapper. It follows the driver
// calls and not m_BufferBindings, which may hold kGlInvalidName as a "not known" mark.
GLuint s_RememberedArrayBuffer = 0;

// Takes the place of glBindBuffer in the table, so it needs the GL calling convention and
// signature. With array buffer 7 bound, a call for element buffer 9 becomes two driver calls:
// element 9, then array 7 again. Other targets pass straight through.
void GL_APIENTRY BindBufferRebindingArray(GLenum target, GLuint buffer)
{
    s_RealBindBuffer(target, buffer);
    if (target == GL_ARRAY_BUFFER)
        s_RememberedArrayBuffer = buffer;
    else if (target == GL_ELEMENT_ARRAY_BUFFER)
        s_RealBindBuffer(GL_ARRAY_BUFFER, s_RememberedArrayBuffer);
}
}  // namespace

GlPlatformContext GetCurrentPlatformContext()
{
    EGLContext context = eglGetCurrentContext();
    return context == EGL_NO_CONTEXT ? kGlDeadContext : static_cast<GlPlatformContext>(context);
}

void SetGlBoundStateDirtyFlag(bool* flag)
{
    s_BoundStateDirty = flag;
}

// Makes no GL call: the table starts with null entries and the translation tables are only
// allocated, so Init must run before any operation that reaches GL. The "current" pointers are
// aliases of the two owned objects. The vertex array records start with name 0 under a context
// value of -1.
GlApi::GlApi()
    : gl{},
      m_Translation(VEXRA_NEW(GlTranslation, MemLabel::GfxDevice)()),
      m_DebugRecord(VEXRA_NEW(GlDebugMessageRecord, MemLabel::GfxDevice){this}),
      m_CurrentTranslation(m_Translation),
      m_CurrentDebugRecord(m_DebugRecord),
      m_ProbeFramebuffer(NullGlContextObject()),
      m_BoundVertexArray{0, reinterpret_cast<GlPlatformContext>(static_cast<uintptr_t>(-1))},
      m_DefaultVertexArray{0, reinterpret_cast<GlPlatformContext>(static_cast<uintptr_t>(-1))},
      m_CurrentContext(kGlDeadContext),
      m_OwnerThread(std::this_thread::get_id())
{
    // Every slot starts at the same function, which puts off choosing a probe until a query is
    // made and a GL context can answer it.
    for (TargetProbe& probe : m_TargetProbes)
        probe = &GlApi::ProbeOnFirstUse;
}

// Frees through the owning pointers only, since the "current" ones name the same objects. The
// global is cleared only when it still refers to this object; if another GlApi ran Init later, its
// registration stays.
GlApi::~GlApi()
{
    VEXRA_DELETE(m_Translation, MemLabel::GfxDevice);
    VEXRA_DELETE(m_DebugRecord, MemLabel::GfxDevice);
    if (gGlApi == this)
        gGlApi = nullptr;
}

void GlApi::Init(GraphicsCaps& caps, int32_t* level)
{
    Init(caps, level, GetDefaultGlEntryLookup());
}

// The steps depend on one another: capability detection calls through the table that was just
// loaded, and the translation is built from the capabilities and from the level after detection
// may have lowered it. Caching stays off, so ResetState has to follow.
void GlApi::Init(GraphicsCaps& caps, int32_t* level, const GlEntryLookup& lookup)
{
    m_CurrentContext = GetCurrentPlatformContext();
    gGlApi = this;
    caps.gles.level = *level;
    LoadEntryPoints(gl, *level, lookup);
    InitGraphicsCapsGLES(gl, caps, level);
    BuildTranslation(*m_Translation, caps, *level);
    InitRenderTextureFormatsGLES(gl, *m_Translation, caps);
    for (uint32_t& target : m_BoundTarget)
        target = m_Translation->TextureTarget(kGlTexDim2D);
    // Installed last, after the steps above have used the driver's own function. From here on
    // every call through gl.glBindBuffer, including those that bypass the cache, goes through the
    // wrapper.
    if (caps.gles.rebindArrayAfterElementBind && gl.glBindBuffer != nullptr)
    {
        s_RealBindBuffer = gl.glBindBuffer;
        s_RememberedArrayBuffer = 0;
        gl.glBindBuffer = &BindBufferRebindingArray;
    }
}

// Only records the context and makes no platform call. The dead marker is refused and the earlier
// record kept. BindVertexArray compares against this value, so it has to follow the real switch of
// context.
bool GlApi::SetCurrentContext(GlPlatformContext context)
{
    if (context == kGlDeadContext)
        return false;
    m_CurrentContext = context;
    return true;
}

bool GlApi::HasExtension(const char* name) const
{
    // The leading :: picks the free function; without it the member of the same name would hide
    // it. The level comes from the global capability record.
    return ::HasExtension(gl, GetGraphicsCaps().gles.level, name);
}

// Caching goes off first so that each setter below reaches GL whatever the old records say, and
// comes back on only when all records are rewritten. The current context is refreshed before the
// vertex array is bound, because that bind checks the array's context against it.
void GlApi::ResetState(const GlContextObject& defaultVertexArray)
{
    const GraphicsCaps::GLES& caps = GetGraphicsCaps().gles;
    m_CurrentContext = GetCurrentPlatformContext();
    m_OwnerThread = std::this_thread::get_id();
    m_Caching = false;
    // Clearing the bits is not enough by itself: the calls that follow put GL into the matching
    // state, and each updates its own bit.
    m_EnabledCapabilities = 0;

    Disable(kGlCapDepthTest);
    Disable(kGlCapBlend);
    Disable(kGlCapAlphaToCoverage);
    Disable(kGlCapStencilTest);
    Disable(kGlCapPolygonOffsetFill);
    Disable(kGlCapScissorTest);
    if (caps.hasFramebufferSRGBControl)
        Disable(kGlCapFramebufferSRGB);
    Enable(kGlCapDither);
    if (IsGlLevelDesktop(caps.level) && caps.hasMultisample)
        Enable(kGlCapMultisample);
    if (caps.hasSeamlessCubemap)
        Enable(kGlCapSeamlessCubemap);

    // The depth test is left on with GL_ALWAYS and depth writes off, so fragments pass and the
    // depth buffer stays untouched. The depth, colour mask and blend values have no record in this
    // class; code that caches them elsewhere must start from the values set here.
    gl.glDepthMask(GL_FALSE);
    Enable(kGlCapDepthTest);
    gl.glDepthFunc(GL_ALWAYS);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    gl.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    for (GLenum face : {GL_FRONT, GL_BACK})
    {
        gl.glStencilFuncSeparate(face, GL_ALWAYS, 0, 255);
        gl.glStencilOpSeparate(face, GL_KEEP, GL_KEEP, GL_KEEP);
    }
    gl.glStencilMask(255);
    // ApplyStencilState compares records even with caching off, so only a null record here makes
    // its next call reach GL.
    m_StencilState = nullptr;

    SetCullMode(2);
    gl.glFrontFace(GL_CW);
    if (caps.hasPolygonMode)
        SetPolygonWireframe(false);
    SetClipDistances(0);

    // Units beyond the context's limit keep the invalid name. The units that do exist are then
    // unbound in GL and recorded as 0.
    for (uint32_t& sampler : m_BoundSampler)
        sampler = kGlInvalidName;
    if (caps.hasSamplerObjects)
        for (int32_t unit = 0; unit < std::min(caps.maxTextureUnits, static_cast<int32_t>(kGlMaxTextureUnits)); ++unit)
        {
            m_BoundSampler[unit] = 0;
            gl.glBindSampler(static_cast<GLuint>(unit), 0);
        }

    // The device's vertex array goes back first: the element buffer binding and the attributes
    // reset below are state of the bound vertex array, and one bound by code outside the device
    // (a native plug-in) must keep its own.
    m_DefaultVertexArray = defaultVertexArray;
    if (caps.hasVertexArrayObjects)
    {
        // The null object equals no real vertex array, so the old binding cannot be mistaken for
        // the default one.
        m_BoundVertexArray = NullGlContextObject();
        BindVertexArray(m_DefaultVertexArray);
    }

    // The remembered name belongs to the state being discarded. The wrapper would otherwise have
    // an old buffer to restore at an element buffer bind.
    if (gl.glBindBuffer == &BindBufferRebindingArray)
        s_RememberedArrayBuffer = 0;
    // GL is set to 0 below, yet the records say kGlInvalidName. The first cached bind of each kind
    // therefore reaches GL, even a bind of name 0.
    for (int32_t i = 0; i < 6; ++i)
        m_BufferBindings[i] = kGlInvalidName;
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (caps.hasDrawIndirect)
        gl.glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
    if (caps.hasCopyBuffer)
    {
        gl.glBindBuffer(GL_COPY_READ_BUFFER, 0);
        gl.glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    }
    // The count is the smaller of the context's limit and the cache's slots, so neither is
    // overrun. With 36 uniform bindings, indices 0 to 35 are reset and slots 6 to 41 marked; with
    // 72, the loop stops at 64.
    auto resetIndexed = [&](GLenum target, int32_t base, int32_t count) {
        for (int32_t i = 0; i < count; ++i)
        {
            m_BufferBindings[base + i] = kGlInvalidName;
            gl.glBindBufferBase(target, static_cast<GLuint>(i), 0);
        }
    };
    if (caps.hasUniformBuffers)
        resetIndexed(GL_UNIFORM_BUFFER, kGlUniformBindingBase, std::min(caps.maxUniformBufferBindings, 64));
    // No valid patch size is -1, so the next SetPatchVertices is sent to GL.
    m_PatchVertices = -1;
    if (caps.hasTransformFeedback)
        resetIndexed(GL_TRANSFORM_FEEDBACK_BUFFER, kGlTransformFeedbackBindingBase, std::min(caps.maxTransformFeedbackBuffers, 4));
    if (caps.hasComputeShaders)
    {
        resetIndexed(GL_SHADER_STORAGE_BUFFER, kGlShaderStorageBindingBase, std::min(caps.maxShaderStorageBindings, 24));
        resetIndexed(GL_ATOMIC_COUNTER_BUFFER, kGlAtomicCounterBindingBase, std::min(caps.maxAtomicCounterBindings, 8));
        gl.glBindBuffer(GL_DISPATCH_INDIRECT_BUFFER, 0);
    }

    m_Program = 0;
    m_ProgramHasTessellation = 0;
    gl.glUseProgram(0);

    // Counting down leaves unit 0 active at the end. The loop goes through BindTextureOnUnit,
    // which selects each unit before binding, so the record of the active unit ends at 0 as well.
    m_ActiveUnit = -1;
    for (int32_t unit = std::min(caps.maxTextureUnits, static_cast<int32_t>(kGlMaxTextureUnits)) - 1; unit >= 0; --unit)
    {
        m_BoundTexture[unit] = 0;
        BindTextureOnUnit(unit, 0, GL_TEXTURE_2D);
    }

    // Row length is not part of OpenGL ES 2.0, hence the test of the level.
    if (IsGlLevelDesktop(caps.level) || (caps.level >= kGlLevelES30 && caps.level <= kGlLevelES31AEP))
        gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Alignment 1 means rows without padding. With GL's default of 4, a row of five 3-byte texels
    // would be taken as 16 bytes instead of 15.
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    // The framebuffer cache of the context map binds the context's default framebuffer; until it
    // exists the default of a surfaceless context is framebuffer 0.
    m_DrawFramebuffer = GlContextObject{0, m_CurrentContext};
    m_ReadFramebuffer = GlContextObject{0, m_CurrentContext};
    gl.glBindFramebuffer(m_Translation->FramebufferTarget(0), 0);
    gl.glBindFramebuffer(m_Translation->FramebufferTarget(1), 0);

    // Records are cleared together with the GL enables; m_EnabledAttributes is set to 0 only after
    // the loop, when no attribute within the limit is enabled any more.
    for (int32_t k = 0; k < std::min(caps.maxVertexAttribs, static_cast<int32_t>(kGlMaxVertexAttribs)); ++k)
    {
        m_Attributes[k] = VertexAttributeRecord{};
        gl.glDisableVertexAttribArray(static_cast<GLuint>(k));
    }
    m_EnabledAttributes = 0;
    // Must stay behind all the resets above: with caching on, a setter could trust a record that
    // has not been rewritten yet.
    m_Caching = true;
    ++m_AttributeEpoch;
}

// The mask has one bit per capability, so the enumerators must stay below 32. The bit is updated
// with caching off too, which lets the record be trusted as soon as caching is switched on.
void GlApi::SetCapability(GlCapability cap, bool on)
{
    const uint32_t bit = 1u << cap;
    if (m_Caching && ((m_EnabledCapabilities & bit) != 0) == on)
        return;
    if (on)
    {
        gl.glEnable(kGlCapabilityEnum[cap]);
        m_EnabledCapabilities |= bit;
    }
    else
    {
        gl.glDisable(kGlCapabilityEnum[cap]);
        m_EnabledCapabilities &= ~bit;
    }
}

void GlApi::UseProgramUncached(uint32_t program, bool hasTessellation)
{
    gl.glUseProgram(program);
    m_Program = program;
    m_ProgramHasTessellation = hasTessellation ? 1 : 0;
}

// A unit out of range is refused and the active unit stays as it was, so the record never holds an
// index that would overrun the per-unit arrays.
void GlApi::SetActiveTextureUnit(int32_t unit)
{
    VEXRA_ASSERT(unit >= 0 && unit < kGlMaxTextureUnits);
    if (unit < 0 || unit >= kGlMaxTextureUnits)
        return;
    if (m_Caching && m_ActiveUnit == unit)
        return;
    gl.glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    m_ActiveUnit = unit;
}

// Works on whichever unit is active, so one must have been selected. Only the name is compared: a
// nonzero GL texture keeps the target it was first bound to, so the name already settles the
// target.
void GlApi::BindTexture(uint32_t name, uint32_t target)
{
    VEXRA_ASSERT(m_ActiveUnit >= 0 && m_ActiveUnit < kGlMaxTextureUnits);
    if (m_Caching && m_BoundTexture[m_ActiveUnit] == name)
        return;
    gl.glBindTexture(target, name);
    m_BoundTexture[m_ActiveUnit] = name;
    m_BoundTarget[m_ActiveUnit] = target;
}

void GlApi::BindTextureOnUnitUncached(int32_t unit, uint32_t name, uint32_t target)
{
    VEXRA_ASSERT(unit >= 0 && unit < kGlMaxTextureUnits);
    if (unit < 0 || unit >= kGlMaxTextureUnits)
        return;
    if (!m_Caching || m_ActiveUnit != unit)
        SetActiveTextureUnit(unit);
    BindTexture(name, target);
}

// Samplers are bound by unit number, so the active texture unit neither matters nor changes.
void GlApi::BindSampler(int32_t unit, uint32_t sampler)
{
    VEXRA_ASSERT(unit >= 0 && unit < kGlMaxTextureUnits);
    if (unit < 0 || unit >= kGlMaxTextureUnits)
        return;
    if (m_Caching && m_BoundSampler[unit] == sampler)
        return;
    gl.glBindSampler(static_cast<GLuint>(unit), sampler);
    m_BoundSampler[unit] = sampler;
}

// Kept apart from the other kinds because a change has to raise the bound-state flag. A call
// answered from the cache leaves the flag alone.
void GlApi::BindElementBuffer(uint32_t name)
{
    if (m_Caching && m_BufferBindings[kGlBufferElement] == name)
        return;
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
    m_BufferBindings[kGlBufferElement] = name;
    MarkBoundStateDirty();
}

void GlApi::BindArrayBuffer(uint32_t name)
{
    BindBufferKind(kGlBufferArray, name);
}

// Takes only the kinds with a single binding point; indexed targets go through BindIndexedBuffer.
// Element buffers are handed on so that no caller can bypass the flag.
void GlApi::BindBufferKind(int32_t kind, uint32_t name)
{
    VEXRA_ASSERT(kind >= 0 && kind < kGlBufferUniform);
    if (kind == kGlBufferElement)
    {
        BindElementBuffer(name);
        return;
    }
    if (m_Caching && m_BufferBindings[kind] == name)
        return;
    gl.glBindBuffer(m_Translation->BufferTarget(kind), name);
    m_BufferBindings[kind] = name;
}

// The indexed targets lie one after another in the slot array: uniform 6 to 69, transform feedback
// 70 to 73, shader storage 74 to 97, atomic counter 98 to 105. Shader storage index 3 is slot 74 +
// 3 = 77. A changed base or count must keep these ranges apart and within kGlBufferBindingCount.
void GlApi::BindIndexedBuffer(uint32_t target, int32_t base, int32_t count, int32_t index, uint32_t name)
{
    // An index past the target's bindings would write past the cache's slots.
    VEXRA_ASSERT(index >= 0 && index < count);
    if (index < 0 || index >= count)
        return;
    const int32_t slot = base + index;
    if (m_Caching && m_BufferBindings[slot] == name)
        return;
    gl.glBindBufferBase(target, static_cast<GLuint>(index), name);
    m_BufferBindings[slot] = name;
}

void GlApi::BindUniformBufferBaseUncached(int32_t index, uint32_t name)
{
    BindIndexedBuffer(GL_UNIFORM_BUFFER, kGlUniformBindingBase, 64, index, name);
}

void GlApi::BindTransformFeedbackBufferBase(int32_t index, uint32_t name)
{
    BindIndexedBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, kGlTransformFeedbackBindingBase, 4, index, name);
}

void GlApi::BindShaderStorageBufferBase(int32_t index, uint32_t name)
{
    BindIndexedBuffer(GL_SHADER_STORAGE_BUFFER, kGlShaderStorageBindingBase, 24, index, name);
}

void GlApi::BindAtomicCounterBufferBase(int32_t index, uint32_t name)
{
    BindIndexedBuffer(GL_ATOMIC_COUNTER_BUFFER, kGlAtomicCounterBindingBase, 8, index, name);
}

void GlApi::BindVertexArray(const GlContextObject& vertexArray)
{
    // Name 0 is GL's default vertex array, so two records with name 0 count as equal even when
    // their contexts differ.
    if (m_Caching && (m_BoundVertexArray == vertexArray || (vertexArray.name == 0 && m_BoundVertexArray.name == 0)))
        return;
    // A vertex array of another context must not be bound here: the invalid name makes GL refuse it.
    const uint32_t name = (vertexArray.name != 0 && vertexArray.context != m_CurrentContext) ? kGlInvalidName : vertexArray.name;
    gl.glBindVertexArray(name);
    m_BoundVertexArray = vertexArray;
    // Attribute pointers and enables are state of the vertex array, so binding another one changes
    // what GL would read.
    ++m_AttributeEpoch;
}

void GlApi::SetPatchVertices(int32_t count)
{
    if (m_Caching && m_PatchVertices == count)
        return;
    gl.glPatchParameteri(GL_PATCH_VERTICES, count);
    m_PatchVertices = count;
}

void GlApi::SetCullModeUncached(int32_t mode)
{
    if (mode == 0)
        Disable(kGlCapCullFace);
    else if (mode == 1 || mode == 2)
    {
        gl.glCullFace(mode == 1 ? GL_FRONT : GL_BACK);
        Enable(kGlCapCullFace);
    }
    m_CullMode = mode;
}

void GlApi::SetPolygonWireframe(bool on)
{
    if (!GetGraphicsCaps().gles.hasPolygonMode)
        return;
    if (m_Caching && (m_Wireframe != 0) == on)
        return;
    // GL has separate polygon offset switches for filled and line rasterisation, so the line
    // switch is turned along with the mode.
    if (on)
    {
        Enable(kGlCapPolygonOffsetLine);
        gl.glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    }
    else
    {
        Disable(kGlCapPolygonOffsetLine);
        gl.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    m_Wireframe = on ? 1 : 0;
}

// With caching on, only bits that differ are sent. From mask 0b0011 to 0b0110 the difference is
// 0b0101: plane 0 is disabled, plane 2 enabled, and plane 1 gets no call.
void GlApi::SetClipDistances(uint32_t mask)
{
    if (!GetGraphicsCaps().gles.hasClipDistance)
        return;
    if (m_Caching && m_ClipDistances == mask)
        return;
    // With the cache off the GL state is unknown: every bit either mask names is set explicitly.
    const uint32_t changed = m_Caching ? (m_ClipDistances ^ mask) : (m_ClipDistances | mask);
    // The loop ends once no changed bit is left above i. Testing i < 32 first keeps the shift
    // below the width of the type.
    for (uint32_t i = 0; i < 32 && (changed >> i) != 0; ++i)
    {
        if ((changed & (1u << i)) == 0)
            continue;
        if (mask & (1u << i))
            gl.glEnable(GL_CLIP_DISTANCE0 + i);
        else
            gl.glDisable(GL_CLIP_DISTANCE0 + i);
    }
    m_ClipDistances = mask;
}

// Records are compared by address, so the same record with a new reference value is sent again,
// while a null record changes nothing.
void GlApi::ApplyStencilState(const GlStencilRecord* record, int32_t reference)
{
    if (record == nullptr || (m_StencilState == record && m_StencilReference == reference))
        return;
    if (record->source.stencilEnable)
        Enable(kGlCapStencilTest);
    else
        Disable(kGlCapStencilTest);
    const GLuint readMask = record->source.readMask;
    // Each face takes four entries of the record: comparison, pass operation, stencil-fail
    // operation, depth-fail operation. GL wants the pass operation last, hence the order 2, 3, 1
    // for the front and 6, 7, 5 for the back.
    gl.glStencilFuncSeparate(GL_FRONT, record->gl[0], reference, readMask);
    gl.glStencilOpSeparate(GL_FRONT, record->gl[2], record->gl[3], record->gl[1]);
    gl.glStencilFuncSeparate(GL_BACK, record->gl[4], reference, readMask);
    gl.glStencilOpSeparate(GL_BACK, record->gl[6], record->gl[7], record->gl[5]);
    gl.glStencilMask(record->source.writeMask);
    m_StencilState = record;
    m_StencilReference = reference;
}

int32_t GlApi::GetInteger(uint32_t pname) const
{
    GLint value = 0;
    gl.glGetIntegerv(pname, &value);
    return value;
}

void GlApi::SetObjectLabel(int32_t type, uint32_t name, const char* label)
{
    const GraphicsCaps::GLES& caps = GetGraphicsCaps().gles;
    if (!caps.hasDebugLabel)
        return;
    // Both calls take a null-terminated label, but mark it differently: KHR_debug uses a negative
    // length, EXT_debug_label uses 0.
    if (caps.hasKhrDebug)
        gl.glObjectLabel(m_Translation->LabelType(type), name, -1, label);
    else
        gl.glLabelObjectEXT(m_Translation->LabelType(type), name, 0, label);
}

// Without label support neither length nor label is written, so the caller should initialise both.
void GlApi::GetObjectLabel(int32_t type, uint32_t name, int32_t size, int32_t* length, char* label)
{
    const GraphicsCaps::GLES& caps = GetGraphicsCaps().gles;
    if (!caps.hasDebugLabel)
        return;
    if (caps.hasKhrDebug)
        gl.glGetObjectLabel(m_Translation->LabelType(type), name, size, length, label);
    else
        gl.glGetObjectLabelEXT(m_Translation->LabelType(type), name, size, length, label);
}

void GlApi::DispatchCompute(uint32_t x, uint32_t y, uint32_t z)
{
    gl.glDispatchCompute(x, y, z);
}

// Static, so it reaches GL through the record's GlApi and not through the global. The length of -1
// tells GL that the text is null-terminated.
void GlApi::InsertDebugMessage(const GlDebugMessageRecord* record, const char* text)
{
    if (record == nullptr || !GetGraphicsCaps().gles.hasKhrDebug)
        return;
    record->api->gl.glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_OTHER, 0,
                                         GL_DEBUG_SEVERITY_NOTIFICATION, -1, text);
}

// The buffer stays bound to the upload target afterwards, and the cache knows it. Null data
// allocates storage of the given size with undefined contents.
uint32_t GlApi::GenAndFillBuffer(int32_t kind, size_t size, const void* data, uint32_t hint)
{
    GLuint name = 0;
    gl.glGenBuffers(1, &name);
    const uint32_t target = BindBufferForUpload(name, kind);
    gl.glBufferData(target, static_cast<GLsizeiptr>(size), data, hint);
    return name;
}

// GL may hand a deleted name out again, so no record may keep it. If buffer 5 stayed recorded at
// uniform index 2 (slot 8), a new buffer that also got name 5 would look bound there already, and
// its bind would be skipped.
void GlApi::DeleteGlBuffer(uint32_t& name)
{
    if (name == 0 || name == kGlInvalidName)
        return;
    const GraphicsCaps::GLES& caps = GetGraphicsCaps().gles;
    auto unbind = [&](int32_t kind) {
        if (m_BufferBindings[kind] != name)
            return;
        m_BufferBindings[kind] = 0;
        gl.glBindBuffer(m_Translation->BufferTarget(kind), 0);
        if (kind == kGlBufferElement)
            MarkBoundStateDirty();
    };
    unbind(kGlBufferArray);
    unbind(kGlBufferElement);
    // An attribute that reads the buffer keeps it alive in GL; a later buffer that gets the name
    // again must be pointed at anew, so the attribute's record is forgotten.
    for (VertexAttributeRecord& attribute : m_Attributes)
        if (attribute.buffer == name)
        {
            // The stride of -1 and the invalid name match no real attribute, so the next
            // SetVertexAttribute for this index points it again.
            attribute = VertexAttributeRecord{nullptr, -1, kGlInvalidName, 0};
            ++m_AttributeEpoch;
        }
    if (caps.hasCopyBuffer)
    {
        unbind(kGlBufferCopyRead);
        unbind(kGlBufferCopyWrite);
    }
    if (caps.hasComputeShaders)
        unbind(kGlBufferDispatchIndirect);
    if (caps.hasDrawIndirect)
        unbind(kGlBufferDrawIndirect);
    struct Indexed
    {
        GLenum target;
        int32_t base;
        int32_t count;
    };
    const Indexed indexed[] = {{GL_UNIFORM_BUFFER, kGlUniformBindingBase, 64},
                               {GL_TRANSFORM_FEEDBACK_BUFFER, kGlTransformFeedbackBindingBase, 4},
                               {GL_SHADER_STORAGE_BUFFER, kGlShaderStorageBindingBase, 24},
                               {GL_ATOMIC_COUNTER_BUFFER, kGlAtomicCounterBindingBase, 8}};
    // No capability test is needed here: a slot can hold this name only after a bind to that
    // target, and the unused marks 0 and kGlInvalidName were turned away at the top.
    for (const Indexed& set : indexed)
        for (int32_t i = 0; i < set.count; ++i)
            if (m_BufferBindings[set.base + i] == name)
            {
                m_BufferBindings[set.base + i] = 0;
                gl.glBindBufferBase(set.target, static_cast<GLuint>(i), 0);
            }
    GLuint doomed = name;
    gl.glDeleteBuffers(1, &doomed);
    name = kGlInvalidName;
}

// When buffers may not use their natural target, every upload goes through the one kind the
// capabilities name. Callers must therefore use the returned target for the data call and not
// derive it from kind.
uint32_t GlApi::BindBufferForUpload(uint32_t name, int32_t kind)
{
    const GraphicsCaps::GLES& caps = GetGraphicsCaps().gles;
    if (!caps.bindBuffersToNaturalTarget)
        kind = caps.uploadBindingKind;
    BindBufferKind(kind, name);
    return m_Translation->BufferTarget(kind);
}

// Makes the same substitution as BindBufferForUpload, so passing the same kind undoes that bind.
// It always calls GL and does not look at the cached name first.
void GlApi::UnbindBufferForUpload(int32_t kind)
{
    const GraphicsCaps::GLES& caps = GetGraphicsCaps().gles;
    if (!caps.bindBuffersToNaturalTarget)
        kind = caps.uploadBindingKind;
    m_BufferBindings[kind] = 0;
    gl.glBindBuffer(m_Translation->BufferTarget(kind), 0);
    if (kind == kGlBufferElement)
        MarkBoundStateDirty();
}

// Enabling and pointing are tested separately, so an attribute that is enabled but reads elsewhere
// costs only the pointer call. The index is a precondition: it selects both a bit and a record.
void GlApi::SetVertexAttribute(int32_t index, uint32_t buffer, int32_t kind, int32_t components, int32_t format,
                               int32_t stride, const void* pointer)
{
    VEXRA_ASSERT(index >= 0 && index < kGlMaxVertexAttribs);
    VEXRA_ASSERT(components >= 1 && components <= 4 && format >= 0 && format < 5);
    // Kinds 0-2 have an entry point; a higher kind is a caller's mistake and sets nothing.
    VEXRA_ASSERT_MSG(kind >= 0 && kind <= 2, "vertex attribute kind without a GL entry point");
    if (kind < 0 || kind > 2)
        return;
    const uint32_t bit = 1u << index;
    if (!m_Caching || (m_EnabledAttributes & bit) == 0)
    {
        gl.glEnableVertexAttribArray(static_cast<GLuint>(index));
        m_EnabledAttributes |= bit;
        ++m_AttributeEpoch;
    }
    // Kind, component count and format are packed into one byte, so a single comparison covers all
    // three.
    const uint8_t key =
        static_cast<uint8_t>(kGlAttributeKindCode[kind] | kGlAttributeComponentCode[components] | kGlAttributeFormatCode[format]);
    VertexAttributeRecord& record = m_Attributes[index];
    if (m_Caching && record.pointer == pointer && record.stride == stride && record.buffer == buffer && record.key == key)
        return;
    record = VertexAttributeRecord{pointer, stride, buffer, key};
    ++m_AttributeEpoch;
    // GL stores the array buffer bound at the time of the pointer call as the attribute's source,
    // so this bind has to come first.
    BindArrayBuffer(buffer);
    const GLenum type = m_Translation->VertexType(format);
    // The integer entry point hands values to the shader unconverted; the other one converts them
    // to float, scaled to the normalised range for kind 1.
    if (kind == 2)
        gl.glVertexAttribIPointer(static_cast<GLuint>(index), components, type, stride, pointer);
    else
        gl.glVertexAttribPointer(static_cast<GLuint>(index), components, type, kind == 1 ? GL_TRUE : GL_FALSE, stride, pointer);
}

void GlApi::DisableVertexAttribute(int32_t index)
{
    VEXRA_ASSERT(index >= 0 && index < kGlMaxVertexAttribs);
    const uint32_t bit = 1u << index;
    if (m_Caching && (m_EnabledAttributes & bit) == 0)
        return;
    m_EnabledAttributes &= ~bit;
    m_Attributes[index] = VertexAttributeRecord{};
    ++m_AttributeEpoch;
    gl.glDisableVertexAttribArray(static_cast<GLuint>(index));
}

void GlApi::DisableVertexAttributesExcept(uint32_t keep, int32_t first, int32_t end)
{
    VEXRA_ASSERT(first >= 0 && end <= kGlMaxVertexAttribs);
    if (first >= end)
        return;
    if (!m_Caching)
    {
        for (int32_t index = first; index < end; ++index)
            if ((keep & (1u << index)) == 0)
                DisableVertexAttribute(index);
        return;
    }
    // Example: first 2 and end 5 give 0b11111 without 0b00011, so 0b11100. With attributes 0b10110
    // enabled and keep 0b00100, only 0b10000 is left and index 4 is disabled. An end of 32 is
    // handled apart because shifting by the full width is undefined.
    const uint32_t range = (end >= 32 ? ~0u : (1u << end) - 1u) & ~((1u << first) - 1u);
    // The loop walks a copy of the mask, clearing its lowest set bit each round, so
    // DisableVertexAttribute can change m_EnabledAttributes meanwhile.
    for (uint32_t bits = m_EnabledAttributes & range & ~keep; bits != 0; bits &= bits - 1)
        DisableVertexAttribute(std::countr_zero(bits));
}

// A program with tessellation stages accepts only patches, so the topology is overridden. The
// answer depends on the flag passed to UseProgram, which must come before the draw.
uint32_t GlApi::DrawMode(int32_t topology) const
{
    return m_ProgramHasTessellation ? GL_PATCHES : kGlPrimitive[topology];
}

// The size is stored as given and later compared with the scissor box, so a resized framebuffer
// needs a new call. userData is handed back to the filter untouched and must stay valid while the
// filter is set.
void GlApi::SetDrawFilter(const GlContextObject& framebuffer, int32_t width, int32_t height, DrawFilter filter, void* userData)
{
    m_FilteredFramebuffer = framebuffer;
    m_FilteredWidth = width;
    m_FilteredHeight = height;
    m_DrawFilter = filter;
    m_DrawFilterData = userData;
}

// Asked only with a filter on the bound framebuffer: the scissor box's query stays off other paths.
bool GlApi::ScissorCoversFilteredFramebuffer()
{
    if (m_DrawFilter == nullptr || m_DrawFramebuffer != m_FilteredFramebuffer ||
        (m_EnabledCapabilities & (1u << kGlCapScissorTest)) == 0)
        return true;
    GLint box[4] = {};
    gl.glGetIntegerv(GL_SCISSOR_BOX, box);
    // For a 1280 x 720 framebuffer the box 0, 0, 1280, 720 covers it; 10, 0, 1270, 720 does not,
    // because its left edge is above 0. A box that reaches past the edges counts as covering.
    return box[0] <= 0 && box[1] <= 0 && box[0] + box[2] >= m_FilteredWidth && box[1] + box[3] >= m_FilteredHeight;
}

// The filter is asked last, so it is called only for work aimed at its framebuffer. Transform
// feedback is exempt because dropping such a draw would leave its output buffers unwritten.
bool GlApi::DropsDraw(bool clearsWholeColour)
{
    return m_DrawFilter != nullptr && !m_InTransformFeedback && m_DrawFramebuffer == m_FilteredFramebuffer &&
           m_DrawFilter(clearsWholeColour, m_DrawFilterData);
}

void GlApi::DrawArrays(int32_t topology, int32_t first, int32_t count, int32_t instances)
{
    if (DropsDraw(false))
        return;
    const GLenum mode = DrawMode(topology);
    if (instances > 1 && GetGraphicsCaps().gles.hasInstancing)
        gl.glDrawArraysInstanced(mode, first, count, instances);
    else
        gl.glDrawArrays(mode, first, count);
}

void GlApi::DrawElements(int32_t topology, size_t byteOffset, int32_t count, int32_t baseVertex, int32_t instances)
{
    if (DropsDraw(false))
        return;
    const GraphicsCaps::GLES& caps = GetGraphicsCaps().gles;
    const GLenum mode = DrawMode(topology);
    const bool instanced = instances > 1 && caps.hasInstancing;
    // GL takes the offset into the bound element buffer as a pointer value. It counts bytes:
    // starting at the seventh 16-bit index means 12.
    const void* offset = reinterpret_cast<const void*>(byteOffset);
    if (baseVertex != 0 && caps.hasBaseVertex)
    {
        if (instanced)
            gl.glDrawElementsInstancedBaseVertex(mode, count, GL_UNSIGNED_SHORT, offset, instances, baseVertex);
        else
            gl.glDrawElementsBaseVertex(mode, count, GL_UNSIGNED_SHORT, offset, baseVertex);
        return;
    }
    if (instanced)
        gl.glDrawElementsInstanced(mode, count, GL_UNSIGNED_SHORT, offset, instances);
    else
        gl.glDrawElements(mode, count, GL_UNSIGNED_SHORT, offset);
}

void GlApi::DrawArraysIndirect(int32_t topology, uint32_t buffer, size_t offset)
{
    if (DropsDraw(false))
        return;
    // The filter has already answered here, so a dropped draw leaves the indirect binding alone.
    BindBufferKind(kGlBufferDrawIndirect, buffer);
    gl.glDrawArraysIndirect(kGlPrimitive[topology], reinterpret_cast<const void*>(offset));
}

void GlApi::DrawElementsIndirect(int32_t topology, uint32_t buffer, size_t offset)
{
    if (DropsDraw(false))
        return;
    BindBufferKind(kGlBufferDrawIndirect, buffer);
    gl.glDrawElementsIndirect(kGlPrimitive[topology], GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(offset));
}

void GlApi::DispatchComputeIndirect(uint32_t buffer, size_t offset)
{
    BindBufferKind(kGlBufferDispatchIndirect, buffer);
    gl.glDispatchComputeIndirect(static_cast<GLintptr>(offset));
}

// The flag is raised before DrawArrays so that DropsDraw lets the draw through, and lowered before
// any later draw can see it.
void GlApi::DrawWithTransformFeedback(int32_t topology, int32_t count)
{
    gl.glBeginTransformFeedback(kGlPrimitive[topology]);
    m_InTransformFeedback = true;
    DrawArrays(topology, 0, count, 1);
    m_InTransformFeedback = false;
    gl.glEndTransformFeedback();
}

void GlApi::ClearBuffers(uint32_t glBits, const float colour[4], bool alphaOnly, int32_t stencil, float depth)
{
    if (glBits == 0)
        return;
    // Only a clear of all four colour channels asks about the scissor box, so depth, stencil and
    // alpha-only clears cause no query and are reported to the filter as partial.
    if (DropsDraw((glBits & GL_COLOR_BUFFER_BIT) != 0 && !alphaOnly && ScissorCoversFilteredFramebuffer()))
        return;
    // glClear obeys the colour mask, which is how the clear is limited to alpha. The mask is fully
    // open again afterwards. The depth and stencil write masks apply too and are not touched here,
    // so the caller must have opened them.
    if (alphaOnly)
        gl.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    if (glBits & GL_COLOR_BUFFER_BIT)
        gl.glClearColor(colour[0], colour[1], colour[2], colour[3]);
    if (glBits & GL_DEPTH_BUFFER_BIT)
    {
        if (GetGraphicsCaps().gles.hasClearDepthf)
            gl.glClearDepthf(depth);
        else
            gl.glClearDepth(depth);
    }
    if (glBits & GL_STENCIL_BUFFER_BIT)
        gl.glClearStencil(stencil);
    gl.glClear(glBits);
    if (alphaOnly)
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}
