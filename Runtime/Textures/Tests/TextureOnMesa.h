#pragma once
// The texture classes over the OpenGL ES device on Mesa (surfaceless EGL), in place of the
// recording device of TextureTest, with read-back of device textures: a level through a
// framebuffer, or (for formats a framebuffer cannot hold) as the device samples it, by a
// full-screen draw that fetches every texel into an RGBA8 target; cube maps and cube-map arrays
// as a program samples them by direction. Rows come back row 0 first.
// Tests skip without a context.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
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
        for (Texture* texture : m_Textures)
        {
            texture->MainThreadCleanup();
            Object::Delete(texture);
        }
        m_Textures.clear();
    }

    // Level of the device texture as RGBA8 texels, rows bottom first; layer >= 0 reads that layer
    // of an array or volume (level 0 of a 2D target otherwise).
    std::vector<uint8_t> ReadLevel(TextureID texture, int32_t level, int32_t width, int32_t height,
                                   GLenum target = GL_TEXTURE_2D, int32_t layer = -1)
    {
        const TextureRecordGLES* record = m_Device->FindTextureRecord(texture);
        EXPECT_NE(nullptr, record);
        if (record == nullptr)
            return {};
        const GlEntryPoints& gl = m_Device->GetApi().gl;
        GLuint framebuffer = 0;
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        if (layer >= 0)
            gl.glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, record->name, level, layer);
        else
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

    // What a GLSL ES program reads from the cube map (or layer of the cube-map array) in the six
    // axis directions +X, -X, +Y, -Y, +Z, -Z: one pixel each of a 6 x 1 draw, RGBA8.
    std::vector<uint8_t> SampleAxes(TextureID texture, bool cubeArray, int32_t layer)
    {
        const TextureRecordGLES* record = m_Device->FindTextureRecord(texture);
        EXPECT_NE(nullptr, record);
        if (record == nullptr)
            return {};
        const GlEntryPoints& gl = m_Device->GetApi().gl;
        const char* vertex = "#version 320 es\n"
                             "void main() {\n"
                             "  gl_Position = vec4(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0, 0.0, 1.0);\n"
                             "}\n";
        const std::string fragment =
            std::string("#version 320 es\nprecision highp float;\n") +
            (cubeArray ? "uniform highp samplerCubeArray u_Cube;\n" : "uniform highp samplerCube u_Cube;\n") +
            "uniform float u_Layer;\nout vec4 o_Color;\n"
            "const vec3 kAxes[6] = vec3[6](vec3(1, 0, 0), vec3(-1, 0, 0), vec3(0, 1, 0), vec3(0, -1, 0),\n"
            "                              vec3(0, 0, 1), vec3(0, 0, -1));\n"
            "void main() {\n"
            "  vec3 axis = kAxes[int(gl_FragCoord.x)];\n" +
            (cubeArray ? "  o_Color = textureLod(u_Cube, vec4(axis, u_Layer), 0.0);\n"
                       : "  o_Color = textureLod(u_Cube, axis, 0.0);\n") +
            "}\n";
        auto compile = [&](GLenum kind, const char* text) {
            const GLuint shader = gl.glCreateShader(kind);
            gl.glShaderSource(shader, 1, &text, nullptr);
            gl.glCompileShader(shader);
            char info[1024] = {};
            gl.glGetShaderInfoLog(shader, sizeof(info), nullptr, info);
            EXPECT_STREQ("", info);
            return shader;
        };
        const GLuint vs = compile(GL_VERTEX_SHADER, vertex), fs = compile(GL_FRAGMENT_SHADER, fragment.c_str());
        const GLuint program = gl.glCreateProgram();
        gl.glAttachShader(program, vs);
        gl.glAttachShader(program, fs);
        gl.glLinkProgram(program);
        GLint linked = 0;
        gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
        EXPECT_EQ(GL_TRUE, linked);

        GLuint target = 0, framebuffer = 0, vertexArray = 0;
        gl.glGenRenderbuffers(1, &target);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, target);
        gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 6, 1);
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target);
        EXPECT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE), gl.glCheckFramebufferStatus(GL_FRAMEBUFFER));
        gl.glGenVertexArrays(1, &vertexArray);
        gl.glBindVertexArray(vertexArray);
        gl.glViewport(0, 0, 6, 1);
        // Whatever the device left set: nothing may stop the six pixels being written.
        for (const GLenum capability : {GL_BLEND, GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_CULL_FACE,
                                        GL_RASTERIZER_DISCARD})
            gl.glDisable(capability);
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        if (gl.glBindSampler != nullptr)
            gl.glBindSampler(0, 0);
        gl.glUseProgram(program);
        gl.glActiveTexture(GL_TEXTURE0);
        gl.glBindTexture(record->target, record->name);
        gl.glUniform1i(gl.glGetUniformLocation(program, "u_Cube"), 0);
        const GLfloat layerValue = static_cast<GLfloat>(layer);
        gl.glUniform1fv(gl.glGetUniformLocation(program, "u_Layer"), 1, &layerValue);
        gl.glDrawArrays(GL_TRIANGLES, 0, 3);
        std::vector<uint8_t> pixels(6 * 4);
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.glReadPixels(0, 0, 6, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), gl.glGetError());

        gl.glBindVertexArray(0);
        gl.glDeleteVertexArrays(1, &vertexArray);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.glDeleteFramebuffers(1, &framebuffer);
        gl.glDeleteRenderbuffers(1, &target);
        gl.glUseProgram(0);
        gl.glDeleteProgram(program);
        gl.glDeleteShader(vs);
        gl.glDeleteShader(fs);
        // The device's state cache no longer knows what is bound.
        m_Device->InvalidateState();
        return pixels;
    }

    EglSurfacelessContext m_Context;
    bool m_OwnsMap = false;
    GfxDeviceGLES* m_Device = nullptr;
};
