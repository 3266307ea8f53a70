#pragma once
// The three attribute queries the object model and the script cache ask of a script class. Each
// calls a static method of the engine's "AttributeHelperEngine" class with the class's reflection
// object; exceptions are logged.
#include <cstdint>

#include "Runtime/Mono/ScriptingAPI.h"

class ManagedAttributeManager
{
public:
    // The class of the first ancestor that disallows multiple components of its kind, or null.
    static ScriptingClassPtr GetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass);
    // The managed array of type objects the class requires (as returned).
    static ScriptingArrayPtr GetRequiredComponents(ScriptingClassPtr klass);
    // The class's default execution order; 0 when the call raised an exception.
    static int32_t GetDefaultExecutionOrderFor(ScriptingClassPtr klass);
};

// Made during the engine's start-up without graphics, freed at shutdown.
void CreateManagedAttributeManager();
void DestroyManagedAttributeManager();
ManagedAttributeManager* GetManagedAttributeManager();
