#include "Runtime/PlayerDataWriter/PlayerDataFixture.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <set>
#include <utility>
#include <vector>

#include <unistd.h>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/RenderSources/GraphicsSettingsSource.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Files/DirectoryUtility.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/VersionNumber.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/PlayerDataWriter/PlayerDataFixtureComponents.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/PlayerDataWriter/PlayerSettingsSource.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/RenderLoop/LightProbes.h"
#include "Runtime/Textures/LightmapSettings.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/RenderLoop/RenderSettings.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"
#include "Runtime/Player/RuntimeInitializeOnLoadManager.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
Object* ProduceByName(const char* className)
{
    const ClassType* type = FindTypeByName(className);
    return type != nullptr ? Object::Produce(type, 0, MemLabel::BaseObject, kCreateObjectDefault) : nullptr;
}

// The objects made for writing. Managers take their slot in the manager table when they are made;
// the table is given back as it was, so that writing a bundle inside a running program (the tests)
// does not replace that program's own managers.
struct Produced
{
    dynamic_array<Object*> objects{MemLabel::TempAlloc};
    int32_t managers[kManagerCount] = {};
    Produced()
    {
        for (int32_t slot = 0; slot < kManagerCount; ++slot)
            if (Object* manager = GetGameManagerIfExists(slot))
                managers[slot] = manager->GetInstanceID();
    }
    ~Produced()
    {
        DestroyAll();
        for (int32_t slot = 0; slot < kManagerCount; ++slot)
            if (managers[slot] != 0)
                if (Object* manager = Object::IDToPointer(managers[slot]))
                    SetGameManager(slot, manager);
    }
    void DestroyAll()
    {
        // A game object goes with its components and its children: only the roots are destroyed.
        dynamic_array<int32_t> gameObjects(MemLabel::TempAlloc);
        for (Object* object : objects)
        {
            if (!object->Is<GameObject>())
                Object::Delete(object);
            else if (static_cast<GameObject*>(object)->GetTransform() == nullptr ||
                     static_cast<Transform*>(static_cast<GameObject*>(object)->GetTransform())->GetParent() == nullptr)
                gameObjects.push_back(object->GetInstanceID());
        }
        for (int32_t id : gameObjects)
            if (Object* object = Object::IDToPointer(id))
                DestroyObject(object);
        // An animator given its controller built a playable graph, whose release its destruction
        // posted to the director: nothing else runs the director's commands while writing.
        DirectorManager::Get().ProcessCommands();
    }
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
    if (IsDirectoryCreated(folder) || CreateDirectoryRecursive(folder))
        return true;
    error = core::string("cannot create ") + folder;
    return false;
}

// The game assembly every script of the sample bundle belongs to, after the engine assembly and
// the UI framework's, whose components (of its two namespaces) any scene may use.
constexpr const char* kEngineAssembly = "VexraEngine.dll";
constexpr const char* kUIFrameworkAssembly = "VexraUI.dll";
constexpr const char* kUIFrameworkNamespaces[] = {"VexraEngine.UI", "VexraEngine.EventSystems"};
constexpr const char* kGameAssembly = "Sample.dll";
// The assets file loaded with the global managers, before any scene: the script assets follow
// the preload data.
constexpr const char* kGlobalAssetsFile = "globalgamemanagers.assets";
// The kit's atlas class (of the game assembly), the script of the atlases ".atlas" sources make.
constexpr const char* kAtlasClass = "UIAtlas";
constexpr int64_t kFirstScriptPathID = 2;
// The source of the initialize-on-load lists, beside the scene sources.
constexpr const char* kInitializeOnLoadSource = "initialize-on-load.txt";
// The source of the graphics settings (GraphicsSettingsSource.h), beside them; optional.
constexpr const char* kGraphicsSettingsSource = "graphics-settings.txt";
// The source of the player settings' splash members (PlayerSettingsSource.h), beside them;
// optional. Without it the written settings turn the splash off.
constexpr const char* kPlayerSettingsSource = "player-settings.txt";
// The marker of a bundle with the 3D physics manager (default settings), beside them; optional.
constexpr const char* kPhysicsSettingsSource = "physics-settings.txt";
// The marker of a bundle with the legacy multiplayer's network manager (default settings); optional.
constexpr const char* kNetworkSettingsSource = "network-settings.txt";
constexpr const char* kMasterServerSettingsSource = "master-server-settings.txt";
// The bundle's build list, game assembly, layer names and resources, beside them; optional
// (without it the scenes "level0", "level1" of "Sample.dll").
constexpr const char* kBuildSettingsSource = "build-settings.txt";
// The folder of the prefab sources the build list names, beside them.
constexpr const char* kResourcesFolder = "resources";
// The application's property list, beside them; optional, copied into the bundle folder as it is
// (the platform's bundle reads it at launch and reports a file it cannot read).
constexpr const char* kInfoPropertyList = "Info.plist";

// What the global managers of a bundle with scripts carry beyond the fixture's: the scripting
// manager with the assembly list and the initialize-on-load method lists.
struct ScriptingManagers
{
    // (before?, class name with namespace, method name) in the order they run.
    struct Method
    {
        bool before;
        core::string className;
        core::string methodName;
    };
    dynamic_array<Method> initializeOnLoad{MemLabel::TempAlloc};
    // The script classes (with namespaces) of every scene, each once: their script assets.
    dynamic_array<core::string> scriptClasses{MemLabel::TempAlloc};
    // The assembly the scripts belong to, and the namespaces whose scripts are of another one.
    core::string gameAssembly{kGameAssembly};
    dynamic_array<std::pair<core::string, core::string> > namespaceAssemblies{MemLabel::TempAlloc};
    // The assembly of a script class ("Namespace.Class"): its namespace's as the build list maps
    // it, else the UI framework's for the framework's namespaces, else the game assembly.
    core::string AssemblyOf(const core::string& className) const
    {
        const size_t dot = className.rfind('.');
        if (dot == core::string::npos)
            return gameAssembly;
        for (const auto& mapped : namespaceAssemblies)
            if (mapped.first.size() == dot && std::strncmp(mapped.first.c_str(), className.c_str(), dot) == 0)
                return mapped.second;
        for (const char* framework : kUIFrameworkNamespaces)
            if (std::strlen(framework) == dot && std::strncmp(framework, className.c_str(), dot) == 0)
                return core::string(kUIFrameworkAssembly);
        return gameAssembly;
    }
    // Named layers (index 8..31, name) and user tags for the tag manager; none of either: the
    // bundle has no tag manager.
    dynamic_array<std::pair<int32_t, core::string> > layers{MemLabel::TempAlloc};
    dynamic_array<core::string> tags{MemLabel::TempAlloc};
    // The build settings' VR devices, in order ("vrdevice <name>").
    dynamic_array<core::string> vrDevices{MemLabel::TempAlloc};
    // The transform each script class needs on its object ("require <class> <transform class>"):
    // every object carrying a behaviour of the class is written with that transform, so that no
    // component the class adds when it wakes (the kit's panel adds a canvas, which needs a
    // RectTransform) replaces the object's Transform, which would leave every reference to it dead.
    dynamic_array<std::pair<core::string, const ClassType*> > requiredTransforms{MemLabel::TempAlloc};
    // The resource container: each path (lower case) with the file holding its prefab, whose root
    // game object is that file's first object, or with the shared-assets file holding its texture
    // or controller at its path id.
    struct Resource
    {
        core::string path;
        core::string file;
        int32_t rootInstanceID;
        int64_t pathID = 1;
    };
    dynamic_array<Resource> resources{MemLabel::TempAlloc};
};

// The build list's layer names and user tags (in order) into a tag manager.
void RegisterBuildListNames(TagManager& tags, const ScriptingManagers& scripting)
{
    for (const auto& layer : scripting.layers)
        tags.RegisterLayer(static_cast<uint32_t>(layer.first), layer.second);
    for (size_t i = 0; i < scripting.tags.size(); ++i)
        tags.RegisterTag(TagManager::kFirstUserTag + static_cast<uint32_t>(i), scripting.tags[i]);
}

int32_t IndexOfName(dynamic_array<core::string>& names, const core::string& name)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<int32_t>(i);
    names.push_back(name);
    return static_cast<int32_t>(names.size() - 1);
}

// Splits "Namespace.Class" at its last point ("Class" alone has no namespace).
void SplitClassName(const core::string& fullName, core::string& nameSpace, core::string& className)
{
    const size_t dot = fullName.rfind('.');
    nameSpace = dot == core::string::npos ? core::string() : core::string(fullName.c_str(), dot);
    className = dot == core::string::npos ? fullName : core::string(fullName.c_str() + dot + 1);
}

void FillInitializeOnLoadLists(RuntimeInitializeOnLoadManager& manager, const ScriptingManagers& scripting)
{
    for (const ScriptingManagers::Method& method : scripting.initializeOnLoad)
    {
        core::string nameSpace, className;
        SplitClassName(method.className, nameSpace, className);
        RuntimeInitializeClassInfo classInfo;
        classInfo.assemblyNameIndex = IndexOfName(manager.GetAssemblyNames(), scripting.AssemblyOf(method.className));
        classInfo.namespaceIndex = IndexOfName(manager.GetNamespaceNames(), nameSpace);
        classInfo.className = className;
        dynamic_array<RuntimeInitializeClassInfo>& classes = manager.GetClassInfos();
        int32_t classIndex = -1;
        for (size_t i = 0; i < classes.size(); ++i)
            if (classes[i].assemblyNameIndex == classInfo.assemblyNameIndex &&
                classes[i].namespaceIndex == classInfo.namespaceIndex && classes[i].className == className)
                classIndex = static_cast<int32_t>(i);
        if (classIndex < 0)
        {
            classInfo.methodIndex = static_cast<int32_t>(manager.GetMethodInfos().size());
            classes.push_back(classInfo);
            classIndex = static_cast<int32_t>(classes.size() - 1);
        }
        ++classes[classIndex].numOfMethods;
        RuntimeInitializeMethodInfo methodInfo;
        methodInfo.classIndex = classIndex;
        methodInfo.methodName = method.methodName;
        methodInfo.orderNumber = static_cast<int32_t>(manager.GetMethodInfos().size());
        manager.GetMethodInfos().push_back(methodInfo);
        (method.before ? manager.GetBeforeOrder() : manager.GetAfterOrder()).push_back(methodInfo.orderNumber);
    }
}

// "globalgamemanagers" with the start-up managers, the scripting manager and the build settings
// listing the scenes, and "globalgamemanagers.assets" with the preload data; with scripting, also
// the game assembly, the script assets and the initialize-on-load lists.
int32_t MakeSplashTexture(const core::string& file, core::string& error, void* userData)
{
    Texture* texture = static_cast<SceneAssets*>(userData)->TextureFromText(file, error);
    return texture != nullptr ? texture->GetInstanceID() : 0;
}

int32_t MakeSplashLogo(const core::string& file, core::string& error, void* userData)
{
    Sprite* sprite = static_cast<SceneAssets*>(userData)->SpriteFromText(file, error);
    return sprite != nullptr ? sprite->GetInstanceID() : 0;
}

// The player settings' splash members: from the bundle's source when there is one (its textures
// made from their sources into splashAssets), else the splash turned off.
bool SetSplashMembers(PlayerSettings& settings, const core::string* sources, SceneAssets& splashAssets,
                      const core::string& folder, core::string& error)
{
    SplashScreenSettings& splash = settings.EditSplashScreen();
    splash.showSplashScreen = false;
    const core::string source =
        sources != nullptr ? AppendPathName(*sources, core::string(kPlayerSettingsSource)) : core::string();
    if (source.empty() || !IsFileCreated(source))
        return true;
    core::string text;
    if (!ReadStringFromFile(&text, source))
    {
        error = core::string("cannot read ") + source;
        return false;
    }
    splashAssets.SetSourcesFolder(*sources);
    splashAssets.SetDataFolder(folder);
    return ReadPlayerSettingsSource(text, kPlayerSettingsSource, settings, &MakeSplashTexture, &MakeSplashLogo, &splashAssets,
                                    error);
}

