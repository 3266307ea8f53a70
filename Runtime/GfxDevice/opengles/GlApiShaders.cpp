// GLSL compilation and program linking: a failed compile or link is logged and its object deleted
// at once, so that no half-built program stays alive.
#include <cstdio>
#include <cstring>
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/opengles/GlApi.h"

namespace
{
// A zero-filled log buffer of the length GL reports (the length counts the terminating zero).
class InfoLogBuffer
{
public:
    explicit InfoLogBuffer(GLint length)
        : m_Length(length), m_Text(static_cast<char*>(VEXRA_MALLOC(MemLabel::GfxDevice, static_cast<size_t>(length) + 1)))
    {
        memset(m_Text, 0, static_cast<size_t>(length) + 1);
    }
    ~InfoLogBuffer() { VEXRA_FREE(MemLabel::GfxDevice, m_Text); }
    char* Text() { return m_Text; }
    GLint Length() const { return m_Length; }

private:
    GLint m_Length;
    char* m_Text;
};
}  // namespace

uint32_t GlApi::CompileShader(int32_t stage, const char* source, size_t length)
{
    VEXRA_ASSERT(stage >= 0 && stage < 6);
    const GLuint shader = gl.glCreateShader(kGlShaderStage[stage]);
    // The text is passed with its length: GL reads exactly the bytes given, never up to a zero
    // that outside data may lack.
    const GLint sourceLength = length > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<GLint>(length);
    gl.glShaderSource(shader, 1, &source, &sourceLength);
    gl.glCompileShader(shader);
    return shader;
}

bool GlApi::CheckShaderCompiled(uint32_t& shader)
{
    GLint status = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 1)
        return true;
    GLint length = 0;
    gl.glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length > 0)
    {
        InfoLogBuffer log(length);
        gl.glGetShaderInfoLog(shader, length, nullptr, log.Text());
        PrintConsole("%s\n", log.Text());
    }
    else
        ErrorString("GLSL compilation failed, no infolog provided");
    DeleteShader(shader);
    return false;
}

void GlApi::DeleteShader(uint32_t& shader)
{
    if (shader == 0 || shader == kGlInvalidName)
        return;
    gl.glDeleteShader(shader);
    shader = kGlInvalidName;
}

uint32_t GlApi::CreateProgram(uint32_t vertex, uint32_t hull, uint32_t domain, uint32_t geometry, uint32_t fragment)
{
    const GLuint program = gl.glCreateProgram();
    if (GetGraphicsCaps().gles.useProgramBinaryCache)
        gl.glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    for (uint32_t shader : {vertex, hull, domain, geometry, fragment})
        if (shader != 0)
            gl.glAttachShader(program, shader);
    return program;
}

uint32_t GlApi::CreateComputeProgramObject(uint32_t compute)
{
    const GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, compute);
    gl.glLinkProgram(program);
    return program;
}

uint32_t GlApi::CreateEmptyProgram()
{
    return gl.glCreateProgram();
}

void GlApi::LinkProgram(uint32_t program)
{
    gl.glLinkProgram(program);
}

bool GlApi::CheckProgramLinked(uint32_t& program)
{
    GLint status = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == 1)
        return true;
    GLint length = 0;
    gl.glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length > 0)
    {
        InfoLogBuffer log(length);
        gl.glGetProgramInfoLog(program, length, nullptr, log.Text());
        // The report text is built from the log alone; a log line is never used as a format.
        const size_t size = strlen(log.Text()) + 64;
        char* text = static_cast<char*>(VEXRA_MALLOC(MemLabel::GfxDevice, size));
        snprintf(text, size, "-------- GLSL link error: %s\n\n", log.Text());
        ErrorString(text);
        VEXRA_FREE(MemLabel::GfxDevice, text);
    }
    else
        ErrorString("-------- GLSL link failed, no info log provided.");
    DeleteProgram(program);
    return false;
}

void GlApi::DeleteProgram(uint32_t& program)
{
    if (program == 0 || program == kGlInvalidName)
        return;
    if (m_Program == program)
    {
        m_Program = 0;
        m_ProgramHasTessellation = 0;
        gl.glUseProgram(0);
    }
    gl.glDeleteProgram(program);
    program = kGlInvalidName;
}
