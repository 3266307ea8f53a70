// The internal-call members of VexraEngine.Experimental.Director.PlayableHandle: whether the
// handle still names a live playable.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/AnimationBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine::Experimental::Director
#define VEXRA_ROWS_NAMESPACE "VexraEngine.Experimental.Director."
VEXRA_STATIC_INTERNAL_CALL(PlayableHandle, bool, IsValidInternal, (VexraEngine::Experimental::Director::PlayableHandle*),
                           "(VexraEngine.Experimental.Director.PlayableHandle&)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
