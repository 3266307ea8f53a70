/*
 * Fills a table of GL function pointers by name and answers questions about the context's
 * extensions, strings and level. LoadEntryPoints writes the core slots first, then SlotFiller
 * patches gaps with extension aliases. That order matters: the filler tests which slots are still
 * empty, and its GlExtensionSet reads the extension names through glGetString, glGetIntegerv and
 * glGetStringi of the same table. A GlEntryLookup carries both lookup functions, so the source of
 * the pointers can be exchanged; the default one ends in dlsym on the program's own handle.
 */
#include "Runtime/GfxDevice/opengles/GlEntryPoints.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include "Runtime/Core/Utilities/CommandLine.h"

namespace
{
// A null file name makes dlopen answer with the program itself, whose symbols include those of the
// libraries loaded with it. A failed open is kept as null and not tried again.
void* ProgramNamespace()
{
    // A function-local static is initialised once even when threads race to the first lookup.
    static void* const handle = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL);
    return handle;
}

// These adapters only drop the userData argument that GlLookupFunction requires.
void* DefaultCoreLookup(const char* name, void*) { return LookupGlEntry(name); }
void* DefaultFallbackLookup(const char* name, void*) { return LookupGlEntryFallback(name); }

// The fallback steps' three ways of storing an alias.
class SlotFiller
{
public:
    // Reads no extension names yet; the set does so at the first Has, through the table that is
    // being filled.
    SlotFiller(GlEntryPoints& gl, int32_t level, const GlEntryLookup& lookup)
        : m_Lookup(lookup), m_Extensions(gl, level)
    {
    }

    bool Has(const char* extension) const { return m_Extensions.Has(extension); }
    // Only into an empty slot, and only a found function.
    template <class T>
    void Fill(T& slot, const char* alias)
    {
        // The first alias found wins, so the order of Fill calls for one slot is their order of
        // preference. The test also relies on the caller having zeroed the table, because the core
        // step doesn't write the fallback-only slots.
        if (slot == nullptr)
            if (void* found = m_Lookup.fallback(alias, m_Lookup.userData))
                slot = reinterpret_cast<T>(found);
    }
    // A found function, even over a core entry.
    template <class T>
    void Replace(T& slot, const char* alias)
    {
        if (void* found = m_Lookup.fallback(alias, m_Lookup.userData))
            slot = reinterpret_cast<T>(found);
    }
    // Whatever the lookup answers, null included.
    template <class T>
    void Plain(T& slot, const char* name)
    {
        slot = reinterpret_cast<T>(m_Lookup.fallback(name, m_Lookup.userData));
    }

private:
    // Held by reference, so the lookup has to outlive the filler.
    const GlEntryLookup& m_Lookup;
    GlExtensionSet m_Extensions;
};

