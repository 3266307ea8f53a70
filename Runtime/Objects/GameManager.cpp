/*
 * Checks the global managers file and fills the manager table from it at start-up. The object for
 * a slot has local file id slot + 1, and it is found through the one installed file-access object.
 * The check reads stored classes only, the first loader stops at the first slot it cannot fill,
 * and the second takes a slot mask and then loads the preload assets and the rest of the assets
 * file. Each of the three returns an error text, or an empty string on success.
 * SetGameManagerFileAccess must run before them, and SetPreloadDataAssetsFunction before the
 * second loader.
 */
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
// Not owned: nothing here deletes it, so the installed object must outlive its use. Being
// constinit, it is null before any dynamic initialiser runs, so a setter called from one is not
// overwritten later.
constinit GameManagerFileAccess* gFileAccess = nullptr;
constinit PreloadDataAssetsFunction gPreloadDataAssets = nullptr;
constinit uint8_t gIsPlaying = 1;

// The loading order of the first loader: what the engine needs before graphics start.
constexpr int32_t kFirstManagerSlots[] = {kPlayerSettings, kInputManager,   kBuildSettings,
                                          kGraphicsSettings, kQualitySettings, kRuntimeInitializeOnLoadManager};

// Gives an empty string instead of null when the flags yield no type.
const char* ClassNameFromFlags(const Object& object)
{
    const ClassType* type = object.GetTypeFromFlags();
    return type != nullptr ? type->className : "";
}

// The stored objects of a file: local ids with their stored classes.
struct StoredManagers
{
    // Parallel to classes: entry i of both lists describes the same stored object.
    dynamic_array<int64_t> localFileIDs;
    dynamic_array<const ClassType*> classes;

    explicit StoredManagers(const char* path) : localFileIDs(MemLabel::TempAlloc), classes(MemLabel::TempAlloc)
    {
        // Without file access or a path both lists stay empty, so ClassAt answers null for every
        // id and callers see the objects as missing.
        if (gFileAccess != nullptr && path != nullptr)
            gFileAccess->ListStoredObjects(path, localFileIDs, classes);
    }
    // The class the object of the local id is stored as; null when the file holds none there.
    const ClassType* ClassAt(int64_t localFileID) const
    {
        // The first match wins. A null result can also mean that the entry itself has a null
        // class.
        for (size_t i = 0; i < localFileIDs.size(); ++i)
            if (localFileIDs[i] == localFileID)
                return classes[i];
        return nullptr;
    }
};

