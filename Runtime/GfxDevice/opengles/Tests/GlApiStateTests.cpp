#include <gtest/gtest.h>
#include <functional>
#include "Runtime/GfxDevice/opengles/Tests/GlTestSupport.h"

class GlStateCache : public GlContextTest
{
protected:
    // The GL calls an action makes, by slot.
    std::map<std::string, int> CallsOf(const std::function<void()>& action)
    {
        GlCallLog::Reset();
        action();
        return GlCallLog::Counts();
    }
};

TEST_F(GlStateCache, CallsThatChangeNothingMakeNoGlCall)
{
    ASSERT_TRUE(m_Api->IsCaching());
    CountGlCalls(m_Api->gl);
    GLuint textures[2] = {};
    m_Api->gl.glGenTextures(2, textures);
    static const GlStencilRecord stencil = MakeGlStencilRecord({1, 0xFF, 0xFF, 0, {3, 2, 0, 0}, {3, 2, 0, 0}});
    GLuint program = m_Api->gl.glCreateProgram();
    struct Case
    {
        const char* what;
        std::function<void(GlApi&)> first;    // sets the state
        std::function<void(GlApi&)> again;    // asks for what is already set
    };
    const Case cases[] = {
        {"texture already on the unit under another target",
         [&](GlApi& a) { a.BindTextureOnUnit(3, textures[0], GL_TEXTURE_2D); },
         [&](GlApi& a) { a.BindTextureOnUnit(3, textures[0], GL_TEXTURE_CUBE_MAP); }},
        {"cull mode", [](GlApi& a) { a.SetCullMode(1); }, [](GlApi& a) { a.SetCullMode(1); }},
        {"stencil record and reference", [](GlApi& a) { a.ApplyStencilState(&stencil, 7); },
         [](GlApi& a) { a.ApplyStencilState(&stencil, 7); }},
        {"capability", [](GlApi& a) { a.Enable(kGlCapBlend); }, [](GlApi& a) { a.Enable(kGlCapBlend); }},
        {"program", [&](GlApi& a) { a.UseProgram(program); }, [&](GlApi& a) { a.UseProgram(program); }},
        {"active unit", [](GlApi& a) { a.SetActiveTextureUnit(5); }, [](GlApi& a) { a.SetActiveTextureUnit(5); }},
        {"uniform binding", [](GlApi& a) { a.BindUniformBufferBase(2, 0); }, [](GlApi& a) { a.BindUniformBufferBase(2, 0); }},
        {"default vertex array", [](GlApi& a) { a.BindVertexArray({0, a.GetCurrentContext()}); },
         [](GlApi& a) { a.BindVertexArray({0, kGlDeadContext}); }},
        {"patch vertices", [](GlApi& a) { a.SetPatchVertices(3); }, [](GlApi& a) { a.SetPatchVertices(3); }},
        {"vertex attribute", [&](GlApi& a) { a.SetVertexAttribute(2, 0, 1, 4, 2, 16, &textures[1]); },
         [&](GlApi& a) { a.SetVertexAttribute(2, 0, 1, 4, 2, 16, &textures[1]); }},
        {"sampler", [](GlApi& a) { a.BindSampler(4, 0); }, [](GlApi& a) { a.BindSampler(4, 0); }},
    };
    for (const Case& c : cases)
    {
        c.first(*m_Api);
        EXPECT_TRUE(CallsOf([&] { c.again(*m_Api); }).empty()) << c.what;
        // With the cache off the same request reaches GL (stencil records excepted: they are
        // compared whatever the cache says).
        m_Api->SetCaching(false);
        const bool stencilCase = std::string(c.what).rfind("stencil", 0) == 0;
        EXPECT_EQ(CallsOf([&] { c.again(*m_Api); }).empty(), stencilCase) << c.what << ", cache off";
        m_Api->SetCaching(true);
    }
    // With the cache off GL sees the 2D texture asked for as a cube map (and an unlinked program)
    // and refuses; only the cached path had to stay silent.
    DrainGlErrors();
    m_Api->gl.glDeleteTextures(2, textures);
    m_Api->gl.glDeleteProgram(program);
}