// The network manager's GUID of a resource prefab: four FNV-1a words of its lower-case path.
NetworkAssetGUID NetworkPrefabGUIDOf(const core::string& path)
{
    NetworkAssetGUID guid;
    for (uint32_t word = 0; word < 4; ++word)
    {
        uint32_t hash = 2166136261u ^ word;
        for (char c : path)
            hash = (hash ^ uint8_t(c)) * 16777619u;
        guid.words[word] = hash;
    }
    return guid;
}

bool WriteGlobalManagers(Produced& produced, const core::string& folder, const dynamic_array<core::string>& scenes,
                         const ScriptingManagers* scripting, const core::string* graphicsSource,
                         const core::string* sources, core::string& error)
{
    SerializedFileWriter managers(SerializedFileWriterOptions{});
    SceneAssets splashAssets;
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
        {kDelayedCallManager, "DelayedCallManager"},   {kAudioManager, "AudioManager"},
        {kCloudWebServicesManager, "CloudWebServicesManager"},
    };
    for (const ManagerFile& manager : kManagers)
    {
        Object* object = produced.Add(ProduceByName(manager.className));
        if (object == nullptr)
        {
            error = core::string("cannot produce ") + manager.className;
            return false;
        }
        if (manager.slot == kPlayerSettings &&
            !SetSplashMembers(*static_cast<PlayerSettings*>(object), sources, splashAssets, folder, error))
            return false;
        if (manager.slot == kBuildSettings)
        {
            BuildSettings& settings = *static_cast<BuildSettings*>(object);
            for (const core::string& scene : scenes)
                settings.EditScenes().push_back(scene);
            settings.SetVersion(GetEngineVersionString());
            if (scripting != nullptr)
                for (const core::string& device : scripting->vrDevices)
                    settings.EditEnabledVRDevices().push_back(device);
            // A release build, as a bundle ships: a development build's frames carry the watermark.
            settings.SetFlags(settings.HasShadows(), settings.HasSoftShadows(), settings.HasLocalLightShadows(),
                              settings.IsDynamicBatchingEnabled(), false, settings.UsesOnMouseEvents());
        }
        if (manager.slot == kGraphicsSettings && graphicsSource != nullptr &&
            !ReadGraphicsSettingsSource(*graphicsSource, kGraphicsSettingsSource, *static_cast<GraphicsSettings*>(object),
                                        managers, error))
            return false;
        if (manager.slot == kRuntimeInitializeOnLoadManager && scripting != nullptr)
            FillInitializeOnLoadLists(*static_cast<RuntimeInitializeOnLoadManager*>(object), *scripting);
        managers.AddObject(manager.slot + 1, *object);
    }
    // A bundle whose sources hold the physics settings file gets the physics manager, with its
    // defaults (the file's text is not read yet); without it the 3D physics does not step. The
    // network settings file does the same for the legacy multiplayer's network manager, the master
    // server settings file for its master server interface.
    struct MarkedManager
    {
        const char* marker;
        const char* className;
        int32_t slot;
    };
    for (const MarkedManager& marked : {MarkedManager{kPhysicsSettingsSource, "PhysicsManager", kPhysicsManager},
                                        MarkedManager{kNetworkSettingsSource, "NetworkManager", kNetworkManager},
                                        MarkedManager{kMasterServerSettingsSource, "MasterServerInterface",
                                                      kMasterServerInterface}})
    {
        if (sources == nullptr || !IsFileCreated(AppendPathName(*sources, core::string(marked.marker))))
            continue;
        Object* manager = produced.Add(ProduceByName(marked.className));
        if (manager == nullptr)
        {
            error = core::string("cannot produce ") + marked.className;
            return false;
        }
        manager->Reset();
        // The build list's resource prefabs (the roots at path id 1; a texture or controller
        // follows the preload data) are the network manager's prefabs: what scripts may
        // instantiate across the network (each under a GUID made from its path).
        if (marked.slot == kNetworkManager && scripting != nullptr)
            for (const ScriptingManagers::Resource& resource : scripting->resources)
                if (resource.pathID == 1)
                    static_cast<NetworkManager*>(manager)->SetAssetToPrefab(NetworkPrefabGUIDOf(resource.path),
                                                                            resource.rootInstanceID);
        managers.AddObject(marked.slot + 1, *manager);
    }
    // The layer names and the resource container, when the build list gives any.
    if (scripting != nullptr && (!scripting->layers.empty() || !scripting->tags.empty()))
    {
        TagManager* tags = static_cast<TagManager*>(produced.Add(ProduceByName("TagManager")));
        if (tags == nullptr)
        {
            error = core::string("cannot produce TagManager");
            return false;
        }
        RegisterBuildListNames(*tags, *scripting);
        managers.AddObject(kTagManager + 1, *tags);
    }
    if (scripting != nullptr && !scripting->resources.empty())
    {
        ResourceManager* resources = static_cast<ResourceManager*>(produced.Add(ProduceByName("ResourceManager")));
        if (resources == nullptr)
        {
            error = core::string("cannot produce ResourceManager");
            return false;
        }
        for (const ScriptingManagers::Resource& resource : scripting->resources)
        {
            managers.MapInstanceID(resource.rootInstanceID, managers.AddExternalReference(resource.file.c_str()),
                                   resource.pathID);
            resources->AddEntry(resource.path.c_str(), resource.rootInstanceID);
        }
        managers.AddObject(kResourceManager + 1, *resources);
    }
    SerializedFileWriter assets(SerializedFileWriterOptions{});
    Object* preload = produced.Add(ProduceByName("PreloadData"));
    if (preload != nullptr)
        assets.AddObject(1, *preload);
    // The scripting manager, which the player cannot run without: the engine assembly alone, or
    // with scripts the game assembly too and the list of script assets.
    MonoManager* monoManager = static_cast<MonoManager*>(produced.Add(ProduceByName("MonoManager")));
    if (monoManager == nullptr)
    {
        error = core::string("cannot produce MonoManager");
        return false;
    }
    // The engine assembly, then with scripts the UI framework's (as the player registers its
    // modules), the game assembly and the further ones of the namespaces, each once.
    dynamic_array<const char*> assemblies(MemLabel::TempAlloc);
    assemblies.push_back(kEngineAssembly);
    if (scripting != nullptr)
    {
        assemblies.push_back(kUIFrameworkAssembly);
        if (scripting->gameAssembly != kUIFrameworkAssembly)
            assemblies.push_back(scripting->gameAssembly.c_str());
        for (const auto& mapped : scripting->namespaceAssemblies)
            if (std::find_if(assemblies.begin(), assemblies.end(), [&](const char* name) {
                    return mapped.second == name;
                }) == assemblies.end())
                assemblies.push_back(mapped.second.c_str());
    }
    monoManager->SetAssemblyNames(assemblies.data(), assemblies.size());
    int32_t assetsFile = 0;
    int64_t nextAssetPathID = kFirstScriptPathID;
    if (scripting != nullptr)
    {
        assetsFile = managers.AddExternalReference(kGlobalAssetsFile);
        dynamic_array<int32_t> scriptIDs(MemLabel::TempAlloc);
        for (size_t i = 0; i < scripting->scriptClasses.size(); ++i)
        {
            MonoScript* script = static_cast<MonoScript*>(produced.Add(ProduceByName("MonoScript")));
            if (script == nullptr)
            {
                error = core::string("cannot produce MonoScript");
                return false;
            }
            core::string nameSpace, className;
            SplitClassName(scripting->scriptClasses[i], nameSpace, className);
            script->Init(core::string(), className, nameSpace, scripting->AssemblyOf(scripting->scriptClasses[i]), false);
            script->SetName(className.c_str());
            const int64_t pathID = static_cast<int64_t>(i) + kFirstScriptPathID;
            assets.AddObject(pathID, *script);
            managers.MapInstanceID(script->GetInstanceID(), assetsFile, pathID);
            scriptIDs.push_back(script->GetInstanceID());
            nextAssetPathID = pathID + 1;
        }
        monoManager->SetScripts(scriptIDs.data(), scriptIDs.size());
    }
    managers.AddObject(kMonoManager + 1, *monoManager);
    // The splash textures and logo sprites follow the script assets.
    if (!splashAssets.Empty())
    {
        if (assetsFile == 0)
            assetsFile = managers.AddExternalReference(kGlobalAssetsFile);
        if (!splashAssets.Write(assets, managers, assetsFile, folder, "globalgamemanagers.assets.resource", error,
                                nextAssetPathID))
            return false;
    }
    return WriteFile(managers, folder, "globalgamemanagers", error) &&
           WriteFile(assets, folder, kGlobalAssetsFile, error);
}

// --- Scene sources ------------------------------------------------------------------------------
//
// One game object a line, "name" or "name parent" (the parent comes earlier), optionally followed
// by its local position "@x,y,z" and a turn about z "^degrees", and its settings "layer=", "tag=",
// "active=", "scale=" (ApplyGameObjectSetting); a line "+ Namespace.Class field=value ..." adds a script
// behaviour of that class (of the game assembly) to the game object above it, with values for its
// serialized fields: 12 or -3 an int, 1.5 a float, "text" a string, layers:UI,12 a layer mask (of
// the layers named or numbered), curve:0,0;0.5,30,10,0;3,40 an animation curve (its keys: time
// and value, optionally the in and out slopes, 0 otherwise), vector:100,50 a vector (two, three or
// four finite numbers: a Vector2, Vector3 or Vector4); "+ Class setting=value ..." naming an engine component adds that component with its settings
// (PlayerDataFixtureComponents.h). "#" starts a comment outside quotes.

using ScriptField = SceneFieldValue;

struct ScriptBehaviour
{
    core::string className;   // with its namespace
    dynamic_array<ScriptField> fields{MemLabel::TempAlloc};
    int32_t behaviourID = 0;  // the engine behaviour standing in the game object's component list
};

// The line of text at start, without its line feed, and start moved past it; false at the end.
bool NextLine(const core::string& text, size_t& start, core::string& line)
{
    if (start >= text.size())
        return false;
    size_t end = text.find('\n', start);
    if (end == core::string::npos)
        end = text.size();
    line = core::string(text.c_str() + start, end - start);
    start = end + 1;
    return true;
}

// Splits a line into words at blanks; a double-quoted run is one word (quotes kept), "#" outside
// quotes ends the line. False for an unterminated quote.
bool SplitWords(const core::string& line, dynamic_array<core::string>& words)
{
    words.clear();
    size_t i = 0;
    while (i < line.size())
    {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        if (i >= line.size() || line[i] == '#')
            break;
        core::string word;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#')))
        {
            if (line[i] == '"')
                quoted = !quoted;
            word.push_back(line[i]);
            ++i;
        }
        if (quoted)
            return false;
        words.push_back(word);
    }
    return true;
}

// The keys of a curve:... field's text, "time,value[,inSlope,outSlope]" each, separated by ";":
// at least one, every number finite, the times not decreasing. False for another text.
bool ParseCurveKeys(const core::string& text, std::vector<std::array<float, 4>>* keys)
{
    size_t start = 0;
    size_t count = 0;
    float lastTime = -INFINITY;
    while (start <= text.size())
    {
        size_t end = text.find(';', start);
        if (end == core::string::npos)
            end = text.size();
        std::array<float, 4> key{0.0f, 0.0f, 0.0f, 0.0f};
        size_t numbers = 0;
        const char* at = text.c_str() + start;
        const char* const stop = text.c_str() + end;
        while (at < stop)
        {
            char* next = nullptr;
            errno = 0;
            const float value = std::strtof(at, &next);
            if (next == at || next > stop || errno != 0 || !std::isfinite(value) || numbers == 4)
                return false;
            key[numbers++] = value;
            at = next;
            if (at < stop && *at++ != ',')
                return false;
            if (at == stop && stop[-1] == ',')
                return false;
        }
        if ((numbers != 2 && numbers != 4) || key[0] < lastTime)
            return false;
        lastTime = key[0];
        if (keys != nullptr)
            keys->push_back(key);
        ++count;
        start = end + 1;
    }
    return count > 0;
}

