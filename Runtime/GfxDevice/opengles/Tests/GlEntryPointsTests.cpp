#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/opengles/GlEntryPoints.h"
#include "Runtime/GfxDevice/opengles/Tests/GlTestSupport.h"

namespace
{
// A fake GL whose extension queries report the given list (level 1: one string; other levels:
// one entry per name), for HasExtension and the extension-conditioned steps.
struct FakeExtensions
{
    static inline std::string list;
    static inline std::vector<std::string> names;
    static const GLubyte* GL_APIENTRY GetString(GLenum name)
    {
        return name == GL_EXTENSIONS ? reinterpret_cast<const GLubyte*>(list.c_str()) : nullptr;
    }
    static void GL_APIENTRY GetIntegerv(GLenum pname, GLint* value)
    {
        *value = pname == GL_NUM_EXTENSIONS ? static_cast<GLint>(names.size()) : 0;
    }
    static const GLubyte* GL_APIENTRY GetStringi(GLenum, GLuint index)
    {
        return index < names.size() ? reinterpret_cast<const GLubyte*>(names[index].c_str()) : nullptr;
    }
    static void Set(const std::vector<std::string>& extensions)
    {
        names = extensions;
        list.clear();
        for (size_t i = 0; i < extensions.size(); ++i)
            list += (i ? " " : "") + extensions[i];
    }
};

GlEntryPoints QueryTable()
{
    GlEntryPoints gl{};
    gl.glGetString = &FakeExtensions::GetString;
    gl.glGetIntegerv = &FakeExtensions::GetIntegerv;
    gl.glGetStringi = &FakeExtensions::GetStringi;
    return gl;
}

// One row per slot of the table, named as the table declares it. Plain arrays filled by the
// entry-point lists keep this file quick to compile: the lists have hundreds of rows.
struct NamedSlot
{
    const char* name;
    const void* value;
};

std::vector<NamedSlot> CoreSlots(const GlEntryPoints& gl)
{
    const NamedSlot slots[] = {
#define VEXRA_SLOT(name, type) {#name, reinterpret_cast<const void*>(gl.name)},
        VEXRA_GL_CORE_ENTRY_POINTS(VEXRA_SLOT)
#undef VEXRA_SLOT
    };
    return std::vector<NamedSlot>(std::begin(slots), std::end(slots));
}

std::vector<NamedSlot> FallbackSlots(const GlEntryPoints& gl)
{
    const NamedSlot slots[] = {
#define VEXRA_SLOT(name, type) {#name, reinterpret_cast<const void*>(gl.name)},
        VEXRA_GL_FALLBACK_ENTRY_POINTS(VEXRA_SLOT)
#undef VEXRA_SLOT
    };
    return std::vector<NamedSlot>(std::begin(slots), std::end(slots));
}

bool IsCoreName(const std::string& name)
{
    static const std::set<std::string> core = [] {
        std::set<std::string> names;
        for (const NamedSlot& slot : CoreSlots(GlEntryPoints{}))
            names.insert(slot.name);
        return names;
    }();
    return core.count(name) != 0;
}

FakeGlLookup WithExtensionQueries()
{
    FakeGlLookup fake;
    fake.functions["glGetString"] = reinterpret_cast<void*>(&FakeExtensions::GetString);
    fake.functions["glGetIntegerv"] = reinterpret_cast<void*>(&FakeExtensions::GetIntegerv);
    fake.functions["glGetStringi"] = reinterpret_cast<void*>(&FakeExtensions::GetStringi);
    return fake;
}
}  // namespace

