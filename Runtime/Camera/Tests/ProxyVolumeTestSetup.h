#pragma once
// Test-only: light-probe proxy volumes supported for the frame on the recording device (a renderer
// kind and capabilities that have them, graphics settings whose tiers allow them, the manager)
// with one registered volume of 2 x 2 x 2 probes in world mode around its own game object. The
// object model (with "GraphicsSettings" and "Texture3D"), the texture map, the job queue, the
// light probes and the saved capabilities are the caller's.
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LightProbeProxyVolumes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectDestruction.h"

struct SupportedProxyVolumes
{
    void Start()
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.rendererType = kGfxRendererOpenGLCore;
        caps.supports3DTextures = true;
        caps.hasFloatFiltering = true;
        caps.npotSupport = 2;
        settings = Object::Produce<GraphicsSettings>();
        settings->Reset();
        AllowInTiers(true);
        SetGameManager(kGraphicsSettings, settings);
        CreateLightProbeProxyVolumeManager();
        owner = CreateGameObjectWithComponents("volume", {"Transform"});
        volume.owner = owner;
        volume.boundingBoxMode = ProxyVolumeRecord::kBoxAutomaticWorld;
        volume.resolutionMode = ProxyVolumeRecord::kResolutionCustom;
        volume.customResolution[0] = volume.customResolution[1] = volume.customResolution[2] = 2;
        GetLightProbeProxyVolumeManager()->Register(volume);
    }
    void Stop()
    {
        GetLightProbeProxyVolumeManager()->Unregister(volume);
        DestroyLightProbeProxyVolumeManager();
        DestroyGameObjectHierarchy(*owner);
        SetGameManager(kGraphicsSettings, nullptr);
        Object::Delete(settings);
    }
    void AllowInTiers(bool allowed)
    {
        for (int32_t tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
            settings->GetTierSettings(tier).enableLPPV = allowed;
    }

    GraphicsSettings* settings = nullptr;
    GameObject* owner = nullptr;
    ProxyVolumeRecord volume;
};
