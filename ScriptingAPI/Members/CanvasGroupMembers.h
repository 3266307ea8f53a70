// The internal-call members of VexraEngine.CanvasGroup: the alpha (the setter clamps it to [0, 1]
// and tells the subtree) and the three flags the UI framework reads.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/CanvasGroupBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_PROPERTY(CanvasGroup, float, alpha, "System.Single")
VEXRA_GETTER(CanvasGroup, bool, interactable)
VEXRA_GETTER(CanvasGroup, bool, blocksRaycasts)
VEXRA_GETTER(CanvasGroup, bool, ignoreParentGroups)
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
