/*
 * Keeps the build's scene list, switches and hash tables and answers lookups on them. Transfer
 * reads the stored fields in a fixed order and refuses data that is too old before it reaches the
 * hash maps; after a read it sorts each map, because the hash getters search them by bisection.
 * AwakeFromLoad then derives the level names from the scenes, so GetLevelName depends on it having
 * run. The free functions at the end fetch the installed manager and turn short scene names into
 * full stored paths.
 */
#include "Runtime/Player/BuildSettings.h"

#include <algorithm>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Containers/StringUtility.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Startup/ProcessExit.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/VersionNumber.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Serialize/SerializeGUID.h"
#include "Runtime/Serialize/SerializeHash128.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(BuildSettings)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(BuildSettings)

namespace
{
// The render loops' dynamic batching follows the installed build settings (on without them).
bool QueryDynamicBatching()
{
    // Looked up on every call, so the answer follows whichever settings are installed at that
    // moment.
    const BuildSettings* settings = GetBuildSettingsIfExists();
    return settings == nullptr || settings->IsDynamicBatchingEnabled();
}

constexpr const char kAssetsFolder[] = "Assets/";
constexpr size_t kAssetsFolderLength = sizeof(kAssetsFolder) - 1;
constexpr const char kSceneExtension[] = ".vexra";

// Equal byte lengths, then equal bytes ignoring ASCII case.
bool EqualIgnoringCase(const core::string& a, const core::string& b)
{
    // The size test comes first because StrNICmp compares only a.size() bytes and would otherwise
    // accept a mere prefix of b.
    return a.size() == b.size() && StrNICmp(a.data(), b.data(), a.size()) == 0;
}

// The folder test of scene paths: at least as long as the prefix and equal to it over its length
// after folding A-Z; a prefix that does not end in '/' also needs the name to end there or to go
// on with '/'.
bool IsPathInFolder(const core::string& path, const char* folder, size_t folderLength)
{
    // Also keeps path[i] below within the string.
    if (path.size() < folderLength)
        return false;
    for (size_t i = 0; i < folderLength; ++i)
        if (ToLower(path[i]) != ToLower(folder[i]))
            return false;
    // A prefix ending in '/' already stops at a folder boundary. Without the slash, "Assets" would
    // match the first six characters of "AssetsOld/A", and the 'O' at index 6 rejects it.
    if (folderLength == 0 || folder[folderLength - 1] == '/')
        return true;
    return path.size() == folderLength || path[folderLength] == '/';
}

// Turns a stored id back into a class record. The id -1 stands for a null type, as
// RuntimeClassHashEntry::Transfer writes it; an id the first lookup does not find goes on to
// FindOrCreateTypeByClassID.
const ClassType* ResolveStoredClassID(int32_t classID)
{
    if (classID == -1)
        return nullptr;
    if (const ClassType* type = FindTypeByClassID(classID))
        return type;
    return FindOrCreateTypeByClassID(classID);
}

void OnEngineInitialized() {}

// False (after the report and the exit request) when the data is older than the oldest layout
// this player reads.
bool CheckStoredVersion(const core::string& version)
{
    const VersionNumber stored(version.c_str());
    const VersionNumber minimum(BuildSettings::kMinimumVersion);
    // Only strictly older data is refused, so a stored version equal to the minimum passes.
    if (!(stored < minimum))
        return true;
    ReportMessage("Incompatible build settings.", 0, __FILE__, __LINE__, kLogModeError, 0);
    ExitProcessWithCode(1);
    return false;
}

template <class TransferFunction>
bool TransferHasFailed(TransferFunction& transfer)
{
    // Chosen at compile time: a transfer type without a HasFailed member counts as never failed,
    // so Transfer compiles for such types too.
    if constexpr (requires { transfer.HasFailed(); })
        return transfer.HasFailed();
    else
        return false;
}
}  // namespace

template <class TransferFunction>
void RuntimeClassHashEntry::Transfer(TransferFunction& transfer)
{
    int32_t classID = type != nullptr ? type->classID : -1;
    transfer.TransferWithTypeString(classID, "first", "Type*");
    // Only a read replaces the record pointer; when writing, classID is just a temporary copy of
    // its id.
    if (transfer.IsReading())
        type = ResolveStoredClassID(classID);
    transfer.Transfer(hash, "second");
}

template <class TransferFunction>
void ScriptHashEntry::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(key, "first");
    transfer.Transfer(value, "second");
}

