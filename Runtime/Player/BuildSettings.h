#pragma once
// BuildSettings: what the build step decided for the whole build (manager slot 10, class id 141):
// the scenes in build order (a scene's build index is its position), the plug-ins to preload, the
// VR devices to try, build tags, the build's GUID, the preferred graphics interfaces, rendering and
// input switches, the version of the engine that wrote the data, and the type-tree hashes that
// asset bundles are checked against. Loaded once from the global managers at start-up and only
// read afterwards.
//
// Stored form (version 2): "scenes", "preloadedPlugins", "enabledVRDevices", "buildTags" (string
// vectors), "buildGUID", six bools ("hasShadows" .. "usesOnMouseEvents", then align), "m_Version",
// "m_AuthToken", "runtimeClassHashes" (map of class id -> Hash128), "scriptHashes" (map of
// Hash128 -> Hash128), "m_GraphicsAPIs" (int vector). Data written by an engine older than
// "5.0.0a1" is refused: "Incompatible build settings." and the process exits with code 1.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Math/Hash128.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Serialize/TransferTypes.h"

// One runtimeClassHashes entry: the class record itself (null for stored id -1) and its hash.
struct RuntimeClassHashEntry
{
    const ClassType* type = nullptr;
    Hash128 hash;

    static const char* GetTypeString() { return "pair"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr uint32_t kMinimumStreamedSize = 4 + 16;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ScriptHashEntry
{
    Hash128 key;
    Hash128 value;

    static const char* GetTypeString() { return "pair"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr uint32_t kMinimumStreamedSize = 32;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A sorted map stored as an array of key/value pairs ("map").
template <class Entry>
struct SortedPairArray
{
    dynamic_array<Entry> entries;

    explicit SortedPairArray(MemoryLabel label) : entries(label) {}

    static const char* GetTypeString() { return "map"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr uint32_t kMinimumStreamedSize = 4;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(entries, kNoTransferFlags);
    }
};

class BuildSettings : public GlobalGameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(BuildSettings, GlobalGameManager)
public:
    BuildSettings(MemoryLabel label, ObjectCreationMode mode);
    ~BuildSettings() override;

    // Fills the level names ("level%d" for scene i).
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The build index of a scene given by name ("Main") or path ("Scenes/Main",
    // "Assets/Scenes/Main.vexra"), compared ignoring ASCII case; -1 when none matches.
    int32_t GetSceneIndex(const core::string& nameOrPath) const;
    // The data file name of scene index ("level0"); empty outside 0..count-1.
    core::string GetLevelName(int32_t index) const;
    int32_t GetSceneCount() const { return static_cast<int32_t>(m_Scenes.size()); }
    // The path of scene index; callers check the index.
    const core::string& GetScenePath(int32_t index) const { return m_Scenes[static_cast<size_t>(index)]; }

    // The stored hash of a class, or the all-zero hash.
    Hash128 GetRuntimeClassHash(const ClassType* type) const;
    // The stored layout hash of a script class (keyed by its hash), or the all-zero hash.
    Hash128 GetScriptHash(const Hash128& scriptHash) const;

    const dynamic_array<core::string>& GetScenes() const { return m_Scenes; }
    const dynamic_array<core::string>& GetPreloadedPlugins() const { return m_PreloadedPlugins; }
    const dynamic_array<core::string>& GetEnabledVRDevices() const { return m_EnabledVRDevices; }
    const dynamic_array<core::string>& GetBuildTags() const { return m_BuildTags; }
    const GUID& GetBuildGUID() const { return m_BuildGUID; }
    bool HasShadows() const { return m_HasShadows; }
    bool HasSoftShadows() const { return m_HasSoftShadows; }
    bool HasLocalLightShadows() const { return m_HasLocalLightShadows; }
    bool IsDynamicBatchingEnabled() const { return m_EnableDynamicBatching; }
    bool IsDebugBuild() const { return m_IsDebugBuild; }
    bool UsesOnMouseEvents() const { return m_UsesOnMouseEvents; }
    const core::string& GetVersion() const { return m_Version; }
    const core::string& GetAuthToken() const { return m_AuthToken; }
    const dynamic_array<int32_t>& GetGraphicsAPIs() const { return m_GraphicsAPIs; }
    const dynamic_array<RuntimeClassHashEntry>& GetRuntimeClassHashes() const { return m_RuntimeClassHashes.entries; }
    const dynamic_array<ScriptHashEntry>& GetScriptHashes() const { return m_ScriptHashes.entries; }

    // Filling the settings in code (the build tools and tests; the player only reads them).
    dynamic_array<core::string>& EditScenes() { return m_Scenes; }
    dynamic_array<core::string>& EditPreloadedPlugins() { return m_PreloadedPlugins; }
    dynamic_array<core::string>& EditEnabledVRDevices() { return m_EnabledVRDevices; }
    dynamic_array<core::string>& EditBuildTags() { return m_BuildTags; }
    dynamic_array<int32_t>& EditGraphicsAPIs() { return m_GraphicsAPIs; }
    void SetBuildGUID(const GUID& guid) { m_BuildGUID = guid; }
    void SetVersion(const char* version) { m_Version = version; }
    void SetAuthToken(const char* token) { m_AuthToken = token; }
    void SetFlags(bool hasShadows, bool hasSoftShadows, bool hasLocalLightShadows, bool enableDynamicBatching,
                  bool isDebugBuild, bool usesOnMouseEvents);
    // Adds entries and keeps each map in its lookup order.
    void AddRuntimeClassHash(const ClassType* type, const Hash128& hash);
    void AddScriptHash(const Hash128& key, const Hash128& value);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Class callbacks: the engine-initialised callback (it has nothing to do) is registered and
    // removed again.
    static void InitializeClass();
    static void CleanupClass();

    // The oldest engine version whose data this player reads.
    static constexpr const char* kMinimumVersion = "5.0.0a1";

private:
    void SortRuntimeClassHashes();
    void SortScriptHashes();

    dynamic_array<core::string> m_Scenes;
    dynamic_array<core::string> m_LevelNames;
    dynamic_array<core::string> m_PreloadedPlugins;
    dynamic_array<core::string> m_EnabledVRDevices;
    dynamic_array<core::string> m_BuildTags;
    GUID m_BuildGUID;
    bool m_HasShadows = true;
    bool m_HasSoftShadows = true;
    bool m_HasLocalLightShadows = true;
    bool m_EnableDynamicBatching = true;
    bool m_IsDebugBuild = true;
    bool m_UsesOnMouseEvents = true;
    core::string m_Version;
    core::string m_AuthToken;
    SortedPairArray<RuntimeClassHashEntry> m_RuntimeClassHashes;
    SortedPairArray<ScriptHashEntry> m_ScriptHashes;
    dynamic_array<int32_t> m_GraphicsAPIs;
};


// The manager of slot 10; it exists once the global managers are loaded.
BuildSettings& GetBuildSettings();
// The same, or null before the global managers are loaded.
BuildSettings* GetBuildSettingsIfExists();

// The name with the folder "Assets/" in front (unless it begins with it, ignoring ASCII case) and
// ".vexra" behind (unless it ends with it, ignoring case): "Scenes/Main" -> "Assets/Scenes/Main.vexra".
core::string CompleteScenePath(const core::string& name);
