#pragma once
// The bindings' frame tests: the player tests' OpenGL ES frame fixture (PlayerFrameTest.h) with the
// scripting runtime started over the player's classes. The runtime itself starts once per process;
// each test starts the scripts again over its own classes (StartBindingsScripting), so these suites
// share a process with the others (not the collector-stress run). The fixture sits in memory the
// collector scans (cv::Scanned), as the bindings' own fixture does.
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Kits/Corvic/Scanned.h"
#include "Runtime/Player/Tests/PlayerFrameTest.h"

class ScriptFrameTest : public PlayerFrameTest, public cv::Scanned
{
protected:
    explicit ScriptFrameTest(int32_t size = kFrameSize, bool messages = false) : PlayerFrameTest(size, messages) {}
    // Nothing more to do when m_Started is false (no device) or the runtime failed to start.
    void SetUp() override
    {
        PlayerFrameTest::SetUp();
        if (!m_Started)
            return;
        LogCapture quiet;
        ASSERT_TRUE(StartBindingsScripting());
    }
};
