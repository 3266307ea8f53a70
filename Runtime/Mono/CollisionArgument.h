#pragma once
// The maker of the managed argument of the 3D collision messages (message data type "Collision"):
// the 3D physics sits above the scripting runtime, so it installs its maker while it is up and
// takes it away when it goes down. A script method that takes the argument is called only while a
// maker is installed and it makes one. Main thread only.
#include "Runtime/Mono/ScriptingAPI.h"

// The managed collision for the message's data as its receiver sees it, or null.
using CollisionArgumentMaker = ScriptingObject* (*)(const void* record);
void SetCollisionArgumentMaker(CollisionArgumentMaker maker);
CollisionArgumentMaker GetCollisionArgumentMaker();
