#pragma once
// The managed argument of the 3D collision messages (VexraEngine.Collision with its ContactPoint
// array). The physics module installs the maker while its interface is published, so script
// behaviours that take the argument get it. Main thread only.
#include "Runtime/Mono/ScriptingAPI.h"

// The managed collision for a CollisionRecord (Runtime/Physics/PhysicsEvents.h) as its receiver
// sees it (the record's flipped flag); null for no record.
ScriptingObject* ConvertCollisionToScripting(const void* record);
void InstallCollisionArgumentMaker();
void RemoveCollisionArgumentMaker();
