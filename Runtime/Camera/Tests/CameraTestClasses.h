#pragma once
// The object model for camera tests: the object-model test list with its camera entry made by the
// Camera class (and any extra entries a test adds), started as the player's start-up does, and a screen of the given size.
#include <algorithm>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/Textures/TextureObjectMap.h"

// An extra entry with the class id of a listed one replaces it (a class the list only names).
inline void StartCameraObjectModel(int32_t screenWidth, int32_t screenHeight, const std::vector<ClassListEntry>& extra = {})
{
    static std::vector<ClassListEntry> entries;
    entries.assign(kObjectModelTestClasses, kObjectModelTestClasses + kObjectModelTestClassCount);
    for (const ClassListEntry& added : extra)
    {
        auto same = std::find_if(entries.begin(), entries.end(),
                                 [&added](const ClassListEntry& entry) { return entry.classID == added.classID; });
        if (same != entries.end())
            *same = added;
        else
            entries.push_back(added);
    }
    for (ClassListEntry& entry : entries)
        if (entry.classID == Camera::GetClassIDStatic())
            entry.makeRegistration = &Camera::MakeRegistration;
    StartObjectModelWithClasses(entries);
    GetFixedSizeScreenManager().SetSize(screenWidth, screenHeight);
}

// The end of a test that ran the camera object model over a device: the texture map, the object
// model, the device, the textures' global state, the screen and the saved capabilities.
inline void StopCameraObjectModelWithDevice(const GraphicsCaps& savedCaps)
{
    DestroyTextureLookupMap();
    StopObjectModel();
    SetGfxDevice(nullptr);
    Texture::ResetGlobalState();
    GetFixedSizeScreenManager().SetSize(0, 0);
    GetGraphicsCaps() = savedCaps;
}

// The texture classes the render-texture tests make: Texture and RenderTexture.
inline std::vector<ClassListEntry> CameraTestTextureClasses()
{
    return {{27, "Texture", "", 130, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr, &Texture::MakeRegistration},
            {84, "RenderTexture", "", 27, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
             &RenderTexture::MakeRegistration}};
}

// A game object with a transform and a camera at position, looking along rotation's +z.
inline Camera& MakeTestCamera(const char* name, const Vector3f& position = Vector3f(0, 0, 0),
                              const Quaternionf& rotation = Quaternionf::identity)
{
    GameObject* go = CreateGameObjectWithComponents(name, {"Transform", "Camera"});
    Transform& transform = *static_cast<Transform*>(go->GetTransform());
    transform.SetPosition(position);
    transform.SetRotation(rotation);
    return *go->QueryComponent<Camera>();
}