// The numbers of a vector:... field's text: two to four finite numbers separated by single commas,
// into values; their count, 0 for another text.
int32_t ParseVectorNumbers(const char* text, size_t length, float* values)
{
    const char* at = text;
    const char* const stop = text + length;
    int32_t count = 0;
    while (at < stop)
    {
        if (count == 4 || *at == ' ' || *at == '+' || *at == ',')
            return 0;
        char* next = nullptr;
        errno = 0;
        const float value = std::strtof(at, &next);
        if (next == at || next > stop || errno != 0 || !std::isfinite(value))
            return 0;
        values[count++] = value;
        at = next;
        if (at < stop && *at++ != ',')
            return 0;
        if (at == stop && stop[-1] == ',')
            return 0;
    }
    return count >= 2 ? count : 0;
}

// The texts of a strings:... field's list: double-quoted texts (without quotes inside) separated by
// single commas, into texts; an empty list is none. False for another text.
bool ParseStringList(const core::string& text, std::vector<core::string>* texts)
{
    size_t at = 0;
    while (at < text.size())
    {
        if (text[at] != '"')
            return false;
        const size_t close = text.find('"', at + 1);
        if (close == core::string::npos)
            return false;
        if (texts != nullptr)
            texts->push_back(core::string(text.c_str() + at + 1, close - at - 1));
        at = close + 1;
        if (at == text.size())
            break;
        if (text[at] != ',' || at + 1 == text.size())
            return false;
        ++at;
    }
    return true;
}

// The files of an assets:... field's list: &"file" items separated by single commas (at least
// one), into files. False for another text.
bool ParseAssetList(const core::string& text, std::vector<core::string>* files)
{
    size_t at = 0;
    while (true)
    {
        if (at + 2 >= text.size() || text[at] != '&' || text[at + 1] != '"')
            return false;
        const size_t close = text.find('"', at + 2);
        if (close == core::string::npos || close == at + 2)
            return false;
        if (files != nullptr)
            files->push_back(core::string(text.c_str() + at + 2, close - at - 2));
        at = close + 1;
        if (at == text.size())
            return true;
        if (text[at] != ',' || at + 1 == text.size())
            return false;
        ++at;
    }
}

bool ParseField(const core::string& word, ScriptField& field, core::string* reason = nullptr);

// The end of the run of text from at that stops before the first of stops outside double quotes
// (the text's size when none comes).
size_t EndOutsideQuotes(const core::string& text, size_t at, const char* stops)
{
    bool quoted = false;
    for (; at < text.size(); ++at)
    {
        if (text[at] == '"')
            quoted = !quoted;
        else if (!quoted && std::strchr(stops, text[at]) != nullptr)
            return at;
    }
    return text.size();
}

// What a kind of field is called in the reasons a list of records gives.
const char* FieldKindName(const ScriptField& field)
{
    switch (field.kind)
    {
        case ScriptField::kInt: return "an int";
        case ScriptField::kFloat: return "a float";
        case ScriptField::kString: return "a quoted string";
        case ScriptField::kVector:
            return field.intValue == 2   ? "a two-number vector"
                   : field.intValue == 3 ? "a three-number vector"
                                         : "a four-number vector";
        case ScriptField::kObject: return "an object *\"...\"";
        case ScriptField::kAsset: return "an asset &\"...\"";
        default: return "a list, a curve or a layer mask";
    }
}

// The records of a records:... field's list, {name=value;name=value;...} each (the values as a
// behaviour's fields are given, but for lists, curves and masks), separated by single commas;
// "records:" alone is an empty list. Every record names the same fields with the same kinds but
// for references, which a record may leave out (a null reference). The fields go into
// field.records in the order the records first name them, their count into field.intValue.
// False with the reason.
bool ParseRecordList(const core::string& text, ScriptField& field, core::string& reason)
{
    std::vector<std::vector<ScriptField>> given;
    size_t at = 0;
    while (at < text.size())
    {
        const int number = static_cast<int>(given.size()) + 1;
        if (text[at] != '{')
        {
            reason = Format("record %d of '%s' does not start with '{'", number, field.name.c_str());
            return false;
        }
        const size_t close = EndOutsideQuotes(text, at + 1, "}");
        if (close == text.size())
        {
            reason = Format("record %d of '%s' is not closed by '}'", number, field.name.c_str());
            return false;
        }
        given.emplace_back();
        for (size_t start = at + 1; start < close;)
        {
            const size_t end = std::min(EndOutsideQuotes(text, start, ";"), close);
            const core::string word(text.c_str() + start, end - start);
            ScriptField value;
            if (!ParseField(word, value))
            {
                reason = Format("record %d of '%s': '%s' is not name=value with an int, a float, a quoted string, a "
                                "vector, &\"file\" or *\"object\"",
                                number, field.name.c_str(), word.c_str());
                return false;
            }
            if (value.kind != ScriptField::kInt && value.kind != ScriptField::kFloat && value.kind != ScriptField::kString &&
                value.kind != ScriptField::kVector && value.kind != ScriptField::kObject && value.kind != ScriptField::kAsset)
            {
                reason = Format("record %d of '%s': the field '%s' is %s, which a record does not hold", number,
                                field.name.c_str(), value.name.c_str(), FieldKindName(value));
                return false;
            }
            for (const ScriptField& earlier : given.back())
                if (earlier.name == value.name)
                {
                    reason = Format("record %d of '%s' names '%s' twice", number, field.name.c_str(), value.name.c_str());
                    return false;
                }
            given.back().push_back(value);
            start = end + 1;
            if (end + 1 == close)
            {
                reason = Format("record %d of '%s' ends with ';'", number, field.name.c_str());
                return false;
            }
        }
        at = close + 1;
        if (at == text.size())
            break;
        if (text[at] != ',' || at + 1 == text.size())
        {
            reason = Format("record %d of '%s' is followed by something else than ',' and the next record", number,
                            field.name.c_str());
            return false;
        }
        ++at;
    }
    // The layout: every field some record names, in the order they are first named, with its kind
    // from the first record naming it.
    std::vector<const ScriptField*> layout;
    for (const std::vector<ScriptField>& record : given)
        for (const ScriptField& value : record)
        {
            bool known = false;
            for (const ScriptField* seen : layout)
                known = known || seen->name == value.name;
            if (!known)
                layout.push_back(&value);
        }
    field.records.clear();
    for (size_t r = 0; r < given.size(); ++r)
        for (const ScriptField* shape : layout)
        {
            const ScriptField* found = nullptr;
            for (const ScriptField& value : given[r])
                if (value.name == shape->name)
                    found = &value;
            const bool reference = shape->kind == ScriptField::kObject || shape->kind == ScriptField::kAsset;
            if (found == nullptr && !reference)
            {
                reason = Format("record %d of '%s' leaves out '%s' (only a reference may be left out)",
                                static_cast<int>(r) + 1, field.name.c_str(), shape->name.c_str());
                return false;
            }
            if (found != nullptr && (found->kind != shape->kind ||
                                     (found->kind == ScriptField::kVector && found->intValue != shape->intValue)))
            {
                reason = Format("record %d of '%s': '%s' is %s where an earlier record's is %s", static_cast<int>(r) + 1,
                                field.name.c_str(), shape->name.c_str(), FieldKindName(*found), FieldKindName(*shape));
                return false;
            }
            ScriptField value;
            if (found != nullptr)
                value = *found;
            else
            {
                value.name = shape->name;
                value.kind = shape->kind;   // no text: a null reference
            }
            field.records.push_back(value);
        }
    field.intValue = static_cast<int32_t>(given.size());
    return true;
}

// "name=value": an int, a float (with a point or an exponent), a quoted string, &"file", a
// reference to the asset made from that file, or *"Name" / *"Name:Class", a reference to the game
// object of that name in the same file or to its component of the class (a script class with its
// namespace, or an engine class), resolved once the whole file is read (ResolveObjectReferences);
// records:{...},{...} a list of records (ParseRecordList), whose reason goes into reason.
bool ParseField(const core::string& word, ScriptField& field, core::string* reason)
{
    const size_t equals = word.find('=');
    if (equals == core::string::npos || equals == 0)
        return false;
    field.name = core::string(word.c_str(), equals);
    const char* value = word.c_str() + equals + 1;
    const size_t length = word.size() - equals - 1;
    if (length >= 3 && (value[0] == '&' || value[0] == '*') && value[1] == '"' && value[length - 1] == '"')
    {
        field.kind = value[0] == '&' ? ScriptField::kAsset : ScriptField::kObject;
        field.text = core::string(value + 2, length - 3);
        return !field.text.empty() && field.text.find('"') == core::string::npos && field.text[0] != ':' &&
               field.text[field.text.size() - 1] != ':';
    }
    if (length > 6 && std::strncmp(value, "curve:", 6) == 0)
    {
        field.kind = ScriptField::kCurve;
        field.text = core::string(value + 6, length - 6);
        return ParseCurveKeys(field.text, nullptr);
    }
    if (length >= 7 && std::strncmp(value, "vector:", 7) == 0)
    {
        field.kind = ScriptField::kVector;
        field.intValue = ParseVectorNumbers(value + 7, length - 7, field.vector);
        return field.intValue != 0;
    }
    if (length >= 8 && std::strncmp(value, "strings:", 8) == 0)
    {
        field.kind = ScriptField::kStrings;
        field.text = core::string(value + 8, length - 8);
        return ParseStringList(field.text, nullptr);
    }
    if (length > 7 && std::strncmp(value, "assets:", 7) == 0)
    {
        field.kind = ScriptField::kAssets;
        field.text = core::string(value + 7, length - 7);
        return ParseAssetList(field.text, nullptr);
    }
    if (length >= 8 && std::strncmp(value, "records:", 8) == 0)
    {
        field.kind = ScriptField::kRecords;
        core::string why;
        if (ParseRecordList(core::string(value + 8, length - 8), field, why))
            return true;
        if (reason != nullptr)
            *reason = why;
        return false;
    }
    if (length > 7 && std::strncmp(value, "layers:", 7) == 0)
    {
        // Resolved against the tag manager's layer names once the line is read (ResolveLayerMask).
        field.kind = ScriptField::kMask;
        field.text = core::string(value + 7, length - 7);
        return true;
    }
    if (length >= 2 && value[0] == '"' && value[length - 1] == '"')
    {
        field.kind = ScriptField::kString;
        field.text = core::string(value + 1, length - 2);
        return field.text.find('"') == core::string::npos;
    }
    if (length == 0)
        return false;
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(value, &end, 10);
    if (*end == '\0' && errno == 0 && number >= INT32_MIN && number <= INT32_MAX)
    {
        field.kind = ScriptField::kInt;
        field.intValue = static_cast<int32_t>(number);
        return true;
    }
    const float decimal = std::strtof(value, &end);
    if (*end != '\0' || errno != 0 || !std::isfinite(decimal))
        return false;
    field.kind = ScriptField::kFloat;
    field.floatValue = decimal;
    return true;
}

// A layers:A,B,... field's mask: each comma-separated word a layer the tag manager names or a
// number 0 to 31. False with the reason.
bool ResolveLayerMask(ScriptField& field, const TagManager& names, core::string& reason)
{
    uint32_t bits = 0;
    size_t start = 0;
    while (start <= field.text.size())
    {
        size_t comma = field.text.find(',', start);
        if (comma == core::string::npos)
            comma = field.text.size();
        const core::string word(field.text.c_str() + start, comma - start);
        char* end = nullptr;
        errno = 0;
        long index = std::strtol(word.c_str(), &end, 10);
        if (word.empty() || *end != '\0' || errno != 0)
            index = word.empty() ? -1 : names.StringToLayer(word);
        if (index < 0 || index >= TagManager::kLayerCount)
        {
            reason = Format("layer '%s' of the mask '%s' is not 0 to 31 nor a layer the tag manager names", word.c_str(),
                            field.name.c_str());
            return false;
        }
        bits |= 1u << static_cast<uint32_t>(index);
        start = comma + 1;
    }
    field.intValue = static_cast<int32_t>(bits);
    return true;
}