BuildSettings::BuildSettings(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode),
      m_Scenes(label),
      m_LevelNames(label),
      m_PreloadedPlugins(label),
      m_EnabledVRDevices(label),
      m_BuildTags(label),
      m_Version("1.6.0"),
      m_RuntimeClassHashes(label),
      m_ScriptHashes(label),
      m_GraphicsAPIs(label)
{
    // The query is a free function that holds no pointer to this object, so it stays callable
    // after the settings are destroyed and then answers true.
    SetBuildDynamicBatchingQuery(&QueryDynamicBatching);
}

BuildSettings::~BuildSettings() = default;

void BuildSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Cleared first so that waking again does not append a second set. Scenes added later through
    // EditScenes have no level name until the next call.
    m_LevelNames.clear();
    m_LevelNames.reserve(m_Scenes.size());
    for (size_t i = 0; i < m_Scenes.size(); ++i)
        m_LevelNames.push_back(Format("level%d", static_cast<int>(i)));
}

int32_t BuildSettings::GetSceneIndex(const core::string& nameOrPath) const
{
    const int32_t count = GetSceneCount();
    // Without a slash the text is a bare name: "main" matches "Assets/Scenes/Main.vexra", but
    // "Main.vexra" matches nothing because the stored side has lost its extension. With duplicate
    // names the lowest build index wins.
    if (nameOrPath.find('/') == core::string::npos)
    {
        for (int32_t i = 0; i < count; ++i)
            if (EqualIgnoringCase(DeletePathNameExtension(GetLastPathNameComponent(m_Scenes[i])), nameOrPath))
                return i;
        return -1;
    }
    // Full stored paths are tried over the whole list first, so an exact path wins over a
    // shortened match at a lower index.
    for (int32_t i = 0; i < count; ++i)
        if (EqualIgnoringCase(m_Scenes[i], nameOrPath))
            return i;
    for (int32_t i = 0; i < count; ++i)
    {
        // "Assets/Scenes/Main.vexra" is compared as "Scenes/Main". A path that keeps the folder
        // but drops the extension, "Assets/Scenes/Main", matches in neither loop.
        core::string reduced = DeletePathNameExtension(m_Scenes[i]);
        if (IsPathInFolder(m_Scenes[i], kAssetsFolder, kAssetsFolderLength))
            reduced = DeleteFirstPathNameComponent(reduced);
        if (EqualIgnoringCase(reduced, nameOrPath))
            return i;
    }
    return -1;
}

core::string BuildSettings::GetLevelName(int32_t index) const
{
    // Both arrays are checked because they can differ in length: the scenes are editable, while
    // the names are rebuilt only in AwakeFromLoad.
    if (index < 0 || static_cast<size_t>(index) >= m_LevelNames.size() || index >= GetSceneCount())
        return core::string();
    return m_LevelNames[static_cast<size_t>(index)];
}

Hash128 BuildSettings::GetRuntimeClassHash(const ClassType* type) const
{
    const dynamic_array<RuntimeClassHashEntry>& entries = m_RuntimeClassHashes.entries;
    // Needs the order SortRuntimeClassHashes makes, with the same std::less, which orders
    // unrelated pointers where a plain < need not. If a type occurs twice, the entry with the
    // smaller hash is found.
    const auto found = std::lower_bound(entries.begin(), entries.end(), type,
                                        [](const RuntimeClassHashEntry& entry, const ClassType* key) {
                                            return std::less<const ClassType*>()(entry.type, key);
                                        });
    return found != entries.end() && found->type == type ? found->hash : Hash128();
}

Hash128 BuildSettings::GetScriptHash(const Hash128& scriptHash) const
{
    const dynamic_array<ScriptHashEntry>& entries = m_ScriptHashes.entries;
    const auto found = std::lower_bound(entries.begin(), entries.end(), scriptHash,
                                        [](const ScriptHashEntry& entry, const Hash128& key) { return entry.key < key; });
    // lower_bound gives the first key not below the wanted one, so equality must still be tested;
    // among equal keys the first in the array answers.
    return found != entries.end() && found->key == scriptHash ? found->value : Hash128();
}

void BuildSettings::SetFlags(bool hasShadows, bool hasSoftShadows, bool hasLocalLightShadows, bool enableDynamicBatching,
                             bool isDebugBuild, bool usesOnMouseEvents)
{
    m_HasShadows = hasShadows;
    m_HasSoftShadows = hasSoftShadows;
    m_HasLocalLightShadows = hasLocalLightShadows;
    m_EnableDynamicBatching = enableDynamicBatching;
    m_IsDebugBuild = isDebugBuild;
    m_UsesOnMouseEvents = usesOnMouseEvents;
}

