/*
 * Keeps the process's single table of manager pointers and the class expected in each slot. The
 * class names and needs are expanded from the rows of ManagerSlots.h, and a compile-time check
 * ties each row's position to its slot number. ResolveGameManagerTypes turns the names into types
 * through the registry; until it runs, the expected types are null. The table only stores
 * pointers: setting, removing or clearing a manager destroys nothing.
 */
#include "Runtime/Objects/ManagerContext.h"

#include "Runtime/Objects/TypeRegistry.h"

namespace
{
// Zero-initialised before any code runs: every slot starts empty.
constinit ManagerContext gManagerContext{};

// Indexed by row position, not by the number column, so entry 7 is "TimeManager" only because that
// row comes eighth.
constexpr const char* kManagerSlotClassNames[kManagerCount] = {
#define VEXRA_MANAGER_SLOT(number, name, need) #name,
#include "Runtime/Objects/ManagerSlots.h"
#undef VEXRA_MANAGER_SLOT
};

// The need column is pasted onto the prefix, so REQUIRED becomes ManagerSlotNeed::kRequired; a
// word without a matching macro does not compile.
constexpr ManagerSlotNeed kManagerSlotNeeds[kManagerCount] = {
#define VEXRA_MANAGER_SLOT_NEED_REQUIRED ManagerSlotNeed::kRequired
#define VEXRA_MANAGER_SLOT_NEED_OPTIONAL ManagerSlotNeed::kOptional
#define VEXRA_MANAGER_SLOT_NEED_SCENE ManagerSlotNeed::kScene
#define VEXRA_MANAGER_SLOT(number, name, need) VEXRA_MANAGER_SLOT_NEED_##need,
#include "Runtime/Objects/ManagerSlots.h"
#undef VEXRA_MANAGER_SLOT
#undef VEXRA_MANAGER_SLOT_NEED_REQUIRED
#undef VEXRA_MANAGER_SLOT_NEED_OPTIONAL
#undef VEXRA_MANAGER_SLOT_NEED_SCENE
};

// The rows are the slots in order, one each; the scene's four come last.
constexpr bool ManagerSlotRowsAreInOrder()
{
    constexpr int32_t numbers[] = {
#define VEXRA_MANAGER_SLOT(number, name, need) number,
#include "Runtime/Objects/ManagerSlots.h"
#undef VEXRA_MANAGER_SLOT
    };
    if (sizeof(numbers) / sizeof(numbers[0]) != kManagerCount)
        return false;
    // A row passes when its number equals its position and it is marked SCENE exactly from slot 25
    // on: slot 24 must not be, slot 25 must.
    for (int32_t slot = 0; slot < kManagerCount; ++slot)
        if (numbers[slot] != slot || (kManagerSlotNeeds[slot] == ManagerSlotNeed::kScene) != (slot >= kGlobalManagerCount))
            return false;
    return true;
}
static_assert(ManagerSlotRowsAreInOrder(), "ManagerSlots.h must list slots 0..28 in order, the scene's from 25");
}  // namespace

ManagerContext& GetManagerContext()
{
    return gManagerContext;
}

ManagerContext& GetGameManagerTable()
{
    return gManagerContext;
}

const char* GetManagerSlotClassName(int32_t slot)
{
    if (slot < 0 || slot >= kManagerCount)
        return nullptr;
    return kManagerSlotClassNames[slot];
}

ManagerSlotNeed GetManagerSlotNeed(int32_t slot)
{
    if (slot < 0 || slot >= kManagerCount)
        return ManagerSlotNeed::kOptional;
    return kManagerSlotNeeds[slot];
}

Object* GetManagerFromContext(int32_t slot)
{
    return gManagerContext.m_Managers[slot];
}

bool IsGameManagerSlotFilled(int32_t slot)
{
    return gManagerContext.m_Managers[slot] != nullptr;
}

void SetGameManager(int32_t slot, Object* manager)
{
    gManagerContext.m_Managers[slot] = manager;
}

const ClassType* GetGameManagerExpectedType(int32_t slot)
{
    return gManagerContext.m_ManagerTypes[slot];
}

void ResolveGameManagerTypes()
{
    // Cleared in a pass of its own, so the early return below leaves no types from a former
    // registry.
    for (int32_t slot = 0; slot < kManagerCount; ++slot)
        gManagerContext.m_ManagerTypes[slot] = nullptr;
    // Without a registry every class counts as unregistered.
    if (GetTypeRegistry() == nullptr)
        return;
    for (int32_t slot = 0; slot < kManagerCount; ++slot)
        gManagerContext.m_ManagerTypes[slot] = FindTypeByName(kManagerSlotClassNames[slot], kTypeNameExact);
}

void RemoveGameManagerFromTable(const Object* manager)
{
    if (manager == nullptr)
        return;
    // The scan does not stop at the first match, since the same object may sit in several slots.
    for (int32_t slot = 0; slot < kManagerCount; ++slot)
        if (gManagerContext.m_Managers[slot] == manager)
            gManagerContext.m_Managers[slot] = nullptr;
}

// The expected types stay resolved; only the manager pointers are dropped.
void ClearGameManagerTable()
{
    for (int32_t slot = 0; slot < kManagerCount; ++slot)
        gManagerContext.m_Managers[slot] = nullptr;
}
