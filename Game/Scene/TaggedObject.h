#pragma once
// The scene object with a tag, for behaviours that find their partners by tag: null when there is
// none, and also when the tag is not defined in the project (whose lookup raises).
//
//     if (VexraEngine::GameObject* controller = Game::FindTaggedObject("PlayController")) ...
#include "Game/Common/GameNamespace.h"

#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
VexraEngine::GameObject* FindTaggedObject(const char* tag);
}  // namespace Game