TEST_F(GlStateCache, EdgeCasesOfTheCachedOperations)
{
    CountGlCalls(m_Api->gl);
    // An unknown cull mode changes nothing but is remembered, so the mode GL already has is set again.
    m_Api->SetCullMode(2);
    EXPECT_TRUE(CallsOf([&] { m_Api->SetCullMode(3); }).empty());
    EXPECT_EQ(CallsOf([&] { m_Api->SetCullMode(2); }), (std::map<std::string, int>{{"glCullFace", 1}}));

    // Clearing nothing calls nothing, even alpha only.
    const float colour[4] = {0, 0, 0, 1};
    EXPECT_TRUE(CallsOf([&] { m_Api->ClearBuffers(0, colour, true, 0, 1.0f); }).empty());

    // A base vertex the device cannot take is dropped: a plain draw.
    GetGraphicsCaps().gles.hasBaseVertex = false;
    EXPECT_EQ(CallsOf([&] { m_Api->DrawElements(0, 0, 0, 7, 1); }), (std::map<std::string, int>{{"glDrawElements", 1}}));
    GetGraphicsCaps().gles.hasBaseVertex = true;
    EXPECT_EQ(CallsOf([&] { m_Api->DrawElements(0, 0, 0, 7, 1); }),
              (std::map<std::string, int>{{"glDrawElementsBaseVertex", 1}}));
    EXPECT_EQ(CallsOf([&] { m_Api->DrawArrays(1, 0, 0, 3); }), (std::map<std::string, int>{{"glDrawArraysInstanced", 1}}));

    // A vertex attribute that changes only its format is pointed again; disabling twice calls once.
    int marker = 0;
    m_Api->SetVertexAttribute(1, 0, 0, 3, 0, 12, &marker);
    EXPECT_EQ(CallsOf([&] { m_Api->SetVertexAttribute(1, 0, 1, 3, 2, 12, &marker); }),
              (std::map<std::string, int>{{"glVertexAttribPointer", 1}}));
    EXPECT_EQ(CallsOf([&] { m_Api->SetVertexAttribute(1, 0, 2, 3, 4, 12, &marker); }),
              (std::map<std::string, int>{{"glVertexAttribIPointer", 1}}));
    EXPECT_EQ(CallsOf([&] {
                  m_Api->DisableVertexAttribute(1);
                  m_Api->DisableVertexAttribute(1);
              }),
              (std::map<std::string, int>{{"glDisableVertexAttribArray", 1}}));

    // Disabling all but some: only the enabled ones in the range go, those kept and those outside
    // stay; again, nothing. With the cache off every index in the range is disabled.
    for (int32_t index : {1, 2, 3, 5})
        m_Api->SetVertexAttribute(index, 0, 0, 3, 0, 12, &marker);
    EXPECT_EQ(CallsOf([&] { m_Api->DisableVertexAttributesExcept(1u << 2, 1, 5); }),
              (std::map<std::string, int>{{"glDisableVertexAttribArray", 2}}));
    EXPECT_TRUE(CallsOf([&] { m_Api->DisableVertexAttributesExcept(1u << 2, 1, 5); }).empty());
    EXPECT_TRUE(CallsOf([&] { m_Api->SetVertexAttribute(5, 0, 0, 3, 0, 12, &marker); }).empty());
    m_Api->SetCaching(false);
    EXPECT_EQ(CallsOf([&] { m_Api->DisableVertexAttributesExcept(1u << 2, 1, 5); }),
              (std::map<std::string, int>{{"glDisableVertexAttribArray", 3}}));
    m_Api->SetCaching(true);
    for (int32_t index : {2, 5})
        m_Api->DisableVertexAttribute(index);
    DrainGlErrors();
}