TEST(GlExtensionQuery, MatchesWholeNamesAtEveryLevel)
{
    struct Case
    {
        std::vector<std::string> extensions;
        const char* name;
        bool present;
    };
    const Case cases[] = {
        // An indexed variant listed first must not hide the plain name (nor stand for it).
        {{"GL_EXT_draw_buffers_indexed", "GL_EXT_draw_buffers"}, "GL_EXT_draw_buffers", true},
        {{"GL_EXT_draw_buffers_indexed"}, "GL_EXT_draw_buffers", false},
        {{"GL_OES_texture_3D", "GL_EXT_draw_buffers"}, "GL_EXT_draw_buffers", true},
        {{"GL_EXT_draw_buffers", "GL_OES_texture_3D"}, "GL_EXT_draw_buffers", true},
        // A name that ends inside a longer one, or a suffix of one, is absent.
        {{"XGL_EXT_draw_buffers"}, "GL_EXT_draw_buffers", false},
        {{"GL_EXT_draw"}, "GL_EXT_draw_buffers", false},
        {{}, "GL_EXT_draw_buffers", false},
        {{"GL_EXT_draw_buffers"}, "", false},
    };
    for (int32_t level : {kGlLevelES20, kGlLevelES30, kGlLevelGL45})
        for (const Case& c : cases)
        {
            FakeExtensions::Set(c.extensions);
            const GlEntryPoints gl = QueryTable();
            EXPECT_EQ(HasExtension(gl, level, c.name), c.present)
                << "level " << level << " list '" << FakeExtensions::list << "' name " << c.name;
            // The set read once answers the same, for this name and for each listed one.
            const GlExtensionSet set(gl, level);
            EXPECT_EQ(set.Has(c.name), c.present) << "set, level " << level << " list '" << FakeExtensions::list
                                                  << "' name " << c.name;
            for (const std::string& listed : c.extensions)
                EXPECT_TRUE(set.Has(listed.c_str())) << "set, level " << level << " name " << listed;
        }
}

TEST(GlExtensionQuery, ASetReadsTheListOnceAndHonoursNoExtensions)
{
    FakeExtensions::Set({"GL_B", "GL_A", "GL_C"});
    const GlEntryPoints gl = QueryTable();
    const GlExtensionSet set(gl, kGlLevelES30);
    EXPECT_TRUE(set.Has("GL_A"));
    // Later changes of the list are not seen: it was read at the first question.
    FakeExtensions::Set({"GL_D"});
    EXPECT_TRUE(set.Has("GL_C"));
    EXPECT_FALSE(set.Has("GL_D"));
    EXPECT_FALSE(set.Has(nullptr));
    ArgumentScope arguments({"player", "-no-extensions"});
    for (int32_t level : {kGlLevelES20, kGlLevelES30})
        EXPECT_FALSE(GlExtensionSet(gl, level).Has("GL_D")) << level;
}

TEST(GlExtensionQuery, ExtensionStringAndWrappers)
{
    FakeExtensions::Set({"A", "B"});
    const GlEntryPoints gl = QueryTable();
    EXPECT_STREQ(GetExtensionString(gl, kGlLevelES30).c_str(), " A B");
    EXPECT_STREQ(GetExtensionString(gl, kGlLevelES20).c_str(), "A B");
    EXPECT_STREQ(GetGlString(gl, 3), "A B");
    EXPECT_EQ(GetGlString(gl, 4), nullptr);
    {
        ArgumentScope arguments({"player", "-no-extensions"});
        EXPECT_FALSE(HasExtension(gl, kGlLevelES30, "A"));
        EXPECT_FALSE(HasExtension(gl, kGlLevelES20, "B"));
    }
    EXPECT_TRUE(HasExtension(gl, kGlLevelES30, "A"));
}

TEST(GlExtensionQuery, LevelNames)
{
    struct Case
    {
        int32_t level;
        const char* plain;
        const char* clamped;
    };
    const Case cases[] = {{0, " <OpenGL>", " <OpenGL>"},
                          {1, " <OpenGL ES 2.0>", " <OpenGL ES 2.0 (no extensions)>"},
                          {4, " <OpenGL ES 3.1 AEP>", " <OpenGL ES 3.1 AEP (no extensions)>"},
                          {12, " <OpenGL 4.5>", " <OpenGL 4.5 (no extensions)>"},
                          {13, " <OpenGL>", " <OpenGL>"}};
    for (const Case& c : cases)
    {
        EXPECT_STREQ(GetLevelName(c.level), c.plain);
        ArgumentScope arguments({"player", "-force-clamped"});
        EXPECT_STREQ(GetLevelName(c.level), c.clamped);
    }
}

