/*
 * Checks the text helpers that cut stage blocks out of shader source and recognise array uniforms,
 * and the choice whether a program of a given type can be created on a given renderer. The
 * creation test works through global state: the graphics caps, the program factories and the
 * current device. It sets these up before its cases and puts them back afterwards, so that other
 * tests are not affected.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"

namespace
{
const char kUnrecognised[] =
    "GpuProgram creation error: shader program type is unrecognised. You might have a precompiled shader asset "
    "from an old Vexra version.";

// One call of ExtractShaderStage: the stage and source passed in, then the text expected back and
// the source expected to be left over.
struct StageCase
{
    const char* stage;
    const char* source;
    const char* stageText;
    const char* remainder;
};

// Carries nothing but its type, which lets the choice of program be tested without a graphics API.
class SpyProgram final : public GpuProgram
{
public:
    explicit SpyProgram(int32_t type) { m_ImplType = type; }
};

// Ignores the source and the creation output, so whatever of the output shows up in the program
// was put there by the caller.
GpuProgram* MakeSpyProgram(int32_t type, const core::string&, GpuProgramCreationOutput&)
{
    return VEXRA_NEW(SpyProgram, MemLabel::GfxDevice)(type);
}
}  // namespace

// A block's text starts right after the stage name, so it keeps the line break there: "#ifdef
// VERTEX\nvs\n#endif\n" gives "\nvs\n". The remainder loses the whole block, including the line
// break after "#endif".
TEST(ExtractShaderStage, CutsTheStageBlocksOutOfTheSource)
{
    const StageCase cases[] = {
        // The pattern must be followed by white space.
        {"VERTEX", "#ifdef VERTEXLIGHT\nx\n#endif\n", "", "#ifdef VERTEXLIGHT\nx\n#endif\n"},
        {"VERTEX", "shared\n#ifdef VERTEX\nvs\n#endif\nrest\n", "\nvs\n", "shared\nrest\n"},
        // Two blocks are concatenated in order; the text between them stays.
        {"FRAGMENT", "a\n#ifdef FRAGMENT\none\n#endif\nb\n#ifdef FRAGMENT\ntwo\n#endif\nc", "\none\n\ntwo\n",
         "a\nb\nc"},
        // A nested conditional is taken whole.
        {"FRAGMENT", "#ifdef FRAGMENT\n#if A\nx\n#endif\ny\n#endif\n", "\n#if A\nx\n#endif\ny\n", ""},
        // Without a closing "#endif" the block stays in the source.
        {"VERTEX", "top\n#ifdef VERTEX\nopen\n", "", "top\n#ifdef VERTEX\nopen\n"},
        {"GEOMETRY", "no stages here", "", "no stages here"},
    };
    for (const StageCase& c : cases)
    {
        // Filled beforehand to show that the remainder is replaced, also when no block is found.
        core::string remainder("stale");
        const core::string text = ExtractShaderStage(c.stage, core::string(c.source), &remainder);
        EXPECT_EQ(std::string(c.stageText), std::string(text.c_str())) << c.source;
        EXPECT_EQ(std::string(c.remainder), std::string(remainder.c_str())) << c.source;
        // The remainder is optional: with null the returned text is the same.
        EXPECT_EQ(std::string(c.stageText), std::string(ExtractShaderStage(c.stage, core::string(c.source), nullptr).c_str()));
    }
}

TEST(ExtractShaderStage, SuccessiveStagesLeaveTheSharedText)
{
    const core::string source("#version 300 es\n#ifdef VERTEX\nvoid main(){}\n#endif\n#ifdef FRAGMENT\nout vec4 c;\n#endif\n");
    core::string rest1, rest2;
    const core::string vertex = ExtractShaderStage("VERTEX", source, &rest1);
    // Works on what the first call left over, so each stage is removed in turn and only the shared
    // version line remains.
    const core::string fragment = ExtractShaderStage("FRAGMENT", rest1, &rest2);
    EXPECT_STREQ("\nvoid main(){}\n", vertex.c_str());
    EXPECT_STREQ("\nout vec4 c;\n", fragment.c_str());
    EXPECT_STREQ("#version 300 es\n", rest2.c_str());
}

// Either sign is enough: a name ending in "[0]" or an array size above 1. The suffix counts only
// with a name before it, so "[0]" alone is refused, and "a[1]" does not count either.
TEST(IsArrayUniformName, IndexSuffixOrArraySize)
{
    struct Case
    {
        const char* name;
        int32_t arraySize;
        bool endsWithIndex;
        bool result;
    };
    const Case cases[] = {
        {"_Colors[0]", 1, true, true}, {"x[0]", 1, true, true},  {"[0]", 1, false, false},
        {"_Color", 4, false, true},    {"_Color", 1, false, false}, {"a[1]", 1, false, false},
    };
    for (const Case& c : cases)
    {
        // Starts as the opposite of the expected answer, so the check fails if the function leaves
        // it untouched.
        bool endsWithIndex = !c.endsWithIndex;
        EXPECT_EQ(c.result, IsArrayUniformName(c.name, std::strlen(c.name), c.arraySize, &endsWithIndex)) << c.name;
        EXPECT_EQ(c.endsWithIndex, endsWithIndex) << c.name;
    }
}

TEST(CreateGpuProgram, ChoosesByTypeAndRendererAndReportsUnknownTypesOnce)
{
    const GraphicsCaps saved = GetGraphicsCaps();
    // Only types 4 and 5 are listed, which is why type 6 is refused on the same renderer that
    // creates type 4.
    GetGraphicsCaps().supportedShaderTypeCount = 2;
    GetGraphicsCaps().supportedShaderTypes[0] = 4;
    GetGraphicsCaps().supportedShaderTypes[1] = 5;
    const GpuProgramFactories factories{&MakeSpyProgram, &MakeSpyProgram};
    SetGpuProgramFactories(&factories);

    struct Case
    {
        int32_t renderer;
        int32_t type;
        bool created;
        bool reported;
    };
    // A type the renderer cannot use gives null without a message. Only 0 and 30, which are not
    // known types, are reported.
    const Case cases[] = {
        {kGfxRendererOpenGLES3x, 4, true, false},  {kGfxRendererOpenGLES3x, 6, false, false},   // not listed
        {kGfxRendererMetal, 4, false, false},      {kGfxRendererMetal, 23, true, false},
        {kGfxRendererOpenGLES20, 24, false, false}, {kGfxRendererOpenGLES3x, 1, false, false},
        {kGfxRendererOpenGLES3x, 15, false, false}, {kGfxRendererOpenGLES3x, 25, false, false},
        {kGfxRendererMetal, 0, false, true},        {kGfxRendererMetal, 30, false, true},
    };
    for (const Case& c : cases)
    {
        SpyGfxDevice device(c.renderer);
        SetGfxDevice(&device);
        // A new capture for each case, so the count of 1 means once per call.
        LogCapture capture;
        GpuProgramCreationOutput output;
        output.bindings[2] = 7;
        GpuProgram* program = device.CreateGpuProgram(c.type, core::string("src"), output);
        EXPECT_EQ(c.created, program != nullptr) << c.renderer << " " << c.type;
        EXPECT_EQ(c.reported ? 1u : 0u, capture.CountOf(kUnrecognised)) << c.type;
        if (program != nullptr && c.type == 23)
        {
            // The factory never reads the output, so the 7 was copied into the program by
            // CreateGpuProgram.
            EXPECT_EQ(7, program->m_Bindings[2]);
        }
        if (program != nullptr)
        {
            EXPECT_TRUE(program->IsSupported());
        }
        // Also called with null, for the cases that created nothing.
        device.DestroyGpuProgram(program);
        SetGfxDevice(nullptr);
    }

    struct UnsupportedCase
    {
        int32_t renderer;
        int32_t type;
        bool unsupported;
    };
    // Type 30 is not called unsupported although creating it fails with a message: this check
    // answers only for known types. Types 4 and 6 again follow the caps list.
    const UnsupportedCase unsupported[] = {
        {kGfxRendererMetal, 23, false}, {kGfxRendererOpenGLES3x, 23, true}, {kGfxRendererOpenGLES3x, 4, false},
        {kGfxRendererOpenGLES3x, 6, true}, {kGfxRendererNull, 1, false},   {kGfxRendererMetal, 12, true},
        {kGfxRendererMetal, 30, false},
    };
    for (const UnsupportedCase& c : unsupported)
    {
        SpyGfxDevice device(c.renderer);
        // The function takes only a type, so the renderer has to come from the current device.
        SetGfxDevice(&device);
        EXPECT_EQ(c.unsupported, IsGpuProgramTypeUnsupported(c.type)) << c.renderer << " " << c.type;
        SetGfxDevice(nullptr);
    }
    SetGpuProgramFactories(nullptr);
    // Puts back the caps saved at the start, with their original list of types.
    GetGraphicsCaps() = saved;
}
