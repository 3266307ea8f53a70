#pragma once
// Messages sent by name to the script behaviours of a game object (and its children or parents):
// each behaviour's method of that name is found through the lazy method cache and called with the
// optional argument; a method returning the enumerator interface starts a coroutine. The walks
// survive receivers that destroy objects or change the hierarchy. Main thread only.
#include "Runtime/Mono/ScriptingAPI.h"

class GameObject;

namespace Scripting
{
// Whether at least one method was called.
bool SendMessage(GameObject& gameObject, const char* name, ScriptingObject* argument);
bool BroadcastMessage(GameObject& gameObject, const char* name, ScriptingObject* argument);
bool SendMessageUpwards(GameObject& gameObject, const char* name, ScriptingObject* argument);
}  // namespace Scripting
