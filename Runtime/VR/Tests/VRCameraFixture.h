/*
 * Builds the global state a VR test runs on and takes it down again. A test adjusts FakeHmd(),
 * makes a camera if it needs one, then calls Start, which runs the manager's startup and returns
 * the device now current. Derived fixtures call this SetUp first and can then replace the enabled
 * device list before Start.
 */
#pragma once
// Cameras over the object model with render textures and an input manager, an 800 x 600 screen, a
// recording graphics device, the "fakehmd" plug-in reset and a manager of the test's own with
// "fakehmd", "cardboard" and "None" enabled ("fakehmd" registered).
#include <cmath>

#include "Runtime/Camera/Tests/CameraTestClasses.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SpyCapsProfiles.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/TimeAndInput/InputManager.h"
#include "Runtime/VR/VRPlayerServices.h"
#include "Runtime/VR/EyeTextures.h"
#include "Runtime/VR/Tests/FakeHmd.h"
#include "Runtime/VR/VRDevice.h"
#include "Runtime/VR/VRDeviceManager.h"

// Graphics caps, the graphics device and the input manager are process-wide, so whatever SetUp
// replaces, TearDown must put back or later tests inherit it.
class VRCameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedCaps = GetGraphicsCaps();
        std::vector<ClassListEntry> classes = CameraTestTextureClasses();
        classes.push_back({28, "Texture2D", "", 27, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                           &Texture2D::MakeRegistration});
        classes.push_back({13, "InputManager", "", 6, kClassFlagNone, 0, nullptr, &InputManager::InitializeClass,
                           nullptr, &InputManager::CleanupClass, &InputManager::MakeRegistration});
        StartCameraObjectModel(800, 600, classes);
        m_Input = Object::Produce<InputManager>();
        SetGameManager(kInputManager, m_Input);
        SetGfxDevice(&m_Device);
        ApplySpyCapsProfile(GetGraphicsCaps(), kGfxRendererOpenGLES3x);
        // Set after the profile is applied, so that these values override whatever the profile
        // chose.
        GetGraphicsCaps().maxRenderTextureSize = 4096;
        for (bool& supported : GetGraphicsCaps().supportsRenderTextureFormat)
            supported = true;
        ResetFakeHmd();
        m_Manager.SetEnabledDevices({"fakehmd", "cardboard", "None"});
        m_Manager.RegisterDevice(MakeFakeHmdDescriptor());
    }
    void TearDown() override
    {
        // Goes first, while the graphics device and object model that the eye textures depend on
        // still exist.
        m_Manager.UnloadDevice();
        SetVRPlayerServices(VRPlayerServices());
        if (m_Camera != nullptr)
            DestroyGameObjectHierarchy(m_Camera->GetGameObject());
        SetGameManager(kInputManager, nullptr);
        Object::Delete(m_Input);
        SetGfxDevice(nullptr);
        StopObjectModel();
        GetFixedSizeScreenManager().SetSize(0, 0);
        GetFixedSizeScreenManager().RequestOrientation(0);
        GetGraphicsCaps() = m_SavedCaps;
    }
    // Uses EXPECT because a fatal gtest ASSERT can only appear in a function returning void.
    VRDevice& Start()
    {
        m_Manager.OnGraphicsStartup();
        m_Manager.EnsureDevice();
        EXPECT_NE(GetVRDevice(), nullptr);
        return *GetVRDevice();
    }
    // Only the latest camera is remembered for TearDown; a test that makes several destroys the
    // earlier ones itself and clears m_Camera if none is left.
    Camera& MakeCamera()
    {
        m_Camera = &MakeTestCamera("Eye camera", Vector3f(1, 2, 3));
        m_Camera->SetStereoSeparation(0.064f);
        m_Camera->SetStereoConvergence(10.0f);
        return *m_Camera;
    }

    SpyGfxDevice m_Device;
    GraphicsCaps m_SavedCaps;
    VRDeviceManager m_Manager;
    Camera* m_Camera = nullptr;
    InputManager* m_Input = nullptr;
    LogCapture m_Log;
};