// Steps under an extension test run only if the context reports that extension; the others try
// their alias regardless. In an if/else pair the second extension is considered only when the
// first isn't reported, even if the first one's function was not found.
void LoadFallbackEntryPoints(GlEntryPoints& gl, int32_t level, const GlEntryLookup& lookup)
{
    SlotFiller f(gl, level, lookup);
    if (f.Has("GL_ARB_draw_buffers_blend"))
    {
        f.Fill(gl.glBlendFuncSeparatei, "glBlendFuncSeparateiARB");
        f.Fill(gl.glBlendEquationi, "glBlendEquationiARB");
        f.Fill(gl.glBlendEquationSeparatei, "glBlendEquationSeparateiARB");
    }
    f.Plain(gl.glGetTextureParameteriv, "glGetTextureParameteriv");
    // The EXT function takes precedence over the core one here. The IMG, APPLE and NV names
    // further down then matter only if neither of the two was found.
    f.Replace(gl.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleEXT");
    f.Fill(gl.glFramebufferTexture2DMultisampleEXT, "glFramebufferTexture2DMultisampleEXT");
    f.Fill(gl.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleIMG");
    f.Fill(gl.glFramebufferTexture2DMultisampleEXT, "glFramebufferTexture2DMultisampleIMG");
    f.Fill(gl.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleAPPLE");
    f.Fill(gl.glResolveMultisampleFramebufferAPPLE, "glResolveMultisampleFramebufferAPPLE");
    f.Fill(gl.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleNV");
    // OpenGL ES exports the debug functions with a KHR suffix, desktop GL without one; both kinds
    // end up in the same slots, so callers needn't tell them apart.
    if (IsGlLevelES(level))
    {
        f.Fill(gl.glDebugMessageControl, "glDebugMessageControlKHR");
        f.Fill(gl.glDebugMessageCallback, "glDebugMessageCallbackKHR");
        f.Fill(gl.glDebugMessageInsert, "glDebugMessageInsertKHR");
        f.Fill(gl.glObjectLabel, "glObjectLabelKHR");
        f.Fill(gl.glGetObjectLabel, "glGetObjectLabelKHR");
        f.Fill(gl.glPushDebugGroup, "glPushDebugGroupKHR");
        f.Fill(gl.glPopDebugGroup, "glPopDebugGroupKHR");
    }
    if (IsGlLevelDesktop(level))
    {
        f.Fill(gl.glDebugMessageControl, "glDebugMessageControl");
        f.Fill(gl.glDebugMessageCallback, "glDebugMessageCallback");
        f.Fill(gl.glDebugMessageInsert, "glDebugMessageInsert");
        f.Fill(gl.glObjectLabel, "glObjectLabel");
        f.Fill(gl.glGetObjectLabel, "glGetObjectLabel");
        f.Fill(gl.glPushDebugGroup, "glPushDebugGroup");
        f.Fill(gl.glPopDebugGroup, "glPopDebugGroup");
    }
    f.Fill(gl.glPushGroupMarkerEXT, "glPushGroupMarkerEXT");
    f.Fill(gl.glPopGroupMarkerEXT, "glPopGroupMarkerEXT");
    f.Fill(gl.glLabelObjectEXT, "glLabelObjectEXT");
    f.Fill(gl.glGetObjectLabelEXT, "glGetObjectLabelEXT");
    // The passes differ only in the last alias: the NV name is used for glGetQueryObjectui64v when
    // both the core name and the EXT name gave nothing.
    for (int pass = 0; pass < 2; ++pass)
    {
        f.Fill(gl.glGenQueries, "glGenQueriesEXT");
        f.Fill(gl.glDeleteQueries, "glDeleteQueriesEXT");
        f.Fill(gl.glBeginQuery, "glBeginQueryEXT");
        f.Fill(gl.glEndQuery, "glEndQueryEXT");
        f.Fill(gl.glGetQueryObjectui64v, pass == 0 ? "glGetQueryObjectui64vEXT" : "glGetQueryObjectui64vNV");
    }
    if (level == kGlLevelES31 || level == kGlLevelES31AEP)
        f.Fill(gl.glTexBufferEXT, "glTexBufferEXT");
    // Desktop levels 10 to 12 store the core function in the slot named after the EXT alias.
    // Levels 5 to 9 get no buffer texture function from these two steps.
    if (level >= kGlLevelGL43 && level <= kGlLevelGL45)
        f.Fill(gl.glTexBufferEXT, "glTexBuffer");
    if (f.Has("GL_OES_texture_3D"))
    {
        f.Fill(gl.glTexImage3D, "glTexImage3DOES");
        f.Fill(gl.glTexSubImage3D, "glTexSubImage3DOES");
    }
    if (f.Has("GL_OES_vertex_array_object"))
    {
        f.Fill(gl.glBindVertexArray, "glBindVertexArrayOES");
        f.Fill(gl.glDeleteVertexArrays, "glDeleteVertexArraysOES");
        f.Fill(gl.glGenVertexArrays, "glGenVertexArraysOES");
    }
    if (f.Has("GL_EXT_draw_buffers"))
        f.Fill(gl.glDrawBuffers, "glDrawBuffersEXT");
    else if (f.Has("GL_NV_draw_buffers"))
        f.Fill(gl.glDrawBuffers, "glDrawBuffersNV");
    if (f.Has("GL_NV_read_buffer"))
        f.Fill(gl.glReadBuffer, "glReadBufferNV");
    if (f.Has("GL_NV_framebuffer_blit"))
        f.Fill(gl.glBlitFramebuffer, "glBlitFramebufferNV");
    // The discard function takes the same target, count and attachment list as
    // glInvalidateFramebuffer, so it can stand in that slot.
    if (f.Has("GL_EXT_discard_framebuffer"))
        f.Fill(gl.glInvalidateFramebuffer, "glDiscardFramebufferEXT");
    if (f.Has("GL_EXT_map_buffer_range"))
    {
        f.Fill(gl.glMapBufferRange, "glMapBufferRangeEXT");
        f.Fill(gl.glFlushMappedBufferRange, "glFlushMappedBufferRangeEXT");
        // The OES name comes first; the EXT name is used only if that one is not found.
        f.Fill(gl.glUnmapBuffer, "glUnmapBufferOES");
        f.Fill(gl.glUnmapBuffer, "glUnmapBufferEXT");
    }
    if (f.Has("GL_OES_map_buffer"))
    {
        // This has a slot of its own because it maps the whole buffer and takes no offset, length
        // or range flags, unlike glMapBufferRange.
        f.Fill(gl.glMapBufferOES, "glMapBufferOES");
        f.Fill(gl.glUnmapBuffer, "glUnmapBufferOES");
    }
    if (f.Has("GL_OES_get_program_binary"))
    {
        f.Fill(gl.glGetProgramBinary, "glGetProgramBinaryOES");
        f.Fill(gl.glProgramBinary, "glProgramBinaryOES");
    }
    if (f.Has("GL_OES_copy_image"))
        f.Fill(gl.glCopyImageSubData, "glCopyImageSubDataOES");
    else if (f.Has("GL_EXT_copy_image"))
        f.Fill(gl.glCopyImageSubData, "glCopyImageSubDataEXT");
    if (f.Has("GL_OES_tessellation_shader"))
        f.Fill(gl.glPatchParameteri, "glPatchParameteriOES");
    else if (f.Has("GL_EXT_tessellation_shader"))
        f.Fill(gl.glPatchParameteri, "glPatchParameteriEXT");
    if (f.Has("GL_OES_draw_elements_base_vertex"))
    {
        f.Fill(gl.glDrawElementsBaseVertex, "glDrawElementsBaseVertexOES");
        f.Fill(gl.glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexOES");
    }
    else if (f.Has("GL_EXT_draw_elements_base_vertex"))
    {
        f.Fill(gl.glDrawElementsBaseVertex, "glDrawElementsBaseVertexEXT");
        f.Fill(gl.glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexEXT");
    }
    // The ARB and EXT functions share one slot, so callers use the ARB name for both.
    if (f.Has("GL_ARB_sparse_texture"))
        f.Fill(gl.glTexPageCommitmentARB, "glTexPageCommitmentARB");
    else if (f.Has("GL_EXT_sparse_texture"))
        f.Fill(gl.glTexPageCommitmentARB, "glTexPageCommitmentEXT");
    if (f.Has("GL_EXT_texture_storage"))
    {
        f.Fill(gl.glTexStorage2D, "glTexStorage2DEXT");
        f.Fill(gl.glTexStorage3D, "glTexStorage3DEXT");
    }
    if (f.Has("GL_KHR_blend_equation_advanced"))
        f.Fill(gl.glBlendBarrierKHR, "glBlendBarrierKHR");
    else if (f.Has("GL_NV_blend_equation_advanced"))
        f.Fill(gl.glBlendBarrierKHR, "glBlendBarrierNV");
    // Multiview is limited to levels 2 to 4, and its multisampled variant is looked up only where
    // the base extension is reported too.
    if (level >= kGlLevelES30 && level <= kGlLevelES31AEP && f.Has("GL_OVR_multiview"))
    {
        f.Fill(gl.glFramebufferTextureMultiviewOVR, "glFramebufferTextureMultiviewOVR");
        if (f.Has("GL_OVR_multiview_multisampled_render_to_texture"))
            f.Fill(gl.glFramebufferTextureMultisampleMultiviewOVR, "glFramebufferTextureMultisampleMultiviewOVR");
    }
    if (f.Has("GL_ARB_direct_state_access"))
        f.Fill(gl.glGetTextureParameteriv, "glGetTextureParameteriv");
}

// Whether the blank-separated list holds the name as a whole entry.
bool ListHoldsToken(const char* list, const char* name)
{
    const size_t length = strlen(name);
    // Without this an empty name would match the empty rest after a trailing blank.
    if (length == 0)
        return false;
    for (const char* at = list; *at != '\0';)
    {
        while (*at == ' ')
            ++at;
        const char* end = at;
        while (*end != '\0' && *end != ' ')
            ++end;
        // Comparing lengths first keeps a prefix from matching: "GL_EXT_texture" has 14 characters
        // and is not found in the 22 of "GL_EXT_texture_storage".
        if (static_cast<size_t>(end - at) == length && memcmp(at, name, length) == 0)
            return true;
        at = end;
    }
    return false;
}
}  // namespace

void* LookupGlEntry(const char* name)
{
    void* handle = ProgramNamespace();
    // A null handle must not reach dlsym, where platforms such as glibc read it as RTLD_DEFAULT
    // and search the default scope.
    return handle != nullptr ? dlsym(handle, name) : nullptr;
}

void* LookupGlEntryFallback(const char* name)
{
    return LookupGlEntry(name);
}

GlEntryLookup GetDefaultGlEntryLookup()
{
    return GlEntryLookup{&DefaultCoreLookup, &DefaultFallbackLookup, nullptr};
}

void LoadEntryPoints(GlEntryPoints& gl, int32_t level, const GlEntryLookup& lookup)
{
// Expands to one assignment per core slot, with the slot's name as the string looked up. A null
// answer is stored as well, so no earlier value survives in a core slot.
#define VEXRA_GL_LOOKUP(name, type) gl.name = reinterpret_cast<type>(lookup.core(#name, lookup.userData));
    VEXRA_GL_CORE_ENTRY_POINTS(VEXRA_GL_LOOKUP)
#undef VEXRA_GL_LOOKUP
    LoadFallbackEntryPoints(gl, level, lookup);
}

bool HasExtension(const GlEntryPoints& gl, int32_t level, const char* name)
{
    if (HasARGV("no-extensions"))
        return false;
    // glGetStringi came with OpenGL ES 3.0, so this level has only the single blank-separated
    // string.
    if (level == kGlLevelES20)
    {
        if (gl.glGetString == nullptr)
            return false;
        const GLubyte* list = gl.glGetString(GL_EXTENSIONS);
        return list != nullptr && ListHoldsToken(reinterpret_cast<const char*>(list), name);
    }
    if (gl.glGetIntegerv == nullptr || gl.glGetStringi == nullptr)
        return false;
    // Starting at zero means that a query which fails and writes nothing leaves the loop without a
    // pass.
    GLint count = 0;
    gl.glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        const GLubyte* entry = gl.glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
        if (entry != nullptr && strcmp(reinterpret_cast<const char*>(entry), name) == 0)
            return true;
    }
    return false;
}

bool GlExtensionSet::Has(const char* name) const
{
    if (!m_Read)
    {
        // Set before reading, so an empty result is final too. A first call made before the
        // table's string functions are filled would therefore fix every later answer at false.
        m_Read = true;
        if (!HasARGV("no-extensions"))
        {
            // The names HasExtension compares against: the blank-separated tokens at level 1, else
            // the indexed strings.
            const core::string list = GetExtensionString(m_Gl, m_Level);
            for (size_t at = 0; at < list.size();)
            {
                // Without a further blank the end is clamped to the size, and the step past it
                // ends the loop. For " A BC" the ends are 0, 2 and 5: the first gives an empty
                // token, which is dropped, the others "A" and "BC".
                const size_t end = std::min(list.find(' ', at), list.size());
                if (end > at)
                    m_Names.push_back(list.substr(at, end - at));
                at = end + 1;
            }
            // The search below needs exactly this order, so both comparisons have to stay on
            // strcmp.
            std::sort(m_Names.begin(), m_Names.end(),
                      [](const core::string& a, const core::string& b) { return strcmp(a.c_str(), b.c_str()) < 0; });
        }
    }
    if (name == nullptr || name[0] == '\0')
        return false;
    const auto found = std::lower_bound(m_Names.begin(), m_Names.end(), name,
                                        [](const core::string& entry, const char* key) { return strcmp(entry.c_str(), key) < 0; });
    // lower_bound gives the first entry not less than the name, which may be a different, later
    // one.
    return found != m_Names.end() && strcmp(found->c_str(), name) == 0;
}

// Doesn't look at -no-extensions itself; GlExtensionSet::Has tests the argument before calling.
core::string GetExtensionString(const GlEntryPoints& gl, int32_t level)
{
    core::string result;
    if (level == kGlLevelES20)
    {
        const char* list = GetGlString(gl, 3);
        if (list != nullptr)
            result = list;
        return result;
    }
    if (gl.glGetIntegerv == nullptr || gl.glGetStringi == nullptr)
        return result;
    GLint count = 0;
    gl.glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        const GLubyte* entry = gl.glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
        // The blank goes in front of each entry, so the result starts with one. A null entry
        // leaves two blanks in a row, which the splitting in GlExtensionSet::Has tolerates.
        result += ' ';
        if (entry != nullptr)
            result += reinterpret_cast<const char*>(entry);
    }
    return result;
}

const char* GetGlString(const GlEntryPoints& gl, int32_t kind)
{
    if (kind < 0 || kind > 3 || gl.glGetString == nullptr)
        return nullptr;
    // The four GL enums are consecutive, from GL_VENDOR at 0x1F00 to GL_EXTENSIONS at 0x1F03, so
    // kind 2 gives 0x1F02, GL_VERSION. The string belongs to GL and must not be freed.
    return reinterpret_cast<const char*>(gl.glGetString(static_cast<GLenum>(GL_VENDOR + kind)));
}

// Calls the slots without a null test, so the table must have been filled with both functions.
void FlushOrFinish(const GlEntryPoints& gl, int32_t kind)
{
    if (kind == 0)
        gl.glFlush();
    else if (kind == 1)
        gl.glFinish();
}

const char* GetLevelName(int32_t level)
{
    // Both arrays are indexed by the level itself and must keep the order of GlDeviceLevel, one
    // entry for each value from 0 to 12. A new level needs an entry in both and a new upper bound
    // in the test below.
    static const char* const kPlain[] = {
        " <OpenGL>", " <OpenGL ES 2.0>", " <OpenGL ES 3.0>", " <OpenGL ES 3.1>", " <OpenGL ES 3.1 AEP>",
        " <OpenGL 3.2>", " <OpenGL 3.3>", " <OpenGL 4.0>", " <OpenGL 4.1>", " <OpenGL 4.2>", " <OpenGL 4.3>",
        " <OpenGL 4.4>", " <OpenGL 4.5>"};
    static const char* const kClamped[] = {
        " <OpenGL>", " <OpenGL ES 2.0 (no extensions)>", " <OpenGL ES 3.0 (no extensions)>",
        " <OpenGL ES 3.1 (no extensions)>", " <OpenGL ES 3.1 AEP (no extensions)>", " <OpenGL 3.2 (no extensions)>",
        " <OpenGL 3.3 (no extensions)>", " <OpenGL 4.0 (no extensions)>", " <OpenGL 4.1 (no extensions)>",
        " <OpenGL 4.2 (no extensions)>", " <OpenGL 4.3 (no extensions)>", " <OpenGL 4.4 (no extensions)>",
        " <OpenGL 4.5 (no extensions)>"};
    // Levels outside 1 to 12, such as -1 or 13, get the plain " <OpenGL>" whatever the argument
    // says, which also keeps the index inside the arrays.
    if (level <= kGlLevelUnspecified || level > kGlLevelGL45)
        return kPlain[0];
    return HasARGV("force-clamped") ? kClamped[level] : kPlain[level];
}
