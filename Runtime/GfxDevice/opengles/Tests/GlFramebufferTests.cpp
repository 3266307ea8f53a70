/*
 * Runs GlApi's blits, framebuffer binds, deletes, status checks and attachments on a real context
 * and compares what GlApi records with what GL itself reports. The fixture puts RecordBlit into
 * the table in place of glBlitFramebuffer, so a test can read from gBlits which GL blits one
 * BlitFramebuffer call became. Its helpers note the objects they make, and TearDown deletes those
 * while the context still exists. Binding slot 0 is the one drawn to and slot 1 the one read from;
 * a helper that binds a slot puts framebuffer 0 back afterwards.
 */
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/opengles/Tests/GlTestSupport.h"

namespace
{
// Every glBlitFramebuffer call with its rectangles and filter, passed on to GL.
struct BlitCall
{
    GLint src[4];
    GLint dst[4];
    GLenum filter;
    GLint drawBinding;
    GLint readBinding;
};
// Global because a GL function pointer carries no user data through which RecordBlit could reach
// the fixture.
std::vector<BlitCall> gBlits;
PFNGLBLITFRAMEBUFFERPROC gRealBlit = nullptr;
PFNGLGETINTEGERVPROC gGetIntegerv = nullptr;
void GL_APIENTRY RecordBlit(GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1, GLint dy1,
                            GLbitfield mask, GLenum filter)
{
    // The two zeros are placeholders for the bindings, which the queries below fill in.
    BlitCall call{{sx0, sy0, sx1, sy1}, {dx0, dy0, dx1, dy1}, filter, 0, 0};
    // The bindings are read during the call because BlitFramebuffer puts the old ones back before
    // it returns, so a test could no longer see them.
    gGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &call.drawBinding);
    gGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &call.readBinding);
    gBlits.push_back(call);
    gRealBlit(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter);
}
}  // namespace

class GlFramebuffers : public GlContextTest
{
protected:
    void SetUp() override
    {
        GlContextTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one still runs, with
        // m_Api null and no table to patch.
        if (m_Api == nullptr)
            return;
        gBlits.clear();
        // The real pointer must be saved before the slot is overwritten, or RecordBlit would
        // forward to itself without end.
        gRealBlit = m_Api->gl.glBlitFramebuffer;
        gGetIntegerv = m_Api->gl.glGetIntegerv;
        m_Api->gl.glBlitFramebuffer = &RecordBlit;
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp; the base class still has to restore the
        // graphics caps then.
        if (m_Api == nullptr)
            return GlContextTest::TearDown();
        // Both slots are emptied first so that no framebuffer is bound while it is deleted.
        m_Api->BindFramebuffer(0, Here(0));
        m_Api->BindFramebuffer(1, Here(0));
        // Taken by reference because DeleteFramebuffer resets the object it is given to the null
        // object.
        for (GlContextObject& fbo : m_Framebuffers)
            m_Api->DeleteFramebuffer(fbo, Here(0));
        for (uint32_t& rb : m_Renderbuffers)
            m_Api->DeleteRenderbuffer(rb);
        for (GLuint t : m_Textures)
            m_Api->gl.glDeleteTextures(1, &t);
        // Must come last: it destroys m_Api, which the deletions above call through.
        GlContextTest::TearDown();
    }
    // Pairs a name with the current context, since GlApi tells framebuffers apart by both. Here(0)
    // is this context's default framebuffer, used throughout to unbind.
    GlContextObject Here(uint32_t name) const { return GlContextObject{name, m_Api->GetCurrentContext()}; }
    // A framebuffer with an RGBA8 renderbuffer of the size and sample count as colour 0.
    GlContextObject RenderbufferTarget(int32_t samples, int32_t width, int32_t height)
    {
        const uint32_t rb = m_Api->CreateRenderbuffer(samples, kRgba8Row, width, height);
        m_Renderbuffers.push_back(rb);
        GlContextObject fbo = m_Api->GenFramebuffer();
        // Slot 0 is enough here, because GL takes GL_FRAMEBUFFER in the attach call below to mean
        // the draw binding.
        m_Api->BindFramebuffer(0, fbo);
        m_Api->gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
        m_Api->BindFramebuffer(0, Here(0));
        // The list holds a copy, so a test that deletes its framebuffer itself must also take the
        // copy out, or TearDown deletes the name a second time.
        m_Framebuffers.push_back(fbo);
        return fbo;
    }
    void Clear(const GlContextObject& fbo, float r, float g, float b)
    {
        m_Api->BindFramebuffer(0, fbo);
        m_Api->gl.glClearColor(r, g, b, 1.0f);
        m_Api->gl.glClear(GL_COLOR_BUFFER_BIT);
        m_Api->BindFramebuffer(0, Here(0));
    }
    std::vector<uint8_t> Pixel(const GlContextObject& fbo, int32_t x, int32_t y)
    {
        // glReadPixels takes its pixels from the read binding, hence slot 1. The framebuffer must
        // be single-sampled, as GL refuses to read pixels from a multisampled one.
        m_Api->BindFramebuffer(1, fbo);
        std::vector<uint8_t> rgba(4);
        m_Api->gl.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        m_Api->BindFramebuffer(1, Here(0));
        return rgba;
    }
    uint32_t Texture()
    {
        // glGenTextures only reserves a name; the target of the caller's first glBindTexture
        // decides whether it becomes a 2D or a cube texture.
        GLuint t = 0;
        m_Api->gl.glGenTextures(1, &t);
        m_Textures.push_back(t);
        return t;
    }

