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
#include <functional>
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
        return DrawFullScreen(texture, "#version 300 es\n",
                              "uniform highp sampler2D u_Image;\n"
                              "void main() { o_Color = texelFetch(u_Image, ivec2(gl_FragCoord.xy), 0); }\n",
                              width, height, nullptr);
    }

    // What a GLSL ES program reads from the cube map (or layer of the cube-map array) in the six
    // axis directions +X, -X, +Y, -Y, +Z, -Z: one pixel each of a 6 x 1 draw, RGBA8.
    std::vector<uint8_t> SampleAxes(TextureID texture, bool cubeArray, int32_t layer)
    {
        const std::string fragment =
            std::string(cubeArray ? "uniform highp samplerCubeArray u_Image;\n" : "uniform highp samplerCube u_Image;\n") +
            "uniform float u_Layer;\n"
            "const vec3 kAxes[6] = vec3[6](vec3(1, 0, 0), vec3(-1, 0, 0), vec3(0, 1, 0), vec3(0, -1, 0),\n"
            "                              vec3(0, 0, 1), vec3(0, 0, -1));\n"
            "void main() {\n"
            "  vec3 axis = kAxes[int(gl_FragCoord.x)];\n" +
            (cubeArray ? "  o_Color = textureLod(u_Image, vec4(axis, u_Layer), 0.0);\n"
                       : "  o_Color = textureLod(u_Image, axis, 0.0);\n") +
            "}\n";
        const GLfloat layerValue = static_cast<GLfloat>(layer);
        return DrawFullScreen(texture, "#version 320 es\n", fragment, 6, 1, [&](const GlEntryPoints& gl, GLuint program) {
            gl.glUniform1fv(gl.glGetUniformLocation(program, "u_Layer"), 1, &layerValue);
        });
    }

    // One full-screen triangle into a width x height RGBA8 target, read back. The fragment source
    // (after the version line and "precision highp float; out vec4 o_Color;") samples the device
    // texture bound to unit 0 as "u_Image"; uniforms (may be null) sets the program's others. The
    // device's state cache no longer knows what is bound afterwards, so it is invalidated.
    std::vector<uint8_t> DrawFullScreen(TextureID texture, const char* version, const std::string& fragmentBody,
                                        int32_t width, int32_t height,
                                        const std::function<void(const GlEntryPoints&, GLuint)>& uniforms)
    {
        const TextureRecordGLES* record = m_Device->FindTextureRecord(texture);
        EXPECT_NE(nullptr, record);
        if (record == nullptr)
            return {};
        const GlEntryPoints& gl = m_Device->GetApi().gl;
        const std::string vertex = std::string(version) +
                                   "void main() {\n"
                                   "  gl_Position = vec4(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0, 0.0, 1.0);\n"
                                   "}\n";
        const std::string fragment = std::string(version) + "precision highp float;\nout vec4 o_Color;\n" + fragmentBody;
        const GLuint program = gl.glCreateProgram();
        for (const auto& [kind, text] : {std::pair{GL_VERTEX_SHADER, &vertex}, std::pair{GL_FRAGMENT_SHADER, &fragment}})
        {
            const GLuint shader = gl.glCreateShader(kind);
            const char* source = text->c_str();
            gl.glShaderSource(shader, 1, &source, nullptr);
            gl.glCompileShader(shader);
            char info[1024] = {};
            gl.glGetShaderInfoLog(shader, sizeof(info), nullptr, info);
            EXPECT_STREQ("", info);
            gl.glAttachShader(program, shader);
            gl.glDeleteShader(shader);
        }
        gl.glLinkProgram(program);
        GLint linked = 0;
        gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
        EXPECT_EQ(GL_TRUE, linked);

        GLuint target = 0, framebuffer = 0, vertexArray = 0;
        gl.glGenRenderbuffers(1, &target);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, target);
        gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target);
        EXPECT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE), gl.glCheckFramebufferStatus(GL_FRAMEBUFFER));
        gl.glGenVertexArrays(1, &vertexArray);
        gl.glBindVertexArray(vertexArray);
        gl.glViewport(0, 0, width, height);
        // Whatever the device left set: nothing may stop the pixels being written.
        for (const GLenum capability : {GL_BLEND, GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_CULL_FACE,
                                        GL_RASTERIZER_DISCARD})
            gl.glDisable(capability);
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        if (gl.glBindSampler != nullptr)
            gl.glBindSampler(0, 0);
        gl.glUseProgram(program);
        gl.glActiveTexture(GL_TEXTURE0);
        gl.glBindTexture(record->target, record->name);
        gl.glUniform1i(gl.glGetUniformLocation(program, "u_Image"), 0);
        if (uniforms)
            uniforms(gl, program);
        gl.glDrawArrays(GL_TRIANGLES, 0, 3);
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), gl.glGetError());

        gl.glBindVertexArray(0);
        gl.glDeleteVertexArrays(1, &vertexArray);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.glDeleteFramebuffers(1, &framebuffer);
        gl.glDeleteRenderbuffers(1, &target);
        gl.glUseProgram(0);
        gl.glDeleteProgram(program);
        m_Device->InvalidateState();
        return pixels;
    }

    EglSurfacelessContext m_Context;
    bool m_OwnsMap = false;
    GfxDeviceGLES* m_Device = nullptr;
};
