/*
 * Builds the type registry, the object model and the graphics device anew for each test and takes
 * them down in reverse. A test gets its objects through Make, which leaves them with the fixture,
 * and reads the device's upload list to see what reached it. TearDown ends the substance system
 * first, then deletes the objects, and only then clears the device and the registry.
 */
#pragma once
// The object model of the procedural tests: the object model's test classes with the material in
// its entry, the textures, the three procedural classes and the time manager, and a spy device that records the
// formats of its 2D uploads.
#include <vector>

#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Procedural/SubstanceSystem.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/TimeAndInput/TimeManager.h"

class UploadRecordingDevice : public SpyGfxDevice
{
public:
    struct Upload
    {
        TextureID texture;
        int32_t format, width, height, mipCount;
    };
    void UploadTexture2D(TextureID texture, const uint8_t* data, size_t size, int32_t format, int32_t width, int32_t height,
                         int32_t mipCount, uint32_t uploadFlags) override
    {
        // The pixel pointer and size are not recorded, so the list stays usable after the pixels
        // are freed.
        uploads.push_back({texture, format, width, height, mipCount});
        SpyGfxDevice::UploadTexture2D(texture, data, size, format, width, height, mipCount, uploadFlags);
    }
    std::vector<Upload> uploads;
};

class ProceduralObjectModel : public ::testing::Test
{
public:
    void SetUp() override
    {
        // TearDown does not undo the property names and shader tags, so a later test in the same
        // process finds them set and skips both calls.
        if (!FastPropertyNamesInitialized())
            InitializeFastPropertyNames();
        if (kShaderTagLightMode.id == 0)
            InitializeShaderTags();
        TypeRegistryStartup();
        // These are static because the registered list points into them and they must outlive
        // SetUp. The entries are a copy so that one can be changed.
        static std::vector<ClassListEntry> entries(kObjectModelTestClasses, kObjectModelTestClasses + kObjectModelTestClassCount);
        static ClassType records[kObjectModelTestClassCount];
        static ClassType pseudo[kObjectModelTestPseudoTypeCount];
        // Class 21 has to get Material's registration before the list is registered below.
        for (ClassListEntry& entry : entries)
            if (entry.classID == 21)
                entry.makeRegistration = &Material::MakeRegistration;
        static const ClassList list = {entries.data(), kObjectModelTestClassCount, records, kObjectModelTestPseudoTypes,
                                       kObjectModelTestPseudoTypeCount, pseudo};
        RegisterClassList(*GetTypeRegistry(), list);
        RegisterClass(*GetTypeRegistry(), Texture::MakeRegistration(27, true));
        RegisterClass(*GetTypeRegistry(), Texture2D::MakeRegistration(28));
        RegisterClass(*GetTypeRegistry(), SubstanceArchive::MakeRegistration(184));
        RegisterClass(*GetTypeRegistry(), ProceduralMaterial::MakeRegistration(185));
        RegisterClass(*GetTypeRegistry(), ProceduralTexture::MakeRegistration(186));
        RegisterClass(*GetTypeRegistry(), TimeManager::MakeRegistration(5));
        InitializeTypes(*GetTypeRegistry());
        Object::InitializeObjectModel();
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    void TearDown() override
    {
        DestroySubstanceSystem();
        // Null slots are objects that Destroy has already deleted.
        for (Object* object : m_Objects)
            if (object != nullptr)
                Object::Delete(object);
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
        Object::CleanupObjectModel();
        TypeRegistryCleanup();
    }
    template <class T>
    T& Make()
    {
        T* object = Object::Produce<T>();
        m_Objects.push_back(object);
        return *object;
    }
    // Deletes an object made by Make before the fixture would.
    void Destroy(Object& object)
    {
        // The slot is cleared, not erased, so that TearDown does not delete the object again.
        for (Object*& held : m_Objects)
            if (held == &object)
                held = nullptr;
        Object::Delete(&object);
    }
    UploadRecordingDevice device;
    std::vector<Object*> m_Objects;
};
