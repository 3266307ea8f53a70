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

// The slots. Numbers are fixed: files and callers rely on them.
enum ManagerSlot : int32_t
{
    kPlayerSettings = 0,
    kInputManager = 1,
    kTagManager = 2,
    kAudioManager = 3,
    kScriptMapper = 4,
    kMonoManager = 5,
    kGraphicsSettings = 6,
    kTimeManager = 7,
    kDelayedCallManager = 8,
    kPhysicsManager = 9,
    kBuildSettings = 10,
    kQualitySettings = 11,
    kResourceManager = 12,
    kNetworkManager = 13,
    kMasterServerInterface = 14,
    kNavMeshProjectSettings = 15,
    kPhysics2DSettings = 16,
    kVexraAdsManager = 17,
    kClusterInputManager = 18,
    kRuntimeInitializeOnLoadManager = 19,
    kCloudWebServicesManager = 20,
    kVexraAnalyticsManager = 21,
    kVexraConnectSettings = 22,
    kCrashReportManager = 23,
    kPerformanceReportingManager = 24,
    // The four managers of the active scene, swapped by the scene manager.
    kOcclusionCullingSettings = 25,
    kRenderSettings = 26,
    kLightmapSettings = 27,
    kNavMeshSettings = 28,
    kManagerCount = 29,
    // Slots 0..24 are the global managers loaded from the global managers file.
    kGlobalManagerCount = 25,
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