// A slot's object in the file at path, loaded only when it is stored as the slot's class.
// wrongClass is the class of an object there of another class (null otherwise).
Object* ResolveManager(const char* path, const StoredManagers& stored, int32_t slot, const ClassType* expected,
                       const ClassType*& wrongClass)
{
    wrongClass = nullptr;
    if (gFileAccess == nullptr || path == nullptr)
        return nullptr;
    const int32_t instanceID = gFileAccess->GetInstanceIDFromPathAndFileID(path, slot + 1);
    const ClassType* storedClass = stored.ClassAt(slot + 1);
    // Tested before Get() below, which may load the object, so one stored as another class is
    // never read in. An id that is not listed passes through and is judged after loading.
    if (storedClass != nullptr && expected != nullptr && !storedClass->IsDerivedFrom(expected))
    {
        wrongClass = storedClass;
        return nullptr;
    }
    Object* object = PPtr<Object>::FromInstanceID(instanceID).Get();
    // Second test on the real object, for ids without a stored class or an object whose type
    // differs from the listed one. With a null expected class neither test applies, so callers
    // must handle that case themselves.
    if (object != nullptr && expected != nullptr && !object->IsDerivedFrom(expected))
    {
        wrongClass = object->GetType();
        return nullptr;
    }
    return object;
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
    // Leaves the table before the base class cleans up, so no slot still points at the manager
    // while it is taken down.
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

core::string CheckGlobalGameManagers(const char* path)
{
    const StoredManagers stored(path);
    for (int32_t slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        if (GetManagerSlotNeed(slot) != ManagerSlotNeed::kRequired)
            continue;
        const ClassType* expected = GetGameManagerExpectedType(slot);
        const char* className = expected != nullptr ? expected->className : GetManagerSlotClassName(slot);
        const ClassType* atSlot = stored.ClassAt(slot + 1);
        // A slot whose class is not registered fails just like an absent object. For example, slot
        // 10 needs an entry with local id 11; with an empty list the first required slot is
        // reported here.
        if (expected == nullptr || atSlot == nullptr)
            return Format("The global managers file holds no %s (internal index #%i): the player cannot run without it.",
                          className, slot);
        if (!atSlot->IsDerivedFrom(expected))
            return Format("The global managers file holds an object of class %s where the %s (internal index #%i) "
                          "belongs: the player cannot run without it.",
                          atSlot->className, className, slot);
        // Looks through the whole file for another object of the same or a derived class. The
        // slot's own id is skipped, and so are entries without a class.
        for (size_t i = 0; i < stored.localFileIDs.size(); ++i)
            if (stored.localFileIDs[i] != slot + 1 && stored.classes[i] != nullptr &&
                stored.classes[i]->IsDerivedFrom(expected))
                return Format("The global managers file holds a second %s (local id %lld) besides the one of internal "
                              "index #%i: the player needs exactly one.",
                              className, static_cast<long long>(stored.localFileIDs[i]), slot);
    }
    return core::string();
}

core::string LoadFirstGameManagers(const char* path)
{
    const StoredManagers stored(path);
    // Stops at the first failure; slots filled before it keep their managers.
    for (int32_t slot : kFirstManagerSlots)
    {
        const ClassType* expected = GetGameManagerExpectedType(slot);
        const ClassType* wrongClass = nullptr;
        Object* object = ResolveManager(path, stored, slot, expected, wrongClass);
        // An object whose slot class is not registered is refused too, since ResolveManager could
        // not check it.
        if (object != nullptr && expected != nullptr)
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
    // The managers' assets (their scripts, the preload table) are checked as stored before any
    // manager is resolved: resolving one reads what it references, and over an assets file that
    // does not open, every behaviour's script read again and failed, once a behaviour.
    const ClassType* preloadType = FindTypeByName("PreloadData", kTypeNameExact);
    // Local id 1 of the assets file must be the preload object. A non-null result also proves that
    // gFileAccess and assetsPath are set, which the unguarded calls further down rely on.
    const ClassType* storedPreload = StoredManagers(assetsPath).ClassAt(1);
    if (preloadType == nullptr || storedPreload == nullptr || !storedPreload->IsDerivedFrom(preloadType))
        return core::string("PreloadData is missing. It should always be there.");
    const StoredManagers stored(path);
    for (int32_t slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        const ClassType* expected = GetGameManagerExpectedType(slot);
        // Skipped slots keep what they hold, so a caller can mask out those already filled. Slot 3
        // is tested with 1u << 3, which is 8.
        if ((slotMask & (1u << slot)) == 0 || expected == nullptr)
            continue;
        const ClassType* wrongClass = nullptr;
        Object* object = ResolveManager(path, stored, slot, expected, wrongClass);
        if (wrongClass != nullptr)
            ErrorString(Format("The global managers file holds a %s where the %s (internal index #%i) belongs; "
                               "the slot stays empty.",
                               wrongClass->className, expected->className, slot)
                            .c_str());
        // Also runs with null, which empties the slot. Unlike in the first loader, a missing
        // manager does not end the loop, and only a wrong class is logged.
        SetGameManager(slot, object);
    }

    Object* preloadData = ResolveLocalFileID(assetsPath, 1);
    // The stored class was right, but loading can still fail, so the object itself is checked
    // again.
    if (preloadData == nullptr || !preloadData->IsDerivedFrom(preloadType))
        return core::string("PreloadData is missing. It should always be there.");

    dynamic_array<int32_t, alignof(int32_t)> assets(MemLabel::TempJobAlloc);
    // Without an installed function the list stays empty and the step below is skipped.
    if (gPreloadDataAssets != nullptr)
        gPreloadDataAssets(preloadData, assets);
    if (!assets.empty())
        gFileAccess->LoadObjects(assets.data(), assets.size());

    // Comes last, after the managers and the listed assets, to load what remains of the file. On
    // failure the slots filled above stay filled.
    if (!gFileAccess->LoadFileCompletely(assetsPath))
        return core::string("PlayerInitEngineGraphics: Loading game manager assets failed");
    return core::string();
}
