#pragma once
// The manager table: one pointer per project-wide manager slot, followed by the class each slot
// expects. Callers throughout the engine fetch a manager by its fixed slot number.
//
// The pointers are null until the start-up loaders (GameManager.h) or the scene manager fill
// them; a manager leaves its slot when it is destroyed. The expected classes are looked up by
// name in the class registry once the classes are registered (ResolveGameManagerTypes); a class
// this program does not register leaves its slot's type null.
#include <cstdint>

#include "Runtime/Objects/ClassType.h"

class Object;

// The slots, from the rows of ManagerSlots.h (kPlayerSettings = 0, ... kNavMeshSettings = 28).
// Numbers are fixed: files and callers rely on them.
enum ManagerSlot : int32_t
{
#define VEXRA_MANAGER_SLOT(number, name, need) k##name = number,
#include "Runtime/Objects/ManagerSlots.h"
#undef VEXRA_MANAGER_SLOT
    kManagerCount = 29,
    // Slots 0..24 are the global managers loaded from the global managers file; 25..28 the four
    // managers of the active scene, swapped by the scene manager.
    kGlobalManagerCount = 25,
};

// Whether the player can run without a slot's manager (the need column of ManagerSlots.h).
enum class ManagerSlotNeed : uint8_t
{
    kRequired,
    kOptional,
    kScene,
};

struct ManagerContext
{
    Object* m_Managers[kManagerCount];
    const ClassType* m_ManagerTypes[kManagerCount];
};

// The process's table (cleared during static initialisation).
ManagerContext& GetManagerContext();
// Same table; the scene manager and unloading walk it.
ManagerContext& GetGameManagerTable();

// The class name each slot expects ("PlayerSettings" for slot 0, ...); null outside 0..28.
const char* GetManagerSlotClassName(int32_t slot);
// The slot's need; kOptional outside 0..28.
ManagerSlotNeed GetManagerSlotNeed(int32_t slot);

// The manager of a slot, or null when absent. Slots 0..28 only: no range check.
Object* GetManagerFromContext(int32_t slot);
inline Object* GetGameManager(int32_t slot) { return GetManagerFromContext(slot); }
inline Object* GetGameManagerIfExists(int32_t slot) { return GetManagerFromContext(slot); }
bool IsGameManagerSlotFilled(int32_t slot);
void SetGameManager(int32_t slot, Object* manager);
// The class a slot expects, or null when that class is not registered (or before resolving).
const ClassType* GetGameManagerExpectedType(int32_t slot);

// Clears the 29 expected types and looks each up by class name in the class registry. Once,
// after the classes are registered.
void ResolveGameManagerTypes();
// Sets every slot that holds the object to null (a manager's clean-up).
void RemoveGameManagerFromTable(const Object* manager);
// Clears the 29 manager pointers (start-up state; tests).
void ClearGameManagerTable();
