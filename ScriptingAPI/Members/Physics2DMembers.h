// The internal-call members of VexraEngine.Physics2D: ray casts, 3D-ray intersections, point
// overlaps and the lookups by instance id, against the current 2D world.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/Physics2DBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_GETTER(Physics2D, bool, queriesHitTriggers)
VEXRA_STATIC_INTERNAL_CALL(Physics2D, int32_t, Internal_Raycast, (Vector2f, Vector2f, float, VexraEngine::ContactFilter2D*, VexraEngine::RaycastHit2D*), "(VexraEngine.Vector2&,VexraEngine.Vector2&,System.Single,VexraEngine.ContactFilter2D&,VexraEngine.RaycastHit2D&)")
VEXRA_STATIC_INTERNAL_CALL(Physics2D, int32_t, Internal_RaycastNonAlloc, (Vector2f, Vector2f, float, VexraEngine::ContactFilter2D*, cv::Array<VexraEngine::RaycastHit2D>*), "(VexraEngine.Vector2&,VexraEngine.Vector2&,System.Single,VexraEngine.ContactFilter2D&,VexraEngine.RaycastHit2D[])")
VEXRA_STATIC_INTERNAL_CALL(Physics2D, cv::Array<VexraEngine::RaycastHit2D>*, GetRayIntersectionAll, (Ray, float, int32_t), "(VexraEngine.Ray&,System.Single,System.Int32)")
VEXRA_STATIC_INTERNAL_CALL(Physics2D, VexraEngine::Collider2D*, Internal_OverlapPoint, (Vector2f, VexraEngine::ContactFilter2D*), "(VexraEngine.Vector2&,VexraEngine.ContactFilter2D&)")
VEXRA_STATIC_INTERNAL_CALL(Physics2D, int32_t, Internal_OverlapPointNonAlloc, (Vector2f, VexraEngine::ContactFilter2D*, cv::Array<VexraEngine::Collider2D*>*), "(VexraEngine.Vector2&,VexraEngine.ContactFilter2D&,VexraEngine.Collider2D[])")
VEXRA_STATIC_METHOD(Physics2D, VexraEngine::Rigidbody2D*, GetRigidbodyFromInstanceID, (int32_t), "(System.Int32)")
VEXRA_STATIC_METHOD(Physics2D, VexraEngine::Collider2D*, GetColliderFromInstanceID, (int32_t), "(System.Int32)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