TEST(GlEntryPointTable, ReplaceFillAndCoreModes)
{
    // Every name resolves (as some drivers' own lookups answer): the EXT multisample storage
    // replaces the core function, while fill steps leave core entries alone.
    FakeExtensions::Set({});
    FakeGlLookup fake = WithExtensionQueries();
    fake.answers = [](const std::string&) { return true; };
    GlEntryPoints gl{};
    LoadEntryPoints(gl, kGlLevelES30, fake.Lookup());
    EXPECT_EQ(fake.NameOf(reinterpret_cast<void*>(gl.glRenderbufferStorageMultisample)), "glRenderbufferStorageMultisampleEXT");
    EXPECT_EQ(fake.NameOf(reinterpret_cast<void*>(gl.glGenQueries)), "glGenQueries");
    EXPECT_EQ(fake.NameOf(reinterpret_cast<void*>(gl.glDebugMessageInsert)), "glDebugMessageInsertKHR");
    EXPECT_EQ(fake.NameOf(reinterpret_cast<void*>(gl.glGetTextureParameteriv)), "glGetTextureParameteriv");
    EXPECT_EQ(fake.NameOf(reinterpret_cast<void*>(gl.glTexBufferEXT)), "");   // only at levels 3-4 and 10-12
}

TEST(GlEntryPointTable, NoExtensionsSkipsEveryExtensionStepAndRunsTheOthers)
{
    // No core function exists apart from the extension queries, every alias does, and every
    // extension the table asks for is reported: a slot ends up holding its alias only through a
    // step that ran.
    struct Case
    {
        const char* slot;
        const char* alias;   // what the slot holds when the step runs
        bool extensionStep;
    };
    const Case cases[] = {
        {"glBlendFuncSeparatei", "glBlendFuncSeparateiARB", true},
        {"glGetTextureParameteriv", "glGetTextureParameteriv", false},
        {"glRenderbufferStorageMultisample", "glRenderbufferStorageMultisampleEXT", false},
        {"glFramebufferTexture2DMultisampleEXT", "glFramebufferTexture2DMultisampleEXT", false},
        {"glResolveMultisampleFramebufferAPPLE", "glResolveMultisampleFramebufferAPPLE", false},
        {"glPushGroupMarkerEXT", "glPushGroupMarkerEXT", false},
        {"glGenQueries", "glGenQueriesEXT", false},
        {"glGetQueryObjectui64v", "glGetQueryObjectui64vEXT", false},
        {"glTexImage3D", "glTexImage3DOES", true},
        {"glBindVertexArray", "glBindVertexArrayOES", true},
        {"glDrawBuffers", "glDrawBuffersEXT", true},
        {"glReadBuffer", "glReadBufferNV", true},
        {"glBlitFramebuffer", "glBlitFramebufferNV", true},
        {"glInvalidateFramebuffer", "glDiscardFramebufferEXT", true},
        {"glMapBufferRange", "glMapBufferRangeEXT", true},
        {"glUnmapBuffer", "glUnmapBufferOES", true},
        {"glMapBufferOES", "glMapBufferOES", true},
        {"glProgramBinary", "glProgramBinaryOES", true},
        {"glCopyImageSubData", "glCopyImageSubDataOES", true},
        {"glPatchParameteri", "glPatchParameteriOES", true},
        {"glDrawElementsBaseVertex", "glDrawElementsBaseVertexOES", true},
        {"glTexPageCommitmentARB", "glTexPageCommitmentARB", true},
        {"glTexStorage2D", "glTexStorage2DEXT", true},
        {"glBlendBarrierKHR", "glBlendBarrierKHR", true},
        {"glFramebufferTextureMultiviewOVR", "glFramebufferTextureMultiviewOVR", true},
        {"glFramebufferTextureMultisampleMultiviewOVR", "glFramebufferTextureMultisampleMultiviewOVR", true},
    };
    FakeExtensions::Set({"GL_ARB_draw_buffers_blend", "GL_OES_texture_3D", "GL_OES_vertex_array_object",
                         "GL_EXT_draw_buffers", "GL_NV_read_buffer", "GL_NV_framebuffer_blit",
                         "GL_EXT_discard_framebuffer", "GL_EXT_map_buffer_range", "GL_OES_map_buffer",
                         "GL_OES_get_program_binary", "GL_OES_copy_image", "GL_OES_tessellation_shader",
                         "GL_OES_draw_elements_base_vertex", "GL_ARB_sparse_texture", "GL_EXT_texture_storage",
                         "GL_KHR_blend_equation_advanced", "GL_OVR_multiview",
                         "GL_OVR_multiview_multisampled_render_to_texture", "GL_ARB_direct_state_access"});
    for (bool noExtensions : {false, true})
    {
        ArgumentScope arguments(noExtensions ? std::vector<const char*>{"player", "-no-extensions"}
                                             : std::vector<const char*>{"player"});
        FakeGlLookup fake = WithExtensionQueries();
        fake.answers = [](const std::string& name) { return !IsCoreName(name) || name == "glGetTextureParameteriv"; };
        GlEntryPoints gl{};
        LoadEntryPoints(gl, kGlLevelES30, fake.Lookup());
        // The core step ran: the core functions that exist are in their slots.
        EXPECT_EQ(gl.glGetStringi, &FakeExtensions::GetStringi);
        EXPECT_EQ(gl.glGetIntegerv, &FakeExtensions::GetIntegerv);
        std::map<std::string, const void*> slots;
        for (const std::vector<NamedSlot>& list : {CoreSlots(gl), FallbackSlots(gl)})
            for (const NamedSlot& slot : list)
                slots.emplace(slot.name, slot.value);
        for (const Case& c : cases)
        {
            const bool ran = !(noExtensions && c.extensionStep);
            EXPECT_EQ(fake.NameOf(slots.at(c.slot)), ran ? c.alias : "")
                << c.slot << (noExtensions ? " with -no-extensions" : "");
        }
    }
}

