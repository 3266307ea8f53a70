// The internal-call members of VexraEngine.Collider: enabled, the attached body, the trigger flag,
// the world bounds and a ray cast against this collider alone.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/PhysicsBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_PROPERTY(Collider, bool, enabled, "System.Boolean")
VEXRA_GETTER(Collider, VexraEngine::Rigidbody*, attachedRigidbody)
VEXRA_SETTER(Collider, bool, isTrigger, "System.Boolean")
VEXRA_STRUCT_GETTER(Collider, AABB, bounds, "VexraEngine.Bounds")
VEXRA_INTERNAL_CALL(Collider, bool, Internal_Raycast, (Ray, VexraEngine::RaycastHit*, float), "(VexraEngine.Collider,VexraEngine.Ray&,VexraEngine.RaycastHit&,System.Single)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
