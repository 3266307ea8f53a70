/*
 * Builds small player data folders by creating engine objects in memory, passing them to
 * serialized file writers and destroying them afterwards. Both folder writers share the global
 * manager step; one then writes a fixed one-object scene, the other turns two scene texts into
 * levels with their shared assets. A failure returns false with a message in error and leaves the
 * files written so far on disk. SampleBundleFolder wraps the second writer in a temporary folder
 * and the managers it sets up, which Remove takes down again.
 */
#include "Tools/SerializedFile/PlayerDataFixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Utilities/DirectoryUtility.h"
#include "Runtime/Core/Utilities/FileUtilities.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/VersionNumber.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Tools/SerializedFile/SerializedFileWriter.h"

namespace
{
// Returns null for an unknown type name. Callers differ: a missing manager is an error, missing
// preload data just leaves its file without that object.
Object* ProduceByName(const char* className)
{
    const ClassType* type = FindTypeByName(className);
    return type != nullptr ? Object::Produce(type, 0, MemLabel::BaseObject, kCreateObjectDefault) : nullptr;
}

// Owns the objects made for one run and destroys them at scope exit, so the early error returns
// need no cleanup. Components of a game object must not be added: they would be deleted here and
// again with their owner.
struct Produced
{
    dynamic_array<Object*> objects{MemLabel::TempAlloc};
    ~Produced()
    {
        // A game object goes with its components and its children: only the roots are destroyed.
        dynamic_array<int32_t> gameObjects(MemLabel::TempAlloc);
        // Other objects are deleted at once, while game objects are only examined, so every parent
        // link is read before any hierarchy is torn down. With Root and a child Arm, only the ID
        // of Root is collected.
        for (Object* object : objects)
        {
            if (!object->Is<GameObject>())
                Object::Delete(object);
            else if (static_cast<GameObject*>(object)->GetTransform() == nullptr ||
                     static_cast<Transform*>(static_cast<GameObject*>(object)->GetTransform())->GetParent() == nullptr)
                gameObjects.push_back(object->GetInstanceID());
        }
        // IDs are resolved again here, so an object that has meanwhile gone is skipped instead of
        // being reached through a stale pointer.
        for (int32_t id : gameObjects)
            if (Object* object = Object::IDToPointer(id))
                DestroyObject(object);
    }
    // Null is handed back without being stored, so a creation call can be wrapped directly and its
    // result tested afterwards.
    Object* Add(Object* object)
    {
        if (object != nullptr)
            objects.push_back(object);
        return object;
    }
};
}  // namespace

namespace
{
bool WriteFile(SerializedFileWriter& writer, const core::string& folder, const char* name, core::string& error)
{
    const core::string path = AppendPathName(folder, core::string(name));
    if (writer.WriteToFile(path))
        return true;
    error = core::string("cannot write ") + path;
    return false;
}

bool MakeFolder(const core::string& folder, core::string& error)
{
    // An existing folder is accepted as it is; files already in it are not cleared.
    if (IsDirectoryCreated(folder) || CreateDirectoryRecursive(folder))
        return true;
    error = core::string("cannot create ") + folder;
    return false;
}

// "globalgamemanagers" with the start-up managers and the build settings listing the scenes, and
// "globalgamemanagers.assets" with the preload data.
bool WriteGlobalManagers(Produced& produced, const core::string& folder, const dynamic_array<core::string>& scenes,
                         core::string& error)
{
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
        // Only the build settings are filled in; the other managers are written as produced. The
        // order of scenes becomes the order of the build list.
        if (manager.slot == kBuildSettings)
        {
            BuildSettings& settings = *static_cast<BuildSettings*>(object);
            for (const core::string& scene : scenes)
                settings.EditScenes().push_back(scene);
            settings.SetVersion(GetEngineVersionString());
        }
        // The ID in the file is the manager slot plus one, so slot 0 is stored as 1.
        managers.AddObject(manager.slot + 1, *object);
    }
    if (!WriteFile(managers, folder, "globalgamemanagers", error))
        return false;

    SerializedFileWriter assets(SerializedFileWriterOptions{});
    Object* preload = produced.Add(ProduceByName("PreloadData"));
    if (preload != nullptr)
        assets.AddObject(1, *preload);
    return WriteFile(assets, folder, "globalgamemanagers.assets", error);
}