class GlEntryPointsOnMesa : public GlContextTest
{
};

TEST_F(GlEntryPointsOnMesa, CoreSlotsFilledAliasSlotsEmptyAndTheirFeaturesOff)
{
    // The GL dispatch library exports the ES core names only: desktop-only core slots and every
    // extension-alias slot stay null, and the features behind them read as absent although the
    // context reports the extensions.
    const std::set<std::string> desktopOnly = {"glFramebufferTexture3D", "glGetQueryObjectui64v", "glDrawBuffer",
                                               "glPolygonMode", "glClearDepth"};
    const GlEntryPoints& gl = m_Api->gl;
    for (const NamedSlot& slot : CoreSlots(gl))
        EXPECT_EQ(slot.value == nullptr, desktopOnly.count(slot.name) != 0) << slot.name;
    for (const NamedSlot& slot : FallbackSlots(gl))
        EXPECT_EQ(slot.value, nullptr) << slot.name;
    EXPECT_EQ(m_Level, kGlLevelES31AEP);
    EXPECT_TRUE(m_Api->HasExtension("GL_KHR_debug"));
    EXPECT_TRUE(m_Api->HasExtension("GL_EXT_draw_buffers"));
    EXPECT_TRUE(m_Api->HasExtension("GL_EXT_draw_buffers_indexed"));
    const GraphicsCaps::GLES& caps = GetGraphicsCaps().gles;
    EXPECT_FALSE(caps.hasKhrDebug);
    EXPECT_FALSE(caps.hasDebugLabel);
    EXPECT_FALSE(caps.hasTextureBuffer);
    EXPECT_TRUE(caps.hasSyncObjects);
    EXPECT_TRUE(caps.hasTextureStorage);
    EXPECT_TRUE(caps.hasCopyImage);
    // With the label features off, labelling and debug messages call nothing.
    CountGlCalls(m_Api->gl);
    m_Api->SetObjectLabel(0, 1, "label");
    GlApi::InsertDebugMessage(m_Api->GetDebugMessageRecord(), "text");
    FlushOrFinish(m_Api->gl, 2);
    EXPECT_EQ(GlCallLog::Total(), 0);
    FlushOrFinish(m_Api->gl, 1);
    EXPECT_EQ(GlCallLog::Of("glFinish"), 1);
}
