#pragma once
// GL error reporting: GL records errors silently; the back end drains them at chosen points and
// reports each with a caller's context text, file and line. At most eleven are reported per
// check, so a broken context cannot flood the log; the rest stay queued in GL for the next check.
#include <cstdint>

class GlApi;

enum : int32_t
{
    kGlErrorReportLimit = 10,
};

// True when GL reported no error (also when the glGetError entry is missing).
bool CheckGlErrors(GlApi& api, const char* message, const char* file, int32_t line);
// message + ": " + errorText (errorText alone without a message), through the engine's report.
void ReportGlError(const char* message, const char* errorText, const char* file, int32_t line);
// The text of a GL error code; "Unknown error" for codes GL does not name.
const char* GlErrorText(uint32_t code);

#define VEXRA_CHECK_GL_ERRORS(api, message) CheckGlErrors((api), (message), __FILE__, __LINE__)
