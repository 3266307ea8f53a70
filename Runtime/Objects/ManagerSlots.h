// The slots of the manager table, in slot order: one row each, expanded into the slot numbers and
// class names (ManagerContext.h) and each slot's need, so that no second list of slots can drift.
//
//     VEXRA_MANAGER_SLOT(number, ClassName, need)
//
// need REQUIRED: the player cannot run without it. The start-up check (CheckGlobalGameManagers,
// GameManager.h) stops the player with one error and exit code 1, before anything of the file
// loads, when the global managers file holds no object of the class at the slot's local id
// (number + 1), holds another class there, or holds a second object of the class anywhere; once
// scripts run, every caller may take the manager for granted. A required class is one the player
// produces (PlayerTests checks the rows against the player's class list).
// need OPTIONAL: missing, the slot stays empty; another class at its local id is reported and not
// loaded, and the slot stays empty; every caller of its accessor copes with null. A second object
// of its class elsewhere in the file is never loaded.
// need SCENE: one of the four managers of the active scene, filled by the scene manager from each
// scene it loads (a default one when the scene has none and the class exists).
//
//     VEXRA_MANAGER_SLOT(7, TimeManager, REQUIRED)   // slot 7, "TimeManager", local id 8
//
// No include guard: the file is expanded once per use, with the macro defined.
VEXRA_MANAGER_SLOT(0, PlayerSettings, REQUIRED)
VEXRA_MANAGER_SLOT(1, InputManager, REQUIRED)
// Without it the tag, layer-name and sorting-layer queries find none.
VEXRA_MANAGER_SLOT(2, TagManager, OPTIONAL)
// Without it the audio module stays silent.
VEXRA_MANAGER_SLOT(3, AudioManager, OPTIONAL)
// Made at start-up from the graphics settings' always-included shaders when the file has none.
VEXRA_MANAGER_SLOT(4, ScriptMapper, OPTIONAL)
// The script assemblies and the script assets: every script behaviour is bound through it.
VEXRA_MANAGER_SLOT(5, MonoManager, REQUIRED)
VEXRA_MANAGER_SLOT(6, GraphicsSettings, REQUIRED)
// The scripts' time queries and the delayed calls' clock read it on every call.
VEXRA_MANAGER_SLOT(7, TimeManager, REQUIRED)
// Delayed destruction, timed invocations and every coroutine's continuation.
VEXRA_MANAGER_SLOT(8, DelayedCallManager, REQUIRED)
// The rows from here to slot 24 marked optional without a reason have no class with a factory in
// the player: their slots stay empty.
VEXRA_MANAGER_SLOT(9, PhysicsManager, OPTIONAL)
VEXRA_MANAGER_SLOT(10, BuildSettings, REQUIRED)
VEXRA_MANAGER_SLOT(11, QualitySettings, REQUIRED)
// Without it the scripts' resource loads find nothing.
VEXRA_MANAGER_SLOT(12, ResourceManager, OPTIONAL)
VEXRA_MANAGER_SLOT(13, NetworkManager, OPTIONAL)
VEXRA_MANAGER_SLOT(14, MasterServerInterface, OPTIONAL)
VEXRA_MANAGER_SLOT(15, NavMeshProjectSettings, OPTIONAL)
VEXRA_MANAGER_SLOT(16, Physics2DSettings, OPTIONAL)
VEXRA_MANAGER_SLOT(17, VexraAdsManager, OPTIONAL)
VEXRA_MANAGER_SLOT(18, ClusterInputManager, OPTIONAL)
// Its method lists run before and after the first scene loads; the first loader needs it too.
VEXRA_MANAGER_SLOT(19, RuntimeInitializeOnLoadManager, REQUIRED)
VEXRA_MANAGER_SLOT(20, CloudWebServicesManager, OPTIONAL)
VEXRA_MANAGER_SLOT(21, VexraAnalyticsManager, OPTIONAL)
VEXRA_MANAGER_SLOT(22, VexraConnectSettings, OPTIONAL)
VEXRA_MANAGER_SLOT(23, CrashReportManager, OPTIONAL)
VEXRA_MANAGER_SLOT(24, PerformanceReportingManager, OPTIONAL)
VEXRA_MANAGER_SLOT(25, OcclusionCullingSettings, SCENE)
VEXRA_MANAGER_SLOT(26, RenderSettings, SCENE)
VEXRA_MANAGER_SLOT(27, LightmapSettings, SCENE)
VEXRA_MANAGER_SLOT(28, NavMeshSettings, SCENE)
