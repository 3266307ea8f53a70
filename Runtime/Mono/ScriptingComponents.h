#pragma once
// Script behaviours as components: the scripting layer's answers to the component rules (a
// script's state, binding a class to a new behaviour), adding a component by managed type, and
// tags by managed name.
#include <cstdint>

#include "Runtime/Mono/ScriptingAPI.h"

class GameObject;

// Installs the services of GameObjectUtility's script behaviours; the runtime's start-up calls it.
void InstallScriptComponentServices();

namespace Scripting
{
// The component the managed type names (a script class or an engine class), added under the
// component rules; its wrapper, or null with the failure logged.
ScriptingObject* Internal_AddComponentWithType(GameObject& gameObject, ScriptingTypePtr type);
// Destroys the object after the delay (seconds) through the delayed calls. With a delay not
// greater than 0 a behaviour is disabled at once, and for a game object every behaviour of it and
// of its direct children, so they stop receiving updates in this frame.
void DestroyDelayed(int32_t instanceID, float delay);
// Scriptable objects: a new behaviour without game object bound to the class (by its script asset
// when created by name), reset and woken (Awake, OnEnable); its script instance, or null with the
// reason logged.
ScriptingObject* CreateScriptableObjectFromType(ScriptingTypePtr type);
ScriptingObject* CreateScriptableObjectByName(const char* className);
// The tag of a managed name; NullReferenceException for null, VexraException for an unknown tag.
uint32_t TagFromName(ScriptingStringPtr name);
}  // namespace Scripting
