#pragma once
// The 3D physics module's classes, for programs that build their own class registry (the tests
// and tools); the player registers the same classes from its class list.
class TypeRegistry;

void RegisterPhysicsClasses(TypeRegistry& registry);
