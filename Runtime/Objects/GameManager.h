#pragma once
// Manager base classes and the start-up loaders of the manager table (ManagerContext.h).
//
//   Object
//   +- GameManager (9, abstract)
//      +- GlobalGameManager (6, abstract): project-wide settings and services, slots 0..24
//      +- LevelGameManager (3, abstract): the managers of a scene, slots 25..28
//
// Managers have no fields of their own. A manager that is destroyed leaves every slot that holds
// it, so the table never hands out a stale pointer.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ManagerContext.h"

class GameManager : public Object
{
    VEXRA_DECLARE_OBJECT_CLASS(GameManager, Object)
public:
    GameManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    void MainThreadCleanup() override;

    // Whether the manager is ready for use; every manager is unless it says otherwise.
    virtual bool IsManagerReady() const { return true; }
    // The player is quitting (the network manager and the master-server interface).
    virtual void ManagerOnQuit() {}
    // Once per frame while playing, from the player-loop stages of the network manager and the
    // master-server interface.
    virtual void ManagerUpdate() {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};

class GlobalGameManager : public GameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(GlobalGameManager, GameManager)
public:
    GlobalGameManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    // The name of the object's class.
    const char* GetName() const override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};

class LevelGameManager : public GameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(LevelGameManager, GameManager)
public:
    LevelGameManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    // The name of the object's class.
    const char* GetName() const override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};

// What the start-up check and loaders need of the persistent manager besides the object-model
// interface: the object of a local file id in a file named by path, the stored classes of a
// file's objects, and whole-file loads. The persistent manager that reads serialized files
// provides it (SetGameManagerFileAccess); without one no manager can be found and the check and
// the loaders fail cleanly.
class GameManagerFileAccess
{
public:
    virtual ~GameManagerFileAccess();
    // The instance id of the object with the local file id in the file at path (0 when unknown).
    virtual int32_t GetInstanceIDFromPathAndFileID(const char* path, int64_t localFileID) = 0;
    // Loads every object of the list that is not loaded yet.
    virtual void LoadObjects(const int32_t* instanceIDs, size_t count) = 0;
    // Loads every object of the file; false when the file cannot be read.
    virtual bool LoadFileCompletely(const char* path) = 0;
    // The local ids of the file's objects whose class this program produces, each with the class
    // it is stored as, in file order; nothing is loaded. Appends nothing for a file it cannot read.
    virtual void ListStoredObjects(const char* path, dynamic_array<int64_t>& localFileIDs,
                                   dynamic_array<const ClassType*>& classes) = 0;
};
void SetGameManagerFileAccess(GameManagerFileAccess* access);
GameManagerFileAccess* GetGameManagerFileAccess();

// The asset instance ids a preload-data object lists (provided by the preload-data class).
using PreloadDataAssetsFunction = void (*)(Object* preloadData, dynamic_array<int32_t, alignof(int32_t)>& instanceIDs);
void SetPreloadDataAssetsFunction(PreloadDataAssetsFunction function);

// 1 from the start of the program; nothing clears it.
bool GetPlayingFlag();

// Checks the global managers file against the slots' needs (ManagerSlots.h) from the stored
// classes alone, before anything of it loads: every required slot's local id (slot + 1) holds an
// object stored as the slot's class (or a class derived from it), and no other object of the file
// is stored as a required slot's class. Empty when the player can run on the file; otherwise one
// line naming the first slot, in slot order, that fails. The player's start-up runs it before the
// first loader and stops on a failure.
core::string CheckGlobalGameManagers(const char* path);
// Fills slots 0, 1, 10, 6, 11 and 19 (in this order) from local ids slot + 1 of the global
// managers file. Empty on success; otherwise the fatal text naming the first slot whose object is
// missing or of the wrong class (that slot is left empty; an object stored as another class is not
// loaded).
core::string LoadFirstGameManagers(const char* path);
// Fills the slots 0..24 whose mask bit is set and whose class is registered, then loads the
// preload data's assets and the rest of the assets file. Empty on success. An object stored as
// another class than its slot's is reported and not loaded; its slot stays empty.
core::string LoadRemainingGameManagers(const char* path, const char* assetsPath, uint32_t slotMask);