void WriteScriptField(RawObjectBuilder& raw, const ScriptField& field, const SceneAssets& assets);

// A behaviour's stored form: the engine fields, then the script's fields in source order.
void BuildBehaviour(RawObjectBuilder& raw, int64_t gameObjectPathID, int32_t scriptFileIndex, int64_t scriptPathID,
                    const ScriptBehaviour& behaviour, const SceneAssets& assets)
{
    raw.PPtr("m_GameObject", "PPtr<GameObject>", 0, gameObjectPathID);
    raw.UInt8("m_Enabled", 1).Align();
    raw.PPtr("m_Script", "PPtr<MonoScript>", scriptFileIndex, scriptPathID);
    raw.String("m_Name", "");
    for (const ScriptField& field : behaviour.fields)
        WriteScriptField(raw, field, assets);
}

// A script field's stored form (its value as the field's type stores it).
void WriteScriptField(RawObjectBuilder& raw, const ScriptField& field, const SceneAssets& assets)
{
    if (field.kind == ScriptField::kInt)
        raw.Int(field.name.c_str(), field.intValue);
    else if (field.kind == ScriptField::kFloat)
        raw.Float(field.name.c_str(), field.floatValue);
    else if (field.kind == ScriptField::kVector)
    {
        // The engine's stored vectors: "Vector2f" (x, y), "Vector3f" (and z), "Vector4f" (and w).
        static const char* const kVectorTypes[] = {"Vector2f", "Vector3f", "Vector4f"};
        static const char* const kAxes[] = {"x", "y", "z", "w"};
        raw.BeginStruct(kVectorTypes[field.intValue - 2], field.name.c_str());
        for (int32_t axis = 0; axis < field.intValue; ++axis)
            raw.Float(kAxes[axis], field.vector[axis]);
        raw.EndStruct();
    }
    else if (field.kind == ScriptField::kMask)
        raw.BeginStruct("BitField", field.name.c_str()).UInt("m_Bits", static_cast<uint32_t>(field.intValue)).EndStruct();
    else if (field.kind == ScriptField::kStrings)
    {
        std::vector<core::string> texts;
        ParseStringList(field.text, &texts);
        std::vector<const char*> values;
        for (const core::string& text : texts)
            values.push_back(text.c_str());
        raw.StringArray(field.name.c_str(), values.data(), values.size());
    }
    else if (field.kind == ScriptField::kAssets)
    {
        // An array of pointers, each element typed as its first asset's reference is.
        struct Place
        {
            int32_t fileIndex = 0;
            int64_t pathID = 0;
        };
        std::vector<core::string> files;
        ParseAssetList(field.text, &files);
        std::vector<Place> places(files.size());
        const char* typeName = "PPtr<Object>";
        for (size_t index = 0; index < files.size(); ++index)
        {
            const char* own = "PPtr<Object>";
            assets.AssetReference(files[index], places[index].fileIndex, places[index].pathID, own);
            if (index == 0)
                typeName = own;
        }
        raw.StructArray(
            field.name.c_str(), typeName, places.size(),
            [](RawObjectBuilder& element, size_t index, const void* context) {
                const Place& place = (*static_cast<const std::vector<Place>*>(context))[index];
                element.Int("m_FileID", place.fileIndex).SInt64("m_PathID", place.pathID);
            },
            &places);
    }
    else if (field.kind == ScriptField::kCurve)
    {
        // The curve's stored form: its keys, then clamped ends and the default rotation order.
        std::vector<std::array<float, 4>> keys;
        ParseCurveKeys(field.text, &keys);
        raw.BeginStruct("AnimationCurve", field.name.c_str());
        raw.StructArray(
            "m_Curve", "Keyframe", keys.size(),
            [](RawObjectBuilder& element, size_t index, const void* context) {
                const std::array<float, 4>& key = (*static_cast<const std::vector<std::array<float, 4>>*>(context))[index];
                element.Float("time", key[0]).Float("value", key[1]).Float("inSlope", key[2]).Float("outSlope", key[3]);
            },
            &keys);
        raw.Int("m_PreInfinity", 2).Int("m_PostInfinity", 2).Int("m_RotationOrder", 4).EndStruct();
    }
    else if (field.kind == ScriptField::kRecords)
    {
        // An array of the records' class, each element the record's fields in the layout's
        // order (the element's class name is not known here: the reader matches by name).
        struct Records
        {
            const ScriptField* field;
            const SceneAssets* assets;
        };
        const Records records{&field, &assets};
        raw.StructArray(
            field.name.c_str(), "Generic Mono", static_cast<size_t>(field.intValue),
            [](RawObjectBuilder& element, size_t index, const void* context) {
                const Records& list = *static_cast<const Records*>(context);
                const size_t count = list.field->records.size() / static_cast<size_t>(list.field->intValue);
                for (size_t f = 0; f < count; ++f)
                    WriteScriptField(element, list.field->records[index * count + f], *list.assets);
                element.Align();
            },
            &records);
    }
    else if (field.kind == ScriptField::kObject)
    {
        // Path ids are the file's own (file index 0); the game object, or a component.
        const bool component = field.text.find(':') != core::string::npos;
        raw.PPtr(field.name.c_str(), component ? "PPtr<Component>" : "PPtr<GameObject>", 0, field.objectPathID);
    }
    else if (field.kind == ScriptField::kAsset)
    {
        int32_t fileIndex = 0;
        int64_t pathID = 0;
        const char* typeName = "PPtr<Object>";
        assets.AssetReference(field.text, fileIndex, pathID, typeName);   // made when the source was read
        raw.PPtr(field.name.c_str(), typeName, fileIndex, pathID);
    }
    else
        raw.String(field.name.c_str(), field.text.c_str());
}

// A parsed scene source: its game objects (made) and the script behaviours to add to them.
struct SceneSource
{
    dynamic_array<GameObject*> made{MemLabel::TempAlloc};
    dynamic_array<ScriptBehaviour> behaviours{MemLabel::TempAlloc};
    // Index into made (not braces: an int array would take the label as its first element).
    dynamic_array<int32_t> ownerOfBehaviour = dynamic_array<int32_t>(MemLabel::TempAlloc);
    // The assets the scene's native components name, for its shared-assets file.
    SceneAssets assets;
    // Made by the first "= RenderSettings" line; written with the scene (none: the scene has none).
    RenderSettings* renderSettings = nullptr;
    // Made by the "= LightmapSettings gi=..." line: the scene's realtime GI mapping, filled when
    // the scene is written from the renderers put on the folder's charts.
    LightmapSettings* lightmapSettings = nullptr;
    // Made with the lightmap settings when their GI listing names a probe set; written before them.
    LightProbes* lightProbes = nullptr;
};

// "= LightmapSettings gi="folder"": the scene's lightmap settings with realtime GI from the files
// the GI precompute tool wrote into that folder beside the sources. False with the reason.
bool ParseSceneLightmapSettings(Produced& produced, const dynamic_array<ScriptField>& fields, SceneSource& scene,
                                core::string& reason)
{
    if (scene.lightmapSettings != nullptr)
    {
        reason = "the scene has its LightmapSettings already";
        return false;
    }
    if (fields.size() != 1 || fields[0].name != "gi" || fields[0].kind != ScriptField::kString)
    {
        reason = "LightmapSettings takes gi=\"<folder>\" alone";
        return false;
    }
    scene.lightmapSettings = static_cast<LightmapSettings*>(produced.Add(ProduceByName("LightmapSettings")));
    if (scene.lightmapSettings == nullptr)
    {
        reason = "cannot produce LightmapSettings";
        return false;
    }
    scene.lightmapSettings->Reset();
    if (!scene.assets.SetGIFolder(fields[0].text, reason))
        return false;
    // The listing's probe set becomes the scene's light probes, the set's slice starting at probe 0.
    const std::vector<Vector3f>& positions = scene.assets.GetGIProbes();
    if (positions.empty())
        return true;
    scene.lightProbes = static_cast<LightProbes*>(produced.Add(ProduceByName("LightProbes")));
    if (scene.lightProbes == nullptr)
    {
        reason = "cannot produce LightProbes";
        return false;
    }
    for (const Vector3f& position : positions)
        scene.lightProbes->GetData().positions.push_back(position);
    const SortedKeyRecord table[] = {{scene.assets.GetGIProbeSet(), 0}};
    scene.lightProbes->SetProbeSetTable(table, 1);
    scene.lightmapSettings->SetLightProbesID(scene.lightProbes->GetInstanceID());
    return true;
}

// The GI files of the scene into <data>/Assets/Scenes/GI/<scene name>, the folder the player's
// realtime GI reads for the scene's build path.
bool CopySceneGIFiles(const SceneSource& source, const core::string& data, const core::string& sceneName,
                      core::string& error)
{
    const core::string& from = source.assets.GetGIFolder();
    if (from.empty())
        return true;
    const core::string to = AppendPathName(data, "Assets/Scenes/GI/" + sceneName);
    std::set<core::string> files;
    GetFolderContentsAtPath(from, true, files, kFolderContentsRelativeToBase, from);
    for (const core::string& file : files)
    {
        const core::string path = AppendPathName(from, file);
        if (IsDirectoryCreated(path))
            continue;
        core::string bytes;
        const core::string target = AppendPathName(to, file);
        if (!ReadStringFromFile(&bytes, path) || !CreateDirectoryRecursive(DeleteLastPathNameComponent(target)) ||
            !WriteBytesToFile(bytes.data(), bytes.size(), target))
        {
            error = core::string("cannot copy the GI file ") + path + " to " + target;
            return false;
        }
    }
    return true;
}

// "@x,y,z": three finite floats.
bool ParsePosition(const core::string& word, Vector3f& position)
{
    float values[3];
    const char* at = word.c_str() + 1;
    for (int i = 0; i < 3; ++i)
    {
        char* end = nullptr;
        errno = 0;
        values[i] = std::strtof(at, &end);
        if (end == at || errno != 0 || !std::isfinite(values[i]) || *end != (i < 2 ? ',' : '\0'))
            return false;
        at = end + 1;
    }
    position = Vector3f(values[0], values[1], values[2]);
    return true;
}

// A setting of a game object line after its name: "layer=<0..31>" or "layer=<name>" (a quoted name
// may hold blanks), "tag=<name>", "active=0|1" and "scale=<s>" or "scale=<x,y,z>", the names those of the tag manager's lists (the
// built-in ones and the build list's). False with the reason.
bool ApplyGameObjectSetting(GameObject& gameObject, const core::string& word, const TagManager& names,
                            core::string& reason)
{
    const size_t equals = word.find('=');
    const core::string key(word.c_str(), equals);
    core::string value(word.c_str() + equals + 1);
    if (value.size() >= 2 && value[0] == '"' && value[value.size() - 1] == '"')
        value = core::string(value.c_str() + 1, value.size() - 2);
    if (key == "layer")
    {
        char* end = nullptr;
        errno = 0;
        long index = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || errno != 0)
            index = names.StringToLayer(value);
        if (index < 0 || index >= TagManager::kLayerCount)
        {
            reason = Format("layer '%s' is not 0 to 31 nor a layer the tag manager names", value.c_str());
            return false;
        }
        gameObject.SetLayer(static_cast<uint32_t>(index));
        return true;
    }
    if (key == "tag")
    {
        const int32_t tag = names.StringToTag(value);
        if (tag < 0)
        {
            reason = Format("tag '%s' is not a tag the tag manager names", value.c_str());
            return false;
        }
        gameObject.SetTag(static_cast<uint16_t>(tag));
        return true;
    }
    if (key == "active" && (value == "0" || value == "1"))
    {
        gameObject.SetActive(value == "1");
        return true;
    }
    if (key == "scale")
    {
        // One factor for the three axes, or x,y,z; finite and not 0 (a flat transform inverts to
        // nothing).
        Vector3f scale;
        char* end = nullptr;
        errno = 0;
        const float uniform = std::strtof(value.c_str(), &end);
        bool parsed = false;
        if (!value.empty() && *end == '\0' && errno == 0 && std::isfinite(uniform))
        {
            scale = Vector3f(uniform, uniform, uniform);
            parsed = true;
        }
        else
            parsed = ParsePosition(core::string("@") + value, scale);
        if (!parsed || scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f)
        {
            reason = Format("scale '%s' is not a factor or x,y,z of finite numbers other than 0", value.c_str());
            return false;
        }
        static_cast<Transform*>(gameObject.GetTransform())->SetLocalScale(scale);
        return true;
    }
    reason = Format("'%s' is not layer=<0..31 or name>, tag=<name>, active=0|1 or scale=<s or x,y,z>", word.c_str());
    return false;
}

