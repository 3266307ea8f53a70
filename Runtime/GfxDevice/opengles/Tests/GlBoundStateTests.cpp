/*
 * Checks that GlBoundState spares GL calls that would change nothing, by counting the calls that
 * ApplyProgram and SetTextureOnUnit make. Each step resets the log, makes one request and compares
 * the count; GL's own bindings are then queried, so that a skipped call is known to have left the
 * right object bound.
 */
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/opengles/GlBlitProgram.h"
#include "Runtime/GfxDevice/opengles/GlBoundState.h"
#include "Runtime/GfxDevice/opengles/Tests/GlTestSupport.h"

class GlBoundStateTest : public GlContextTest
{
protected:
    void TearDown() override
    {
        if (m_Api != nullptr)
        {
            // Done here and not in the tests, so that a failed assertion still frees the samplers
            // and the program.
            DestroyBoundStateSamplers(m_State);
            m_Api->DeleteProgram(m_Program);
        }
        GlContextTest::TearDown();
    }
    GlBoundState m_State;
    // Stays 0 in a test that makes no program; GL ignores deleting program 0.
    uint32_t m_Program = 0;
};

TEST_F(GlBoundStateTest, ApplyingTheSameProgramAgainRebindsOnlyWhenForced)
{
    m_State.api = m_Api;
    // Any linked program: the blit program's sources.
    const std::string vs = BlitProgramSource(m_Level, 0, 1, false), fs = BlitProgramSource(m_Level, 4, 1, false);
    // Stage 0 is the vertex shader and stage 4 the fragment shader; the zeros passed to
    // CreateProgram leave out the stages between them.
    uint32_t vertex = m_Api->CompileShader(0, vs.data(), vs.size());
    uint32_t fragment = m_Api->CompileShader(4, fs.data(), fs.size());
    m_Program = m_Api->CreateProgram(vertex, 0, 0, 0, fragment);
    m_Api->LinkProgram(m_Program);
    // The program is already linked, and GL keeps an attached shader until it is detached or its
    // program goes, so both can be released now.
    m_Api->DeleteShader(vertex);
    m_Api->DeleteShader(fragment);
    ASSERT_TRUE(m_Api->CheckProgramLinked(m_Program));
    struct Case
    {
        bool force;
        std::vector<std::string> secondCalls;
    };
    const Case cases[] = {{false, {}}, {true, {"glUseProgram", "glUseProgram"}}};
    for (const Case& c : cases)
    {
        GetGraphicsCaps().gles.forceProgramRebind = c.force;
        // Unbinds the program so that the first ApplyProgram of each case has a change to make. It
        // comes before the reset, which keeps its own call out of the count.
        m_Api->UseProgram(0);
        CountGlCalls(m_Api->gl);
        GlCallLog::Reset();
        ApplyProgram(m_State, m_Program, false, 0, 0);
        EXPECT_EQ(GlCallLog::Of("glUseProgram"), 1);
        EXPECT_TRUE(m_State.dirty);
        GlCallLog::Reset();
        // Cleared by hand to show that the second call marks the state dirty even when it makes no
        // GL call.
        m_State.dirty = false;
        ApplyProgram(m_State, m_Program, false, 0, 0);
        EXPECT_EQ(GlCallLog::Order(), c.secondCalls) << c.force;
        EXPECT_TRUE(m_State.dirty);
        EXPECT_EQ(m_Api->GetInteger(GL_CURRENT_PROGRAM), static_cast<int32_t>(m_Program));
    }
    DrainGlErrors();
}

TEST_F(GlBoundStateTest, TexturesAndSamplersAreBoundOnlyWhenTheyChange)
{
    m_State.api = m_Api;
    GetGraphicsCaps().gles.hasComputeShaders = true;
    GLuint textures[2] = {};
    // Only names are needed: binding them is counted, and nothing is drawn, so the textures get no
    // storage.
    m_Api->gl.glGenTextures(2, textures);
    CountGlCalls(m_Api->gl);
    struct Case
    {
        uint32_t texture;
        int32_t unit;
        int32_t samplerKind;
        int textureBinds;
        int samplerBinds;
    };
    // The order matters, as each row starts from the bindings the rows before it left. The fifth
    // changes only the texture on unit 0, so the sampler stays; the sixth moves to unit 2, unused
    // so far, and binds both.
    const Case cases[] = {
        {textures[0], 0, kGlSamplerKindNone, 1, 0},   // a first use of the unit binds; kind 4 binds no sampler
        {textures[0], 0, kGlSamplerKindNone, 0, 0},
        {textures[0], 0, 1, 0, 1},
        {textures[0], 0, 1, 0, 0},
        {textures[1], 0, 1, 1, 0},
        {textures[1], 2, 3, 1, 1},
        {textures[1], 2, kGlSamplerKindNone, 0, 1},   // back to no sampler: sampler 0
    };
    for (const Case& c : cases)
    {
        GlCallLog::Reset();
        SetTextureOnUnit(m_State, c.texture, GL_TEXTURE_2D, c.unit, c.samplerKind);
        EXPECT_EQ(GlCallLog::Of("glBindTexture"), c.textureBinds) << c.unit << " " << c.samplerKind;
        EXPECT_EQ(GlCallLog::Of("glBindSampler"), c.samplerBinds) << c.unit << " " << c.samplerKind;
    }
    // One sampler object per kind, made on first use.
    EXPECT_NE(m_State.samplers[1], 0u);
    EXPECT_NE(m_State.samplers[3], 0u);
    // Kind 0 is not asked for in the table, so no object was made for it.
    EXPECT_EQ(m_State.samplers[0], 0u);
    // Binding queries answer for the active unit, so unit 2 is selected before asking what the
    // last row left there.
    m_Api->gl.glActiveTexture(GL_TEXTURE2);
    EXPECT_EQ(m_Api->GetInteger(GL_TEXTURE_BINDING_2D), static_cast<int32_t>(textures[1]));
    EXPECT_EQ(m_Api->GetInteger(GL_SAMPLER_BINDING), 0);
    m_Api->gl.glActiveTexture(GL_TEXTURE0);
    // Unit 0 still has the sampler of kind 1, which TearDown is about to delete.
    m_Api->gl.glBindSampler(0, 0);
    m_Api->gl.glDeleteTextures(2, textures);
    DrainGlErrors();
}
