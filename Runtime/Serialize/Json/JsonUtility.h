#pragma once
// The native side of the scripting interface's JsonUtility: FromJson(text, type) makes a new
// object of the type and fills its serialized fields from the text.
#include "Runtime/Mono/ScriptingAPI.h"

// Null for a null or empty text (nothing is parsed). Raises ArgumentNullException ("type") for a
// missing type; ArgumentException "Cannot deserialize JSON to new instances of type '%s.'" for an
// engine-object type or one that cannot have instances (abstract, interface, open generic); and
// ArgumentException with the parse error ("JSON parse error: ...", "JSON must represent an object
// type.") for text that cannot be read.
ScriptingObject* JsonUtility_FromJson(ScriptingStringPtr json, ScriptingTypePtr type);
