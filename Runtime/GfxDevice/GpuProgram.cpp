/*
 * Picks the back-end factory that makes a shader program, answers whether a stored program type
 * can run on the current device, and cuts combined GLSL text into stages. Creation and the support
 * query share the renderer and capability tests, so those must stay in step. Creation alone also
 * needs an installed factory, so a type the query accepts can still give null.
 */
#include "Runtime/GfxDevice/GpuProgram.h"

#include <cstring>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Constant-initialised, so no initialiser runs during start-up that could wipe factories already
// installed.
constinit GpuProgramFactories s_ProgramFactories = {};

bool IsGLSLRenderer(int32_t renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}

bool CapsListProgramType(int32_t programType)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Bounded by the array's capacity as well as the count; an empty list rejects every GLSL type.
    for (int32_t i = 0; i < caps.supportedShaderTypeCount && i < GraphicsCaps::kMaxSupportedShaderTypes; ++i)
    {
        if (caps.supportedShaderTypes[i] == programType)
            return true;
    }
    return false;
}

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
}  // namespace

GpuProgram::~GpuProgram() = default;

void SetGpuProgramFactories(const GpuProgramFactories* factories)
{
    // Replaces the whole record, so a back end that sets one pointer must carry over the other to
    // keep it.
    s_ProgramFactories = factories != nullptr ? *factories : GpuProgramFactories{};
}

GpuProgram* CreateGpuProgramForRenderer(int32_t renderer, int32_t programType, const core::string& source,
                                        GpuProgramCreationOutput& output)
{
    if (programType <= kShaderGpuProgramUnknown || programType >= kShaderGpuProgramTypeCount)
    {
        ReportMessage("GpuProgram creation error: shader program type is unrecognised. You might have a precompiled "
                      "shader asset from an old Vexra version.",
                      0, "", 0, kLogModeError, 0);
        return nullptr;
    }
    if (programType >= kShaderGpuProgramGLSLFirst && programType <= kShaderGpuProgramGLSLLast)
    {
        if (IsGLSLRenderer(renderer) && CapsListProgramType(programType) && s_ProgramFactories.glsl != nullptr)
            return s_ProgramFactories.glsl(programType, source, output);
        return nullptr;
    }
    if (programType == kShaderGpuProgramMetalVS || programType == kShaderGpuProgramMetalFS)
    {
        if (renderer == kGfxRendererMetal && s_ProgramFactories.metal != nullptr)
        {
            GpuProgram* program = s_ProgramFactories.metal(programType, source, output);
            // The factory reports the binding groups through output; the program keeps its own
            // copy, since output belongs to the caller.
            if (program != nullptr)
                std::memcpy(program->m_Bindings, output.bindings, sizeof(program->m_Bindings));
            return program;
        }
        return nullptr;
    }
    // Types 1, 9-22 and 25: programs of other platforms, or none.
    return nullptr;
}

bool IsGpuProgramTypeUnsupported(int32_t programType)
{
    // Without a device the renderer is 0, which matches no back end, so GLSL and Metal types count
    // as unsupported. The null renderer instead accepts every type.
    const int32_t renderer = IsGfxDevice() ? GetRealGfxDevice().GetRendererType() : 0;
    if (renderer == kGfxRendererNull)
        return false;
    if (programType == kShaderGpuProgramNone)
        return true;
    if (programType >= kShaderGpuProgramGLSLFirst && programType <= kShaderGpuProgramGLSLLast)
        return !(IsGLSLRenderer(renderer) && CapsListProgramType(programType));
    if (programType >= 9 && programType <= 22)
        return true;
    if (programType == kShaderGpuProgramMetalVS || programType == kShaderGpuProgramMetalFS)
        return renderer != kGfxRendererMetal;
    if (programType == 25)
        return true;
    return false;
}

core::string ExtractShaderStage(const char* stageName, const core::string& source, core::string* remainder)
{
    using size_type = core::string::size_type;
    // For stage "A", "#ifdef A\nx\n#endif\ny" gives c = 8 and e = 11: the result is "\nx\n",
    // restStart is 18 and the remainder is "y". The remainder must not be the source string
    // itself, because it is cleared before the search.
    constexpr size_type npos = core::string::npos;
    core::string pattern("#ifdef ");
    pattern.append(stageName);
    const size_type patternLength = pattern.size();
    constexpr size_type kEndifLength = 6;   // "#endif"

    if (remainder != nullptr)
        remainder->clear();
    core::string result;
    bool anyBlock = false;
    // Where the text after the last taken block starts (past its "#endif" and one character).
    size_type restStart = 0;

    size_type match = source.find(pattern.c_str(), 0, patternLength);
    while (match != npos)
    {
        const size_type c = match + patternLength;
        // Requires white space after the name, so stage "A" does not match "#ifdef AB".
        if (c >= source.size() || !IsWhiteSpace(source[c]))
        {
            match = source.find(pattern.c_str(), c, patternLength);
            continue;
        }
        int32_t depth = 1;
        size_type d = c;
        size_type e = npos;
        while (depth > 0)
        {
            e = source.find("#endif", d, kEndifLength);
            if (e == npos)
                break;
            const size_type i = source.find("#if", d, 3);
            if (i != npos && i < e)
            {
                // "#if" also matches "#ifdef" and "#ifndef". Resuming one character further keeps
                // the same directive from being counted twice.
                ++depth;
                d = i + 1;
            }
            else
            {
                --depth;
                d = e + 1;
            }
        }
        if (depth > 0)
            break;   // no closing "#endif": the block stays in the source
        result.append(source.data() + c, e - c);
        // A block directly after the previous one leaves no text between them; the test also keeps
        // the unsigned subtraction from wrapping.
        if (remainder != nullptr && match > restStart)
            remainder->append(source.data() + restStart, match - restStart);
        anyBlock = true;
        restStart = e + kEndifLength + 1;
        match = source.find(pattern.c_str(), d, patternLength);
    }

    if (remainder != nullptr)
    {
        if (!anyBlock || result.empty())
            *remainder = source;
        else if (restStart < source.size())
            remainder->append(source.data() + restStart, source.size() - restStart);
    }
    return result;
}

bool IsArrayUniformName(const char* name, size_t length, int32_t arraySize, bool* outEndsWithIndex)
{
    // The minimum of 4 demands a character before "[0]": "a[0]" passes, a bare "[0]" does not. The
    // name needs no terminator.
    const bool endsWithIndex = length >= 4 && std::memcmp(name + length - 3, "[0]", 3) == 0;
    if (outEndsWithIndex != nullptr)
        *outEndsWithIndex = endsWithIndex;
    return endsWithIndex || arraySize > 1;
}
