#pragma once
// The game's binding of its native plug-in (Game/Plugins/iOS/DevicePlugin.h): the keychain's
// device id and the device's country as class-wide operations. Texts cross as UTF-8; the plug-in's
// malloc'd results are freed here.
//
//     Game::DevicePluginBinding::SetDeviceId(id);
//     cv::Str stored = Game::DevicePluginBinding::GetDeviceId();      // "" before one was stored
//     cv::Str country = Game::DevicePluginBinding::GetCountryCode();  // null when none is known
#include "Game/Common/GameNamespace.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class DevicePluginBinding final : public VexraEngine::MonoBehaviour
{
public:
    static void SetDeviceId(cv::Str id);
    static cv::Str GetDeviceId();
    static cv::Str GetCountryCode();
    CV_CLASS(DevicePluginBinding, VexraEngine::MonoBehaviour);
};
}  // namespace Game
