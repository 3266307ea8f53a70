/*
 * Runs CheckGlErrors first against a scripted error queue and then against a real context. For the
 * scripted part, each table row loads the queue, points glGetError at the fake, and compares the
 * return value, the captured messages, the console text and the number of reads. The fake's queue
 * and call counter are static and outlive a row, so both must be set again before each check. The
 * tests on the real context share its error state, so each check there also has to leave nothing
 * queued for the next one.
 */
#include <gtest/gtest.h>
#include <deque>
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/opengles/GlErrors.h"
#include "Runtime/GfxDevice/opengles/Tests/GlTestSupport.h"

namespace
{
// A GL whose error queue holds what the test puts in it.
struct FakeErrorQueue
{
    // Static because glGetError is a plain function pointer and carries no object to hold the
    // state.
    static inline std::deque<GLenum> queue;
    static inline int calls = 0;
    static GLenum GL_APIENTRY GetError()
    {
        // Counted before the empty test, so the closing read that returns GL_NO_ERROR counts too:
        // two queued errors make three calls.
        ++calls;
        if (queue.empty())
            return GL_NO_ERROR;
        const GLenum code = queue.front();
        queue.pop_front();
        return code;
    }
};
}  // namespace

TEST(GlErrorReports, ReportsEachQueuedErrorUpToTheLimit)
{
    struct Case
    {
        std::vector<GLenum> queued;
        // A null message drops the "message: " prefix from the report.
        const char* message;
        bool result;
        std::vector<std::string> reports;
        bool limitLine;
        size_t left;
        int calls;
    };
    const std::string invalidEnum = "GL_INVALID_ENUM: enum argument out of range";
    std::vector<GLenum> fifteen(15, GL_INVALID_VALUE);
    // Reading stops right after the eleventh error, with no closing read: 15 queued, 11 reported,
    // 11 calls, 4 left.
    std::vector<std::string> eleven(11, "Upload: GL_INVALID_VALUE: Numeric argument out of range");
    const Case cases[] = {
        {{}, "Upload", true, {}, false, 0, 1},
        {{GL_INVALID_ENUM, GL_OUT_OF_MEMORY},
         "Upload",
         false,
         {"Upload: " + invalidEnum, "Upload: GL_OUT_OF_MEMORY: Not enough memory left to execute command"},
         false,
         0,
         3},
        {{GL_INVALID_ENUM}, nullptr, false, {invalidEnum}, false, 0, 2},
        {{0x507}, "Draw", false, {"Draw: Unknown error"}, false, 0, 2},
        {{0x506, 0x502, 0x503, 0x504},
         nullptr,
         false,
         {"GL_INVALID_FRAMEBUFFER_OPERATION: Framebuffer is not complete or incompatible with command",
          "GL_INVALID_OPERATION: Operation illegal in current state", "GL_STACK_OVERFLOW_KHR: OpenGL stack overflow",
          "GL_STACK_UNDERFLOW_KHR: OpenGL stack underflow"},
         false,
         0,
         5},
        {fifteen, "Upload", false, eleven, true, 4, 11},
    };
    for (const Case& c : cases)
    {
        FakeErrorQueue::queue.assign(c.queued.begin(), c.queued.end());
        FakeErrorQueue::calls = 0;
        GlApi api;
        api.gl.glGetError = &FakeErrorQueue::GetError;
        LogCapture log;
        EXPECT_EQ(CheckGlErrors(api, c.message, "GfxDeviceGLES.cpp", 77), c.result);
        const std::vector<CapturedMessage> messages = log.Messages();
        // Fatal on a mismatch, because the loop below indexes c.reports by the message count.
        ASSERT_EQ(messages.size(), c.reports.size());
        for (size_t i = 0; i < messages.size(); ++i)
        {
            EXPECT_EQ(messages[i].message, c.reports[i]);
            EXPECT_EQ(messages[i].mode, 2u);
            EXPECT_EQ(messages[i].file, "GfxDeviceGLES.cpp");
            EXPECT_EQ(messages[i].line, 77);
        }
        // The limit line closes the console output, after the last report.
        const std::string console = log.Console();
        const std::string limit = "GLES: error count exceeds 10, stop reporting errors\n";
        // The size test comes first because the unsigned subtraction would wrap on a console text
        // shorter than the limit line.
        const bool endsWithLimit = console.size() >= limit.size() && console.compare(console.size() - limit.size(), limit.size(), limit) == 0;
        EXPECT_EQ(endsWithLimit, c.limitLine);
        // Also rules out a limit line elsewhere in the text, which the check of the ending alone
        // would miss.
        EXPECT_EQ(console.find(limit) != std::string::npos, c.limitLine);
        EXPECT_EQ(FakeErrorQueue::queue.size(), c.left);
        EXPECT_EQ(FakeErrorQueue::calls, c.calls);
    }
}

TEST(GlErrorReports, WithoutTheEntryPointNothingIsRead)
{
    GlApi api;
    LogCapture log;
    // A fresh GlApi has no glGetError set here, and the check then counts as passed.
    EXPECT_TRUE(CheckGlErrors(api, "Upload", __FILE__, __LINE__));
    EXPECT_EQ(log.Count(), 0u);
}

class GlErrorReportsOnMesa : public GlContextTest
{
};

TEST_F(GlErrorReportsOnMesa, RealBadCallsAreReportedAndDrained)
{
    LogCapture log;
    m_Api->gl.glBindTexture(0x1234, 0);
    EXPECT_FALSE(CheckGlErrors(*m_Api, "Bind", "GlTest.cpp", 5));
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0].message, "Bind: GL_INVALID_ENUM: enum argument out of range");
    EXPECT_TRUE(CheckGlErrors(*m_Api, "Bind", "GlTest.cpp", 5));

    // Mesa keeps one error flag: of fifteen bad calls in a row only the first stays queued, so one
    // check reports one error and leaves nothing behind.
    for (int i = 0; i < 15; ++i)
        m_Api->gl.glBindBuffer(0x99 + i, 0);
    EXPECT_FALSE(CheckGlErrors(*m_Api, "Buffers", "GlTest.cpp", 9));
    // The count runs on from the first check: one report for "Bind" and one for "Buffers".
    EXPECT_EQ(log.Count(), 2u);
    EXPECT_EQ(log.Messages()[1].message, "Buffers: GL_INVALID_ENUM: enum argument out of range");
    EXPECT_EQ(DrainGlErrors(), 0);
}
