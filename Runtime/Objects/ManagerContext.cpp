#include "Runtime/Objects/ManagerContext.h"

#include "Runtime/Objects/TypeRegistry.h"

namespace
{
// Zero-initialised before any code runs: every slot starts empty.
constinit ManagerContext gManagerContext{};

constexpr const char* kManagerSlotClassNames[kManagerCount] = {
    "PlayerSettings",
    "InputManager",
    "TagManager",
    "AudioManager",
    "ScriptMapper",
    "MonoManager",
    "GraphicsSettings",
    "TimeManager",
    "DelayedCallManager",
    "PhysicsManager",
    "BuildSettings",
    "QualitySettings",
    "ResourceManager",
    "NetworkManager",
    "MasterServerInterface",
    "NavMeshProjectSettings",
    "Physics2DSettings",
    "VexraAdsManager",
    "ClusterInputManager",
    "RuntimeInitializeOnLoadManager",
    "CloudWebServicesManager",
    "VexraAnalyticsManager",
    "VexraConnectSettings",
    "CrashReportManager",
    "PerformanceReportingManager",
    "OcclusionCullingSettings",
    "RenderSettings",
    "LightmapSettings",
    "NavMeshSettings",
};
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
    for (int32_t slot = 0; slot < kManagerCount; ++slot)
        if (gManagerContext.m_Managers[slot] == manager)
            gManagerContext.m_Managers[slot] = nullptr;
}

void ClearGameManagerTable()
{
    for (int32_t slot = 0; slot < kManagerCount; ++slot)
        gManagerContext.m_Managers[slot] = nullptr;
}
