#pragma once
// The frame tests' fixture: the player's classes and message system, the OpenGL ES device (Mesa,
// surfaceless) with a renderbuffer back buffer (128x128 unless the test gives a size), and the
// engine services a camera frame needs (litscene::StartGraphics). A test adds its scene after PlayerFrameTest::SetUp (nothing to
// do when m_Started is false: the device is missing or failed) and lets it go in ReleaseScene,
// which runs before the services stop.
//
//     class MyFrame : public PlayerFrameTest
//     {
//         void SetUp() override { PlayerFrameTest::SetUp(); if (m_Started) ... }
//         void ReleaseScene() override { ... }
//     };
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceTest.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/Tests/LitSceneSupport.h"
#include "Runtime/Player/Tests/PlayerTestSupport.h"

class PlayerFrameTest : public GlesDevice
{
public:
    static constexpr int32_t kFrameSize = 128;

protected:
    // messages: the classes' message handlers registered in the player's order (a canvas hears
    // that its transform's parent changed); without, the messages are numbered after the classes
    // started and reach no handler.
    explicit PlayerFrameTest(int32_t size = kFrameSize, bool messages = false) : m_Size(size)
    {
        m_Classes.m_Messages = messages;
    }

    void SetUp() override
    {
        GlesDevice::SetUp();
        if (IsSkipped())
            return;
        m_Classes.Start();
        if (!m_Classes.m_Messages)
        {
            CleanupMessageSystem();
            InitializeMessageSystem(GetTypeRegistry());
        }
        InstallGfxDeviceGLESFactory();
        ASSERT_NE(&MakeDevice(), nullptr);
        UseRenderbufferBackBuffer(m_Size, m_Size);
        ASSERT_TRUE(litscene::StartGraphics(*m_Device, m_Size));
        m_Started = true;
    }
    void TearDown() override
    {
        if (m_Started)
        {
            ReleaseScene();
            litscene::StopGraphics();
            ReleaseBackBuffer();
            m_Classes.Stop();
        }
        GlesDevice::TearDown();
    }
    // What the test made, let go while the engine's services still run.
    virtual void ReleaseScene() {}

    struct Classes : PlayerClassesTest
    {
        void TestBody() override {}
        void Start() { SetUp(); }
        void Stop() { TearDown(); }
        void RegisterTestClasses(TypeRegistry& registry) override
        {
            if (m_ExtraClasses != nullptr)
                m_ExtraClasses(registry);
        }
        using PlayerClassesTest::m_Messages;
        // A test's own classes beside the player's (set in its constructor).
        void (*m_ExtraClasses)(TypeRegistry&) = nullptr;
    } m_Classes;
    const int32_t m_Size;
    bool m_Started = false;
};
