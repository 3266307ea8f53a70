/*
 * Checks the callback that GlApi consults before clears and draws, both by what it was told and by
 * what reached GL. Each case prepares the framebuffers with the filter removed, installs it again
 * for the first one, sets the answer it will give and performs one operation. For clears the
 * result is read back as a pixel; for draws it is the number of glDrawArrays calls. The record
 * shared with the callback carries the answer in and the observations out.
 */
#include <gtest/gtest.h>
#include <array>
#include <functional>
#include "Runtime/GfxDevice/opengles/Tests/GlTestSupport.h"

// The draw filter of GlApi: what it is told and what it drops, on a 4 x 4 framebuffer that it
// filters and one it does not.
class GlDrawFilter : public GlContextTest
{
protected:
    // A test sets drop before the operation; Filter fills in the other two fields, which are read
    // afterwards.
    struct Seen
    {
        bool drop = false;
        int asked = 0;
        bool wholeColour = false;
    };
    // Static, so that it can be passed as a plain function pointer; the fixture's record arrives
    // through userData. Returning true drops the operation.
    static bool Filter(bool clearsWholeColour, void* userData)
    {
        Seen& seen = *static_cast<Seen*>(userData);
        ++seen.asked;
        seen.wholeColour = clearsWholeColour;
        return seen.drop;
    }

    void SetUp() override
    {
        GlContextTest::SetUp();
        for (int i = 0; i < 2; ++i)
        {
            m_Api->gl.glGenTextures(1, &m_Textures[i]);
            m_Api->gl.glBindTexture(GL_TEXTURE_2D, m_Textures[i]);
            // The storage is 4 x 4, the same size that is given to SetDrawFilter, against which a
            // scissor box is judged to cover the whole colour or not.
            m_Api->gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            m_Framebuffers[i] = GlContextObject{MakeFramebuffer(m_Textures[i]), m_Api->GetCurrentContext()};
        }
        m_Api->SetDrawFilter(m_Framebuffers[0], 4, 4, &Filter, &m_Seen);
    }
    void TearDown() override
    {
        // The filter goes first, because GlApi holds a pointer to m_Seen and the framebuffer
        // deleted below.
        m_Api->SetDrawFilter(GlContextObject{}, 0, 0, nullptr, nullptr);
        m_Api->BindFramebuffer(0, GlContextObject{0, m_Api->GetCurrentContext()});
        m_Api->gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        for (int i = 0; i < 2; ++i)
            m_Api->gl.glDeleteFramebuffers(1, &m_Framebuffers[i].name);
        m_Api->gl.glDeleteTextures(2, m_Textures.data());
        GlContextTest::TearDown();
    }
    // Both framebuffers cleared to black outside the filter, then `which` bound for drawing.
    void Start(int which)
    {
        // Without this the clears below would be passed to the filter, and one left on drop by the
        // case before would keep the old colour in place.
        m_Api->SetDrawFilter(GlContextObject{}, 0, 0, nullptr, nullptr);
        const float black[4] = {0, 0, 0, 1};
        for (int i = 0; i < 2; ++i)
        {
            m_Api->BindFramebuffer(0, m_Framebuffers[i]);
            // A scissor box left on would limit the clear to a part of the framebuffer.
            m_Api->Disable(kGlCapScissorTest);
            m_Api->ClearBuffers(GL_COLOR_BUFFER_BIT, black, false, 0, 1.0f);
        }
        m_Api->SetDrawFilter(m_Framebuffers[0], 4, 4, &Filter, &m_Seen);
        m_Api->BindFramebuffer(0, m_Framebuffers[which]);
        // Only the count is reset: drop is set by each case, and wholeColour keeps its old value
        // until the filter is asked again.
        m_Seen.asked = 0;
    }
    // The red of the framebuffer's bottom-left pixel.
    int RedAt(int which)
    {
        // Slot 1 is bound for reading, which leaves the framebuffer bound for drawing as it was.
        m_Api->BindFramebuffer(1, m_Framebuffers[which]);
        std::array<uint8_t, 4> pixel{};
        m_Api->gl.glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        return pixel[0];
    }
    std::array<GLuint, 2> m_Textures{};
    std::array<GlContextObject, 2> m_Framebuffers{};
    Seen m_Seen;
};

