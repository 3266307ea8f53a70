#include "Game/Device/DevicePluginBinding.h"

#include <cstdlib>

#include "Game/Plugins/iOS/DevicePlugin.h"

namespace Game
{
namespace
{
// A managed text of a malloc'd UTF-8 result (null for null), the result freed.
cv::Str TakeNativeText(char* text)
{
    cv::Str managed = text != nullptr ? cv::Str(cv::NewStringUTF8(text)) : cv::Str();
    std::free(text);
    return managed;
}
}  // namespace

void DevicePluginBinding::SetDeviceId(cv::Str id)
{
    char* text = cv::StringToUTF8Malloc(id.Get());
    SetDeviceIdInKeychain(text);
    std::free(text);
}

cv::Str DevicePluginBinding::GetDeviceId() { return TakeNativeText(GetDeviceIdFromKeychain()); }

cv::Str DevicePluginBinding::GetCountryCode() { return TakeNativeText(::GetCountryCode()); }
}  // namespace Game