// What a prefab's "< <path> [parent] [@x,y,z]" line needs: the sources folder its prefab sources
// are read from ("resources/<path>.prefab") and the paths being copied (a copy inside itself is
// refused).
struct PrefabCopies
{
    core::string sources;
    dynamic_array<core::string> open{MemLabel::TempAlloc};
};

bool ParseScene(Produced& produced, const core::string& text, const char* sourceName, const TagManager& names,
                SceneSource& scene, core::string& error, PrefabCopies* copies = nullptr);

// "< <path> [parent] [@x,y,z]": the objects of the prefab at that resource path, made again here,
// its root under the parent (an object above the line) at the position. False with the reason.
bool CopyPrefab(Produced& produced, dynamic_array<core::string>& words, const char* sourceName, int lineNumber,
                const TagManager& names, SceneSource& scene, PrefabCopies* copies, core::string& error)
{
    Vector3f position = Vector3f::zero;
    const bool placed = words.size() >= 3 && words.back()[0] == '@';
    if (placed && !ParsePosition(words.back(), position))
    {
        error = Format("%s line %d: '%s' is not a position @x,y,z", sourceName, lineNumber, words.back().c_str());
        return false;
    }
    if (placed)
        words.pop_back();
    if (copies == nullptr || words.size() < 2 || words.size() > 3 || words[1].find('"') != core::string::npos ||
        words[1].find("..") != core::string::npos || words[1][0] == '/')
    {
        error = Format("%s line %d: expected \"< <resource path> [parent] [@x,y,z]\"", sourceName, lineNumber);
        return false;
    }
    const core::string& path = words[1];
    for (const core::string& open : copies->open)
        if (open == path)
        {
            error = Format("%s line %d: the prefab '%s' copies itself", sourceName, lineNumber, path.c_str());
            return false;
        }
    GameObject* parent = nullptr;
    if (words.size() == 3)
    {
        for (GameObject* candidate : scene.made)
            if (words[2] == candidate->GetName())
                parent = candidate;
        if (parent == nullptr)
        {
            error = Format("%s line %d: unknown parent '%s'", sourceName, lineNumber, words[2].c_str());
            return false;
        }
    }
    const core::string copiedName = Format("resources/%s.prefab", path.c_str());
    const core::string file = AppendPathName(copies->sources, copiedName);
    core::string text;
    if (!IsFileCreated(file) || !ReadStringFromFile(&text, file))
    {
        error = Format("%s line %d: no prefab '%s' (%s)", sourceName, lineNumber, path.c_str(), copiedName.c_str());
        return false;
    }
    // The copy's asset files are named from its own folder.
    const core::string folder = scene.assets.GetSourcesFolder();
    scene.assets.SetSourcesFolder(core::string(file.c_str(), file.rfind('/')));
    copies->open.push_back(path);
    const size_t first = scene.made.size();
    const bool parsed = ParseScene(produced, text, copiedName.c_str(), names, scene, error, copies);
    copies->open.pop_back();
    scene.assets.SetSourcesFolder(folder);
    if (!parsed)
        return false;
    if (scene.made.size() == first)
    {
        error = Format("%s line %d: the prefab '%s' has no game object", sourceName, lineNumber, path.c_str());
        return false;
    }
    Transform* root = static_cast<Transform*>(scene.made[first]->GetTransform());
    if (parent != nullptr)
        root->SetParent(static_cast<Transform*>(parent->GetTransform()), kLocalPositionStays);
    if (placed)
        root->SetLocalPosition(position);
    return true;
}

bool ParseScene(Produced& produced, const core::string& text, const char* sourceName, const TagManager& names,
                SceneSource& scene, core::string& error, PrefabCopies* copies)
{
    // The fields of a '+' line after the class name; false with the error set.
    auto parseFields = [&](const dynamic_array<core::string>& words, int lineNumber, dynamic_array<ScriptField>& fields,
                           bool behaviourFields = false) {
        for (size_t w = 2; w < words.size(); ++w)
        {
            ScriptField field;
            core::string why;
            if (!ParseField(words[w], field, &why))
            {
                if (!why.empty())
                {
                    error = Format("%s line %d: %s", sourceName, lineNumber, why.c_str());
                    return false;
                }
                error = Format("%s line %d: '%s' is not name=value with an int, a float, a quoted string, &\"file\" "
                               "or *\"object\"",
                               sourceName, lineNumber, words[w].c_str());
                return false;
            }
            if (field.kind == ScriptField::kObject && !behaviourFields)
            {
                error = Format("%s line %d: only a script behaviour's field names an object *\"%s\"", sourceName,
                               lineNumber, field.text.c_str());
                return false;
            }
            field.where = Format("%s line %d", sourceName, lineNumber);
            core::string reason;
            if (field.kind == ScriptField::kMask && (!behaviourFields || !ResolveLayerMask(field, names, reason)))
            {
                error = behaviourFields ? Format("%s line %d: %s", sourceName, lineNumber, reason.c_str())
                                        : Format("%s line %d: only a script behaviour's field is a layer mask '%s'",
                                                 sourceName, lineNumber, field.name.c_str());
                return false;
            }
            if (field.kind == ScriptField::kCurve && !behaviourFields)
            {
                error = Format("%s line %d: only a script behaviour's field is a curve '%s'", sourceName, lineNumber,
                               field.name.c_str());
                return false;
            }
            if (field.kind == ScriptField::kStrings && !behaviourFields)
            {
                error = Format("%s line %d: only a script behaviour's field is a list of texts '%s'", sourceName,
                               lineNumber, field.name.c_str());
                return false;
            }
            if (field.kind == ScriptField::kVector && !behaviourFields)
            {
                error = Format("%s line %d: only a script behaviour's field is a vector '%s'", sourceName, lineNumber,
                               field.name.c_str());
                return false;
            }
            if (field.kind == ScriptField::kAsset && !scene.assets.ReferencedAssetFromFile(field.text, reason))
            {
                error = Format("%s line %d: %s", sourceName, lineNumber, reason.c_str());
                return false;
            }
            if (field.kind == ScriptField::kRecords)
            {
                if (!behaviourFields)
                {
                    error = Format("%s line %d: only a script behaviour's field is a list of records '%s'", sourceName,
                                   lineNumber, field.name.c_str());
                    return false;
                }
                for (ScriptField& value : field.records)
                {
                    value.where = Format("%s line %d", sourceName, lineNumber);
                    if (value.kind == ScriptField::kAsset && !value.text.empty() &&
                        !scene.assets.ReferencedAssetFromFile(value.text, reason))
                    {
                        error = Format("%s line %d: %s", sourceName, lineNumber, reason.c_str());
                        return false;
                    }
                }
            }
            if (field.kind == ScriptField::kAssets)
            {
                if (!behaviourFields)
                {
                    error = Format("%s line %d: only a script behaviour's field is a list of assets '%s'", sourceName,
                                   lineNumber, field.name.c_str());
                    return false;
                }
                std::vector<core::string> files;
                ParseAssetList(field.text, &files);
                for (const core::string& file : files)
                    if (!scene.assets.ReferencedAssetFromFile(file, reason))
                    {
                        error = Format("%s line %d: %s", sourceName, lineNumber, reason.c_str());
                        return false;
                    }
            }
            fields.push_back(field);
        }
        return true;
    };
    dynamic_array<GameObject*>& made = scene.made;
    dynamic_array<core::string> words(MemLabel::TempAlloc);
    size_t start = 0;
    int lineNumber = 0;
    core::string line;
    while (NextLine(text, start, line))
    {
        ++lineNumber;
        if (!SplitWords(line, words))
        {
            error = Format("%s line %d: a quote is not closed", sourceName, lineNumber);
            return false;
        }
        if (words.empty())
            continue;
        if (words[0] == "=")
        {
            if (words.size() >= 2 && words[1] == "LightmapSettings")
            {
                dynamic_array<ScriptField> settings(MemLabel::TempAlloc);
                core::string reason;
                if (!parseFields(words, lineNumber, settings))
                    return false;
                if (!ParseSceneLightmapSettings(produced, settings, scene, reason))
                {
                    error = Format("%s line %d: %s", sourceName, lineNumber, reason.c_str());
                    return false;
                }
                continue;
            }
            if (words.size() < 2 || words[1] != "RenderSettings")
            {
                error = Format("%s line %d: '=' needs the scene manager RenderSettings or LightmapSettings", sourceName,
                               lineNumber);
                return false;
            }
            if (scene.renderSettings == nullptr)
            {
                scene.renderSettings = static_cast<RenderSettings*>(produced.Add(ProduceByName("RenderSettings")));
                if (scene.renderSettings == nullptr)
                {
                    error = "cannot produce RenderSettings";
                    return false;
                }
                scene.renderSettings->Reset();
            }
            dynamic_array<ScriptField> settings(MemLabel::TempAlloc);
            core::string reason;
            if (!parseFields(words, lineNumber, settings) ||
                !ApplySceneRenderSettings(*scene.renderSettings, settings, scene.assets, reason))
            {
                if (!reason.empty())
                    error = Format("%s line %d: %s", sourceName, lineNumber, reason.c_str());
                return false;
            }
            continue;
        }
        if (words[0] == "<")
        {
            if (!CopyPrefab(produced, words, sourceName, lineNumber, names, scene, copies, error))
                return false;
            continue;
        }
        if (words[0] == "+")
        {
            if (made.empty())
            {
                error = Format("%s line %d: a script behaviour before the first game object", sourceName, lineNumber);
                return false;
            }
            if (words.size() < 2 || words[1].find('"') != core::string::npos || words[1].find('=') != core::string::npos)
            {
                error = Format("%s line %d: '+' needs a script class name", sourceName, lineNumber);
                return false;
            }
            if (const ClassType* type = FindTypeByName(words[1].c_str());
                type != nullptr && type->IsDerivedFrom(Transform::GetClassTypeStatic()))
            {
                error = Format("%s line %d: a game object has its %s already", sourceName, lineNumber, words[1].c_str());
                return false;
            }
            if (IsNativeComponentClass(words[1].c_str()))
            {
                dynamic_array<ScriptField> settings(MemLabel::TempAlloc);
                if (!parseFields(words, lineNumber, settings))
                    return false;
                for (const ScriptField& setting : settings)
                    if (setting.kind == ScriptField::kAsset)
                    {
                        error = Format("%s line %d: an engine component's setting names its file as a quoted string",
                                       sourceName, lineNumber);
                        return false;
                    }
                core::string reason;
                if (MakeNativeComponent(*made.back(), words[1].c_str(), settings, scene.assets, reason) == nullptr)
                {
                    error = Format("%s line %d: %s", sourceName, lineNumber, reason.c_str());
                    return false;
                }
                continue;
            }
            ScriptBehaviour behaviour;
            behaviour.className = words[1];
            if (!parseFields(words, lineNumber, behaviour.fields, true))
                return false;
            scene.behaviours.push_back(behaviour);
            scene.ownerOfBehaviour.push_back(static_cast<int32_t>(made.size() - 1));
            continue;
        }
        // The game object's settings (a word with '=' after the name), applied once it is made.
        dynamic_array<core::string> settings(MemLabel::TempAlloc);
        for (size_t w = 1; w < words.size();)
        {
            if (words[w].find('=') == core::string::npos)
            {
                ++w;
                continue;
            }
            settings.push_back(words[w]);
            words.erase(words.begin() + w);
        }
        float degrees = 0.0f;
        // ^degrees turns about z; ^x,y,z turns by the three angles (degrees, about z, then x, then y).
        Vector3f angles = Vector3f::zero;
        const bool turned = words.size() >= 2 && words.back()[0] == '^';
        const bool turnedAbout = turned && words.back().find(',') != core::string::npos;
        if (turnedAbout)
        {
            if (!ParsePosition(words.back(), angles))
            {
                error = Format("%s line %d: '%s' is not a turn ^x,y,z", sourceName, lineNumber, words.back().c_str());
                return false;
            }
            words.pop_back();
        }
        else if (turned)
        {
            char* end = nullptr;
            degrees = std::strtof(words.back().c_str() + 1, &end);
            if (end == words.back().c_str() + 1 || *end != '\0' || !std::isfinite(degrees))
            {
                error = Format("%s line %d: '%s' is not an angle ^degrees", sourceName, lineNumber, words.back().c_str());
                return false;
            }
            words.pop_back();
        }
        Vector3f position = Vector3f::zero;
        const bool placed = words.size() >= 2 && words.back()[0] == '@';
        if (placed)
        {
            if (!ParsePosition(words.back(), position))
            {
                error = Format("%s line %d: '%s' is not a position @x,y,z", sourceName, lineNumber, words.back().c_str());
                return false;
            }
            words.pop_back();
        }
        if (words.size() > 2 || words[0].size() > 127 || words[0].find('"') != core::string::npos)
        {
            error = Format("%s line %d: expected \"name\" or \"name parent\"", sourceName, lineNumber);
            return false;
        }
        GameObject* gameObject = CreateGameObject(words[0].c_str());
        if (gameObject == nullptr)
        {
            error = core::string("cannot create the game object ") + words[0];
            return false;
        }
        produced.Add(gameObject);
        if (words.size() == 2)
        {
            GameObject* parent = nullptr;
            for (GameObject* candidate : made)
                if (words[1] == candidate->GetName())
                    parent = candidate;
            if (parent == nullptr)
            {
                error = Format("%s line %d: unknown parent '%s'", sourceName, lineNumber, words[1].c_str());
                return false;
            }
            static_cast<Transform*>(gameObject->GetTransform())
                ->SetParent(static_cast<Transform*>(parent->GetTransform()), kLocalPositionStays);
        }
        if (placed)
            static_cast<Transform*>(gameObject->GetTransform())->SetLocalPosition(position);
        if (turnedAbout)
            static_cast<Transform*>(gameObject->GetTransform())
                ->SetLocalRotation(EulerToQuaternion(angles * 0.017453292f));
        else if (turned)
        {
            const float half = degrees * 0.5f * 0.017453292f;
            static_cast<Transform*>(gameObject->GetTransform())
                ->SetLocalRotation(Quaternionf(0.0f, 0.0f, std::sin(half), std::cos(half)));
        }
        for (const core::string& setting : settings)
        {
            core::string reason;
            if (!ApplyGameObjectSetting(*gameObject, setting, names, reason))
            {
                error = Format("%s line %d: %s", sourceName, lineNumber, reason.c_str());
                return false;
            }
        }
        made.push_back(gameObject);
    }
    return true;
}

