#pragma once
// The texture classes over the OpenGL ES device on Mesa (surfaceless EGL), in place of the
// recording device of TextureTest, with read-back of device textures: a level through a
// framebuffer, or (for formats a framebuffer cannot hold) as the device samples it, by a
// full-screen draw that fetches every texel into an RGBA8 target. Rows come back row 0 first.
// Tests skip without a context.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/opengles/EglSurfacelessContext.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Textures/Tests/TextureTestFixture.h"

class TextureOnMesaTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        SetGfxDevice(nullptr);
        if (!m_Context.Create())
            GTEST_SKIP() << "no surfaceless OpenGL ES context: " << m_Context.GetError();
        if (!TextureHandleMap::Exists())
        {
            TextureHandleMap::Create();
            m_OwnsMap = true;
        }
        m_Device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x));
        ASSERT_NE(nullptr, m_Device);
        SetGfxDevice(m_Device);
    }
    void TearDown() override
    {
        DeleteTextures();
        if (m_Device != nullptr)
            VEXRA_DELETE(m_Device, MemLabel::GfxDevice);
        SetGfxDevice(nullptr);
        m_Context.Destroy();
        if (m_OwnsMap)
            TextureHandleMap::Destroy();
        TextureTest::TearDown();
    }
    // The textures made here, cleaned up while the device still exists.
    void DeleteTextures()
    {
        for (Texture2D* texture : m_Textures)
        {
            texture->MainThreadCleanup();
            Object::Delete(texture);
        }
        m_Textures.clear();
    }

    // Level of the device texture through a framebuffer.
    std::vector<uint8_t> ReadLevel(TextureID texture, int32_t level, int32_t width, int32_t height,
                                   GLenum target = GL_TEXTURE_2D)
    {
        const TextureRecordGLES* record = m_Device->FindTextureRecord(texture);
        EXPECT_NE(nullptr, record);
        if (record == nullptr)
            return {};
        const GlEntryPoints& gl = m_Device->GetApi().gl;
        GLuint framebuffer = 0;
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, record->name, level);
        EXPECT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE), gl.glCheckFramebufferStatus(GL_FRAMEBUFFER));
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.glDeleteFramebuffers(1, &framebuffer);
        return pixels;
    }

    // Level 0 as the device samples it; the device's state cache is invalidated afterwards.
    std::vector<uint8_t> SampleLevel(TextureID texture, int32_t width, int32_t height)
    {
        const TextureRecordGLES* record = m_Device->FindTextureRecord(texture);
        EXPECT_NE(nullptr, record);
        if (record == nullptr)
            return {};
        const GlEntryPoints& gl = m_Device->GetApi().gl;
        const char* sources[2] = {
            "#version 300 es\n"
            "void main() {\n"
            "  vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);\n"
            "  gl_Position = vec4(p, 0.0, 1.0);\n"
            "}\n",
            "#version 300 es\n"
            "precision highp float;\n"
            "uniform highp sampler2D image;\n"
            "out vec4 color;\n"
            "void main() { color = texelFetch(image, ivec2(gl_FragCoord.xy), 0); }\n"};
        const GLuint program = gl.glCreateProgram();
        const GLenum stages[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
        for (int i = 0; i < 2; ++i)
        {
            const GLuint shader = gl.glCreateShader(stages[i]);
            gl.glShaderSource(shader, 1, &sources[i], nullptr);
            gl.glCompileShader(shader);
            gl.glAttachShader(program, shader);
            gl.glDeleteShader(shader);
        }
        gl.glLinkProgram(program);
        GLuint target = 0, framebuffer = 0, vertexArray = 0;
        gl.glGenTextures(1, &target);
        gl.glBindTexture(GL_TEXTURE_2D, target);
        gl.glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        gl.glViewport(0, 0, width, height);
        for (const GLenum state : {GL_BLEND, GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_CULL_FACE})
            gl.glDisable(state);
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.glBindSampler(0, 0);
        gl.glUseProgram(program);
        gl.glActiveTexture(GL_TEXTURE0);
        gl.glBindTexture(GL_TEXTURE_2D, record->name);
        gl.glUniform1i(gl.glGetUniformLocation(program, "image"), 0);
        gl.glGenVertexArrays(1, &vertexArray);
        gl.glBindVertexArray(vertexArray);
        gl.glDrawArrays(GL_TRIANGLES, 0, 3);
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), gl.glGetError());
        gl.glBindVertexArray(0);
        gl.glDeleteVertexArrays(1, &vertexArray);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.glDeleteFramebuffers(1, &framebuffer);
        gl.glDeleteTextures(1, &target);
        gl.glUseProgram(0);
        gl.glDeleteProgram(program);
        m_Device->InvalidateState();
        return pixels;
    }

    EglSurfacelessContext m_Context;
    bool m_OwnsMap = false;
    GfxDeviceGLES* m_Device = nullptr;
};
