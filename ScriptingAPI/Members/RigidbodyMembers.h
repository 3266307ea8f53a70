// The internal-call members of VexraEngine.Rigidbody: velocities, drag, mass, gravity, the
// kinematic flag, frozen rotation, forces, explosions, teleports and kinematic moves.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/PhysicsBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STRUCT_PROPERTY(Rigidbody, Vector3f, velocity, "VexraEngine.Vector3")
VEXRA_STRUCT_PROPERTY(Rigidbody, Vector3f, angularVelocity, "VexraEngine.Vector3")
VEXRA_PROPERTY(Rigidbody, float, drag, "System.Single")
VEXRA_PROPERTY(Rigidbody, float, angularDrag, "System.Single")
VEXRA_PROPERTY(Rigidbody, float, mass, "System.Single")
VEXRA_SETTER(Rigidbody, bool, useGravity, "System.Boolean")
VEXRA_PROPERTY(Rigidbody, bool, isKinematic, "System.Boolean")
VEXRA_SETTER(Rigidbody, bool, freezeRotation, "System.Boolean")
VEXRA_INTERNAL_CALL(Rigidbody, void, AddForce, (Vector3f, int32_t), "(VexraEngine.Rigidbody,VexraEngine.Vector3&,VexraEngine.ForceMode)")
VEXRA_INTERNAL_CALL(Rigidbody, void, AddForceAtPosition, (Vector3f, Vector3f, int32_t), "(VexraEngine.Rigidbody,VexraEngine.Vector3&,VexraEngine.Vector3&,VexraEngine.ForceMode)")
VEXRA_INTERNAL_CALL(Rigidbody, void, AddExplosionForce, (float, Vector3f, float, float, int32_t), "(VexraEngine.Rigidbody,System.Single,VexraEngine.Vector3&,System.Single,System.Single,VexraEngine.ForceMode)")
VEXRA_METHOD(Rigidbody, void, INTERNAL_set_position, (Vector3f), "(VexraEngine.Vector3&)")
VEXRA_INTERNAL_CALL(Rigidbody, void, MovePosition, (Vector3f), "(VexraEngine.Rigidbody,VexraEngine.Vector3&)")
VEXRA_INTERNAL_CALL(Rigidbody, void, MoveRotation, (Quaternionf), "(VexraEngine.Rigidbody,VexraEngine.Quaternion&)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