// The game object a *"Name[:Class]" field names, found once the whole file (its prefab copies too)
// is read: exactly one object of the name, holding a component of the class when one is named (a
// behaviour of that script class, or an engine component of that class or derived from it).
// False with the field's file and line.
bool ResolveObjectReference(SceneSource& source, ScriptField& field, core::string& error);

// The *"Name[:Class]" fields of a behaviour and of its lists of records (a record's null
// reference names nothing).
template <class Behaviour, class Visit>
bool ForEachObjectField(Behaviour& behaviour, Visit&& visit)
{
    for (auto& field : behaviour.fields)
    {
        if (field.kind == ScriptField::kObject && !visit(field))
            return false;
        if (field.kind == ScriptField::kRecords)
            for (auto& value : field.records)
                if (value.kind == ScriptField::kObject && !value.text.empty() && !visit(value))
                    return false;
    }
    return true;
}

bool ResolveObjectReferences(SceneSource& source, core::string& error)
{
    for (ScriptBehaviour& behaviour : source.behaviours)
        if (!ForEachObjectField(behaviour, [&](ScriptField& field) { return ResolveObjectReference(source, field, error); }))
            return false;
    return true;
}

// One *"Name[:Class]" field (ResolveObjectReferences).
bool ResolveObjectReference(SceneSource& source, ScriptField& field, core::string& error)
{
    const size_t colon = field.text.find(':');
    const core::string name(field.text.c_str(), colon == core::string::npos ? field.text.size() : colon);
    const core::string className(colon == core::string::npos ? "" : field.text.c_str() + colon + 1);
    int32_t found = -1, count = 0;
    for (size_t i = 0; i < source.made.size(); ++i)
        if (name == source.made[i]->GetName())
        {
            found = static_cast<int32_t>(i);
            ++count;
        }
    if (count != 1)
    {
        error = count == 0 ? Format("%s: no game object '%s' in the file", field.where.c_str(), name.c_str())
                           : Format("%s: %d game objects are named '%s'", field.where.c_str(), count, name.c_str());
        return false;
    }
    bool holds = className.empty();
    for (size_t b = 0; b < source.behaviours.size() && !holds; ++b)
        holds = source.ownerOfBehaviour[b] == found && source.behaviours[b].className == className;
    const ClassType* type = holds ? nullptr : FindTypeByName(className.c_str());
    if (!holds && type != nullptr && type->IsDerivedFrom(Component::GetClassTypeStatic()))
        holds = source.made[found]->QueryComponentByType(type) != nullptr;
    if (!holds)
    {
        error = Format("%s: the game object '%s' has no %s", field.where.c_str(), name.c_str(), className.c_str());
        return false;
    }
    field.objectIndex = found;
    return true;
}

// Every object carrying a behaviour of a class the build list requires a transform for takes
// that transform now (its values, father and children handed over), before the file's references
// are resolved and its path ids given. False with the reason.
bool GiveRequiredTransforms(SceneSource& source, const ScriptingManagers& scripting, core::string& error)
{
    for (size_t b = 0; b < source.behaviours.size(); ++b)
        for (const auto& required : scripting.requiredTransforms)
        {
            if (source.behaviours[b].className != required.first)
                continue;
            GameObject& owner = *source.made[static_cast<size_t>(source.ownerOfBehaviour[b])];
            const Component* transform = owner.GetTransform();
            if (transform != nullptr && transform->GetType()->IsDerivedFrom(required.second))
                continue;
            core::string reason;
            if (AddComponent(owner, required.second, &reason) == nullptr)
            {
                error = Format("%s: %s", owner.GetName(), reason.c_str());
                return false;
            }
        }
    return true;
}

// Whether a behaviour names an object of its file (a *"Name[:Class]" field).
bool NamesObjectsOfItsFile(const ScriptBehaviour& behaviour)
{
    bool names = false;
    ForEachObjectField(behaviour, [&](const ScriptField&) {
        names = true;
        return false;
    });
    return names;
}

// The path ids of a scene file's objects, once every behaviour is in its game object's component
// list: each game object, then its components in list order, but for the behaviours that name
// objects of the file, which come after every other object (a file is read in path id order, so
// what they name is read before them); then the path ids of what their *"Name[:Class]" fields
// name. objectPathID[i] is made[i]'s, componentPathID[i][c] its component c's.
struct ScenePathIDs
{
    dynamic_array<int64_t> objectPathID = dynamic_array<int64_t>(MemLabel::TempAlloc);
    std::vector<std::vector<int64_t>> componentPathID;
    int64_t next = 1;
};

const ScriptBehaviour* BehaviourOfComponent(const SceneSource& source, const Component& component)
{
    for (const ScriptBehaviour& candidate : source.behaviours)
        if (candidate.behaviourID == component.GetInstanceID())
            return &candidate;
    return nullptr;
}

void PlaceSceneObjects(SceneSource& source, ScenePathIDs& ids)
{
    ids.componentPathID.resize(source.made.size());
    for (size_t i = 0; i < source.made.size(); ++i)
    {
        const GameObject& gameObject = *source.made[i];
        ids.objectPathID.push_back(ids.next++);
        ids.componentPathID[i].assign(gameObject.GetComponentCount(), 0);
        for (size_t c = 0; c < gameObject.GetComponentCount(); ++c)
        {
            const ScriptBehaviour* behaviour = BehaviourOfComponent(source, gameObject.GetComponentAtIndex(c));
            if (behaviour == nullptr || !NamesObjectsOfItsFile(*behaviour))
                ids.componentPathID[i][c] = ids.next++;
        }
    }
    for (size_t i = 0; i < source.made.size(); ++i)
        for (int64_t& pathID : ids.componentPathID[i])
            if (pathID == 0)
                pathID = ids.next++;
    for (ScriptBehaviour& behaviour : source.behaviours)
        ForEachObjectField(behaviour, [&](ScriptField& field) {
            VEXRA_ASSERT(field.objectIndex >= 0 && static_cast<size_t>(field.objectIndex) < source.made.size());
            const GameObject& gameObject = *source.made[field.objectIndex];
            field.objectPathID = ids.objectPathID[field.objectIndex];
            const size_t colon = field.text.find(':');
            if (colon == core::string::npos)
                return true;
            const core::string className(field.text.c_str() + colon + 1);
            int32_t scriptID = 0;
            for (size_t b = 0; b < source.behaviours.size() && scriptID == 0; ++b)
                if (source.ownerOfBehaviour[b] == field.objectIndex && source.behaviours[b].className == className)
                    scriptID = source.behaviours[b].behaviourID;
            const ClassType* type = scriptID != 0 ? nullptr : FindTypeByName(className.c_str());
            for (size_t c = 0; c < gameObject.GetComponentCount(); ++c)
            {
                const Component& component = gameObject.GetComponentAtIndex(c);
                if (scriptID != 0 ? component.GetInstanceID() == scriptID : type != nullptr && component.IsDerivedFrom(type))
                {
                    field.objectPathID = ids.componentPathID[field.objectIndex][c];
                    break;
                }
            }
            return true;
        });
}

// A stored type stands for every object of its script type, the first one's layout for them all: two
// behaviours of one class with other fields given (or in another order) each need a script type
// of their own, keyed by the class and the fields' names and kinds.
core::string LayoutKey(const core::string& className, const dynamic_array<ScriptField>& fields)
{
    core::string key = className;
    for (const ScriptField& field : fields)
    {
        key += Format(" %s:%d", field.name.c_str(), static_cast<int>(field.kind));
        if (field.kind == ScriptField::kVector)
            key += Format("/%d", field.intValue);   // a Vector2 and a Vector3 of one name are two layouts
        if (field.kind == ScriptField::kRecords && field.intValue > 0)
        {
            // The records' own layout: the first record's fields (every record has the same).
            key += " {";
            const size_t count = field.records.size() / static_cast<size_t>(field.intValue);
            for (size_t f = 0; f < count; ++f)
                key += Format(" %s:%d/%d", field.records[f].name.c_str(), static_cast<int>(field.records[f].kind),
                              field.records[f].kind == ScriptField::kVector ? field.records[f].intValue : 0);
            key += " }";
        }
    }
    return key;
}

// The script asset of a class: its path id in the global managers' assets file.
int64_t ScriptPathID(const dynamic_array<core::string>& scriptClasses, const core::string& className)
{
    for (size_t i = 0; i < scriptClasses.size(); ++i)
        if (scriptClasses[i] == className)
            return static_cast<int64_t>(i) + kFirstScriptPathID;
    return 0;
}