void BuildSettings::AddRuntimeClassHash(const ClassType* type, const Hash128& hash)
{
    m_RuntimeClassHashes.entries.push_back(RuntimeClassHashEntry{type, hash});
    // Sorted again after each addition, so lookups are valid between calls; the cost is a full
    // sort per entry.
    SortRuntimeClassHashes();
}

void BuildSettings::AddScriptHash(const Hash128& key, const Hash128& value)
{
    m_ScriptHashes.entries.push_back(ScriptHashEntry{key, value});
    SortScriptHashes();
}

void BuildSettings::SortRuntimeClassHashes()
{
    // By record address (records move between runs, so the order is rebuilt after every load),
    // then by hash.
    dynamic_array<RuntimeClassHashEntry>& entries = m_RuntimeClassHashes.entries;
    std::sort(entries.begin(), entries.end(), [](const RuntimeClassHashEntry& a, const RuntimeClassHashEntry& b) {
        if (a.type != b.type)
            return std::less<const ClassType*>()(a.type, b.type);
        // The tie-break makes the result for a repeated type independent of the order in which its
        // entries arrived.
        return a.hash < b.hash;
    });
}

void BuildSettings::SortScriptHashes()
{
    dynamic_array<ScriptHashEntry>& entries = m_ScriptHashes.entries;
    // Stable, so entries with equal keys keep their order of arrival and GetScriptHash returns the
    // earliest one.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ScriptHashEntry& a, const ScriptHashEntry& b) { return a.key < b.key; });
}

template <class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order of the calls below is the stored layout; moving, adding or dropping one changes
    // the format for existing data.
    transfer.SetVersion(2);
    transfer.Transfer(m_Scenes, "scenes");
    transfer.Transfer(m_PreloadedPlugins, "preloadedPlugins");
    transfer.Transfer(m_EnabledVRDevices, "enabledVRDevices");
    transfer.Transfer(m_BuildTags, "buildTags");
    transfer.Transfer(m_BuildGUID, "buildGUID");
    transfer.Transfer(m_HasShadows, "hasShadows");
    transfer.Transfer(m_HasSoftShadows, "hasSoftShadows");
    transfer.Transfer(m_HasLocalLightShadows, "hasLocalLightShadows");
    transfer.Transfer(m_EnableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(m_IsDebugBuild, "isDebugBuild");
    transfer.Transfer(m_UsesOnMouseEvents, "usesOnMouseEvents");
    // Pads after the run of bools. Reading and writing must do this at the same place, or the
    // following fields shift.
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    transfer.Transfer(m_AuthToken, "m_AuthToken");

    const bool reading = transfer.IsReading();
    if (reading)
    {
        // Corrupt data has been reported by the reader already; its zeros are no version to judge.
        if (TransferHasFailed(transfer) || !CheckStoredVersion(m_Version))
            return;
    }
    // Reached on a read only with an accepted version; an early return above leaves both maps and
    // the graphics interfaces as they were.
    transfer.Transfer(m_RuntimeClassHashes, "runtimeClassHashes");
    if (reading)
        SortRuntimeClassHashes();
    transfer.Transfer(m_ScriptHashes, "scriptHashes");
    if (reading)
        SortScriptHashes();
    transfer.Transfer(m_GraphicsAPIs, "m_GraphicsAPIs");
}

void BuildSettings::InitializeClass()
{
    // CleanupClass must pass the same function pointer to take this entry out again.
    GetGlobalCallbackArrays().engineInitialized.Register(&OnEngineInitialized);
}

void BuildSettings::CleanupClass()
{
    GetGlobalCallbackArrays().engineInitialized.Unregister(&OnEngineInitialized);
}

BuildSettings& GetBuildSettings()
{
    // Neither null nor the class is tested here, so callers must know the managers are loaded;
    // others use GetBuildSettingsIfExists.
    return *static_cast<BuildSettings*>(GetGameManager(kBuildSettings));
}

BuildSettings* GetBuildSettingsIfExists()
{
    Object* manager = GetGameManagerIfExists(kBuildSettings);
    // The class is checked before the cast, so a different object in the slot yields null.
    return manager != nullptr && manager->Is<BuildSettings>() ? static_cast<BuildSettings*>(manager) : nullptr;
}

core::string CompleteScenePath(const core::string& name)
{
    core::string path = name;
    // Both tests look at the given name, not the growing path: "Main" becomes "Assets/Main" and
    // then "Assets/Main.vexra", while "assets/Main.VEXRA" comes back unchanged with its own case.
    if (!IsPathInFolder(name, kAssetsFolder, kAssetsFolderLength))
        path = core::string(kAssetsFolder) + path;
    if (!EndsWithCaseInsensitive(name, kSceneExtension))
        path += kSceneExtension;
    return path;
}
