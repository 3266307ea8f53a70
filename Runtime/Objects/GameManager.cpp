#include "Runtime/Objects/GameManager.h"

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(GameManager)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(GameManager)
VEXRA_IMPLEMENT_OBJECT_CLASS(GlobalGameManager)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(GlobalGameManager)
VEXRA_IMPLEMENT_OBJECT_CLASS(LevelGameManager)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(LevelGameManager)

namespace
{
constinit GameManagerFileAccess* gFileAccess = nullptr;
constinit PreloadDataAssetsFunction gPreloadDataAssets = nullptr;
constinit uint8_t gIsPlaying = 1;

// The loading order of the first loader: what the engine needs before graphics start.
constexpr int32_t kFirstManagerSlots[] = {kPlayerSettings, kInputManager,   kBuildSettings,
                                          kGraphicsSettings, kQualitySettings, kRuntimeInitializeOnLoadManager};

const char* ClassNameFromFlags(const Object& object)
{
    const ClassType* type = object.GetTypeFromFlags();
    return type != nullptr ? type->className : "";
}

// Resolves the object of a local file id in the file at path (loading it when needed).
Object* ResolveLocalFileID(const char* path, int64_t localFileID)
{
    if (gFileAccess == nullptr || path == nullptr)
        return nullptr;
    const int32_t instanceID = gFileAccess->GetInstanceIDFromPathAndFileID(path, localFileID);
    return PPtr<Object>::FromInstanceID(instanceID).Get();
}
}  // namespace

void GameManager::MainThreadCleanup()
{
    RemoveGameManagerFromTable(this);
    Super::MainThreadCleanup();
}

const char* GlobalGameManager::GetName() const
{
    return ClassNameFromFlags(*this);
}

const char* LevelGameManager::GetName() const
{
    return ClassNameFromFlags(*this);
}

GameManagerFileAccess::~GameManagerFileAccess() = default;

void SetGameManagerFileAccess(GameManagerFileAccess* access)
{
    gFileAccess = access;
}

GameManagerFileAccess* GetGameManagerFileAccess()
{
    return gFileAccess;
}

void SetPreloadDataAssetsFunction(PreloadDataAssetsFunction function)
{
    gPreloadDataAssets = function;
}

bool GetPlayingFlag()
{
    return gIsPlaying != 0;
}

core::string LoadFirstGameManagers(const char* path)
{
    for (int32_t slot : kFirstManagerSlots)
    {
        Object* object = ResolveLocalFileID(path, slot + 1);
        const ClassType* expected = GetGameManagerExpectedType(slot);
        if (object != nullptr && expected != nullptr && object->IsDerivedFrom(expected))
        {
            SetGameManager(slot, object);
            continue;
        }
        // An object of another class is not left in the slot: callers cast slot objects to the
        // slot's class.
        SetGameManager(slot, nullptr);
        const char* className = expected != nullptr ? expected->className : GetManagerSlotClassName(slot);
        return Format("Failed to load %s (internal index #%i).\r\nMost likely data file is corrupted, or built with "
                      "mismatching\r\neditor and platform support versions.",
                      className, slot);
    }
    return core::string();
}

core::string LoadRemainingGameManagers(const char* path, const char* assetsPath, uint32_t slotMask)
{
    for (int32_t slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        const ClassType* expected = GetGameManagerExpectedType(slot);
        if ((slotMask & (1u << slot)) == 0 || expected == nullptr)
            continue;
        Object* object = ResolveLocalFileID(path, slot + 1);
        if (object != nullptr && !object->IsDerivedFrom(expected))
        {
            ErrorString(Format("The global managers file holds a %s where the %s (internal index #%i) belongs; "
                               "the slot stays empty.",
                               object->GetClassName(), expected->className, slot)
                            .c_str());
            object = nullptr;
        }
        SetGameManager(slot, object);
    }

    Object* preloadData = ResolveLocalFileID(assetsPath, 1);
    const ClassType* preloadType = FindTypeByName("PreloadData", kTypeNameExact);
    if (preloadData == nullptr || preloadType == nullptr || !preloadData->IsDerivedFrom(preloadType))
        return core::string("PreloadData is missing. It should always be there.");

    dynamic_array<int32_t, alignof(int32_t)> assets(MemLabel::TempJobAlloc);
    if (gPreloadDataAssets != nullptr)
        gPreloadDataAssets(preloadData, assets);
    if (!assets.empty())
        gFileAccess->LoadObjects(assets.data(), assets.size());

    if (!gFileAccess->LoadFileCompletely(assetsPath))
        return core::string("PlayerInitEngineGraphics: Loading game manager assets failed");
    return core::string();
}