// The scene file and its shared-assets file with the preload data. The script assets the
// behaviours name are in the global managers' assets file, loaded before any scene.
bool WriteScene(Produced& produced, SceneSource& source, const dynamic_array<core::string>& scriptClasses,
                const core::string& folder, const char* sceneName, const char* sharedName, core::string& error)
{
    // The assets the native components name follow the preload data; the scene names them through
    // its shared-assets file.
    SerializedFileWriter shared(SerializedFileWriterOptions{});
    SerializedFileWriter scene(SerializedFileWriterOptions{});
    if (Object* preload = produced.Add(ProduceByName("PreloadData")))
        shared.AddObject(1, *preload);
    if (!source.assets.Empty())
    {
        core::string resource(sharedName);
        resource = core::string(resource.c_str(), resource.rfind('.')) + ".resource";
        const SceneAtlasScript atlasScript{kGlobalAssetsFile, ScriptPathID(scriptClasses, core::string(kAtlasClass))};
        if (!source.assets.Write(shared, scene, scene.AddExternalReference(sharedName), folder, resource.c_str(), error,
                                 2, atlasScript))
            return false;
    }
    // The state machine behaviours the controllers name follow the assets: script objects without
    // a game object, their script assets in the global managers' assets file.
    if (!source.assets.GetScriptAssets().empty())
    {
        const int32_t scriptsFile = shared.AddExternalReference(kGlobalAssetsFile);
        dynamic_array<core::string> sharedClasses(MemLabel::TempAlloc);
        int64_t pathID = 2 + static_cast<int64_t>(source.assets.GetAssetCount());
        for (const SceneAssets::ScriptAsset& asset : source.assets.GetScriptAssets())
        {
            const int64_t script = ScriptPathID(scriptClasses, asset.className);
            const size_t before = sharedClasses.size();
            const int16_t typeIndex = static_cast<int16_t>(IndexOfName(sharedClasses, LayoutKey(asset.className, asset.fields)));
            if (sharedClasses.size() != before)
                shared.AddScriptType(scriptsFile, script);
            ScriptBehaviour behaviour;
            behaviour.className = asset.className;
            behaviour.fields = asset.fields;
            RawObjectBuilder raw("MonoBehaviour");
            BuildBehaviour(raw, 0, scriptsFile, script, behaviour, source.assets);
            shared.MapInstanceID(asset.instanceID, 0, pathID);
            shared.AddRawObject(pathID++, kClassIDMonoBehaviour, raw, typeIndex);
        }
    }
    if (!WriteFile(shared, folder, sharedName, error))
        return false;

    // The behaviours stand in their game objects' component lists as engine behaviours; the file
    // holds their stored form with the script fields.
    const int32_t scriptsFile = source.behaviours.empty() ? 0 : scene.AddExternalReference(kGlobalAssetsFile);
    dynamic_array<core::string> sceneClasses(MemLabel::TempAlloc);   // the scene's script types (layout keys), in order
    for (ScriptBehaviour& behaviour : source.behaviours)
    {
        const size_t before = sceneClasses.size();
        IndexOfName(sceneClasses, LayoutKey(behaviour.className, behaviour.fields));
        if (sceneClasses.size() != before)
            scene.AddScriptType(scriptsFile, ScriptPathID(scriptClasses, behaviour.className));
    }
    for (size_t b = 0; b < source.behaviours.size(); ++b)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(ProduceByName("MonoBehaviour"));
        if (behaviour == nullptr)
        {
            error = core::string("cannot produce MonoBehaviour");
            return false;
        }
        behaviour->Reset();
        source.made[source.ownerOfBehaviour[b]]->AddComponentInternal(behaviour);
        source.behaviours[b].behaviourID = behaviour->GetInstanceID();
    }
    ScenePathIDs ids;
    PlaceSceneObjects(source, ids);
    // Written in path id order: the behaviours that name objects of the file after the rest.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < source.made.size(); ++i)
        {
            GameObject* gameObject = source.made[i];
            if (pass == 0)
                scene.AddObject(ids.objectPathID[i], *gameObject);
            for (size_t c = 0; c < gameObject->GetComponentCount(); ++c)
            {
                Component& component = gameObject->GetComponentAtIndex(c);
                const int64_t pathID = ids.componentPathID[i][c];
                const ScriptBehaviour* behaviour = BehaviourOfComponent(source, component);
                if ((behaviour != nullptr && NamesObjectsOfItsFile(*behaviour)) != (pass == 1))
                    continue;
                if (behaviour == nullptr)
                {
                    scene.AddObject(pathID, component);
                    continue;
                }
                RawObjectBuilder raw("MonoBehaviour");
                BuildBehaviour(raw, ids.objectPathID[i], scriptsFile, ScriptPathID(scriptClasses, behaviour->className),
                               *behaviour, source.assets);
                scene.MapInstanceID(component.GetInstanceID(), 0, pathID);
                scene.AddRawObject(pathID, kClassIDMonoBehaviour, raw,
                                   static_cast<int16_t>(IndexOfName(sceneClasses, LayoutKey(behaviour->className, behaviour->fields))));
            }
        }
    int64_t pathID = ids.next;
    if (source.renderSettings != nullptr)
        scene.AddObject(pathID++, *source.renderSettings);
    if (source.lightProbes != nullptr)
        scene.AddObject(pathID++, *source.lightProbes);
    if (source.lightmapSettings != nullptr)
    {
        source.assets.FillGIMapping(source.lightmapSettings->GetEnlightenSceneMapping());
        scene.AddObject(pathID++, *source.lightmapSettings);
    }
    return WriteFile(scene, folder, sceneName, error);
}

// The bundle's initialize-on-load source: "before Namespace.Class Method" or "after ...", one a
// line, in the order they run; "#" starts a comment.
bool ReadInitializeOnLoadList(const core::string& text, const char* sourceName, ScriptingManagers& scripting,
                              core::string& error)
{
    dynamic_array<core::string> words(MemLabel::TempAlloc);
    size_t start = 0;
    int lineNumber = 0;
    core::string line;
    while (NextLine(text, start, line))
    {
        ++lineNumber;
        if (!SplitWords(line, words) || (!words.empty() && (words.size() != 3 || (words[0] != "before" && words[0] != "after"))))
        {
            error = Format("%s line %d: expected \"before Namespace.Class Method\" or \"after Namespace.Class Method\"",
                           sourceName, lineNumber);
            return false;
        }
        if (!words.empty())
            scripting.initializeOnLoad.push_back(ScriptingManagers::Method{words[0] == "before", words[1], words[2]});
    }
    return true;
}

// The bundle's build list: "scene <name>" (in build order), "assembly <file> [<namespace>]" (the
// scripts' assembly, or that of the namespace's scripts), "layer <8..31>
// <name>", "tag <name>" (user tags in order), "resource <path>" (its prefab source
// "resources/<path>.prefab", else its texture or controller source "resources/<path>.texture" or
// ".controller"), "require <script class> <transform class>" (the objects carrying the class
// are written with that transform) and "vrdevice <name>" (the VR devices the player asks for, in
// order), one a line; "#" starts a comment. A name is given once.
bool ReadBuildSettings(const core::string& text, dynamic_array<core::string>& scenes,
                       dynamic_array<core::string>& resources, ScriptingManagers& scripting, core::string& error)
{
    dynamic_array<core::string> words(MemLabel::TempAlloc);
    size_t start = 0;
    int lineNumber = 0;
    core::string line;
    auto fail = [&](const char* reason) {
        error = Format("%s line %d: %s", kBuildSettingsSource, lineNumber, reason);
        return false;
    };
    auto listed = [](const dynamic_array<core::string>& names, const core::string& name) {
        for (const core::string& candidate : names)
            if (candidate == name)
                return true;
        return false;
    };
    bool assemblyGiven = false;
    while (NextLine(text, start, line))
    {
        ++lineNumber;
        if (!SplitWords(line, words))
            return fail("unbalanced quotes");
        if (words.empty())
            continue;
        const core::string& statement = words[0];
        const bool nameOnly = words.size() == 2 && words[1].find('"') == core::string::npos;
        if (statement == "scene" && nameOnly && words[1].find('/') == core::string::npos)
        {
            if (listed(scenes, words[1]))
                return fail("the scene is listed twice");
            scenes.push_back(words[1]);
        }
        else if (statement == "assembly" && nameOnly)
        {
            if (assemblyGiven)
                return fail("the assembly is given twice");
            assemblyGiven = true;
            scripting.gameAssembly = words[1];
        }
        else if (statement == "assembly" && words.size() == 3 && words[1].find('"') == core::string::npos &&
                 words[2].find('"') == core::string::npos)
        {
            for (const auto& mapped : scripting.namespaceAssemblies)
                if (mapped.first == words[2])
                    return fail("the namespace's assembly is given twice");
            scripting.namespaceAssemblies.push_back(std::make_pair(words[2], words[1]));
        }
        else if (statement == "resource" && nameOnly && words[1].find("..") == core::string::npos &&
                 words[1][0] != '/')
        {
            if (listed(resources, words[1]))
                return fail("the resource is listed twice");
            resources.push_back(words[1]);
        }
        else if (statement == "tag" && nameOnly)
        {
            if (listed(scripting.tags, words[1]))
                return fail("the tag is listed twice");
            scripting.tags.push_back(words[1]);
        }
        else if (statement == "layer" && words.size() == 3 && words[2].find('"') == core::string::npos)
        {
            char* end = nullptr;
            const long index = std::strtol(words[1].c_str(), &end, 10);
            if (end == words[1].c_str() || *end != '\0' || index < TagManager::kFirstUserLayer ||
                index >= TagManager::kLayerCount)
                return fail("a layer index is 8 to 31");
            for (const auto& layer : scripting.layers)
                if (layer.first == index || layer.second == words[2])
                    return fail("the layer is named twice");
            scripting.layers.push_back(std::make_pair(static_cast<int32_t>(index), words[2]));
        }
        else if (statement == "vrdevice" && nameOnly)
        {
            if (listed(scripting.vrDevices, words[1]))
                return fail("the VR device is listed twice");
            scripting.vrDevices.push_back(words[1]);
        }
        else if (statement == "require" && words.size() == 3 && words[1].find('"') == core::string::npos)
        {
            const ClassType* type = FindTypeByName(words[2].c_str());
            if (type == nullptr || type == Transform::GetClassTypeStatic() ||
                !type->IsDerivedFrom(Transform::GetClassTypeStatic()))
                return fail("a class requires a transform class other than Transform");
            for (const auto& required : scripting.requiredTransforms)
                if (required.first == words[1])
                    return fail("the class's transform is required twice");
            scripting.requiredTransforms.push_back(std::make_pair(words[1], type));
        }
        else
            return fail("expected \"scene <name>\", \"assembly <file> [<namespace>]\", \"layer <8..31> <name>\", "
                        "\"tag <name>\", \"resource <path>\", \"require <class> <transform class>\" or "
                        "\"vrdevice <name>\"");
    }
    if (scenes.empty())
        return fail("no scene is listed");
    return true;
}

// A text source of the bundle's sources folder; false with the error set when it cannot be read.
bool ReadSource(const core::string& sources, const core::string& name, core::string& text, core::string& error)
{
    const core::string path = AppendPathName(sources, name);
    if (ReadStringFromFile(&text, path))
        return true;
    error = core::string("cannot read ") + path;
    return false;
}

// "A-Z" folded to lower case, as the resource container's paths are looked up.
core::string LowerCaseASCII(const core::string& text)
{
    core::string folded(text);
    for (size_t i = 0; i < folded.size(); ++i)
        if (folded[i] >= 'A' && folded[i] <= 'Z')
            folded[i] = static_cast<char>(folded[i] - 'A' + 'a');
    return folded;
}
}  // namespace

bool WritePlayerDataFixture(const core::string& folder, core::string& error)
{
    if (!MakeFolder(folder, error))
        return false;
    Produced produced;
    dynamic_array<core::string> scenes(MemLabel::TempAlloc);
    scenes.push_back(core::string("Assets/Scenes/Main.vexra"));
    if (!WriteGlobalManagers(produced, folder, scenes, nullptr, nullptr, nullptr, error))
        return false;

    SerializedFileWriter scene(SerializedFileWriterOptions{});
    if (GameObject* root = CreateGameObject("Root"))
    {
        produced.Add(root);
        scene.AddObject(1, *root);
        if (Component* transform = root->GetTransform())
            scene.AddObject(2, *transform);
    }
    return WriteFile(scene, folder, "level0", error);
}

