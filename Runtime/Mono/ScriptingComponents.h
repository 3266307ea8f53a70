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
// One component search of the scripting interface.
struct ComponentQuery
{
    GameObject* gameObject = nullptr;
    ScriptingTypePtr type = nullptr;
    ScriptingObject* resultList = nullptr;  // a managed List<T> to fill, or null
    bool recursive = false;                 // children (direction 0) or parents (direction 1) as well
    bool firstOnly = false;
    bool includeInactive = false;
    int32_t direction = 0;
    bool typedArray = false;  // a new array's element class is the searched class, else Component
};
// The first match's wrapper (first-only), a new managed array (no list), or null after filling
// the list. ArgumentException "Type cannot be null." for a null type.
ScriptingObject* GetComponents(const ComponentQuery& query);
// The first component of the type on the game object (engine classes by the type-index range).
ScriptingObject* GetComponentFastPath(GameObject& gameObject, ScriptingTypePtr type);
// The first component whose engine type or script class has the name.
ScriptingObject* GetComponentByName(GameObject& gameObject, const char* name);
// Every live object of the managed type: mode 0 includes assets, 1 only active scene objects,
// 2 also objects hidden from saving. Null with the reason logged for a type that is no engine object.
ScriptingArrayPtr FindObjectsOfType(ScriptingTypePtr type, int32_t mode);
// Called from the managed ScriptableObject constructor: binds an object made with new to a fresh
// behaviour (with a warning) unless it has its native object already.
void BindScriptableObject(ScriptingObject* object);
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
