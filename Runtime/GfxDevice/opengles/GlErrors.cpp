/*
 * Turns GL error codes into readable text and sends them to the engine's report. The check loop
 * takes codes from GL one at a time, has each one translated and reported, and ends when GL has
 * none left or the limit is passed.
 */
#include "Runtime/GfxDevice/opengles/GlErrors.h"

#include <cstdio>
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/opengles/GlApi.h"

const char* GlErrorText(uint32_t code)
{
    switch (code)
    {
        case 0x500: return "GL_INVALID_ENUM: enum argument out of range";
        case 0x501: return "GL_INVALID_VALUE: Numeric argument out of range";
        case 0x502: return "GL_INVALID_OPERATION: Operation illegal in current state";
        case 0x503: return "GL_STACK_OVERFLOW_KHR: OpenGL stack overflow";
        case 0x504: return "GL_STACK_UNDERFLOW_KHR: OpenGL stack underflow";
        case 0x505: return "GL_OUT_OF_MEMORY: Not enough memory left to execute command";
        case 0x506: return "GL_INVALID_FRAMEBUFFER_OPERATION: Framebuffer is not complete or incompatible with command";
        default: return "Unknown error";
    }
}

void ReportGlError(const char* message, const char* errorText, const char* file, int32_t line)
{
    // snprintf cuts longer text to 1023 characters plus the terminator, so with an overlong
    // message the error text at the end is lost first.
    char text[1024];
    if (message != nullptr)
        snprintf(text, sizeof(text), "%s: %s", message, errorText);
    else
        snprintf(text, sizeof(text), "%s", errorText);
    ReportMessage(text, 0, file, line, kLogModeAssert, 0);
}

bool CheckGlErrors(GlApi& api, const char* message, const char* file, int32_t line)
{
    if (api.gl.glGetError == nullptr)
        return true;
    // Each glGetError call returns one recorded code and clears it. One error gives one report,
    // then GL_NO_ERROR, and the result is false because reported is 1.
    for (int32_t reported = 0;;)
    {
        const GLenum code = api.gl.glGetError();
        if (code == GL_NO_ERROR)
            return reported == 0;
        ReportGlError(message, GlErrorText(code), file, line);
        if (++reported > kGlErrorReportLimit)
        {
            PrintConsole("GLES: error count exceeds %i, stop reporting errors\n", kGlErrorReportLimit);
            return false;
        }
    }
}