TEST_F(GlStateCache, AVertexArrayOfAnotherContextIsRefusedByGl)
{
    GLuint vertexArray = 0;
    m_Api->gl.glGenVertexArrays(1, &vertexArray);
    CountGlCalls(m_Api->gl);
    int other = 0;
    m_Api->BindVertexArray({vertexArray, &other});
    EXPECT_EQ(GlCallLog::Of("glBindVertexArray"), 1);
    EXPECT_EQ(m_Api->gl.glGetError(), static_cast<GLenum>(GL_INVALID_OPERATION));
    // The vertex array of this context binds.
    m_Api->BindVertexArray({vertexArray, m_Api->GetCurrentContext()});
    EXPECT_EQ(m_Api->gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(m_Api->GetInteger(GL_VERTEX_ARRAY_BINDING), static_cast<int32_t>(vertexArray));
    m_Api->BindVertexArray({0, m_Api->GetCurrentContext()});
    m_Api->gl.glDeleteVertexArrays(1, &vertexArray);
}

TEST_F(GlStateCache, DeletedNamesAreUnboundEverywhereAndBecomeInvalid)
{
    uint32_t buffer = m_Api->GenAndFillBuffer(kGlBufferArray, 64, nullptr, GL_STATIC_DRAW);
    m_Api->BindElementBuffer(buffer);
    m_Api->BindUniformBufferBase(5, buffer);
    bool dirty = false;
    SetGlBoundStateDirtyFlag(&dirty);
    m_Api->DeleteGlBuffer(buffer);
    SetGlBoundStateDirtyFlag(nullptr);
    EXPECT_EQ(buffer, kGlInvalidName);
    EXPECT_TRUE(dirty);
    EXPECT_EQ(m_Api->GetInteger(GL_ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(m_Api->GetInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(m_Api->GetBufferBinding(kGlUniformBindingBase + 5), 0u);
    CountGlCalls(m_Api->gl);
    m_Api->DeleteGlBuffer(buffer);   // the invalid name: nothing
    uint32_t none = 0;
    m_Api->DeleteGlBuffer(none);
    EXPECT_EQ(GlCallLog::Total(), 0);

    uint32_t texture = m_Api->GenTexture();
    m_Api->BindTextureOnUnit(2, texture, GL_TEXTURE_2D);
    m_Api->BindTextureOnUnit(6, texture, GL_TEXTURE_2D);
    m_Api->SetActiveTextureUnit(4);
    m_Api->DeleteGlTexture(texture);
    EXPECT_EQ(texture, kGlInvalidName);
    EXPECT_EQ(m_Api->GetBoundTexture(2), 0u);
    EXPECT_EQ(m_Api->GetBoundTexture(6), 0u);
    EXPECT_EQ(m_Api->GetActiveTextureUnit(), 4);
    EXPECT_EQ(m_Api->GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0 + 4);
    EXPECT_EQ(DrainGlErrors(), 0);
}

TEST_F(GlStateCache, ResetBringsGlToTheKnownState)
{
    // Whatever was set before, a reset leaves GL and the cache agreeing on the starting state.
    GLuint buffer = m_Api->GenAndFillBuffer(kGlBufferArray, 16, nullptr, GL_STATIC_DRAW);
    m_Api->BindElementBuffer(buffer);
    m_Api->BindTextureOnUnit(7, m_Api->GenTexture(), GL_TEXTURE_2D);
    m_Api->gl.glDepthFunc(GL_LESS);
    m_Api->gl.glFrontFace(GL_CCW);
    m_Api->gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    m_Api->Enable(kGlCapScissorTest);
    m_Api->ResetState(GlContextObject{0, m_Api->GetCurrentContext()});
    struct Case
    {
        GLenum pname;
        int32_t value;
    };
    const Case cases[] = {
        {GL_DEPTH_FUNC, GL_ALWAYS},          {GL_DEPTH_TEST, 1},       {GL_DEPTH_WRITEMASK, 0},
        {GL_CULL_FACE, 1},                   {GL_CULL_FACE_MODE, GL_BACK}, {GL_FRONT_FACE, GL_CW},
        {GL_SCISSOR_TEST, 0},                {GL_BLEND, 0},            {GL_STENCIL_TEST, 0},
        {GL_DITHER, 1},                      {GL_STENCIL_WRITEMASK, 255}, {GL_UNPACK_ALIGNMENT, 1},
        {GL_PACK_ALIGNMENT, 1},              {GL_ACTIVE_TEXTURE, GL_TEXTURE0}, {GL_TEXTURE_BINDING_2D, 0},
        {GL_ARRAY_BUFFER_BINDING, 0},        {GL_ELEMENT_ARRAY_BUFFER_BINDING, 0}, {GL_CURRENT_PROGRAM, 0},
        {GL_BLEND_SRC_RGB, GL_ONE},          {GL_BLEND_DST_ALPHA, GL_ZERO},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_Api->GetInteger(c.pname), c.value) << std::hex << c.pname;
    EXPECT_TRUE(m_Api->IsCaching());
    EXPECT_EQ(m_Api->GetActiveTextureUnit(), 0);
    EXPECT_EQ(m_Api->GetBoundTexture(7), 0u);
    EXPECT_EQ(m_Api->GetBufferBinding(kGlBufferElement), kGlInvalidName);
    EXPECT_EQ(DrainGlErrors(), 0);
    m_Api->DeleteGlBuffer(buffer);
}

TEST_F(GlStateCache, StencilAndClipStateReachGlAsDescribed)
{
    // Front: less-equal, pass replace, fail zero, depth-fail increment-wrap; back: always,
    // decrement-wrap, keep, increment. (GL clamps the reference to the stencil bits of the bound
    // framebuffer, none here, so the reference is not read back.)
    const GlStencilRecord record = MakeGlStencilRecord({1, 0xF0, 0x3C, 0, {4, 2, 1, 6}, {8, 7, 0, 3}});
    m_Api->ApplyStencilState(&record, 9);
    struct Case
    {
        GLenum pname;
        int32_t value;
    };
    const Case stencil[] = {
        {GL_STENCIL_TEST, 1},          {GL_STENCIL_FUNC, GL_LEQUAL},
        {GL_STENCIL_VALUE_MASK, 0xF0}, {GL_STENCIL_WRITEMASK, 0x3C},           {GL_STENCIL_PASS_DEPTH_PASS, GL_REPLACE},
        {GL_STENCIL_FAIL, GL_ZERO},    {GL_STENCIL_PASS_DEPTH_FAIL, GL_INCR_WRAP}, {GL_STENCIL_BACK_FUNC, GL_ALWAYS},
        {GL_STENCIL_BACK_PASS_DEPTH_PASS, GL_DECR_WRAP}, {GL_STENCIL_BACK_FAIL, GL_KEEP},
        {GL_STENCIL_BACK_PASS_DEPTH_FAIL, GL_INCR}, {GL_STENCIL_BACK_WRITEMASK, 0x3C},
    };
    for (const Case& c : stencil)
        EXPECT_EQ(m_Api->GetInteger(c.pname), c.value) << std::hex << c.pname;

    ASSERT_TRUE(GetGraphicsCaps().gles.hasClipDistance);
    auto isEnabled = [&](int i) { return m_Api->gl.glIsEnabled(GL_CLIP_DISTANCE0 + i) == GL_TRUE; };
    const uint32_t masks[] = {0x5, 0x6, 0x80, 0x0};
    for (uint32_t mask : masks)
    {
        m_Api->SetClipDistances(mask);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(isEnabled(i), (mask & (1u << i)) != 0) << "mask " << mask << " distance " << i;
    }
    EXPECT_EQ(DrainGlErrors(), 0);
}

namespace
{
// Hands out a chosen name, as drivers that reuse deleted names do (OpenGL ES creates the buffer
// when the name is first bound).
GLuint gReusedName = 0;
void GL_APIENTRY GenReusedName(GLsizei count, GLuint* names)
{
    for (GLsizei i = 0; i < count; ++i)
        names[i] = gReusedName;
}
}  // namespace

TEST_F(GlStateCache, AnAttributeIsPointedAgainAtABufferThatReusesADeletedName)
{
    // GL detaches a deleted buffer from the bound vertex array; a new buffer under the same name
    // must be pointed at again, though the attribute's record looks unchanged.
    uint32_t first = m_Api->GenAndFillBuffer(kGlBufferArray, 48, nullptr, GL_STATIC_DRAW);
    m_Api->SetVertexAttribute(0, first, 0, 4, 0, 0, nullptr);
    gReusedName = first;
    m_Api->DeleteGlBuffer(first);
    const auto realGen = m_Api->gl.glGenBuffers;
    m_Api->gl.glGenBuffers = &GenReusedName;
    uint32_t second = m_Api->GenAndFillBuffer(kGlBufferArray, 48, nullptr, GL_STATIC_DRAW);
    m_Api->gl.glGenBuffers = realGen;
    ASSERT_EQ(second, gReusedName);
    CountGlCalls(m_Api->gl);
    EXPECT_EQ(CallsOf([&] { m_Api->SetVertexAttribute(0, second, 0, 4, 0, 0, nullptr); })["glVertexAttribPointer"], 1);
    GLint bound = 0;
    m_Api->gl.glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(second));
    m_Api->DisableVertexAttribute(0);
    m_Api->DeleteGlBuffer(second);
    DrainGlErrors();
}
