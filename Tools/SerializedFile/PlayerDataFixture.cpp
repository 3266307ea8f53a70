#include "Tools/SerializedFile/PlayerDataFixture.h"

#include "Runtime/Core/Utilities/DirectoryUtility.h"
#include "Runtime/Core/Utilities/FileUtilities.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/VersionNumber.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/BuildSettings.h"
#include "Tools/SerializedFile/SerializedFileWriter.h"

namespace
{
Object* ProduceByName(const char* className)
{
    const ClassType* type = FindTypeByName(className);
    return type != nullptr ? Object::Produce(type, 0, MemLabel::BaseObject, kCreateObjectDefault) : nullptr;
}

struct Produced
{
    dynamic_array<Object*> objects{MemLabel::TempAlloc};
    ~Produced()
    {
        for (Object* object : objects)
            Object::Delete(object);
    }
    Object* Add(Object* object)
    {
        if (object != nullptr)
            objects.push_back(object);
        return object;
    }
};
}  // namespace

bool WritePlayerDataFixture(const core::string& folder, core::string& error)
{
    if (!IsDirectoryCreated(folder) && !CreateDirectoryRecursive(folder))
    {
        error = core::string("cannot create ") + folder;
        return false;
    }
    Produced produced;
    SerializedFileWriter managers(SerializedFileWriterOptions{});
    struct ManagerFile
    {
        int32_t slot;
        const char* className;
    };
    static const ManagerFile kManagers[] = {
        {kPlayerSettings, "PlayerSettings"},   {kInputManager, "InputManager"},
        {kGraphicsSettings, "GraphicsSettings"}, {kTimeManager, "TimeManager"},
        {kBuildSettings, "BuildSettings"},     {kQualitySettings, "QualitySettings"},
        {kRuntimeInitializeOnLoadManager, "RuntimeInitializeOnLoadManager"},
    };
    for (const ManagerFile& manager : kManagers)
    {
        Object* object = produced.Add(ProduceByName(manager.className));
        if (object == nullptr)
        {
            error = core::string("cannot produce ") + manager.className;
            return false;
        }
        if (manager.slot == kBuildSettings)
        {
            BuildSettings& settings = *static_cast<BuildSettings*>(object);
            settings.EditScenes().push_back(core::string("Assets/Scenes/Main.vexra"));
            settings.SetVersion(GetEngineVersionString());
        }
        managers.AddObject(manager.slot + 1, *object);
    }
    const core::string managersPath = AppendPathName(folder, core::string("globalgamemanagers"));
    if (!managers.WriteToFile(managersPath))
    {
        error = core::string("cannot write ") + managersPath;
        return false;
    }

    SerializedFileWriter assets(SerializedFileWriterOptions{});
    Object* preload = produced.Add(ProduceByName("PreloadData"));
    if (preload != nullptr)
        assets.AddObject(1, *preload);
    const core::string assetsPath = AppendPathName(folder, core::string("globalgamemanagers.assets"));
    if (!assets.WriteToFile(assetsPath))
    {
        error = core::string("cannot write ") + assetsPath;
        return false;
    }

    SerializedFileWriter scene(SerializedFileWriterOptions{});
    if (GameObject* root = CreateGameObject("Root"))
    {
        produced.Add(root);
        scene.AddObject(1, *root);
        if (Component* transform = root->GetTransform())
            scene.AddObject(2, *transform);
    }
    const core::string scenePath = AppendPathName(folder, core::string("level0"));
    if (!scene.WriteToFile(scenePath))
    {
        error = core::string("cannot write ") + scenePath;
        return false;
    }
    return true;
}
