/*
 * Compiles and links small GLSL sources through GlApi, on the path that succeeds and on those that
 * fail. The first test goes all the way from two shaders over a uniform block, a pooled vertex
 * buffer and an indirect draw to the pixels read back. The other two check that a failed compile
 * or link is reported, that the GL object is gone and that the caller's name has become invalid.
 * Stage 0 is the vertex shader and stage 4 the fragment shader. Expected failures are followed by
 * a check of GL itself, as a reset variable alone does not prove the delete.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GlUniformBufferSet.h"
#include "Runtime/GfxDevice/opengles/Tests/GlTestSupport.h"

namespace
{
// The text starts right after the opening bracket because GLSL ES accepts #version on the first
// line only.
const char kVertex[] = R"(#version 300 es
layout(location = 0) in vec2 position;
void main() { gl_Position = vec4(position, 0.0, 1.0); }
)";
// Under std140 the block is one vec4 of 16 bytes, the size of the tint array the test uploads.
const char kFragment[] = R"(#version 300 es
precision mediump float;
layout(std140) uniform Tint { vec4 colour; };
out vec4 result;
void main() { result = colour; }
)";
// Compiles on its own, but kVertex writes no output called `missing`, so linking the two fails.
const char kFragmentWithInput[] = R"(#version 300 es
precision mediump float;
in vec4 missing;
out vec4 result;
void main() { result = missing; }
)";

// The table has no object queries; the tests look them up themselves.
GLboolean IsShader(GLuint name)
{
    return reinterpret_cast<PFNGLISSHADERPROC>(LookupGlEntry("glIsShader"))(name);
}
GLboolean IsProgram(GLuint name)
{
    return reinterpret_cast<PFNGLISPROGRAMPROC>(LookupGlEntry("glIsProgram"))(name);
}

void GL_APIENTRY FailWithoutLog(GLuint, GLenum, GLint* value)
{
    *value = 0;   // neither compiled nor any info log
}
}  // namespace

class GlShaders : public GlContextTest
{
protected:
    uint32_t Compile(int32_t stage, const char* text) { return m_Api->CompileShader(stage, text, strlen(text)); }
};

TEST_F(GlShaders, AProgramFromAGlslPairDrawsAQuad)
{
    uint32_t vertex = Compile(0, kVertex);
    uint32_t fragment = Compile(4, kFragment);
    ASSERT_TRUE(m_Api->CheckShaderCompiled(vertex));
    ASSERT_TRUE(m_Api->CheckShaderCompiled(fragment));
    CountGlCalls(m_Api->gl);
    // Zeros mark stages without a shader and are not attached, which leaves two glAttachShader
    // calls.
    uint32_t program = m_Api->CreateProgram(vertex, 0, 0, 0, fragment);
    EXPECT_EQ(GlCallLog::Of("glAttachShader"), 2);
    m_Api->LinkProgram(program);
    ASSERT_TRUE(m_Api->CheckProgramLinked(program));
    // Ties the block to binding point 1, the same point that SetBindingPoint gives buffer 7 below;
    // if they differed the shader would not see the tint.
    m_Api->gl.glUniformBlockBinding(program, m_Api->gl.glGetUniformBlockIndex(program, "Tint"), 1);

    // A 16x16 target, cleared, then covered by a quad (two triangles of a strip) whose colour comes
    // from a uniform block.
    uint32_t target = m_Api->CreateTexture(GL_TEXTURE_2D, 3, 1, 16, 16, 1);
    GLuint fbo = MakeFramebuffer(target);
    m_Api->gl.glViewport(0, 0, 16, 16);
    const float black[4] = {0, 0, 0, 1};
    // Black differs from the tint in red and green, so a pixel the quad missed fails the checks
    // below.
    m_Api->ClearBuffers(GL_COLOR_BUFFER_BIT, black, false, 0, 1.0f);

    GlUniformBufferSet constants;
    const float tint[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    constants.CreateConstantBuffer(7, sizeof tint, tint);
    constants.SetBindingPoint(7, 1, sizeof tint);
    // Corners in strip order, lower left, lower right, upper left, upper right, at the limits of
    // clip space so the quad covers the whole target.
    const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    DataBufferGLES* vertices = GetBufferPool().Acquire(sizeof quad, kGlBufferUsageStaticVertex, false);
    vertices->Upload(0, sizeof quad, quad);
    // Indirect draws need a vertex array of the context's own.
    GLuint vertexArray = 0;
    m_Api->gl.glGenVertexArrays(1, &vertexArray);
    m_Api->BindVertexArray({vertexArray, m_Api->GetCurrentContext()});
    // Two floats for each vertex make a stride of 8 bytes; with a buffer given, the null pointer
    // means offset 0 in it.
    m_Api->SetVertexAttribute(0, vertices->GetName(), 0, 2, 0, 8, nullptr);
    // Depth test and culling are switched off so that neither can drop the quad.
    m_Api->Disable(kGlCapDepthTest);
    m_Api->SetCullMode(0);
    m_Api->UseProgram(program);
    constants.UpdateAndBind();
    // The draw comes from an indirect record (count, instances, first, reserved) in a pooled buffer.
    const uint32_t command[4] = {4, 1, 0, 0};
    DataBufferGLES* indirect = GetBufferPool().Acquire(sizeof command, kGlBufferUsageStatic, false);
    indirect->Upload(0, sizeof command, command);
    m_Api->DrawArraysIndirect(1, indirect->GetName(), 0);
    EXPECT_EQ(m_Api->GetBufferBinding(kGlBufferDrawIndirect), indirect->GetName());
    constants.MarkBuffersUsed();
    vertices->MarkUsed();

    std::vector<uint8_t> pixels(16 * 16 * 4);
    m_Api->gl.glReadPixels(0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Steps over one RGBA pixel at a time. Green is 0.5 * 255 = 127.5, which may round either way,
    // hence the tolerance of 1 around 128.
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        ASSERT_EQ(pixels[i], 255) << "pixel " << i / 4;
        ASSERT_NEAR(pixels[i + 1], 128, 1) << "pixel " << i / 4;
        ASSERT_EQ(pixels[i + 2], 0) << "pixel " << i / 4;
        ASSERT_EQ(pixels[i + 3], 255) << "pixel " << i / 4;
    }
    EXPECT_EQ(DrainGlErrors(), 0);

    // Handed back before TearDown destroys the buffer pool.
    vertices->ReleaseToPool();
    indirect->ReleaseToPool();
    m_Api->DisableVertexAttribute(0);
    m_Api->BindVertexArray({0, m_Api->GetCurrentContext()});
    m_Api->gl.glDeleteVertexArrays(1, &vertexArray);
    m_Api->gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m_Api->gl.glDeleteFramebuffers(1, &fbo);
    m_Api->DeleteGlTexture(target);
    m_Api->DeleteProgram(program);
    // The program was still in use when it was deleted, so DeleteProgram also has to clear the
    // current program.
    EXPECT_EQ(m_Api->GetCurrentProgram(), 0u);
    m_Api->DeleteShader(vertex);
    m_Api->DeleteShader(fragment);
}

TEST_F(GlShaders, AFailedCompileIsLoggedAndDeleted)
{
    struct Case
    {
        const char* what;
        const char* source;
        size_t length;   // bytes given; the text beyond them is never read
        bool fakeEmptyLog;
    };
    const char bad[] = "#version 300 es\nvoid main() { undefined_call(); }\n";
    const char good[] = "#version 300 es\nvoid main() { gl_Position = vec4(0.0); }\n";
    // The sizes leave out the terminating zero. 30 bytes of the good text are the 16 of the
    // version line and the 14 of the opening of main, so the body is never closed and the compile
    // fails.
    const Case cases[] = {
        {"error in the text", bad, sizeof bad - 1, false},
        {"text cut before its end", good, 30, false},
        {"failure without a log", good, sizeof good - 1, true},
    };
    for (const Case& c : cases)
    {
        GlApi& api = *m_Api;
        // Kept so that the real query is back in the table before the next case compiles.
        const PFNGLGETSHADERIVPROC real = api.gl.glGetShaderiv;
        if (c.fakeEmptyLog)
            api.gl.glGetShaderiv = &FailWithoutLog;
        LogCapture log;
        uint32_t shader = api.CompileShader(0, c.source, c.length);
        // CheckShaderCompiled overwrites the variable on failure; the copy lets GL be asked about
        // the old name.
        const uint32_t name = shader;
        EXPECT_FALSE(api.CheckShaderCompiled(shader)) << c.what;
        api.gl.glGetShaderiv = real;
        EXPECT_EQ(shader, kGlInvalidName) << c.what;
        EXPECT_EQ(IsShader(name), GL_FALSE) << c.what;
        if (c.fakeEmptyLog)
        {
            ASSERT_EQ(log.Count(), 1u);
            EXPECT_EQ(log.Messages()[0].message, "GLSL compilation failed, no infolog provided");
            EXPECT_EQ(log.Messages()[0].mode, 1u);
        }
        else
        {
            // The info log goes to the console with a newline.
            EXPECT_EQ(log.Count(), 0u) << c.what;
            EXPECT_NE(log.Console().find("error"), std::string::npos) << log.Console();
            EXPECT_EQ(log.Console().back(), '\n');
        }
    }
    CountGlCalls(m_Api->gl);
    // Deleting an invalid name must make no GL call at all.
    uint32_t none = kGlInvalidName;
    m_Api->DeleteShader(none);
    EXPECT_EQ(GlCallLog::Total(), 0);
    EXPECT_EQ(DrainGlErrors(), 0);
}

TEST_F(GlShaders, AFailedLinkUnbindsAndDeletesTheProgram)
{
    uint32_t vertex = Compile(0, kVertex);
    uint32_t fragment = Compile(4, kFragmentWithInput);
    ASSERT_TRUE(m_Api->CheckShaderCompiled(vertex));
    ASSERT_TRUE(m_Api->CheckShaderCompiled(fragment));
    uint32_t program = m_Api->CreateProgram(vertex, 0, 0, 0, fragment);
    m_Api->LinkProgram(program);
    const uint32_t name = program;
    // Makes the program GlApi's current one, so CheckProgramLinked has something to unbind.
    m_Api->UseProgram(program);
    DrainGlErrors();   // GL refuses to use a program that did not link; the cache holds it
    // Wrapped after the setup, so the recorded order below starts with the calls of
    // CheckProgramLinked.
    CountGlCalls(m_Api->gl);
    LogCapture log;
    EXPECT_FALSE(m_Api->CheckProgramLinked(program));
    EXPECT_EQ(program, kGlInvalidName);
    EXPECT_EQ(m_Api->GetCurrentProgram(), 0u);
    ASSERT_EQ(log.Count(), 1u);
    // With a start position of 0, rfind can match at the very beginning only, which makes this a
    // prefix test.
    EXPECT_EQ(log.Messages()[0].message.rfind("-------- GLSL link error: ", 0), 0u);
    EXPECT_EQ(log.Messages()[0].message.substr(log.Messages()[0].message.size() - 2), "\n\n");
    EXPECT_EQ(log.Messages()[0].mode, 1u);
    // Unbound before it is deleted.
    const std::vector<std::string>& order = GlCallLog::Order();
    // A call that was not made is found at end(), so either one missing fails the check, as does
    // the wrong order.
    const auto use = std::find(order.begin(), order.end(), "glUseProgram");
    const auto destroy = std::find(order.begin(), order.end(), "glDeleteProgram");
    EXPECT_TRUE(use < destroy && destroy != order.end());
    EXPECT_EQ(IsProgram(name), GL_FALSE);
    m_Api->DeleteShader(vertex);
    m_Api->DeleteShader(fragment);
    EXPECT_EQ(DrainGlErrors(), 0);
}
