// The internal-call members of VexraEngine.Physics: the 3D ray casts and the sphere overlap.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/PhysicsBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_INTERNAL_CALL(Physics, cv::Array<VexraEngine::RaycastHit>*, RaycastAll, (Vector3f, Vector3f, float, int32_t, int32_t), "(VexraEngine.Vector3&,VexraEngine.Vector3&,System.Single,System.Int32,VexraEngine.QueryTriggerInteraction)")
VEXRA_STATIC_INTERNAL_CALL(Physics, int32_t, RaycastNonAlloc, (Vector3f, Vector3f, cv::Array<VexraEngine::RaycastHit>*, float, int32_t, int32_t), "(VexraEngine.Vector3&,VexraEngine.Vector3&,VexraEngine.RaycastHit[],System.Single,System.Int32,VexraEngine.QueryTriggerInteraction)")
VEXRA_STATIC_INTERNAL_CALL(Physics, cv::Array<VexraEngine::Collider*>*, OverlapSphere, (Vector3f, float, int32_t, int32_t), "(VexraEngine.Vector3&,System.Single,System.Int32,VexraEngine.QueryTriggerInteraction)")
VEXRA_STATIC_INTERNAL_CALL(Physics, bool, Internal_Raycast, (Vector3f, Vector3f, VexraEngine::RaycastHit*, float, int32_t, int32_t), "(VexraEngine.Vector3&,VexraEngine.Vector3&,VexraEngine.RaycastHit&,System.Single,System.Int32,VexraEngine.QueryTriggerInteraction)")
VEXRA_STATIC_INTERNAL_CALL(Physics, bool, Internal_RaycastTest, (Vector3f, Vector3f, float, int32_t, int32_t), "(VexraEngine.Vector3&,VexraEngine.Vector3&,System.Single,System.Int32,VexraEngine.QueryTriggerInteraction)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
