#pragma once
// A recording graphics device with render textures, an 800 x 600 screen, the "fakehmd" plug-in
// reset, and a manager of the test's own whose enabled list and command line the test sets.
#include <string>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/GfxDevice/SpyCapsProfiles.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/Textures/Tests/TextureTestFixture.h"
#include "Runtime/VR/EyeTextures.h"
#include "Runtime/VR/Tests/FakeHmd.h"
#include "Runtime/VR/VRDevice.h"
#include "Runtime/VR/VRDeviceManager.h"

class VRTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        GraphicsCaps& caps = GetGraphicsCaps();
        ApplySpyCapsProfile(caps, kGfxRendererOpenGLES3x);
        caps.maxRenderTextureSize = 2048;
        caps.npotRenderTextureSupport = 2;
        for (bool& supported : caps.supportsRenderTextureFormat)
            supported = true;
        GetFixedSizeScreenManager().SetSize(800, 600);
        m_SavedArgc = GetCommandLineArgumentCount();
        m_SavedArgv = GetCommandLineArguments();
        SetCommandLineArguments(1, kNoArguments);
        ResetFakeHmd();
    }
    void TearDown() override
    {
        m_Manager.reset();
        SetCommandLineArguments(m_SavedArgc, m_SavedArgv);
        GetFixedSizeScreenManager().SetSize(0, 0);
        GetFixedSizeScreenManager().RequestOrientation(0);
        TextureTest::TearDown();
    }
    // A manager with these enabled devices, "fakehmd" registered, the built-in entries too.
    VRDeviceManager& Manager(std::vector<std::string> enabled)
    {
        m_Manager = std::make_unique<VRDeviceManager>();
        m_Manager->SetEnabledDevices(std::move(enabled));
        m_Manager->RegisterDevice(MakeFakeHmdDescriptor());
        return *m_Manager;
    }
    void SetArguments(std::vector<const char*> arguments)
    {
        m_Arguments = std::move(arguments);
        m_Arguments.insert(m_Arguments.begin(), "player");
        SetCommandLineArguments(static_cast<int>(m_Arguments.size()), m_Arguments.data());
    }
    // Start-up as the player runs it: graphics start-up, then the first scene load.
    VRDevice* StartUp(VRDeviceManager& manager)
    {
        manager.OnGraphicsStartup();
        manager.EnsureDevice();
        return GetVRDevice();
    }
    // One frame in player-loop order, with one stereo camera rendering both eyes.
    void RunFrame(VRDeviceManager& manager)
    {
        manager.FrameStart();
        const VRPlayerLoopHooks& hooks = GetVRPlayerLoopHooks();
        if (hooks.fixedUpdate != nullptr)
            hooks.fixedUpdate();
        if (hooks.earlyUpdate != nullptr)
            hooks.earlyUpdate();
        if (hooks.frameBegin != nullptr)
            hooks.frameBegin();
        if (VRDevice* device = GetVRDevice())
            for (int32_t eye = 0; eye < 2; ++eye)
            {
                device->BeginEye(nullptr, eye);
                device->EndEye(nullptr, eye);
            }
        if (hooks.postRender != nullptr)
            hooks.postRender();
        if (hooks.frameEnd != nullptr)
            hooks.frameEnd();
    }
    std::vector<int32_t> EventCodes() const
    {
        std::vector<int32_t> codes;
        for (const auto& event : FakeHmdLog().events)
            codes.push_back(event.first);
        return codes;
    }

    std::unique_ptr<VRDeviceManager> m_Manager;

private:
    static constexpr const char* kNoArguments[] = {"player"};
    int m_SavedArgc = 0;
    const char* const* m_SavedArgv = nullptr;
    std::vector<const char*> m_Arguments;
};
