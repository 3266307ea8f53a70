// GLSL programs of the OpenGL ES device: the split of one text into its stages, the precision
// patch, and on Mesa a program that builds (its attribute channels) against hostile ones that
// must each report why and stay unsupported.
#include <gtest/gtest.h>
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlTestSupport.h"

namespace
{
// Every message and console line of the capture, one text.
std::string Logged(const LogCapture& log)
{
    // Console text comes first, then the captured messages, so one search finds a report whichever
    // of the two routes it took.
    std::string text = log.Console();
    for (const CapturedMessage& m : log.Messages())
        text += m.message + "\n";
    return text;
}
}  // namespace

TEST(GlslStageSplit, CommonTextGoesBeforeEachStage)
{
    // The common text stands on both sides of the vertex block, and the fragment block holds a
    // nested conditional, so the split has to pair each #endif with its own #if.
    const GlslStageSources s = SplitStageSources(
        "#version 300 es\n#ifdef VERTEX\nvoid main(){ HLSLcc_ClipDistances_3; HLSLcc_ClipDistances_4; }\n#endif\n"
        "uniform float u;\n#ifdef FRAGMENT\n#if 1\nvoid main(){}\n#endif\n#endif\n",
        true);
    // The uniform follows the vertex block in the input but comes before the stage body here: all
    // common text is gathered first, then the block's content without its #ifdef and #endif.
    EXPECT_EQ(std::string(s.vertex.c_str()), "#version 300 es\nuniform float u;\n\nvoid main(){ HLSLcc_ClipDistances_3; HLSLcc_ClipDistances_4; }");
    EXPECT_EQ(std::string(s.fragment.c_str()), "#version 300 es\nuniform float u;\n\n#if 1\nvoid main(){}\n#endif");
    EXPECT_TRUE(s.geometry.empty());
    // The suffixes 3 and 4 combine to 7 (3 | 4); read as bit positions they would give 24.
    EXPECT_EQ(s.clipDistanceMask, 7u);
    // An unterminated block is no stage.
    EXPECT_TRUE(SplitStageSources("#ifdef VERTEX\nvoid main(){}\n", false).vertex.empty());
}

TEST(GlslStageSplit, FragmentPrecisionFollowsTheVersionHeader)
{
    // The precision line has to come after the #extension line, because GLSL wants extension
    // directives ahead of any other statement.
    EXPECT_EQ(PrepareFragmentSource("#version 300 es\n#extension GL_EXT_x : enable\nvoid main(){}", kGlLevelES30, true),
              "#version 300 es\n#extension GL_EXT_x : enable\nprecision highp float;\nvoid main(){}");
    // A source that already declares a float precision comes back unchanged, so its mediump is not
    // overridden by highp.
    const core::string declared = "#version 300 es\nprecision mediump float;\nvoid main(){}";
    EXPECT_EQ(PrepareFragmentSource(declared, kGlLevelES30, true), declared);
    EXPECT_EQ(PrepareFragmentSource("void main(){}", kGlLevelGL45, true), "void main(){}");   // desktop GL: as is
}

class GlslProgramTest : public GlContextTest
{
};

TEST_F(GlslProgramTest, AProgramBuildsWithItsAttributeChannels)
{
    GlslGpuProgramGLES program(*m_Api, ReadTestShader("ColorTriangle.glsl"), "Test/Color");
    EXPECT_TRUE(program.IsSupported());
    EXPECT_NE(program.GetProgram(), 0u);
    // Channel bits and attribute locations are separate numberings: the mask is 1 + 4 = 5, while
    // the colour attribute with channel bit 2 sits at location 1.
    EXPECT_EQ(program.GetChannelMask(), (1u << 0) | (1u << 2));
    EXPECT_EQ(m_Api->gl.glGetAttribLocation(program.GetProgram(), "in_POSITION0"), 0);
    EXPECT_EQ(m_Api->gl.glGetAttribLocation(program.GetProgram(), "in_COLOR0"), 1);

    GlslGpuProgramGLES empty(*m_Api, core::string(), "Test/Empty");   // nothing asked: not a failure
    EXPECT_TRUE(empty.IsSupported());
    EXPECT_EQ(empty.GetProgram(), 0u);
}

TEST_F(GlslProgramTest, HostileProgramsReportAndStayUnsupported)
{
    // This source builds under the normal limit. It reads two attributes, position and colour, so
    // a limit of 1 is enough to make it fail.
    const core::string good = ReadTestShader("ColorTriangle.glsl");
    struct Case
    {
        const char* what;
        core::string source;
        int32_t attributeLimit;
        const char* message;
    };
    // The link error case has a vertex stage without main: it gets through compilation and fails
    // when the stages are joined. The other sources fail earlier, at the split or in the compiler.
    const Case cases[] = {
        {"no vertex stage", "#version 300 es\n#ifdef FRAGMENT\nvoid main(){}\n#endif\n", 15, "no vertex stage"},
        {"unterminated vertex block", "#version 300 es\n#ifdef VERTEX\nvoid main(){}\n", 15, "no vertex stage"},
        {"compile error", "#version 300 es\n#ifdef VERTEX\nvoid main(){ nonsense }\n#endif\n#ifdef FRAGMENT\nvoid main(){}\n#endif\n", 15, "error"},
        {"link error", "#version 300 es\n#ifdef VERTEX\nvoid helper(){}\n#endif\n#ifdef FRAGMENT\nvoid main(){}\n#endif\n", 15, "GLSL link error"},
        {"too many attributes", good, 1, "Shader uses too many vertex attributes for this platform (max is 1)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The limit must be in place before the program is constructed, since the constructor does
        // the whole build.
        GetGraphicsCaps().gles.maxVertexAttribs = c.attributeLimit;
        LogCapture log;
        // The null name is part of the test: the closing note must then print '<unknown>' in its
        // place.
        GlslGpuProgramGLES program(*m_Api, c.source, nullptr);
        EXPECT_FALSE(program.IsSupported());
        EXPECT_EQ(program.GetProgram(), 0u);
        const std::string text = Logged(log);
        EXPECT_NE(text.find(c.message), std::string::npos) << c.message << " in:\n" << text;
        EXPECT_NE(text.find("Note: Creation of internal variant of shader '<unknown>' failed."), std::string::npos);
    }
}

TEST_F(GlslProgramTest, TheDevicesFactoryMakesGlslPrograms)
{
    // CreateGpuProgramForRenderer gets its programs from the installed factories, so this comes
    // first; the null at the end takes them out again for later tests.
    InstallGfxDeviceGLESFactory();
    GpuProgramCreationOutput output;
    GpuProgram* program =
        CreateGpuProgramForRenderer(kGfxRendererOpenGLES3x, 4, ReadTestShader("ColorTriangle.glsl"), output);
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->IsSupported());
    // The cast relies on this factory making GlslGpuProgramGLES objects for the renderer asked
    // for.
    EXPECT_NE(static_cast<GlslGpuProgramGLES*>(program)->GetProgram(), 0u);
    // The caller owns the created program and frees it under the GfxDevice label while the
    // fixture's context still exists.
    VEXRA_DELETE(program, MemLabel::GfxDevice);
    SetGpuProgramFactories(nullptr);
}