// One game object a line, "name" or "name parent"; the parent must come earlier.
bool WriteSceneFromText(Produced& produced, const core::string& text, const core::string& folder, const char* name,
                        core::string& error)
{
    SerializedFileWriter scene(SerializedFileWriterOptions{});
    dynamic_array<GameObject*> made(MemLabel::TempAlloc);
    int64_t pathID = 1;
    size_t start = 0;
    int lineNumber = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        // A last line without a newline runs to the end of the text. For "A\nB" the second pass
        // sets end to 3 and start to 4, which ends the loop.
        if (end == core::string::npos)
            end = text.size();
        core::string line(text.c_str() + start, end - start);
        start = end + 1;
        ++lineNumber;
        const size_t hash = line.find('#');
        if (hash != core::string::npos)
            line = core::string(line.c_str(), hash);
        char objectName[128] = {};
        char parentName[128] = {};
        // Blank and comment-only lines give a result of zero or less and are skipped, though still
        // counted for error messages. Words after the second are ignored, and the width 127 leaves
        // room for the terminator.
        const int fields = std::sscanf(line.c_str(), "%127s %127s", objectName, parentName);
        if (fields <= 0)
            continue;
        GameObject* gameObject = CreateGameObject(objectName);
        if (gameObject == nullptr)
        {
            error = core::string("cannot create the game object ") + objectName;
            return false;
        }
        // Handed over before the parent lookup, so an unknown parent still gets this object
        // destroyed.
        produced.Add(gameObject);
        if (fields == 2)
        {
            GameObject* parent = nullptr;
            // There is no break, so with duplicate names the latest earlier one wins: after "A",
            // "A", "B A", B hangs under the second A. The new object is not in the list yet and
            // cannot match itself.
            for (GameObject* candidate : made)
                if (std::strcmp(candidate->GetName(), parentName) == 0)
                    parent = candidate;
            if (parent == nullptr)
            {
                error = Format("%s line %d: unknown parent '%s'", name, lineNumber, parentName);
                return false;
            }
            static_cast<Transform*>(gameObject->GetTransform())
                ->SetParent(static_cast<Transform*>(parent->GetTransform()));
        }
        made.push_back(gameObject);
    }
    // Writing waits until all parents are set, so no transform is stored with a half-built
    // hierarchy. IDs run on through each object and its components: two objects with one component
    // each take 1, 2 and 3, 4.
    for (GameObject* gameObject : made)
    {
        scene.AddObject(pathID++, *gameObject);
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
            scene.AddObject(pathID++, gameObject->GetComponentAtIndex(i));
    }
    return WriteFile(scene, folder, name, error);
}
}  // namespace

bool WritePlayerDataFixture(const core::string& folder, core::string& error)
{
    if (!MakeFolder(folder, error))
        return false;
    Produced produced;
    dynamic_array<core::string> scenes(MemLabel::TempAlloc);
    scenes.push_back(core::string("Assets/Scenes/Main.vexra"));
    if (!WriteGlobalManagers(produced, folder, scenes, error))
        return false;

    SerializedFileWriter scene(SerializedFileWriterOptions{});
    // If the object cannot be created, level0 is still written, without objects.
    if (GameObject* root = CreateGameObject("Root"))
    {
        produced.Add(root);
        scene.AddObject(1, *root);
        if (Component* transform = root->GetTransform())
            scene.AddObject(2, *transform);
    }
    return WriteFile(scene, folder, "level0", error);
}

bool WriteSampleBundle(const core::string& sources, const core::string& bundle, core::string& error)
{
    const core::string data = AppendPathName(bundle, core::string("Data"));
    // Managed is only created here; nothing is put into it.
    if (!MakeFolder(data, error) || !MakeFolder(AppendPathName(bundle, core::string("Managed")), error))
        return false;
    Produced produced;
    static const char* const kScenes[] = {"level0", "level1"};
    dynamic_array<core::string> scenes(MemLabel::TempAlloc);
    // The same table drives the build list and the file loop, so list position, level file and
    // shared assets number stay in step: the second entry gives level1 and sharedassets1.assets.
    for (const char* scene : kScenes)
        scenes.push_back(Format("Assets/Scenes/%s.vexra", scene));
    if (!WriteGlobalManagers(produced, data, scenes, error))
        return false;
    for (size_t i = 0; i < sizeof(kScenes) / sizeof(kScenes[0]); ++i)
    {
        core::string text;
        const core::string source = AppendPathName(sources, Format("%s.scene", kScenes[i]));
        if (!ReadStringFromFile(&text, source))
        {
            error = core::string("cannot read ") + source;
            return false;
        }
        // Objects of both scenes stay alive in produced until the function returns, but parent
        // names are looked up only within one text, so level1 cannot refer to an object of level0.
        if (!WriteSceneFromText(produced, text, data, kScenes[i], error))
            return false;
        SerializedFileWriter shared(SerializedFileWriterOptions{});
        Object* preload = produced.Add(ProduceByName("PreloadData"));
        if (preload != nullptr)
            shared.AddObject(1, *preload);
        if (!WriteFile(shared, data, Format("sharedassets%d.assets", static_cast<int>(i)).c_str(), error))
            return false;
    }
    return true;
}

bool SampleBundleFolder::Create(const core::string& sources, core::string& error)
{
    // Remembers whether the file system was made here, so that Remove leaves one that already
    // existed alone. The persistent manager is created in either case.
    ownFileSystem = GetFileSystem() == nullptr;
    if (ownFileSystem)
        CreateFileSystem();
    CreatePersistentManager();
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/vexra-bundle-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
    {
        error = "Cannot create a folder under /tmp";
        return false;
    }
    // Stored before the bundle is written, so Remove can delete a partly written folder after a
    // failure.
    folder = pattern;
    return WriteSampleBundle(sources, folder, error);
}

void SampleBundleFolder::Remove()
{
    DestroyPersistentManager();
    // Without a successful mkdtemp the folder is empty and there is nothing to delete. Clearing it
    // and the flag below keeps a later call from repeating those steps.
    if (!folder.empty())
        DeleteFileOrDirectory(folder);
    folder.clear();
    if (ownFileSystem)
        DestroyFileSystem();
    ownFileSystem = false;
}

// Builds the path only, without checking that the file exists. It points into the bundle between a
// successful Create and Remove, which clears the folder.
core::string SampleBundleFolder::Data(const char* file) const
{
    return AppendPathName(AppendPathName(folder, core::string("Data")), core::string(file));
}