namespace
{
// The text, audio clip, texture, material or controller a resource path names
// ("resources/<path>.json" or ".txt", ".tone" or ".wav", ".texture", ".material" or ".controller"),
// made into the assets; false with the error set when there is neither or it cannot be read.
bool ReadAssetResource(const core::string& sources, const core::string& data, const core::string& resourcePath,
                       SceneAssets& assets, core::string& error)
{
    const core::string stem = AppendPathName(sources, Format("%s/%s", kResourcesFolder, resourcePath.c_str()));
    const size_t slash = stem.rfind('/');
    assets.SetSourcesFolder(core::string(stem.c_str(), slash));
    assets.SetDataFolder(data);
    const core::string file(stem.c_str() + slash + 1);
    // A text asset (the layout data and other texts a script reads through Resources.Load) or an
    // audio clip (a sound a script loads by path: a tone source or a WAV file).
    struct Kind
    {
        const char* extension;
        bool text;
    };
    for (const auto& [extension, text] : {Kind{".json", true}, Kind{".txt", true}, Kind{".tone", false}, Kind{".wav", false}})
        if (IsFileCreated(stem + extension))
        {
            if (text ? assets.TextAssetFromFile(file + extension, error) != nullptr
                     : assets.AudioClipFromWav(file + extension, error) != nullptr)
                return true;
            error = Format("%s/%s%s: %s", kResourcesFolder, resourcePath.c_str(), extension, error.c_str());
            return false;
        }
    const bool texture = IsFileCreated(stem + ".texture");
    const bool material = !texture && IsFileCreated(stem + ".material");
    if (texture || material || IsFileCreated(stem + ".controller"))
    {
        if (texture    ? assets.TextureFromText(file + ".texture", error) != nullptr
            : material ? assets.MaterialFromText(file + ".material", error) != nullptr
                       : assets.AnimatorControllerFromText(file + ".controller", error) != nullptr)
            return true;
        // The reason names the file in its folder: name it from the sources folder.
        const size_t folder = resourcePath.rfind('/');
        error = Format("%s/%s%s", kResourcesFolder,
                       folder == core::string::npos ? "" : core::string(resourcePath.c_str(), folder + 1).c_str(), error.c_str());
        return false;
    }
    error = Format("no resource '%s' (%s/%s.prefab, .json, .txt, .tone, .wav, .texture, .material or .controller)", resourcePath.c_str(), kResourcesFolder,
                   resourcePath.c_str());
    return false;
}
}  // namespace

bool WriteSampleBundle(const core::string& sources, const core::string& bundle, core::string& error)
{
    const core::string data = AppendPathName(bundle, core::string("Data"));
    if (!MakeFolder(data, error) || !MakeFolder(AppendPathName(bundle, core::string("Managed")), error))
        return false;
    Produced produced;
    ScriptingManagers scripting;
    // The build list: the scenes (in build order), the game assembly, layers and resources.
    dynamic_array<core::string> sceneNames(MemLabel::TempAlloc);
    dynamic_array<core::string> resourcePaths(MemLabel::TempAlloc);
    if (IsFileCreated(AppendPathName(sources, core::string(kBuildSettingsSource))))
    {
        core::string text;
        if (!ReadSource(sources, core::string(kBuildSettingsSource), text, error) ||
            !ReadBuildSettings(text, sceneNames, resourcePaths, scripting, error))
            return false;
    }
    else
    {
        sceneNames.push_back(core::string("level0"));
        sceneNames.push_back(core::string("level1"));
    }
    dynamic_array<core::string> scenes(MemLabel::TempAlloc);
    for (const core::string& scene : sceneNames)
        scenes.push_back(Format("Assets/Scenes/%s.vexra", scene.c_str()));

    const core::string listSource = AppendPathName(sources, core::string(kInitializeOnLoadSource));
    if (IsFileCreated(listSource))
    {
        core::string list;
        if (!ReadSource(sources, core::string(kInitializeOnLoadSource), list, error) ||
            !ReadInitializeOnLoadList(list, kInitializeOnLoadSource, scripting, error))
            return false;
    }
    core::string graphics;
    const bool hasGraphics = IsFileCreated(AppendPathName(sources, core::string(kGraphicsSettingsSource)));
    if (hasGraphics && !ReadSource(sources, core::string(kGraphicsSettingsSource), graphics, error))
        return false;
    // Every scene and prefab is read first: the script assets of all of them go with the global
    // managers. A prefab is a scene source whose first object is its root.
    std::vector<SceneSource> sceneSources(sceneNames.size());
    std::vector<SceneSource> prefabSources(resourcePaths.size());
    // The names a game object line may give its layer and tag: the built-in ones and the build list's.
    TagManager* names = static_cast<TagManager*>(produced.Add(ProduceByName("TagManager")));
    if (names == nullptr)
    {
        error = core::string("cannot produce TagManager");
        return false;
    }
    RegisterBuildListNames(*names, scripting);
    auto readSource = [&](const core::string& sourceName, const core::string& folder, SceneSource& source,
                          PrefabCopies* copies) {
        core::string text;
        if (!ReadSource(sources, sourceName, text, error))
            return false;
        source.assets.SetSourcesFolder(folder);
        source.assets.SetDataFolder(data);
        if (!ParseScene(produced, text, sourceName.c_str(), *names, source, error, copies) ||
            !GiveRequiredTransforms(source, scripting, error) || !ResolveObjectReferences(source, error))
            return false;
        if (source.made.empty())
        {
            error = sourceName + ": no game object";
            return false;
        }
        for (const ScriptBehaviour& behaviour : source.behaviours)
            IndexOfName(scripting.scriptClasses, behaviour.className);
        for (const SceneAssets::ScriptAsset& asset : source.assets.GetScriptAssets())
            IndexOfName(scripting.scriptClasses, asset.className);
        if (source.assets.HasAtlases())
            IndexOfName(scripting.scriptClasses, core::string(kAtlasClass));
        return true;
    };
    // A scene copies prefabs as a prefab does (a stage's tiles: one line a tile).
    for (size_t i = 0; i < sceneNames.size(); ++i)
    {
        PrefabCopies copies;
        copies.sources = sources;
        if (!readSource(Format("%s.scene", sceneNames[i].c_str()), sources, sceneSources[i], &copies))
            return false;
    }
    for (size_t i = 0; i < resourcePaths.size(); ++i)
    {
        const core::string sourceName = Format("%s/%s.prefab", kResourcesFolder, resourcePaths[i].c_str());
        const core::string path = AppendPathName(sources, sourceName);
        if (!IsFileCreated(path))
        {
            // An asset resource: the texture or controller, the last of its file's assets (after
            // the clips a controller names), which follow the preload data.
            if (!ReadAssetResource(sources, data, resourcePaths[i], prefabSources[i].assets, error))
                return false;
            const SceneAssets& assets = prefabSources[i].assets;
            scripting.resources.push_back(ScriptingManagers::Resource{
                LowerCaseASCII(resourcePaths[i]), Format("sharedresources%d.assets", static_cast<int>(i)),
                assets.LastAssetInstanceID(), 1 + static_cast<int64_t>(assets.GetAssetCount())});
            continue;
        }
        PrefabCopies copies;
        copies.sources = sources;
        copies.open.push_back(resourcePaths[i]);
        if (!readSource(sourceName, core::string(path.c_str(), path.rfind('/')), prefabSources[i], &copies))
            return false;
        scripting.resources.push_back(ScriptingManagers::Resource{LowerCaseASCII(resourcePaths[i]),
                                                                  Format("resources%d.assets", static_cast<int>(i)),
                                                                  prefabSources[i].made.front()->GetInstanceID()});
    }
    if (!WriteGlobalManagers(produced, data, scenes, &scripting, hasGraphics ? &graphics : nullptr, &sources, error))
        return false;
    const core::string infoSource = AppendPathName(sources, core::string(kInfoPropertyList));
    if (IsFileCreated(infoSource))
    {
        core::string info;
        const core::string infoTarget = AppendPathName(bundle, core::string(kInfoPropertyList));
        if (!ReadStringFromFile(&info, infoSource) || !WriteBytesToFile(info.data(), info.size(), infoTarget))
        {
            error = core::string("cannot copy ") + infoSource + " to " + infoTarget;
            return false;
        }
    }
    for (size_t i = 0; i < sceneSources.size(); ++i)
    {
        const core::string scene = Format("level%d", static_cast<int>(i));
        const core::string shared = Format("sharedassets%d.assets", static_cast<int>(i));
        if (!WriteScene(produced, sceneSources[i], scripting.scriptClasses, data, scene.c_str(), shared.c_str(), error) ||
            !CopySceneGIFiles(sceneSources[i], data, sceneNames[i], error))
            return false;
    }
    // Each prefab in its own file (the root first) with the assets it names beside it.
    for (size_t i = 0; i < prefabSources.size(); ++i)
    {
        const core::string shared = Format("sharedresources%d.assets", static_cast<int>(i));
        const core::string objects = Format("resources%d.assets", static_cast<int>(i));
        if (!WriteScene(produced, prefabSources[i], scripting.scriptClasses, data, objects.c_str(), shared.c_str(), error))
            return false;
    }
    return true;
}

bool SampleBundleFolder::Create(const core::string& sources, core::string& error)
{
    char pattern[] = "/tmp/vexra-bundle-XXXXXX";
    StartManagers();
    if (mkdtemp(pattern) == nullptr)
    {
        error = "Cannot create a folder under /tmp";
        return false;
    }
    folder = pattern;
    if (!WriteSampleBundle(sources, folder, error))
        return false;
    return LoadGlobalAssets(error);
}

namespace
{
// The bundles OpenShared wrote, by their sources, removed at exit by the process that wrote them
// (not by a child forked from it).
struct SharedBundles
{
    std::map<std::string, std::string> folders;
    pid_t writer = getpid();
    ~SharedBundles()
    {
        if (getpid() != writer)
            return;
        // The engine's file system may be gone by now.
        std::error_code ignored;
        for (const auto& [sources, folder] : folders)
            std::filesystem::remove_all(folder, ignored);
    }
};
SharedBundles& SharedBundleFolders()
{
    static SharedBundles bundles;
    return bundles;
}
}  // namespace

bool SampleBundleFolder::OpenShared(const core::string& sources, core::string& error)
{
    SharedBundles& shared = SharedBundleFolders();
    const auto found = shared.folders.find(sources.c_str());
    if (found != shared.folders.end())
        return Open(core::string(found->second.c_str()), error);
    if (!Create(sources, error))
        return false;
    shared.folders[sources.c_str()] = folder.c_str();
    return true;
}

bool SampleBundleFolder::Open(const core::string& written, core::string& error)
{
    StartManagers();
    folder = written;
    return LoadGlobalAssets(error);
}

void SampleBundleFolder::StartManagers()
{
    ownFileSystem = GetFileSystem() == nullptr;
    if (ownFileSystem)
        CreateFileSystem();
    CreatePersistentManager();
}

bool SampleBundleFolder::LoadGlobalAssets(core::string& error)
{
    // As at start-up: the global managers' assets (the script assets the scenes name) come first.
    if (GetPathNamePersistentManager()->LoadFileCompletely(Data("globalgamemanagers.assets")) != 0)
    {
        error = "Cannot load globalgamemanagers.assets";
        return false;
    }
    return true;
}

void SampleBundleFolder::Remove()
{
    DestroyPersistentManager();
    if (!folder.empty())
        DeleteFileOrDirectory(folder);
    StopManagers();
}

void SampleBundleFolder::Close()
{
    DestroyPersistentManager();
    StopManagers();
}

// The folder forgotten and the file system gone when it was made here (after the persistent
// manager, which reads through it).
void SampleBundleFolder::StopManagers()
{
    folder.clear();
    if (ownFileSystem)
        DestroyFileSystem();
    ownFileSystem = false;
}

core::string SampleBundleFolder::Data(const char* file) const
{
    return AppendPathName(AppendPathName(folder, core::string("Data")), core::string(file));
}
