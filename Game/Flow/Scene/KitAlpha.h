#pragma once
// The alpha of a UI kit object as the scene manager's widget routines read and write it: a panel's
// (NGUI::UIPanel) or a widget's (any NGUI::UIRect), whichever the object is; which one it is is the
// caller's business. A null or destroyed object raises the null-reference exception, an object of
// neither kind the invalid-cast exception, as a managed caller's cast would. Main thread only.
//
//     Game::KitAlpha::Set(widget, Game::KitAlpha::Get(widget) + step);
#include "Game/Common/GameNamespace.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game::KitAlpha
{
float Get(VexraEngine::Component* target);
void Set(VexraEngine::Component* target, float alpha);
}  // namespace Game::KitAlpha
