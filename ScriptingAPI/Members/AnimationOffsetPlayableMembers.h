// The internal-call members of VexraEngine.Experimental.Director.AnimationOffsetPlayable: its position and rotation.
// Each takes the playable's handle by reference.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/PlayableBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine::Experimental::Director
#define VEXRA_ROWS_NAMESPACE "VexraEngine.Experimental.Director."
// The Vector3& in this name is the trailing out-parameter that carries the result, so the C++ list
// holds the handle alone. SetPosition registers the same parameter text, but there Vector3& is an
// input and Vector3f does appear in the C++ list. GetRotation and SetRotation pair up the same way
// with Quaternion&.
VEXRA_STATIC_INTERNAL_CALL(AnimationOffsetPlayable, Vector3f, GetPosition, (VexraEngine::Experimental::Director::PlayableHandle*), "(VexraEngine.Experimental.Director.PlayableHandle&,VexraEngine.Vector3&)")
VEXRA_STATIC_INTERNAL_CALL(AnimationOffsetPlayable, void, SetPosition, (VexraEngine::Experimental::Director::PlayableHandle*, Vector3f), "(VexraEngine.Experimental.Director.PlayableHandle&,VexraEngine.Vector3&)")
VEXRA_STATIC_INTERNAL_CALL(AnimationOffsetPlayable, Quaternionf, GetRotation, (VexraEngine::Experimental::Director::PlayableHandle*), "(VexraEngine.Experimental.Director.PlayableHandle&,VexraEngine.Quaternion&)")
VEXRA_STATIC_INTERNAL_CALL(AnimationOffsetPlayable, void, SetRotation, (VexraEngine::Experimental::Director::PlayableHandle*, Quaternionf), "(VexraEngine.Experimental.Director.PlayableHandle&,VexraEngine.Quaternion&)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
