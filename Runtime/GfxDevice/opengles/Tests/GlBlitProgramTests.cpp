/*
 * Draws textures through the blit program on a GL context, reads the pixels back, and checks the
 * program's generated sources as plain text. A drawing test makes a source texture under an id,
 * then a cleared target, builds the program, draws, and compares pixels with values worked out
 * from the texel function. Textures are registered by id in TextureHandleMap, and the small device
 * remembers each viewport and scissor it sends to GL, so its record and GL's own state can both be
 * checked after a draw.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <vector>
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/opengles/GlBlitProgram.h"
#include "Runtime/GfxDevice/opengles/GlBoundState.h"
#include "Runtime/GfxDevice/opengles/Tests/GlTestSupport.h"

namespace
{
// A device whose viewport, scissor and culling operations reach GL and are remembered, as the
// OpenGL ES device's are.
class ViewportDevice : public SpyGfxDevice
{
public:
    explicit ViewportDevice(GlApi& api) : m_Api(api) {}
    void SetViewport(const RectInt& rect) override
    {
        m_Viewport = rect;
        m_Api.gl.glViewport(rect.x, rect.y, rect.width, rect.height);
    }
    RectInt GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override
    {
        m_Scissor = rect;
        m_ScissorOn = true;
        m_Api.Enable(kGlCapScissorTest);
        m_Api.gl.glScissor(rect.x, rect.y, rect.width, rect.height);
    }
    void DisableScissor() override
    {
        m_ScissorOn = false;
        m_Api.Disable(kGlCapScissorTest);
    }
    bool IsScissorEnabled() const override { return m_ScissorOn; }
    RectInt GetScissorRect() const override { return m_Scissor; }
    // Culling as the raster state says (the context starts culling back faces).
    void SetRasterState(const DeviceRasterState* state) override { m_Api.SetCullMode(state->source.cullMode); }

private:
    // Only a reference is held, so the GlApi must outlive the device; the fixture deletes the
    // device before the base TearDown runs.
    GlApi& m_Api;
    RectInt m_Viewport;
    RectInt m_Scissor;
    bool m_ScissorOn = false;
};
}  // namespace

class GlBlit : public GlContextTest
{
protected:
    void SetUp() override
    {
        GlContextTest::SetUp();
        // Without an api there is nothing to build on: m_Device stays null, and TearDown makes the
        // same test before it touches GL.
        if (m_Api == nullptr)
            return;
        UseTextureHandleMap();
        m_State.api = m_Api;
        m_Device = new ViewportDevice(*m_Api);
    }
    void TearDown() override
    {
        if (m_Api != nullptr)
        {
            DestroyBlitProgram(m_Blit, *m_Api);
            DestroyBoundStateSamplers(m_State);
            // The map holds addresses of the records in m_Records, so the ids are taken out before
            // the textures those records name are deleted.
            for (const auto& [id, record] : m_Records)
                TextureHandleMap::Remove(id);
            for (auto& [id, record] : m_Records)
                m_Api->DeleteGlTexture(record.name);
            for (uint32_t fbo : m_Framebuffers)
                m_Api->gl.glDeleteFramebuffers(1, &fbo);
            m_Api->gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
            delete m_Device;
        }
        GlContextTest::TearDown();
    }
    // An RGBA8 texture registered under the id, its texels from the function, nearest filtering.
    void MakeTexture(TextureID id, int32_t width, int32_t height, uint32_t (*texel)(int32_t x, int32_t y))
    {
        // Texels are stored row by row, texel (x, y) at y * width + x; in a 512-wide texture (3,
        // 2) is element 1027.
        std::vector<uint32_t> texels(static_cast<size_t>(width * height));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                texels[static_cast<size_t>(y * width + x)] = texel(x, y);
        TextureRecordGLES& record = m_Records[id];
        record = TextureRecordGLES{m_Api->CreateTexture(GL_TEXTURE_2D, kRgba8Row, 1, width, height, 1), GL_TEXTURE_2D};
        m_Api->UploadTextureLevel(record.name, GL_TEXTURE_2D, 0, kRgba8Row, 0, width, height, 1, texels.size() * 4,
                                  texels.data());
        m_Api->BindTextureOnUnit(0, record.name, GL_TEXTURE_2D);
        // GL's default minification filter reads mipmaps, and only level 0 is uploaded here.
        // Nearest filtering also returns exact texels, not blends, which the pixel comparisons
        // rely on.
        m_Api->gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        m_Api->gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        TextureHandleMap::Set(id, reinterpret_cast<uintptr_t>(&record));
        // Bound behind the device's record: it forgets what it had bound.
        ResetBoundState(m_State);
    }
    // A framebuffer with a fresh RGBA8 texture of the size, bound, cleared to black.
    void Target(int32_t width, int32_t height)
    {
        // The ids run 900, 901 and so on with the number of framebuffers, so each target gets its
        // own record, apart from the source texture, which the tests put under id 1.
        const TextureID id = 900 + static_cast<TextureID>(m_Framebuffers.size());
        MakeTexture(id, width, height, [](int32_t, int32_t) { return 0u; });
        m_Framebuffers.push_back(MakeFramebuffer(m_Records[id].name));
        // Slot 0 is the framebuffer drawn into and slot 1 the one read from; both are set so that
        // Pixel reads what was just drawn.
        m_Api->BindFramebuffer(0, GlContextObject{m_Framebuffers.back(), m_Api->GetCurrentContext()});
        m_Api->BindFramebuffer(1, GlContextObject{m_Framebuffers.back(), m_Api->GetCurrentContext()});
        // glClear ignores the viewport but obeys the scissor test, so a target has to be made
        // before a test turns the scissor on.
        m_Api->gl.glClearColor(0, 0, 0, 0);
        m_Api->gl.glClear(GL_COLOR_BUFFER_BIT);
        m_Device->SetViewport(RectInt{0, 0, width, height});
    }
    // Reads one pixel, with y counted from the bottom. The bytes arrive as red, green, blue,
    // alpha, so on a little-endian machine red is the lowest byte of the result, as in the texel
    // values the tests write.
    uint32_t Pixel(int32_t x, int32_t y)
    {
        uint32_t rgba = 0;
        m_Api->gl.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &rgba);
        return rgba;
    }

    static constexpr int32_t kRgba8Row = 3;
    GlBoundState m_State;
    // Owned by the fixture: made in SetUp, deleted in TearDown, null when there is no api.
    ViewportDevice* m_Device = nullptr;
    GlBlitProgram m_Blit;
    // A map keeps its entries in place while others are added, so the addresses given to
    // TextureHandleMap stay valid; a growing vector would move them.
    std::map<TextureID, TextureRecordGLES> m_Records;
    std::vector<uint32_t> m_Framebuffers;
};

TEST_F(GlBlit, ARectangleOfTheSourceFillsTheDestinationAndStateIsRestored)
{
    // Each texel holds its own coordinates: red x / 2, green y.
    MakeTexture(1, 512, 256, [](int32_t x, int32_t y) { return static_cast<uint32_t>((x / 2) | (y << 8) | 0xFF000000u); });
    Target(256, 128);
    // This viewport and the scissor box below are far smaller than the destination, and the four
    // points compared later lie outside both. A draw that kept either of them would leave those
    // pixels black.
    m_Device->SetViewport(RectInt{1, 2, 3, 4});
    m_Device->SetScissorRect(RectInt{5, 6, 7, 8});
    ASSERT_TRUE(BuildBlitProgram(m_Blit, *m_Api, *m_Device, 1, false));
    DrawBlitRect(m_Blit, m_State, *m_Device, 512, 256, 1, 128, 64, 256, 128, RectInt{0, 0, 256, 128});
    EXPECT_EQ(m_Api->gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Destination (i, j) shows source (128 + i, 64 + j).
    const int32_t points[][2] = {{0, 0}, {255, 127}, {17, 93}, {200, 5}};
    for (const auto& p : points)
    {
        // For the point (17, 93) the source texel is (145, 157): red is 145 / 2 = 72 and green
        // 157. Red is halved because 512 columns do not fit in one byte.
        const uint32_t expected = static_cast<uint32_t>(((128 + p[0]) / 2) | ((64 + p[1]) << 8) | 0xFF000000u);
        EXPECT_EQ(Pixel(p[0], p[1]), expected) << p[0] << "," << p[1];
    }
    EXPECT_EQ(m_Device->GetViewport(), (RectInt{1, 2, 3, 4}));
    EXPECT_TRUE(m_Device->IsScissorEnabled());
    // GL is asked as well as the device, since the device answers from its own members and would
    // not notice a rectangle changed directly in GL.
    GLint viewport[4] = {}, scissor[4] = {};
    m_Api->gl.glGetIntegerv(GL_VIEWPORT, viewport);
    m_Api->gl.glGetIntegerv(GL_SCISSOR_BOX, scissor);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<GLint>(scissor, scissor + 4), (std::vector<GLint>{5, 6, 7, 8}));
    // Building again keeps the program.
    const uint32_t program = m_Blit.program;
    EXPECT_TRUE(BuildBlitProgram(m_Blit, *m_Api, *m_Device, 1, false));
    EXPECT_EQ(m_Blit.program, program);
}

TEST_F(GlBlit, VariantsKeepOrDropAlphaAndConvertToSRGB)
{
    struct Case
    {
        int32_t variant;
        bool linearToSRGB;
        uint8_t expected[4];
    };
    // The texel: (128, 64, 0, 128). Linear 128/255 is 188 in sRGB, 64/255 is 137.
    const Case cases[] = {
        {0, false, {128, 64, 0, 255}},
        {1, false, {128, 64, 0, 128}},
        {0, true, {188, 137, 0, 255}},
        {1, true, {188, 137, 0, 128}},
    };
    MakeTexture(1, 4, 4, [](int32_t, int32_t) { return 0x80004080u; });
    for (const Case& c : cases)
    {
        // The trace number joins both settings: variant 1 with conversion shows as 11, variant 0
        // without it as 0.
        SCOPED_TRACE(c.variant * 10 + c.linearToSRGB);
        // A fresh black target for each case, so a draw that does nothing cannot pass on the
        // pixels of the case before.
        Target(4, 4);
        ASSERT_TRUE(BuildBlitProgram(m_Blit, *m_Api, *m_Device, c.variant, c.linearToSRGB));
        const float whole[4] = {0, 0, 1, 1};
        DrawBlit(m_Blit, m_State, *m_Device, 1, whole);
        const uint32_t rgba = Pixel(2, 2);
        // Channel i sits at bit 8 * i, red first. The tolerance of 1 leaves room for rounding in
        // the conversion, so 136 to 138 pass for 137. Alpha is 128 or 255 with or without
        // conversion.
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_NEAR(static_cast<int>((rgba >> (8 * i)) & 0xFF), c.expected[i], 1) << i;
        // Building over an existing program can keep it, as the test above shows, so it is
        // destroyed here to make the next case build its own variant. TearDown then destroys the
        // last one a second time, with program already 0.
        DestroyBlitProgram(m_Blit, *m_Api);
        EXPECT_EQ(m_Blit.program, 0u);
    }
    EXPECT_EQ(m_Api->gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Needs no GL context, because the sources are plain strings chosen by level.
TEST(GlBlitSource, TheHeaderFollowsTheDeviceLevel)
{
    struct Case
    {
        int32_t level;
        const char* vertexStart;
    };
    const Case cases[] = {
        {kGlLevelES20, "\n#define ATTRIBUTE_IN attribute\n"},
        {kGlLevelES30, "#version 300 es\n#define ATTRIBUTE_IN in\n"},
        {kGlLevelES31AEP, "#version 300 es\n#define ATTRIBUTE_IN in\n"},
        {kGlLevelGL45, "#version 150\n#define ATTRIBUTE_IN in\n"},
    };
    for (const Case& c : cases)
    {
        const std::string vertex = BlitProgramSource(c.level, 0, 1, false);
        // rfind with position 0 can match only at the start, so 0 means the source begins with the
        // text. A #version line must come before other code, hence the exact prefix.
        EXPECT_EQ(vertex.rfind(c.vertexStart, 0), 0u) << c.level;
        EXPECT_EQ(BlitProgramSource(c.level, 4, 1, false).rfind(c.vertexStart, 0), 0u) << c.level;
    }
    // GLSL ES 1.00 has no user-declared fragment outputs, so at this level the colour goes to the
    // built-in gl_FragColor.
    EXPECT_NE(BlitProgramSource(kGlLevelES20, 4, 0, false).find("FRAG_COLOR gl_FragColor"), std::string::npos);
}