TEST_F(GlDrawFilter, AClearOfTheFilteredFramebufferAsksTheFilterWhetherItCoversTheColourAndIsDroppedOnTrue)
{
    struct Case
    {
        const char* what;
        int framebuffer;
        bool drop;
        std::array<int, 4> scissor;  // x, y, width, height; width 0: the scissor test off
        uint32_t bits;
        bool alphaOnly;
        int asked;  // how often the filter is asked
        bool wholeColour;
        int red;    // the red the framebuffer holds afterwards
    };
    // Red tells whether the clear reached GL: 255 if it did, 0 if the black from Start remains.
    // The corner box covers 2 x 2 of the 4 x 4 pixels, so it is not the whole colour, yet it
    // includes the pixel read. For the other framebuffer the filter is not asked, so its wish to
    // drop has no effect.
    const Case cases[] = {
        {"kept", 0, false, {0, 0, 0, 0}, GL_COLOR_BUFFER_BIT, false, 1, true, 255},
        {"dropped", 0, true, {0, 0, 0, 0}, GL_COLOR_BUFFER_BIT, false, 1, true, 0},
        {"the scissor box over the whole framebuffer", 0, true, {0, 0, 4, 4}, GL_COLOR_BUFFER_BIT, false, 1, true, 0},
        {"the scissor box over a corner", 0, false, {0, 0, 2, 2}, GL_COLOR_BUFFER_BIT, false, 1, false, 255},
        {"depth only", 0, true, {0, 0, 0, 0}, GL_DEPTH_BUFFER_BIT, false, 1, false, 0},
        {"alpha only", 0, true, {0, 0, 0, 0}, GL_COLOR_BUFFER_BIT, true, 1, false, 0},
        {"another framebuffer", 1, true, {0, 0, 0, 0}, GL_COLOR_BUFFER_BIT, false, 0, false, 255},
    };
    const float red[4] = {1, 0, 0, 1};
    for (const Case& c : cases)
    {
        Start(c.framebuffer);
        m_Seen.drop = c.drop;
        if (c.scissor[2] > 0)
        {
            // Turned on only after Start, which switches the scissor test off for its own clears.
            m_Api->Enable(kGlCapScissorTest);
            m_Api->gl.glScissor(c.scissor[0], c.scissor[1], c.scissor[2], c.scissor[3]);
        }
        m_Api->ClearBuffers(c.bits, red, c.alphaOnly, 0, 1.0f);
        m_Api->Disable(kGlCapScissorTest);
        EXPECT_EQ(m_Seen.asked, c.asked) << c.what;
        // When the filter was not asked, wholeColour still holds the answer from an earlier case
        // and says nothing about this one.
        if (c.asked > 0)
        {
            EXPECT_EQ(m_Seen.wholeColour, c.wholeColour) << c.what;
        }
        EXPECT_EQ(RedAt(c.framebuffer), c.red) << c.what;
    }
    EXPECT_EQ(DrainGlErrors(), 0);
}

TEST_F(GlDrawFilter, ADrawIntoTheFilteredFramebufferIsDroppedOnTrueButNeverInsideATransformFeedback)
{
    CountGlCalls(m_Api->gl);
    // Runs the action and returns how many glDrawArrays calls it made. A function that was not
    // called has no entry in the counts, which is read as 0.
    const auto drawsOf = [](const std::function<void()>& action) {
        GlCallLog::Reset();
        action();
        const auto& counts = GlCallLog::Counts();
        const auto found = counts.find("glDrawArrays");
        return found == counts.end() ? 0 : found->second;
    };
    struct Case
    {
        const char* what;
        bool drop;
        bool feedback;
        int draws;  // the glDrawArrays calls that reach GL
    };
    const Case cases[] = {
        {"kept", false, false, 1},
        {"dropped", true, false, 0},
        {"inside a transform feedback", true, true, 1},
    };
    for (const Case& c : cases)
    {
        Start(0);
        m_Seen.drop = c.drop;
        EXPECT_EQ(drawsOf([&] {
                      if (c.feedback)
                          m_Api->DrawWithTransformFeedback(0, 3);
                      else
                          m_Api->DrawArrays(0, 0, 3, 1);
                  }),
                  c.draws)
            << c.what;
        // Inside a transform feedback the filter is not even asked. Such a draw also writes
        // vertices to a buffer, and dropping it would lose them whatever becomes of the
        // framebuffer.
        EXPECT_EQ(m_Seen.asked, c.feedback ? 0 : 1) << c.what;
    }
    // No program is bound: GL refuses the draws it sees, which is not what is tested here.
    DrainGlErrors();
}
