#pragma once
// The names the clip event receivers (AnimationEventReceivers.h) share with the game's content:
// the message a relay sends the play controller. The receivers' own method names are the event
// names the clips store (Samples/Game/Scenes/resources/Field/EventProp.prefab fires them).
#include "Game/Common/GameNamespace.h"

namespace Game::AnimationEventNames
{
// Sent to the object tagged "PlayController"; nothing needs to receive it.
inline constexpr char16_t kControllerMessageName[] = u"OnUnitClipNotice";
}  // namespace Game::AnimationEventNames
