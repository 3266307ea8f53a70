#pragma once
// The frame tests of the bindings: the OpenGL ES scene fixture (Runtime/PlayerDataWriter/Tests/SceneRenderTest.h)
// with the engine assembly's scripting started over it, for tests that drive a camera frame through
// scripts. Each such test starts and stops the engine's classes itself; the bindings' fixture starts
// them again for the suites after it.
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/PlayerDataWriter/Tests/SceneRenderTest.h"

class ScriptedFrameTest : public SceneRenderTest
{
protected:
    explicit ScriptedFrameTest(int32_t size) : SceneRenderTest(size) {}
    void SetUp() override
    {
        SceneRenderTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LogCapture quiet;
        ASSERT_TRUE(StartBindingsScripting());
    }
};
