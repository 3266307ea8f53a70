#pragma once
// What a hub menu button shows and does: its caption's localisation key and the action number
// the menu runs for it (the buttons a finished guide track unlocks get theirs from the menu).
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class HubButtonDescriptor final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str captionKey = cv::EmptyString();
    int32_t action = 0;
    CV_CLASS(HubButtonDescriptor, VexraEngine::MonoBehaviour, CV_SERIALIZED(captionKey, action));
};
}  // namespace Game