    static constexpr int32_t kRgba8Row = 3;   // the format table's RGBA8 row
    std::vector<uint32_t> m_Renderbuffers;
    std::vector<GLuint> m_Textures;
    std::vector<GlContextObject> m_Framebuffers;
};

// OpenGL ES does not let a multisampled source be scaled while it is resolved, so a 100 to 200
// blit has to become two: a nearest resolve at 100x100 into the intermediate, then a linear copy
// to 200x200. At equal sizes a single nearest blit is enough.
TEST_F(GlFramebuffers, ScaledBlitOfAMultisampledSourceResolvesFirstWhenScaledResolveIsMissing)
{
    struct Case
    {
        int32_t destination;   // square size
        bool scaledResolve;
        // The filter expected of each GL blit in call order; the length is also the expected
        // number of blits.
        std::vector<GLenum> filters;
    };
    const Case cases[] = {
        {200, false, {GL_NEAREST, GL_LINEAR}},
        {100, false, {GL_NEAREST}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.destination);
        // Changes the process-wide caps; the base TearDown puts the saved ones back.
        GetGraphicsCaps().gles.hasScaledResolveBlit = c.scaledResolve;
        const GlContextObject source = RenderbufferTarget(4, 100, 100);
        const GlContextObject intermediate = RenderbufferTarget(1, 100, 100);
        const GlContextObject destination = RenderbufferTarget(1, c.destination, c.destination);
        // Red source and blue destination, so a pixel the blit missed stays blue and is noticed.
        Clear(source, 1.0f, 0.0f, 0.0f);
        Clear(destination, 0.0f, 0.0f, 1.0f);
        // Drops the blits recorded for the previous case.
        gBlits.clear();
        m_Api->BlitFramebuffer(source, 3, destination, intermediate, GlRect{0, 0, 100, 100},
                               GlRect{0, 0, c.destination, c.destination}, 0);
        // An assert and not an expect, because the loop below indexes the filters by the position
        // of the recorded blit.
        ASSERT_EQ(gBlits.size(), c.filters.size());
        for (size_t i = 0; i < gBlits.size(); ++i)
            EXPECT_EQ(gBlits[i].filter, c.filters[i]);
        if (gBlits.size() == 2)
        {
            // The resolve stays at the source's size in the intermediate; the scaled copy reads it.
            EXPECT_EQ(gBlits[0].drawBinding, static_cast<GLint>(intermediate.name));
            // Element 2 is the right edge of the rectangle, which equals its width here as the
            // rectangles start at 0.
            EXPECT_EQ(gBlits[0].dst[2], 100);
            EXPECT_EQ(gBlits[1].readBinding, static_cast<GLint>(intermediate.name));
            EXPECT_EQ(gBlits[1].dst[2], c.destination);
        }
        EXPECT_EQ(m_Api->gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // The far corner shows that the scaling took place: a copy left at 100x100 would never
        // reach pixel (199, 199) of the larger target.
        EXPECT_EQ(Pixel(destination, c.destination - 1, c.destination - 1), (std::vector<uint8_t>{255, 0, 0, 255}));
        // Bindings are as before the blit.
        EXPECT_EQ(m_Api->GetInteger(GL_DRAW_FRAMEBUFFER_BINDING), 0);
        EXPECT_EQ(m_Api->GetInteger(GL_READ_FRAMEBUFFER_BINDING), 0);
    }
}

// A framebuffer that is being deleted cannot serve as its own fallback, so that case must end with
// 0 bound; with another framebuffer as fallback, both slots must move to it.
TEST_F(GlFramebuffers, DeletingTheBoundFramebufferLeavesTheFallbackOrNothingBound)
{
    const GlContextObject other = RenderbufferTarget(1, 4, 4);
    struct Case
    {
        bool fallbackIsItself;
        uint32_t expected;
    };
    for (const Case& c : {Case{true, 0}, Case{false, other.name}})
    {
        GlContextObject fbo = RenderbufferTarget(1, 4, 4);
        // Bound to both slots, so the delete has to replace the draw and the read binding.
        m_Api->BindFramebuffer(0, fbo);
        m_Api->BindFramebuffer(1, fbo);
        const GlContextObject fallback = c.fallbackIsItself ? fbo : other;
        m_Api->DeleteFramebuffer(fbo, fallback);
        EXPECT_EQ(fbo, NullGlContextObject());
        // GetBoundFramebuffer gives GlApi's own record and GetInteger asks GL, so a record that
        // drifted from the real state fails one of the two pairs.
        EXPECT_EQ(m_Api->GetBoundFramebuffer(0).name, c.expected);
        EXPECT_EQ(m_Api->GetBoundFramebuffer(1).name, c.expected);
        EXPECT_EQ(m_Api->GetInteger(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<int32_t>(c.expected));
        EXPECT_EQ(m_Api->GetInteger(GL_READ_FRAMEBUFFER_BINDING), static_cast<int32_t>(c.expected));
        // The local object is now null but the fixture's copy still has the old name. It was the
        // last one added, so pop_back removes just that copy and keeps the one of `other`.
        m_Framebuffers.pop_back();
        // The second case leaves `other` bound; the next test step and the error check start from
        // framebuffer 0.
        m_Api->BindFramebuffer(0, Here(0));
        m_Api->BindFramebuffer(1, Here(0));
    }
    EXPECT_EQ(m_Api->gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlFramebuffers, BindingGoesThroughTheCacheAndRefusesForeignFramebuffers)
{
    const GlContextObject fbo = RenderbufferTarget(1, 4, 4);
    // RenderbufferTarget left framebuffer 0 bound, so the first bind below has to reach GL and the
    // repeat has to be answered from the cache, which gives a count of 1.
    CountGlCalls(m_Api->gl);
    GlCallLog::Reset();
    m_Api->BindFramebuffer(0, fbo);
    m_Api->BindFramebuffer(0, fbo);
    EXPECT_EQ(GlCallLog::Of("glBindFramebuffer"), 1);
    m_Api->BindFramebuffer(0, Here(0));
    // A framebuffer of another context goes to GL under the invalid name, never as the name this
    // context gave to one of its own; deleting it leaves this context's framebuffer alone.
    int otherContext = 0;
    // Has the same name as fbo but a different context pointer, so the context alone tells the two
    // apart.
    GlContextObject foreign{fbo.name, &otherContext};
    m_Api->BindFramebuffer(0, foreign);
    EXPECT_EQ(static_cast<uint32_t>(m_Api->GetInteger(GL_DRAW_FRAMEBUFFER_BINDING)), kGlInvalidName);
    // The record keeps the foreign object as it was passed, while GL holds the invalid name.
    EXPECT_EQ(m_Api->GetBoundFramebuffer(0), foreign);
    m_Api->DeleteFramebuffer(foreign, Here(0));
    EXPECT_EQ(m_Api->GetBoundFramebuffer(0), Here(0));
    EXPECT_EQ(m_Api->GetInteger(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    // Still complete, so the delete of the foreign object with the same name removed neither this
    // framebuffer nor its attachment.
    m_Api->BindFramebuffer(0, fbo);
    EXPECT_EQ(m_Api->gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    m_Api->BindFramebuffer(0, Here(0));
    DrainGlErrors();
}

TEST_F(GlFramebuffers, IncompleteFramebuffersAreReportedWithTheirAttachments)
{
    // No attachment at all.
    GlContextObject empty = m_Api->GenFramebuffer();
    // Added at once, so TearDown frees it even if a check below fails.
    m_Framebuffers.push_back(empty);
    {
        // Each block has its own capture, so the counts cover the messages of that block alone.
        LogCapture log;
        EXPECT_FALSE(m_Api->CheckFramebufferStatus(empty, 1));
        EXPECT_TRUE(log.Contains("Framebuffer fail: INCOMPLETE_MISSING_ATTACHMENT\nDetailed description:\n"))
            << log.Console();
    }
    // A colour texture without storage.
    const uint32_t texture = Texture();
    // The bind makes the name a 2D texture; as no image is ever specified, attaching it gives an
    // incomplete attachment and not a missing one.
    m_Api->gl.glBindTexture(GL_TEXTURE_2D, texture);
    GlContextObject broken = m_Api->GenFramebuffer();
    m_Framebuffers.push_back(broken);
    m_Api->BindFramebuffer(0, broken);
    m_Api->gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    m_Api->BindFramebuffer(0, Here(0));
    {
        LogCapture log;
        EXPECT_FALSE(m_Api->CheckFramebufferStatus(broken, 1));
        const std::string expected = "Framebuffer fail: INCOMPLETE_ATTACHMENT\nDetailed description:\n"
                                     "GL_COLOR_ATTACHMENT0 Type:GL_TEXTURE Value:" + std::to_string(texture) + "\n";
        EXPECT_TRUE(log.Contains(expected)) << log.Console();
        // Guards the access to Messages()[0] below.
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Messages()[0].mode, static_cast<uint32_t>(kLogModeError));
    }
    // Quiet when not verbose; a complete framebuffer passes; the binding is kept.
    {
        LogCapture log;
        EXPECT_FALSE(m_Api->CheckFramebufferStatus(broken, 0));
        EXPECT_TRUE(m_Api->CheckFramebufferStatus(RenderbufferTarget(1, 4, 4), 1));
        EXPECT_EQ(log.Count(), 0u);
    }
    EXPECT_EQ(m_Api->GetInteger(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    // Framebuffer 0 is bound at this point, so the answer has to come from the framebuffer passed
    // in.
    const GlApi::AttachmentInfo info = m_Api->GetAttachmentInfo(broken, GL_COLOR_ATTACHMENT0);
    EXPECT_EQ(info.objectType, GL_TEXTURE);
    EXPECT_EQ(info.objectName, static_cast<int32_t>(texture));
    EXPECT_EQ(m_Api->gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Faces outside 0 to 5 are clamped to the nearest end: 7 becomes 5, the negative Z face, and -3
// becomes 0, the positive X face. A level above 0 is kept where the device can render to mipmaps,
// else it falls back to 0 with a warning.
TEST_F(GlFramebuffers, TexturesAttachAtTheSupportedLevelAndFace)
{
    const uint32_t cube = Texture();
    m_Api->gl.glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
    // Three levels of 16, 8 and 4 texels, so level 2 exists when the cases attach it.
    m_Api->gl.glTexStorage2D(GL_TEXTURE_CUBE_MAP, 3, GL_RGBA8, 16, 16);
    struct Case
    {
        int32_t face;
        int32_t level;
        bool renderMipmap;
        GLint expectedFace;
        GLint expectedLevel;
        bool warns;
    };
    const Case cases[] = {
        {7, 0, true, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 0, false},
        {-3, 0, true, GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, false},
        {2, 2, true, GL_TEXTURE_CUBE_MAP_POSITIVE_Y, 2, false},
        {2, 2, false, GL_TEXTURE_CUBE_MAP_POSITIVE_Y, 0, true},
    };
    for (const Case& c : cases)
    {
        // Face and level in one number: 7 and 0 give 70, 2 and 2 give 22. The last two cases share
        // 22 and differ in the mipmap flag.
        SCOPED_TRACE(c.face * 10 + c.level);
        GetGraphicsCaps().gles.hasFboRenderMipmap = c.renderMipmap;
        GlContextObject fbo = m_Api->GenFramebuffer();
        m_Framebuffers.push_back(fbo);
        m_Api->BindFramebuffer(0, fbo);
        GfxRenderTargetSetup setup;
        setup.mipLevel = c.level;
        setup.cubemapFace = c.face;
        RenderSurfaceGLES surface{};
        surface.dimension = kGlTexDimCube;
        surface.samples = 1;
        LogCapture log;
        m_Api->AttachTexture(setup, surface, GL_COLOR_ATTACHMENT0, cube, GL_FRAMEBUFFER, false);
        // Starts at values no case expects, so a query that GL leaves unanswered cannot pass for a
        // right face or for level 0.
        GLint face = 0, level = -1;
        m_Api->gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                        GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE, &face);
        m_Api->gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                        GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL, &level);
        EXPECT_EQ(face, c.expectedFace);
        EXPECT_EQ(level, c.expectedLevel);
        EXPECT_EQ(log.Contains("Warning: Rendering to mipmap levels other than zero is not supported on this device"),
                  c.warns);
        m_Api->BindFramebuffer(0, Here(0));
    }
    EXPECT_EQ(m_Api->gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlFramebuffers, RenderbuffersAndBitsOfTheBoundFramebuffer)
{
    const GlContextObject single = RenderbufferTarget(1, 8, 8);
    const GlContextObject multi = RenderbufferTarget(4, 8, 8);
    // Ten entries are handed to GetFramebufferBits, of which the test compares the first eight.
    int32_t bits[10];
    m_Api->BindFramebuffer(0, single);
    m_Api->GetFramebufferBits(bits);
    EXPECT_EQ((std::vector<int32_t>(bits, bits + 8)), (std::vector<int32_t>{8, 8, 8, 8, 0, 0, 0, 0}));
    m_Api->BindFramebuffer(0, multi);
    m_Api->GetFramebufferBits(bits);
    // Entries 6 and 7 are 0 and 0 for the single-sampled target above and become 4 and 1 for the
    // one with four samples.
    EXPECT_EQ(bits[6], 4);
    EXPECT_EQ(bits[7], 1);
    m_Api->BindFramebuffer(0, Here(0));
    // Deleting a renderbuffer makes the name invalid; deleting it again does nothing.
    uint32_t rb = m_Api->CreateRenderbuffer(1, kRgba8Row, 2, 2);
    m_Api->DeleteRenderbuffer(rb);
    EXPECT_EQ(rb, kGlInvalidName);
    m_Api->DeleteRenderbuffer(rb);
    EXPECT_EQ(m_Api->gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
